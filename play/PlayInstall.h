// What the hole fills in the folders below it at start-up: the game state behind GameLink and
// the maker of Screen::Hole. Called once by the game's start-up, after the engine's backends.
#pragma once

namespace play {
void install();
}  // namespace play
