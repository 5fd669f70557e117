// The messages family of the local service.
#include "ruvu_service/messages_family.h"

namespace ruvu::service {

using nlohmann::json;

// The checks go from game to session to sender, so a wrong game gives 404 even without a session.
// Callers can post only under their own user id, and the message's target is not looked at.
void addMessagesFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/([^/]+)/users/([^/]+)/message", {"POST"}, [](FamilyCall& call) -> FamilyResult {
        if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        if (call.match[2].str() != call.client.userId) return {"403", errorData(403, "not yours")};
        if (!call.data.is_object() || !call.data.contains("message") || !call.data["message"].is_object())
            return {"400", errorData(400, "no message")};
        json& log = call.state.family("messages");
        if (!log.is_array()) log = json::array();
        // The sender is taken from the session, so a "from" inside the posted message cannot
        // replace it.
        log.push_back(json{{"from", call.client.userId}, {"message", call.data["message"]}});
        return {"201", json{{"message", json::object()}}};
    });
}

} // namespace ruvu::service
