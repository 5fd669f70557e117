// The scores family of the local service: submitting a score and loading a leaderboard range.
//
//   POST /service/games/<gid>/scores {"score": {...}} -> 201 {"score": row}
//     One row per (user, mode), whatever "level" says: a better result replaces the stored one
//     (better as the game's score order says; lowest first for a golf score).
//   GET  /service/games/<gid>/scores {"per_page", "offset", "mode"?, "search_list_id" |
//        "search_list": {"definition": {"search": {"conditions": {"time_interval",
//        "in_buddyhood"?, "area"?}}}}} -> 200 {"scores": [{"score": row}, ...]}
//     Rows of the mode, best result first; "in_buddyhood" keeps that user and its buddies.
//
// Rows live in ServiceState::family("scores") as an array; buddies in family("buddies") as
// {user id: [buddy ids]}. Rows carry "user": {"id", "login"}.
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addScoresFamily(Emulator& emulator);

} // namespace ruvu::service
