// The activities family of the local service.
#include "ruvu_service/activities_family.h"

namespace ruvu::service {

using nlohmann::json;

namespace {

FamilyResult feed(FamilyCall& call) {
    // Everything below needs a session; an empty user id means there is none.
    if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
    const std::string channel = call.message.value("channel", "");
    json out = json::array();
    const json& feeds = call.state.family("activities");
    // The key is tested first because feeds is const and operator[] must not be given a missing
    // key; an unknown channel therefore yields 200 with an empty array.
    if (feeds.is_object() && feeds.contains(channel))
        for (const json& activity : feeds[channel]) out.push_back(json{{"activity", activity}});
    return {"200", out};
}

} // namespace

// All four paths share one handler that picks by channel alone, so ids in the path don't narrow
// the result.
void addActivitiesFamily(Emulator& emulator) {
    emulator.addFamily("/service/activities", {"GET"}, feed);
    emulator.addFamily("/service/games/[^/]+/activities", {"GET"}, feed);
    emulator.addFamily("/service/users/[^/]+/activities", {"GET"}, feed);
    emulator.addFamily("/service/users/[^/]+/buddies/last_activities", {"GET"}, feed);
}

} // namespace ruvu::service
