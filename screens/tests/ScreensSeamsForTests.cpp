// Linked into the tests of screens/: fills what the hole and the menu screens fill at start-up
// (play::install(), screens::install()) before any test runs. The online service stays off.
#include "PlayInstall.h"
#include "ScreensInstall.h"

namespace {
[[maybe_unused]] const bool installed = (play::install(), screens::install(), true);
}  // namespace
