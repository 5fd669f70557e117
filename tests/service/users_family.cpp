// The users family of the local service.
#include "ruvu_service/users_family.h"

#include <algorithm>
#include <cctype>

namespace ruvu::service {

using nlohmann::json;

namespace {

// Works on a copy, so the stored user keeps its password. Every user record that a handler here
// returns passes through it.
json publicUser(const json& stored) {
    json u = stored;
    u.erase("password");
    return u;
}

// The unsigned char matters: isalnum is undefined for negative values, which bytes above 127 can
// be as plain char. An empty login passes, so update checks the length itself.
bool loginChars(const std::string& login) {
    return std::all_of(login.begin(), login.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Changes the caller's own user, and only the fields that are sent. Login and email are checked
// before anything is written, and their problems are gathered as bits so that one 422 reports them
// all.
FamilyResult update(FamilyCall& call, const std::string& uid) {
    ServiceState& s = call.state;
    if (uid != call.client.userId) return {"403", errorData(403, "not yours")};
    if (!call.data.is_object() || !call.data.contains("user") || !call.data["user"].is_object())
        return {"400", errorData(400, "no user")};
    const json& in = call.data["user"];
    int bits = 0;
    if (in.contains("login")) {
        std::string login = in["login"].get<std::string>();
        // Length and characters share an else, so a short login gives 16 without 8. For example,
        // login "a b" gives 8, and with an email lacking '@' the details are 8 + 2 = 10.
        if (login.size() < 3) bits |= 16;
        else if (login.size() > 40 || !loginChars(login)) bits |= 8;
        // Skipping the user's own id lets a client send its unchanged login again. The comparison
        // is case-sensitive.
        for (auto& [id, u] : s.users)
            if (id != uid && u.value("login", "") == login) bits |= 4;
    }
    if (in.contains("email")) {
        std::string email = in["email"].get<std::string>();
        // An empty email is a request to remove the address, so it skips both checks and is erased
        // below.
        if (!email.empty()) {
            if (email.find('@') == std::string::npos) bits |= 2;
            for (auto& [id, u] : s.users)
                if (id != uid && u.value("email", "") == email) bits |= 1;
        }
    }
    if (bits) {
        json error = errorData(31, "validation failed");
        error["error"]["details"] = bits;
        return {"422", error};
    }
    // gameUser has already found this uid, so the index does not create a user.
    json& u = s.users[uid];
    for (const char* key : {"login", "nationality", "gender"})
        if (in.contains(key)) u[key] = in[key];
    if (in.contains("email")) {
        if (in["email"].get<std::string>().empty()) u.erase("email");
        else u["email"] = in["email"];
    }
    if (in.contains("password")) {
        if (in.value("password_confirmation", "") != in["password"]) return {"422", errorData(32, "passwords differ")};
        u["password"] = in["password"];
    }
    if (in.contains("image") && in["image"].is_object()) {
        std::string source = in["image"].value("source", "");
        // The url depends only on the uid, so a new picture keeps the old address. A missing
        // source counts as empty and removes the image.
        if (source.empty()) u.erase("image");
        else u["image"] = json{{"source", source}, {"url", "https://127.0.0.1/images/" + uid}};
    }
    return {"201", json{{"user", publicUser(u)}}};
}

// Gives a reference into the service state, so writes through it are kept. A user's first access,
// even a GET, stores an empty context at version 0.
json& contextOf(ServiceState& s, const std::string& uid) {
    json& contexts = s.family("contexts");
    if (!contexts.is_object()) contexts = json::object();
    if (!contexts.contains(uid)) contexts[uid] = json{{"version", 0}, {"context", json::object()}};
    return contexts[uid];
}

json& buddiesOf(ServiceState& s, const std::string& uid) {
    json& all = s.family("buddies");
    if (!all.is_object()) all = json::object();
    if (!all.contains(uid)) all[uid] = json::array();
    return all[uid];
}

// The game and the user are checked before the suffix picks the action. Any signed-in user may
// read another's record or detail, but update and the context demand the owner. A method that fits
// no branch falls through to the 405.
FamilyResult gameUser(FamilyCall& call) {
    ServiceState& s = call.state;
    if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
    std::string uid = call.match[2].str();
    std::string suffix = call.match[3].str();
    if (!s.users.count(uid)) return {"404", errorData(404, "unknown user")};
    if (suffix.empty()) {
        if (call.method == "GET") return {"200", json{{"user", publicUser(s.users[uid])}}};
        if (call.method == "PUT") return update(call, uid);
    } else if (suffix == "/detail" && call.method == "GET") {
        json u = publicUser(s.users[uid]);
        // These defaults go into the copy for the reply only; the stored user is not changed.
        u["challenges_won"] = u.value("challenges_won", 0);
        u["challenges_lost"] = u.value("challenges_lost", 0);
        u["winning_probability"] = u.value("winning_probability", 0.5);
        return {"200", json{{"user", u}}};
    } else if (suffix == "/context") {
        if (uid != call.client.userId) return {"403", errorData(403, "not yours")};
        json& stored = contextOf(s, uid);
        if (call.method == "GET") return {"200", stored};
        if (call.method == "POST") {
            if (!call.data.is_object() || !call.data.contains("version") || !call.data.contains("context"))
                return {"400", errorData(400, "no context")};
            // The version guards against lost updates. If 3 is stored, a client sending 3 raises
            // it to 4; a second client still sending 3 gets 409 with the stored context and can
            // start again from that.
            if (call.data["version"] != stored["version"]) return {"409", stored};
            stored["context"] = call.data["context"];
            stored["version"] = stored["version"].get<int>() + 1;
            return {"201", stored};
        }
    }
    return {"405", errorData(405, "not here")};
}

FamilyResult buddies(FamilyCall& call) {
    ServiceState& s = call.state;
    std::string uid = call.match[1].str();
    std::string removed = call.match[2].str();
    if (!s.users.count(uid)) return {"404", errorData(404, "unknown user")};
    if (call.method == "GET" && removed.empty()) {
        json u = publicUser(s.users[uid]);
        json list = json::array();
        for (const json& b : buddiesOf(s, uid))
            if (s.users.count(b.get<std::string>())) list.push_back(publicUser(s.users[b.get<std::string>()]));
        u["buddies"] = list;
        return {"200", json{{"user", u}}};
    }
    // From here on only the owner may go. Buddyhood is one-way: the changes below touch this
    // user's list and not the other's.
    if (uid != call.client.userId) return {"403", errorData(403, "not yours")};
    json& mine = buddiesOf(s, uid);
    if (call.method == "POST" && removed.empty()) {
        std::string bid = call.data.is_object() && call.data.contains("buddyhood")
                              ? call.data["buddyhood"].value("buddy_id", "")
                              : "";
        if (bid == uid || !s.users.count(bid)) return {"404", errorData(404, "no such buddy")};
        // Adding a buddy twice keeps one entry and still answers 201.
        if (std::find(mine.begin(), mine.end(), json(bid)) == mine.end()) mine.push_back(bid);
        return {"201", json{{"user", publicUser(s.users[bid])}}};
    }
    if (call.method == "DELETE" && !removed.empty()) {
        auto it = std::find(mine.begin(), mine.end(), json(removed));
        if (it == mine.end()) return {"404", errorData(404, "not a buddy")};
        mine.erase(it);
        return {"200", json{{"user", publicUser(s.users[uid])}}};
    }
    return {"405", errorData(405, "not here")};
}

// A user's buddies who play a game: the user with those buddies (at most the search limit).
FamilyResult gameBuddies(FamilyCall& call) {
    ServiceState& s = call.state;
    std::string uid = call.match[1].str();
    if (call.match[2].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
    if (!s.users.count(uid)) return {"404", errorData(404, "unknown user")};
    int limit = call.data.is_object() ? call.data.value("limit", 25) : 25;
    json u = publicUser(s.users[uid]);
    json list = json::array();
    for (const json& b : buddiesOf(s, uid)) {
        auto buddy = s.users.find(b.get<std::string>());
        // The limit counts buddies actually listed, so ids without a user do not use it up.
        if (buddy == s.users.end() || static_cast<int>(list.size()) >= limit) continue;
        list.push_back(publicUser(buddy->second));
    }
    u["buddies"] = list;
    return {"200", json{{"user", u}}};
}

// A user search: the conditions filter, login orders; more matches than the limit give their number.
FamilyResult searchUsers(FamilyCall& call) {
    ServiceState& s = call.state;
    // The game part of the path is optional; without it there is no game to check.
    if (call.match[1].matched && call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
    if (!call.data.is_object() || !call.data.contains("search_list")) return {"400", errorData(400, "no search")};
    const json& list = call.data["search_list"];
    std::string name = list.value("name", "");
    json conditions = list["definition"]["search"].value("conditions", json::object());
    int limit = call.data.value("limit", 25);
    int offset = call.data.value("offset", 0);
    std::vector<json> found;
    const json& buddies = buddiesOf(s, call.client.userId);
    for (auto& [id, u] : s.users) {
        std::string login = u.value("login", "");
        bool keep = true;
        // All conditions must hold together. A key not named here is ignored rather than refused,
        // and a value that is not a string is compared as empty text.
        for (auto& [key, value] : conditions.items()) {
            std::string v = value.is_string() ? value.get<std::string>() : "";
            if (key == "login") keep = keep && login == v;
            else if (key == "login_begins_with") keep = keep && login.rfind(v, 0) == 0;
            else if (key == "email") keep = keep && u.value("email", "") == v;
            else if (key == "social_provider_id") keep = keep && u.contains("social") && u["social"].contains(v);
        }
        if (name == "#recommended_buddies")
            keep = keep && id != call.client.userId && std::find(buddies.begin(), buddies.end(), json(id)) == buddies.end();
        if (keep) found.push_back(publicUser(u));
    }
    std::sort(found.begin(), found.end(),
              [](const json& a, const json& b) { return a.value("login", "") < b.value("login", ""); });
    // The limit is held against all matches, before the offset: 30 matches with limit 25 give only
    // users_count 30, whatever the offset. Callers must therefore expect either an object with the
    // number or an array of users.
    if (static_cast<int>(found.size()) > limit) return {"200", json{{"users_count", found.size()}}};
    json out = json::array();
    // The offset counts in login order. A negative one is raised to 0, since the cast to size_t
    // would make it huge; one past the end gives an empty array.
    for (size_t i = static_cast<size_t>(std::max(offset, 0)); i < found.size(); ++i) out.push_back(json{{"user", found[i]}});
    return {"200", out};
}

// Runs before each handler of this family, so they can compare against client.userId knowing that
// it is not empty.
FamilyResult needSession(FamilyCall& call, FamilyResult (*handler)(FamilyCall&)) {
    if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
    return handler(call);
}

} // namespace

void addUsersFamily(Emulator& emulator) {
    // Handlers read the captures by position, so a changed group must be matched there. Here 1 is
    // the game, 2 the user and 3 the suffix, which is empty for the plain user path.
    emulator.addFamily("/service/games/([^/]+)/users/([^/]+)(|/detail|/context)", {"GET", "PUT", "POST"},
                       [](FamilyCall& call) { return needSession(call, gameUser); });
    // A buddy's identifier never reads as the buddies' activity feed.
    emulator.addFamily("/service/users/([^/]+)/buddies(?:/(?!last_activities$)([^/]+))?", {"GET", "POST", "DELETE"},
                       [](FamilyCall& call) { return needSession(call, buddies); });
    emulator.addFamily("/service/users/([^/]+)/games/([^/]+)/buddies", {"GET"},
                       [](FamilyCall& call) { return needSession(call, gameBuddies); });
    emulator.addFamily("/service(?:/games/([^/]+))?/users", {"GET"},
                       [](FamilyCall& call) { return needSession(call, searchUsers); });
}

} // namespace ruvu::service
