/*
 * Builds two button screens and turns a tap into shared game state. Both ways into a course set
 * the practice flag and target level in DataController, reset the achievement storage and empty
 * the hole scores in GameState. The campaign path then fades to the bag screen, while the practice
 * path fills the power arrays itself and finishes with loadSetLevels.
 */
#include "PracticeScene.h"

#include "CCMutableDictionary.h"
#include "DataController.h"
#include "LevelPower.h"
#include "MenuFurniture.h"
#include "PowerSelectScene.h"
#include "WorldSelectScene.h"

#include "GameState.h"

using namespace cocos2d;
using namespace screens;

namespace {
// The back button is built first because addTitle takes the result of addBackButton as an
// argument.
void commonFrame(CCLayer* layer, const char* title, SEL_MenuHandler back) {
    addHomeBackground(layer);
    addTitle(layer, title, addBackButton(layer, layer, back));
}

// The course's hole scores start empty.
void clearWorldScores() {
    auto* scores = new CCMutableDictionary<std::string, CCObject*>();
    scores->autorelease();
    GameState::instance()->setWorldScores(scores);
}
}  // namespace

bool PracticeScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<PracticeLayer>(this);
    return true;
}

bool PracticeLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    commonFrame(this, "GameTypeText.png", menu_selector(PracticeLayer::backButtonClicked));
    addButton(this, CCSprite::spriteWithFile("ButtonPracticeTee.png"), this,
              menu_selector(PracticeLayer::practiceButtonClicked), ccp(1, 0.5f),
              ccp(win.width / 2 - 10, win.height / 2));
    addButton(this, CCSprite::spriteWithFile("ButtonCampaign.png"), this,
              menu_selector(PracticeLayer::campaignButtonClicked), ccp(0, 0.5f),
              ccp(win.width / 2 + 10, win.height / 2));
    return true;
}

void PracticeLayer::practiceButtonClicked(CCObject*) {
    playClick();
    fadeToNew<HoleSelectScene>();
}

// Sets the current level to "Level0" and the target to "Level1", so the course begins before its
// first hole. No level is loaded here; that is left to the bag screen.
void PracticeLayer::campaignButtonClicked(CCObject*) {
    playClick();
    DataController::setPracticeMode(false);
    GameState::instance()->setCurrentLevel("Level0");
    DataController::setToLevel(CCString::stringWithString("Level1"));
    DataController::resetAchievementStorage();
    clearWorldScores();
    fadeToNew<PowerSelectScene>();
}

void PracticeLayer::backButtonClicked(CCObject*) {
    playClick();
    fadeToNew<WorldSelectScene>();
}

bool HoleSelectScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<HoleSelectLayer>(this);
    return true;
}

bool HoleSelectLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    commonFrame(this, "HoleSelectText.png", menu_selector(HoleSelectLayer::backButtonClicked));
    for (int tag = 1; tag <= 9; ++tag) {
        // A missing picture skips just that hole. The others keep their places, since each
        // position is worked out from the tag alone.
        CCSprite* picture = CCSprite::spriteWithFile("ButtonHoleBackground.png");
        if (!picture) continue;
        CCSize s = picture->getContentSizeScaled();
        float w = s.width, h = s.height;
        // Centre of the first of five buttons, two steps left of the middle. With a width of 800
        // and w = 90 the step is 100, so holes 1 to 5 sit at x = 200 to 600 and holes 6 to 9 at
        // 245 to 545.
        float first = win.width / 2 - 2 * (w + 10);
        CCPoint at = tag <= 5 ? ccp(first + (tag - 1) * (w + 10), win.height / 2 + 5 + h / 2)
                              : ccp(first + w / 2 + (tag - 6) * (w + 10), win.height / 2 - (5 + h / 2));
        MenuItemSprite* button = addButton(this, picture, this, menu_selector(HoleSelectLayer::holeButtonClicked),
                                           ccp(0.5f, 0.5f), at);
        if (!button) continue;
        // holeButtonClicked reads the hole number back from this tag.
        button->setTag(tag);
        if (CCLabelBMFont* number = label(std::to_string(tag))) {
            number->setScale(0.6f);
            number->setColor(ccc3(30, 30, 30));
            // The number is a child of the button, so it is centred with the button's unscaled
            // size, unlike the layout above, which uses the scaled one.
            CCSize c = button->getContentSize();
            number->setPosition(ccp(c.width / 2, c.height / 2));
            button->addChild(number);
        }
    }
    return true;
}

void HoleSelectLayer::holeButtonClicked(CCObject* sender) {
    playClick();
    CCNode* node = dynamic_cast<CCNode*>(sender);
    // A sender that is not a node falls back to hole 1.
    int tag = node ? node->getTag() : 1;
    DataController::setPracticeMode(true);
    CCArray* powers = CCArray::arrayWithCapacity(10);
    int P = DataController::getNumberOfPowers();
    // Walks the power list from its last index to its first, so the array holds the powers in
    // reverse. Type 0 goes in without an unlock check, and each power gets a count of 1000.
    for (int i = 0; i < P; ++i) {
        int t = DataController::getPowerAtIndex(P - 1 - i);
        if (t == 0 || DataController::isPowerUnlocked(t)) {
            LevelPower* power = new LevelPower();
            power->initWithPower(static_cast<powerType>(t), 1000);
            power->autorelease();
            powers->addObject(power);
        }
    }
    GameState::instance()->setPowerArray(powers);
    GameState::instance()->setPowerCopyArray(powers);
    DataController::resetAchievementStorage();
    clearWorldScores();
    // The mode, powers, scores and target hole are all set before loadSetLevels runs.
    DataController::setToLevel(CCString::stringWithFormat("Level%i", tag));
    DataController::loadSetLevels();
}

void HoleSelectLayer::backButtonClicked(CCObject*) {
    playClick();
    fadeToNew<PracticeScene>();
}
