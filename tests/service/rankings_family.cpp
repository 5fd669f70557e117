// The rankings family of the local service.
#include "ruvu_service/rankings_family.h"

#include <algorithm>
#include <set>
#include <vector>

namespace ruvu::service {

using nlohmann::json;

namespace {

// Ranks a given score or a stored player; the score wins when both are sent. Both paths filter and
// sort the rows alike but treat equal results differently. With lower results leading and rows of
// 3, 5 and 5, a score of 5 has one row above it and gets rank 2 of 3, while the player holding the
// second 5 gets rank 3.
FamilyResult rank(FamilyCall& call) {
    ServiceState& s = call.state;
    const json& data = call.data;
    if (!data.is_object()) return {"400", errorData(400, "no data")};
    const bool forScore = data.contains("score");
    if (!forScore && !data.contains("user_id")) return {"400", errorData(400, "no user or score")};
    // A score without a mode counts as mode 0. A player lookup without one takes -1, which turns
    // the mode filter off.
    int mode = forScore ? data["score"].value("mode", 0) : data.value("mode", -1);
    // Empty means no player filter. A buddy search puts in at least the named user, so someone
    // without buddies is ranked alone.
    std::set<std::string> only;
    if (data.contains("search_list")) {
        const json& conditions = data["search_list"]["definition"]["search"]["conditions"];
        if (conditions.contains("in_buddyhood")) {
            std::string uid = conditions["in_buddyhood"].get<std::string>();
            only.insert(uid);
            const json& buddies = s.family("buddies");
            if (buddies.is_object() && buddies.contains(uid))
                for (const json& b : buddies[uid]) only.insert(b.get<std::string>());
        }
    } else if (!data.contains("search_list_id")) {
        return {"400", errorData(400, "no search list")};
    }
    std::vector<json> rows;
    const json& all = s.family("scores");
    if (all.is_array())
        for (const json& row : all) {
            if (mode != -1 && row["mode"] != mode) continue;
            if (!only.empty() && !only.count(row["user_id"].get<std::string>())) continue;
            rows.push_back(row);
        }
    // The sort is stable, so rows with equal results keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [&](const json& a, const json& b) {
        return call.config.ranksAbove(a["result"].get<double>(), b["result"].get<double>());
    });
    const int total = static_cast<int>(rows.size());
    if (forScore) {
        double result = data["score"].value("result", 0.0);
        int better = static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const json& r) {
            return call.config.ranksAbove(r["result"].get<double>(), result);
        }));
        return {"200", json::array({json{{"ranking", {{"rank", better + 1}, {"total", total}}}}})};
    }
    // When several modes are in play, the first match is the player's highest-placed row. A player
    // without a row gets 200 with an empty array.
    for (int i = 0; i < total; ++i) {
        if (rows[i]["user_id"] != data["user_id"]) continue;
        json score = rows[i];
        score.erase("user_id");
        return {"200", json::array({json{{"ranking", {{"rank", i + 1}, {"total", total}, {"score", score}}}}})};
    }
    return {"200", json::array()};
}

} // namespace

void addRankingsFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/([^/]+)/scores/rankings", {"GET"}, [](FamilyCall& call) -> FamilyResult {
        if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        return rank(call);
    });
}

} // namespace ruvu::service
