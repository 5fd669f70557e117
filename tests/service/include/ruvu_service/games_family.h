// The games family of the local service: GET "/service/games/" (all games) and
// "/service/users/<user id>/games" (a user's games), {"search_list"?, "per_page", "offset"} ->
// 200 [{"game": G}, ...] from the catalogue in state.family("games") (an array of game objects;
// the user's games are those whose "owners" array names the user; "owners" is not sent).
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addGamesFamily(Emulator& emulator);

} // namespace ruvu::service
