// The awards family of the local service.
#include "ruvu_service/awards_family.h"

#include <string>

namespace ruvu::service {

namespace {

using nlohmann::json;

// state.family("achievements"): { user id: { list id: { award id: A } } }
FamilyResult load(FamilyCall& call) {
    const json& data = call.data;
    // The tests run left to right and stop at the first failure, so each lookup in the const data
    // happens only after its key is known to exist.
    if (!data.is_object() || !data.contains("achievement") || !data["achievement"].is_object() ||
        !data["achievement"].contains("achievable_list_id") || !data["achievement"]["achievable_list_id"].is_string() ||
        !data.contains("user_id") || !data["user_id"].is_string())
        return {"400", errorData(400, "achievable_list_id and user_id wanted")};
    std::string list = data["achievement"]["achievable_list_id"];
    std::string user = data["user_id"];
    json out = json::array();
    json& store = call.state.family("achievements");
    // The contains tests keep this a pure read: operator[] on the non-const store would otherwise
    // create empty entries for a user or list that was merely asked about. Unknown ones give an
    // empty achievements array.
    if (store.contains(user) && store[user].contains(list))
        for (auto& [award, record] : store[user][list].items()) out.push_back(json{{"achievement", record}});
    return {"200", json{{"achievements", out}}};
}

FamilyResult submit(FamilyCall& call) {
    const json& data = call.data;
    if (!data.is_object() || !data.contains("achievement") || !data["achievement"].is_object())
        return {"400", errorData(400, "achievement wanted")};
    const json& a = data["achievement"];
    // True only when the key is present and holds a string, so a number under
    // achievable_identifier is refused like a missing one.
    auto text = [&](const char* key) { return a.contains(key) && a[key].is_string(); };
    if (!text("achievable_list_id") || !text("achievable_identifier") || a.value("achievable_type", "") != "Award" ||
        !a.contains("achieved_count") || !a["achieved_count"].is_number_integer() || a.contains("need_sync"))
        return {"400", errorData(400, "not an award achievement")};
    std::string list = a["achievable_list_id"];
    std::string award = a["achievable_identifier"];
    // Each operator[] creates the level it doesn't find, and a new slot starts as null, which the
    // next test takes as the first submission. This must stay below the checks above, or a refused
    // request would leave a null award behind for load to return.
    json& slot = call.state.family("achievements")[call.client.userId][list][award];
    int count = a["achieved_count"];
    if (slot.is_null()) {
        slot = json{{"achievable_list_id", list}, {"achievable_identifier", award}, {"achievable_type", "Award"},
                    {"achieved_count", count}, {"id", call.state.newId("ach")}, {"user_id", call.client.userId}};
        if (text("achieved_at")) slot["achieved_at"] = a["achieved_at"];
    } else if (count > slot["achieved_count"].get<int>()) { // never lower what was confirmed
        slot["achieved_count"] = count;
        if (text("achieved_at")) slot["achieved_at"] = a["achieved_at"];
    }
    // The reply carries the stored record, so a client that sent a lower count learns the higher
    // one.
    return {"201", json{{"achievement", slot}}};
}

} // namespace

void addAwardsFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/([^/]+)/achievements", {"GET", "POST"}, [](FamilyCall& call) -> FamilyResult {
        if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
        // submit files records under this id, so it must not be empty by the time it is called.
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        return call.method == "GET" ? load(call) : submit(call);
    });
}

} // namespace ruvu::service
