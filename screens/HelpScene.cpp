/*
 * Pages through five instruction pictures and shows a single credits picture, each in a scene that
 * holds one layer. A tap on next or back sets a target page, the current picture fades out, and
 * loadNewBg then swaps in the target and fades it up. After init, shownPage changes only at that
 * swap, so taps are judged by the page still in view. Next on the last page, back on the first and
 * back on the credits lead to the home screen.
 */
#include "HelpScene.h"

#include "AboutScene.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "HomeScene.h"
#include "MenuFurniture.h"

using namespace cocos2d;
using namespace screens;

bool HelpScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<HelpLayer>(this);
    return true;
}

const char* HelpLayer::pageImage(int page) {
    static const char* const pages[5] = {"InstructionsNew1.png", "InstructionsNew2.png", "InstructionsNew3.png",
                                         "InstructionsNew5.png", "InstructionsNew4.png"};
    // A page outside 0 to 4 falls back to the first picture, so the result is never null.
    return page >= 0 && page < 5 ? pages[page] : pages[0];
}

HelpLayer::HelpLayer() : shownPage(0), targetPage(0), pageSprite(nullptr) {}

bool HelpLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    shownPage = targetPage = 0;
    addHomeBackground(this);
    pageSprite = addFile(this, pageImage(0), ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2));
    if (pageSprite) pageSprite->setScaleMode(kCCNodeScaleModeMin);
    addButton(this, CCSprite::spriteWithFile("ButtonBack.png"), this, menu_selector(HelpLayer::backButtonClicked),
              ccp(0, 0), ccp(5, 5));
    addButton(this, CCSprite::spriteWithFile("ButtonNext.png"), this, menu_selector(HelpLayer::nextButtonClicked),
              ccp(1, 0), ccp(win.width - 5, 5));
    return true;
}

void HelpLayer::nextButtonClicked(CCObject*) {
    playClick();
    if (shownPage != 4)
        transitionTo(shownPage + 1);
    else
        fadeToNew<HomeScene>();
}

void HelpLayer::backButtonClicked(CCObject*) {
    playClick();
    if (shownPage != 0)
        transitionTo(shownPage - 1);
    else
        fadeToNew<HomeScene>();
}

void HelpLayer::transitionTo(int page) {
    // A later tap during the fade overwrites the target: with shownPage at 2, next and then back
    // set 3 and then 1, and page 1 is the one loaded.
    targetPage = page;
    CCFiniteTimeAction* fade = CCFadeTo::actionWithDuration(0.3f, 0);
    CCFiniteTimeAction* next = CCCallFunc::actionWithTarget(this, callfunc_selector(HelpLayer::loadNewBg));
    // Without a page picture the next page follows at once.
    if (pageSprite)
        pageSprite->runAction(CCSequence::actions(fade, next, nullptr));
    else
        loadNewBg();
}

void HelpLayer::loadNewBg() {
    // Removing with cleanup also stops the old picture's other actions, so after two quick taps
    // only the first sequence to finish loads a page.
    if (pageSprite) removeChild(pageSprite, true);
    shownPage = targetPage;
    CCSize win = winSize();
    pageSprite = addFile(this, pageImage(shownPage), ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2));
    if (pageSprite) {
        // The new picture starts invisible, or it would flash at full strength before its fade.
        pageSprite->setOpacity(0);
        pageSprite->runAction(CCFadeTo::actionWithDuration(0.3f, 255));
    }
}

bool AboutScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<AboutLayer>(this);
    return true;
}

bool AboutLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    setIsKeypadEnabled(true);
    addHomeBackground(this);
    if (CCSprite* credits = addFile(this, "Credits.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2)))
        credits->setScaleMode(kCCNodeScaleModeMin);
    addBackButton(this, this, menu_selector(AboutLayer::backButtonClicked));
    return true;
}

void AboutLayer::backButtonClicked(CCObject*) {
    playClick();
    fadeToNew<HomeScene>();
}
