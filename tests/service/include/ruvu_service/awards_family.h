// The awards family of the local service: "/service/games/<game id>/achievements".
//   GET  {"achievement": {"achievable_list_id"}, "user_id"} -> 200 {"achievements": [{"achievement": A}, ...]}
//   POST {"achievement": A} -> 201 {"achievement": A as stored}
// Achievements are kept per user, list and award; a submission never lowers a stored count and is
// always filed under the session's own user, whatever "user_id" the client sends.
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addAwardsFamily(Emulator& emulator);

} // namespace ruvu::service
