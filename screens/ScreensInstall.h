// What the menu screens fill in the folders below them at start-up: the makers of the start-up
// screen, the home screen, the loading card, the scorecard and the practice hole picker (see
// ScreenTable.h). Called once by the game's start-up, after play::install().
#pragma once

namespace screens {
void install();
}  // namespace screens
