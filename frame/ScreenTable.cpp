/*
 * Keeps one maker function per screen kind in an array indexed by the enum's value, so a caller
 * can open a screen without knowing its class. showScreen builds the new scene through buildScreen
 * before it touches the director, which is why a missing maker or a failed build leaves the
 * running scene in place.
 */
#include "ScreenTable.h"

#include "CCDirector.h"
#include "CCLog.h"
#include "CCTransition.h"

using namespace cocos2d;

namespace {

ScreenMaker makers[kScreenKindCount] = {};  // constant-initialised: filled by installers at any time
// For the log line of a kind nobody filled, in the order of Screen.
const char* const kNames[kScreenKindCount] = {"start-up", "home", "loading card", "hole", "scorecard",
                                              "hole picker", "online hub", "challenge hub", "new challenge"};

}  // namespace

void setScreenMaker(Screen screen, ScreenMaker make) { makers[static_cast<int>(screen)] = make; }
ScreenMaker screenMaker(Screen screen) { return makers[static_cast<int>(screen)]; }

CCScene* buildScreen(Screen screen, const ScreenArgs& args) {
    ScreenMaker make = screenMaker(screen);
    if (!make) {
        CCLog("no %s screen is installed", kNames[static_cast<int>(screen)]);
        return nullptr;
    }
    return make(args);
}

bool showScreen(Screen screen, const ScreenArgs& args, float fade) {
    CCScene* scene = buildScreen(screen, args);
    if (!scene) return false;
    CCDirector* director = CCDirector::sharedDirector();
    // A zero or negative fade skips the transition scene and hands the new scene over directly.
    if (fade > 0)
        director->replaceScene(CCTransitionFade::transitionWithDuration(fade, scene));
    else
        director->replaceScene(scene);
    return true;
}
