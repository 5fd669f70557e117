// Start-up of the game's folders: fills every seam a lower folder declares for a higher one,
// from the bottom up (play::install(), screens::install(), social::install()). Called once by
// main after the engine's backends are installed, and by the whole-game tests.
#pragma once

void installGame();
