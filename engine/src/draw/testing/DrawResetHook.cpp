// Registers the drawing caches with the engine's test reset (linked into every user of
// engine_testing as an object file, so the registration always runs).
#include "engine_draw.h"
#include "engine_testing.h"

namespace {

struct DrawResetHook {
    DrawResetHook() { cocos2d::testing::addResetHook([] { cocos2d::purgeDrawCaches(); }); }
};

const DrawResetHook g_drawResetHook;

}  // namespace
