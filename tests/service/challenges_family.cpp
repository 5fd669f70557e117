// The challenges family of the local service.
#include "ruvu_service/challenges_family.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace ruvu::service {

using nlohmann::json;

namespace {

// A user id that isn't in the state still gets an object, with the id alone and no login.
json userObject(ServiceState& s, const std::string& userId) {
    json user{{"id", userId}};
    auto it = s.users.find(userId);
    if (it != s.users.end() && it->second.contains("login")) user["login"] = it->second["login"];
    return user;
}

// UTC time as text. tm_year counts from 1900 and tm_mon from 0, hence the additions. Fields aren't
// zero-padded, so hour 9 is written as 9 and sorts after 10 as text; list orders by the order
// number instead.
std::string now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%d-%d-%dT%d:%d:%d+0000", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Returns a reference into the state, so rows written through it persist. Anything that isn't an
// object, such as a null family, is replaced by an empty object first, which lets callers use
// contains and items directly.
json& store(ServiceState& s) {
    json& rows = s.family("challenges");
    if (!rows.is_object()) rows = json::object();
    return rows;
}

// Copies a client's score into a fixed set of fields, filling defaults for absent ones, with a new
// id. The owner is passed in by the caller and never read from the request. A result that is
// missing or not a number becomes 0.0, so update can always read it as a double.
json storedScore(ServiceState& s, const json& in, const std::string& owner) {
    return json{{"id", s.newId("cs")},
                {"result", in.contains("result") && in["result"].is_number() ? in["result"].get<double>() : 0.0},
                {"minor_result", in.value("minor_result", 0.0)},
                {"level", in.value("level", -1)},
                {"mode", in.value("mode", 0)},
                {"device_id", in.value("device_id", std::string())},
                {"user_id", owner},
                {"context", in.contains("context") && in["context"].is_object() ? in["context"] : json::object()}};
}

// The reply form of a stored challenge.
json reply(ServiceState& s, const json& row) {
    // These fields are read unguarded because create sets them all in every row; row is const, so
    // a field added here must also be set there. The internal order number is left out of the
    // reply.
    json out{{"id", row["id"]},         {"game_id", row["game_id"]}, {"state", row["state"]},
             {"level", row["level"]},   {"mode", row["mode"]},       {"stake", row["stake"]},
             {"created_at", row["created_at"]}, {"context", row["context"]}};
    out["contender"] = userObject(s, row["contender"]);
    out["contender_score"] = row["contender_score"];
    // The remaining fields appear only as the challenge advances, so each is tested before it is
    // read. User ids are stored bare and expanded to user objects here.
    if (row.contains("contestant")) out["contestant"] = userObject(s, row["contestant"]);
    if (row.contains("contestant_score")) out["contestant_score"] = row["contestant_score"];
    if (row.contains("winner")) out["winner"] = userObject(s, row["winner"]);
    if (row.contains("completed_at")) out["completed_at"] = row["completed_at"];
    return out;
}

FamilyResult conflict(const char* why) { return {"409", errorData(409, why)}; }

// The handler has already made sure that challenge is an object. The row is stored only at the
// end, so a refused request leaves no challenge behind.
FamilyResult create(FamilyCall& call, const std::string& gameId) {
    ServiceState& s = call.state;
    const json& in = call.data["challenge"];
    if (in.value("state", "") != "open") return conflict("a new challenge is open");
    // The client must name itself as contender; the row is then filled from the session's user id.
    if (in.value("contender_id", "") != call.client.userId) return conflict("not your challenge");
    if (!in.contains("contender_score") || !in["contender_score"].is_object()) return conflict("no score");
    json row{{"id", s.newId("c")},
             {"game_id", gameId},
             {"level", in.value("level", -1)},
             {"mode", in.value("mode", 0)},
             {"stake", in.contains("stake") ? in["stake"] : json{{"amount", 0}, {"currency", "DBB"}}},
             {"contender", call.client.userId},
             {"contender_score", storedScore(s, in["contender_score"], call.client.userId)},
             {"created_at", now()},
             {"context", in.contains("context") && in["context"].is_object() ? in["context"] : json::object()}};
    // Naming an opponent makes the challenge assigned, and only that user can accept or reject it.
    // Without one it is open, has no contestant key, and anyone but the contender can accept it.
    if (in.contains("contestant_id") && in["contestant_id"].is_string()) {
        if (in["contestant_id"] == call.client.userId) return conflict("no challenge against oneself");
        row["contestant"] = in["contestant_id"];
        row["state"] = "assigned";
    } else {
        row["state"] = "open";
    }
    // The growing number gives list its newest-first order, even for challenges created within the
    // same second.
    row["order"] = s.nextNumber++;
    store(s)[row["id"].get<std::string>()] = row;
    return {"201", json{{"challenge", reply(s, row)}}};
}

FamilyResult update(FamilyCall& call, const std::string& id) {
    ServiceState& s = call.state;
    json& rows = store(s);
    if (!rows.contains(id)) return {"404", errorData(404, "no such challenge")};
    // A reference, so the assignments below change the stored challenge itself. Each branch makes
    // its checks before its first write, and a conflict leaves the row as it was.
    json& row = rows[id];
    const json& in = call.data["challenge"];
    const std::string me = call.client.userId;
    const std::string wanted = in.value("state", "");
    const std::string stored = row["state"];
    const bool named = row.contains("contestant");
    if (wanted == "accepted") {
        // An open challenge accepted by B gets B as contestant. An assigned one already names its
        // contestant, so here that user must be the caller.
        if ((stored != "open" && stored != "assigned") || row["contender"] == me || (named && row["contestant"] != me))
            return conflict("not yours to accept");
        row["contestant"] = me;
        row["state"] = "accepted";
    } else if (wanted == "rejected") {
        // The state is tested before contestant is read: operator[] on this non-const row would
        // add a null contestant to an open challenge, which would then count as named. Assigned
        // and accepted rows always have the key.
        if (stored != "assigned" || row["contestant"] != me) return conflict("not yours to reject");
        row["state"] = "rejected";
    } else if (wanted == "complete") {
        if (stored != "accepted" || row["contestant"] != me) return conflict("not yours to complete");
        if (!in.contains("contestant_score") || !in["contestant_score"].is_object()) return conflict("no score");
        row["contestant_score"] = storedScore(s, in["contestant_score"], me);
        double mine = row["contestant_score"]["result"].get<double>();
        double theirs = row["contender_score"]["result"].get<double>();
        // The lower result wins and a tie goes to the contender: 70 against 72 makes the
        // contestant the winner, 72 against 72 the contender.
        row["winner"] = mine < theirs ? row["contestant"] : row["contender"];
        row["state"] = "complete";
        row["completed_at"] = now();
    } else {
        return conflict("no such change");
    }
    // A context sent with any accepted change replaces the stored one whole; it isn't merged.
    if (in.contains("context") && in["context"].is_object()) row["context"] = in["context"];
    return {"200", json{{"challenge", reply(s, row)}}};
}

FamilyResult list(FamilyCall& call) {
    ServiceState& s = call.state;
    const std::string listId = call.data.value("search_list_id", "");
    const std::string me = call.client.userId;
    // Pointers into the store, which avoid copying rows for sorting. They stay valid because
    // nothing is added to or removed from the store before the reply is built.
    std::vector<const json*> picked;
    for (auto& [id, row] : store(s).items()) {
        // Without a mode in the request, challenges of every mode pass.
        if (call.data.contains("mode") && row["mode"] != call.data["mode"]) continue;
        const bool named = row.contains("contestant");
        if (listId == "#open") {
            // This list holds what the caller could accept: open challenges of others, and those
            // assigned to the caller. Rejected, accepted and complete ones drop out and show up
            // only in the history of the two players.
            if ((row["state"] == "open" && row["contender"] != me && !named) ||
                (row["state"] == "assigned" && named && row["contestant"] == me))
                picked.push_back(&row);
        } else if (listId == "#history") {
            if (row["contender"] == me || (named && row["contestant"] == me)) picked.push_back(&row);
        } else {
            return {"400", errorData(400, "unknown list")};
        }
    }
    // Newest first.
    std::sort(picked.begin(), picked.end(),
              [](const json* a, const json* b) { return (*a)["order"].get<long long>() > (*b)["order"].get<long long>(); });
    json out = json::array();
    for (const json* row : picked) out.push_back(json{{"challenge", reply(s, *row)}});
    return {"200", json{{"challenges", out}}};
}

} // namespace

void addChallengesFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/([^/]+)/challenges(/([^/]+))?", {"POST", "PUT", "GET"},
                       [](FamilyCall& call) -> FamilyResult {
                           // Group 1 is the game id and group 3 the challenge id without its
                           // slash: a path ending in g1/challenges/c7 gives g1 and c7. The game is
                           // checked before the session, so an unknown game answers 404 even
                           // without one.
                           if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
                           if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
                           if (!call.data.is_object()) return {"400", errorData(400, "no data")};
                           const bool one = call.match[3].matched;
                           // Listing is handled before the check for a challenge object, since a
                           // list request carries only search fields.
                           if (call.method == "GET" && !one) return list(call);
                           if (!call.data.contains("challenge") || !call.data["challenge"].is_object())
                               return {"400", errorData(400, "no challenge")};
                           if (call.method == "POST" && !one) return create(call, call.match[1].str());
                           if (call.method == "PUT" && one) return update(call, call.match[3].str());
                           // Reached by a POST with a challenge id, a PUT without one, or a GET
                           // for a single challenge that carries a challenge object.
                           return {"405", errorData(405, "no such operation")};
                       });
}

} // namespace ruvu::service
