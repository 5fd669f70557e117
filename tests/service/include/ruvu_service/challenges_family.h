// The challenges family of the local service: "/service/games/<game id>/challenges[/<id>]".
//   POST {"challenge": C} state "open" with the contender's score -> 201, stored "assigned" when a
//        contestant is named, else "open"
//   PUT  ".../<id>" {"challenge": C} state "accepted", "rejected" or "complete" (with the
//        contestant's score; the lower result wins, a tie goes to the contender) -> 200
//   GET  {"search_list_id": "#open" | "#history", "user_id", "mode"?} -> 200 {"challenges": [...]}
// The session's token decides who acts; replies carry whole users for every player.
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addChallengesFamily(Emulator& emulator);

} // namespace ruvu::service
