/*
 * Plays the logo sequence and then opens the home screen. The steps are chained by callbacks: the
 * entry logo fades in, loadNewBg2 runs the three side logos while the entry logo waits and fades
 * out, and loadNewBg3 replaces the scene. The entry logo's own action sequence drives the chain,
 * with the layer standing in when that picture is missing. The side logos run on their own timers
 * and must finish before the chain does.
 */
#include "IntroScene.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLog.h"
#include "CCTransition.h"
#include "HomeScene.h"
#include "ScreenLayer.h"

using namespace cocos2d;

IntroScene::~IntroScene() { CCLog("~IntroScene"); }

bool IntroScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<IntroLayer>(this);
    return true;
}

IntroLayer::IntroLayer() : ice(nullptr), super(nullptr), sticky(nullptr), entry(nullptr) {}

IntroLayer::~IntroLayer() { CCLog("~IntroLayer"); }

bool IntroLayer::init() { return CCLayer::init(); }

namespace {
CCSprite* logo(const char* file) {
    CCSprite* s = CCSprite::spriteWithFile(file);
    // Logos start invisible because their sequences begin from a fade-in.
    if (s) s->setOpacity(0);
    return s;
}

// delay a, fade in 0.6 s, delay b, fade out 0.4 s
void sideLogoSequence(CCSprite* s, float a, float b) {
    if (!s) return;
    s->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(a), CCFadeTo::actionWithDuration(0.6f, 255),
                                     CCDelayTime::actionWithDuration(b), CCFadeTo::actionWithDuration(0.4f, 0),
                                     nullptr));
}
}  // namespace

void IntroLayer::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    // The logos are built here and not in init, so their timing starts only after the fade from
    // the previous scene has ended.
    CCSize win = CCDirector::sharedDirector()->getWinSize();

    if ((entry = logo("LogoEntry.png"))) {
        entry->setAnchorPoint(ccp(0.5f, 0.5f));
        entry->setPosition(ccp(win.width / 2, win.height / 2));
        entry->setScaleMode(kCCNodeScaleModeMin);
        addChild(entry);
    }
    if ((ice = logo("Logo-ice.png"))) {
        ice->setAnchorPoint(ccp(1, 0.5f));
        ice->setPosition(ccp(win.width, 1.2f * ice->getContentSizeScaled().height));
        addChild(ice);
    }
    if ((sticky = logo("Logo-sticky.png"))) {
        sticky->setAnchorPoint(ccp(0.5f, 0));
        sticky->setPosition(ccp(win.width / 2, 0));
        addChild(sticky);
    }
    if ((super = logo("Logo-super.png"))) {
        super->setAnchorPoint(ccp(0, 0.5f));
        float h = super->getContentSizeScaled().height;
        // The logo sits partly beyond the left edge: a height of 100 puts its left side at x = -20
        // and its middle at y = 80.
        super->setPosition(ccp(-0.2f * h, 0.8f * h));
        addChild(super);
    }

    CCFiniteTimeAction* fadeIn = CCFadeTo::actionWithDuration(0.6f, 255);
    CCFiniteTimeAction* next = CCCallFunc::actionWithTarget(this, callfunc_selector(IntroLayer::loadNewBg2));
    // The sequence runs on the layer when the entry logo is missing, so the intro still ends.
    if (entry)
        entry->runAction(CCSequence::actions(fadeIn, next, nullptr));
    else
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.6f), next, nullptr));
}

void IntroLayer::loadNewBg() {}

void IntroLayer::loadNewBg2() {
    // Counting from this call, the side logos begin to appear at 0.4, 0.8 and 1.2 s and are gone
    // at 3.4, 3.6 and 3.8 s. The sticky one, for example, takes 1.2 + 0.6 + 1.6 + 0.4 = 3.8 s.
    sideLogoSequence(ice, 0.4f, 2.0f);
    sideLogoSequence(super, 0.8f, 1.8f);
    sideLogoSequence(sticky, 1.2f, 1.6f);
    CCFiniteTimeAction* next = CCCallFunc::actionWithTarget(this, callfunc_selector(IntroLayer::loadNewBg3));
    // Both branches last 3.9 s, just past the last side logo. Lengthening a side sequence means
    // lengthening both of these, or the scene change will cut it off.
    if (entry)
        entry->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(3.5f),
                                             CCFadeTo::actionWithDuration(0.4f, 0), next, nullptr));
    else
        runAction(CCSequence::actions(CCDelayTime::actionWithDuration(3.9f), next, nullptr));
}

void IntroLayer::loadNewBg3() {
    HomeScene* home = makeScreen<HomeScene>();
    // If the home screen cannot be built, the intro scene stays in place.
    if (!home) return;
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(1.0f, home));
}
