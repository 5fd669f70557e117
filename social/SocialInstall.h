// What the online part fills in the folders below it at start-up: the service bridge behind
// OnlineService::current() (created on its first use, as AchievementInterface::instance()
// does) and the makers of the online hub, the challenge hub and the new challenge (see
// ScreenTable.h). Called once by the game's start-up, after screens::install().
#pragma once

namespace social {
void install();
}  // namespace social
