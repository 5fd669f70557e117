// The scores family of the local service.
#include "ruvu_service/scores_family.h"

#include <algorithm>
#include <set>

namespace ruvu::service {

using nlohmann::json;

namespace {

// The id is given even for a user with no record; the login is added only when the record has one.
json userSummary(ServiceState& s, const std::string& userId) {
    auto it = s.users.find(userId);
    json user{{"id", userId}};
    if (it != s.users.end() && it->second.contains("login")) user["login"] = it->second["login"];
    return user;
}

// Stores a score for the session's player. All refusals come before the stored rows are touched.
// After that the answer is 201 whether a row was added, improved or left as it was.
FamilyResult submit(FamilyCall& call) {
    ServiceState& s = call.state;
    if (!call.data.is_object() || !call.data.contains("score") || !call.data["score"].is_object())
        return {"400", errorData(400, "no score")};
    const json& in = call.data["score"];
    if (!in.contains("result") || !in["result"].is_number()) return {"400", errorData(400, "no result")};
    // The token decides whose score it is; a "user_id" naming someone else is refused.
    if (in.contains("user_id") && in["user_id"] != call.client.userId) return {"403", errorData(403, "not yours")};
    json& rows = s.family("scores");
    // The reference leads into the shared state, so this turns the family into a list for later
    // calls too.
    if (!rows.is_array()) rows = json::array();
    int mode = in.value("mode", 0);
    int level = in.value("level", -1);
    double result = in["result"].get<double>();
    // One row per player and mode, whatever course the submission names: the player's best
    // result stays, with the course and the details it was made with.
    for (json& row : rows) {
        if (row["user_id"] == call.client.userId && row["mode"] == mode) {
            // A result that does not rank above the stored one changes nothing. With lower results
            // leading, a 2 sent after a -3 leaves the -3, and the reply shows that -3 rather than
            // the 2.
            if (call.config.ranksAbove(result, row["result"].get<double>())) {
                row["result"] = result;
                row["minor_result"] = in.value("minor_result", 0.0);
                row["level"] = level;
                row["device_id"] = in.value("device_id", "");
                if (in.contains("context") && in["context"].is_object()) row["context"] = in["context"];
            }
            // A copy takes the user summary, so the stored row keeps only the user_id and a login
            // is looked up afresh for each reply.
            json out = row;
            out["user"] = userSummary(s, call.client.userId);
            return {"201", json{{"score", out}}};
        }
    }
    // A new id is drawn only here; an improved row keeps the id it was created with.
    json row{{"id", s.newId("s")},
             {"user_id", call.client.userId},
             {"device_id", in.value("device_id", "")},
             {"result", result},
             {"minor_result", in.value("minor_result", 0.0)},
             {"level", level},
             {"mode", mode},
             {"context", in.contains("context") && in["context"].is_object() ? in["context"] : json::object()}};
    // The row is stored before the user summary is added, which keeps the summary out of the
    // state.
    rows.push_back(row);
    row["user"] = userSummary(s, call.client.userId);
    return {"201", json{{"score", row}}};
}

// Filters the rows, sorts them and then cuts out one page, so the offset counts places in the
// ranking and not stored positions.
FamilyResult load(FamilyCall& call) {
    ServiceState& s = call.state;
    if (!call.data.is_object()) return {"400", errorData(400, "no data")};
    int perPage = call.data.value("per_page", 0);
    int offset = call.data.value("offset", 0);
    // A missing per_page reads as 0 and is refused here, so callers have to send one. The offset
    // may be left out. The check also keeps the later casts to size_t from seeing a negative
    // number.
    if (perPage < 1 || offset < 0) return {"400", errorData(400, "bad range")};
    std::set<std::string> only;
    if (call.data.contains("search_list")) {
        const json& conditions = call.data["search_list"]["definition"]["search"]["conditions"];
        if (conditions.contains("in_buddyhood")) {
            std::string uid = conditions["in_buddyhood"].get<std::string>();
            only.insert(uid);
            const json& buddies = s.family("buddies");
            if (buddies.is_object() && buddies.contains(uid))
                for (const json& b : buddies[uid]) only.insert(b.get<std::string>());
        }
    } else if (!call.data.contains("search_list_id")) {
        return {"400", errorData(400, "no search list")};
    }
    std::vector<json> picked;
    const json& rows = s.family("scores");
    if (rows.is_array()) {
        for (const json& row : rows) {
            // Without a mode the rows of all modes are listed together, so one player can appear
            // several times.
            if (call.data.contains("mode") && row["mode"] != call.data["mode"]) continue;
            if (!only.empty() && !only.count(row["user_id"].get<std::string>())) continue;
            picked.push_back(row);
        }
    }
    std::stable_sort(picked.begin(), picked.end(), [&](const json& a, const json& b) {
        return call.config.ranksAbove(a["result"].get<double>(), b["result"].get<double>());
    });
    json out = json::array();
    // With five rows, an offset of 2 and a per_page of 2, the rows at indexes 2 and 3 are
    // returned. An offset past the end gives an empty list with status 200.
    for (size_t i = static_cast<size_t>(offset); i < picked.size() && out.size() < static_cast<size_t>(perPage); ++i) {
        json row = picked[i];
        row["user"] = userSummary(s, row["user_id"].get<std::string>());
        out.push_back(json{{"score", row}});
    }
    return {"200", json{{"scores", out}}};
}

} // namespace

void addScoresFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/([^/]+)/scores", {"POST", "GET"}, [](FamilyCall& call) -> FamilyResult {
        if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        return call.method == "POST" ? submit(call) : load(call);
    });
}

} // namespace ruvu::service
