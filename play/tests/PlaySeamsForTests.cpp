// Linked into the tests of play/: fills what the hole fills at start-up (play::install()) before
// any test runs, so the shared widgets and the loading card reach the hole as in the game.
#include "PlayInstall.h"

namespace {
[[maybe_unused]] const bool installed = (play::install(), true);
}  // namespace
