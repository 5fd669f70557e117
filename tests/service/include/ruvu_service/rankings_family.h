// The rankings family of the local service: GET "/service/games/<game id>/scores/rankings".
//   {"user_id", "mode"?, search list} -> 200 [{"ranking": {"rank", "total", "score"}}], or [] when
//   the user has no score in that list; {"score": S, search list} -> 200 [{"ranking": {"rank",
//   "total"}}] for where the score would stand. The rows are those of the scores family, ranked
//   the same way (the game's score order).
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addRankingsFamily(Emulator& emulator);

} // namespace ruvu::service
