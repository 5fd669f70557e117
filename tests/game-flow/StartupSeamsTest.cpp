// The game's start-up fills every seam the lower folders declare: each screen kind has its
// maker, the shared widgets reach the hole's game state and the saved data the service bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AchievementInterface.h"
#include "GameLink.h"
#include "GameStartup.h"
#include "GameState.h"
#include "OnlineService.h"
#include "ScreenTable.h"

namespace {

TEST(StartupSeamsTest, EverySeamAndScreenKindIsFilled) {
    installGame();
    for (int kind = 0; kind < kScreenKindCount; ++kind)
        EXPECT_NE(screenMaker(static_cast<Screen>(kind)), nullptr) << "screen kind " << kind;

    GameLink::setIsPaused(true);
    EXPECT_TRUE(GameState::instance()->getIsPaused());
    GameLink::setIsPaused(false);
    EXPECT_FALSE(GameState::instance()->getIsPaused());

    // No service settings: the bridge is made offline.
    const char* old = std::getenv("RUVU_SERVICE_SETTINGS");
    const std::string kept = old ? old : "";
    setenv("RUVU_SERVICE_SETTINGS", "/nonexistent/ruvu-no-service.conf", 1);
    EXPECT_EQ(OnlineService::current(), AchievementInterface::instance());
    AchievementInterface::destroyInstanceForTests();
    if (old)
        setenv("RUVU_SERVICE_SETTINGS", kept.c_str(), 1);
    else
        unsetenv("RUVU_SERVICE_SETTINGS");
}

}  // namespace
