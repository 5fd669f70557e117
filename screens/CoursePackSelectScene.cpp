/*
 * Shows three pack buttons and leads from a tap to the list of courses. The button handlers pass a
 * fixed group name to choose, which stores the pack and then fades to the world screen. Back
 * depends on how the screen was reached, so challenge mode is read at the moment of the tap.
 */
#include "CoursePackSelectScene.h"

#include "DataController.h"
#include "HomeScene.h"
#include "MenuFurniture.h"
#include "WorldSelectScene.h"

using namespace cocos2d;
using namespace screens;

bool CoursePackSelectScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<CoursePackSelectLayer>(this);
    return true;
}

bool CoursePackSelectLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    addHomeBackground(this);
    MenuItemSprite* back = addBackButton(this, this, menu_selector(CoursePackSelectLayer::backButtonClicked));
    addTitle(this, "CoursePackSelect.png", back);
    float y = win.height / 2 - 35;
    // The handlers go by the picture's number, not by place: from left to right the buttons are 2,
    // 1 and 3 and select LevelGroup1, LevelGroup0 and LevelGroup2.
    addButton(this, CCSprite::spriteWithFile("ButtonCoursePack2.png"), this,
              menu_selector(CoursePackSelectLayer::twoClicked), ccp(0, 0.5f), ccp(20, y));
    addButton(this, CCSprite::spriteWithFile("ButtonCoursePack1.png"), this,
              menu_selector(CoursePackSelectLayer::oneClicked), ccp(0.5f, 0.5f), ccp(win.width / 2, y));
    addButton(this, CCSprite::spriteWithFile("ButtonCoursePack3.png"), this,
              menu_selector(CoursePackSelectLayer::threeClicked), ccp(1, 0.5f), ccp(win.width - 10, y));
    return true;
}

void CoursePackSelectLayer::choose(const char* pack) {
    playClick();
    // Stored before the fade, so the pack is already set when WorldSelectScene is built.
    DataController::setToLevelPack(CCString::stringWithString(pack));
    fadeToNew<WorldSelectScene>();
}

void CoursePackSelectLayer::oneClicked(CCObject*) { choose("LevelGroup0"); }
void CoursePackSelectLayer::twoClicked(CCObject*) { choose("LevelGroup1"); }
void CoursePackSelectLayer::threeClicked(CCObject*) { choose("LevelGroup2"); }

void CoursePackSelectLayer::backButtonClicked(CCObject*) {
    playClick();
    if (DataController::isChallengeMode()) {
        DataController::setChallengeCompleter(nullptr);
        CCDirector::sharedDirector()->popScene();
    } else {
        fadeToNew<HomeScene>();
    }
}
