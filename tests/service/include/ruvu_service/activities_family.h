// The activities family of the local service: GET (no data) on "/service/activities",
// "/service/games/<game id>/activities", "/service/users/<user id>/activities" and
// "/service/users/<user id>/buddies/last_activities" -> 200 [{"activity": A}, ...], the feed kept
// in state.family("activities")[channel] (an array of activity objects; none: an empty feed).
#pragma once

#include "ruvu_service/emulator.h"

namespace ruvu::service {

void addActivitiesFamily(Emulator& emulator);

} // namespace ruvu::service
