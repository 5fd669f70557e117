/*
 * Registers one function pointer per screen, so no screen is created until its maker is called.
 * Plain screens share the make template, which ignores the arguments, while the scorecard needs
 * the course name from them.
 */
#include "ScreensInstall.h"

#include "HomeScene.h"
#include "InitScene.h"
#include "LoadingScene.h"
#include "PracticeScene.h"
#include "ScoreScene.h"
#include "ScreenLayer.h"
#include "ScreenTable.h"

using namespace cocos2d;

namespace {

template <class Scene>
CCScene* make(const ScreenArgs&) {
    return makeScreen<Scene>();
}

CCScene* makeScorecard(const ScreenArgs& args) {
    ScoreScene* card = new ScoreScene();
    if (!card->initWithWorld(args.course)) {
        // Drops the only reference, which destroys the card; the caller gets null.
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

}  // namespace

void screens::install() {
    setScreenMaker(Screen::Init, &make<InitScene>);
    setScreenMaker(Screen::Home, &make<HomeScene>);
    setScreenMaker(Screen::LoadingCard, &make<LoadingScene>);
    setScreenMaker(Screen::Scorecard, &makeScorecard);
    setScreenMaker(Screen::HoleSelect, &make<HoleSelectScene>);
}
