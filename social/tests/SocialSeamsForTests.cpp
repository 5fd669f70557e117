// Linked into the tests of social/ and of the gallery: fills every seam as the game's start-up
// does (play, screens, then the online part) before any test runs.
#include "PlayInstall.h"
#include "ScreensInstall.h"
#include "SocialInstall.h"

namespace {
[[maybe_unused]] const bool installed = (play::install(), screens::install(), social::install(), true);
}  // namespace
