// The games family of the local service.
#include "ruvu_service/games_family.h"

namespace ruvu::service {

using nlohmann::json;

namespace {

// Lists one page of the catalogue, limited to the games of one owner unless owner is empty. A
// missing per_page reads as 0 and a missing offset as -1, so both are refused as a bad range.
FamilyResult page(FamilyCall& call, const std::string& owner) {
    const json& data = call.data;
    if (!data.is_object()) return {"400", errorData(400, "no data")};
    int perPage = data.value("per_page", 0);
    int offset = data.value("offset", -1);
    if (perPage < 1 || offset < 0) return {"400", errorData(400, "bad range")};
    json out = json::array();
    const json& catalogue = call.state.family("games");
    int index = 0;
    if (catalogue.is_array())
        for (const json& game : catalogue) {
            if (!owner.empty()) {
                bool owned = false;
                for (const json& o : game.value("owners", json::array())) owned = owned || o == owner;
                if (!owned) continue;
            }
            // index counts only games that passed the owner filter. With offset 2 and per_page 3,
            // two such games are skipped and the third to fifth are returned.
            if (index++ < offset) continue;
            if (static_cast<int>(out.size()) >= perPage) break;
            // Works on a copy, so removing the owners from the row leaves the catalogue whole for
            // later filtering.
            json row = game;
            row.erase("owners");
            out.push_back(json{{"game", row}});
        }
    return {"200", out};
}

} // namespace

void addGamesFamily(Emulator& emulator) {
    emulator.addFamily("/service/games/", {"GET"}, [](FamilyCall& call) -> FamilyResult {
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        return page(call, "");
    });
    emulator.addFamily("/service/users/([^/]+)/games", {"GET"}, [](FamilyCall& call) -> FamilyResult {
        if (call.client.userId.empty()) return {"401", errorData(401, "no session")};
        return page(call, call.match[1].str());
    });
}

} // namespace ruvu::service
