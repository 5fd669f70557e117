/*
 * Registers the online part with the layers below it: the accessor of the service bridge and one
 * maker function for each of three screens. Only function pointers are stored here, so neither the
 * bridge nor a screen is created until one of them is called.
 */
#include "SocialInstall.h"

#include "AchievementInterface.h"
#include "CCString.h"
#include "ScreenLayer.h"
#include "ScreenTable.h"
#include "SocialChallengeScene.h"
#include "SocialChallengesScene.h"
#include "SocialScene.h"

using namespace cocos2d;

namespace {

OnlineService* bridge() { return AchievementInterface::instance(); }

// Serves the screens that need no arguments; ScreenArgs is accepted only to fit the maker
// signature.
template <class Scene>
CCScene* make(const ScreenArgs&) {
    return makeScreen<Scene>();
}

// The create-challenge screen for the course just finished (args.course) and its total.
CCScene* makeNewChallenge(const ScreenArgs& args) {
    SocialChallengeScene* scene = new SocialChallengeScene();
    scene->initWithWorldAndScore(CCString::stringWithString(args.course), args.total);
    scene->autorelease();
    return scene;
}

}  // namespace

void social::install() {
    OnlineService::install(&bridge);
    setScreenMaker(Screen::OnlineHub, &make<SocialScene>);
    setScreenMaker(Screen::Challenges, &make<SocialChallengesScene>);
    setScreenMaker(Screen::NewChallenge, &makeNewChallenge);
}
