/*
 * Shows the achievements as a scrolling list of rows, each with a picture, a title, a description
 * and a reward. AchievementsLayer::init() builds the rows from DataController's data and hands
 * them to list, which then does the scrolling: touches and the 1/60 s tick are passed on to it,
 * and it snaps into place when a touch ends.
 */
#include "AchievementsScene.h"

#include "CCLog.h"
#include "DataController.h"
#include "FadingNode.h"
#include "HomeScene.h"
#include "MenuFurniture.h"

using namespace cocos2d;
using namespace screens;

bool AchievementsScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<AchievementsLayer>(this);
    return true;
}

// A null awards tells the destructor that init() stopped before there was an array to release.
AchievementsLayer::AchievementsLayer() : list(2.0f), awards(nullptr) {}

AchievementsLayer::~AchievementsLayer() {
    if (awards) awards->release();
    CCLog("~AchievementsLayer");
}

bool AchievementsLayer::init() {
    if (!CCLayer::init()) return false;
    float S = CCNode::getMinResIndScale();
    addHomeBackground(this);
    MenuItemSprite* back = addBackButton(this, this, menu_selector(AchievementsLayer::backButtonClicked));
    addTitle(this, "AchievementsTitleText.png", back);

    awards = DataController::getAchievementList();
    // An empty array stands in for a missing one, so the page still opens, without rows. Retaining
    // keeps the array alive past the current autorelease pool; the destructor gives that reference
    // back.
    if (!awards) awards = CCArray::arrayWithCapacity(1);
    awards->retain();
    setIsTouchEnabled(true);
    list.begin(CCNode::node());

    int n = static_cast<int>(awards->count());
    float spacing = 0;
    for (int i = 0; i < n; ++i) {
        CCString* a = static_cast<CCString*>(awards->objectAtIndex(i));
        // A locked achievement hides just its picture; its texts and reward are still shown.
        const char* file = DataController::isAchievementUnlocked(a->getCString())
                               ? DataController::getAchievementImageForAchievement(a)
                               : "AchievementUnknown.png";
        CCSprite* image = CCSprite::spriteWithFile(file);
        // An empty sprite replaces a picture that cannot be loaded, so the calls below have an
        // object to work on.
        if (!image) image = CCSprite::node();
        image->setAnchorPoint(ccp(0, 0.5f));
        image->setPosition(ccp(0, 0));
        image->setScaleMode(kCCNodeScaleModeNone);
        image->setScale(1);
        float iw = image->getContentSize().width, ih = image->getContentSize().height;
        // Keeps the height of the last row for list.finish(), and stays 0 when there are no
        // awards.
        spacing = ih * S;

        FadingNode* row = FadingNode::node();
        // With y pointing up, the first award needs the largest offset. Of three rows, they sit at
        // 2, 1 and 0 row heights.
        row->setPosition(ccp(0.15f * iw, (n - 1 - i) * ih * S));
        row->setAnchorPoint(ccp(0, 0.5f));
        row->setScaleMode(kCCNodeScaleModeNone);
        row->setScale(1);

        float x = 1.2f * iw;
        if (CCLabelBMFont* title = label(DataController::getAchievementDescriptionForAchievement(a))) {
            title->setScale(0.45f);
            title->setAnchorPoint(ccp(0, 0.5f));
            title->setPosition(ccp(x, 0.3f * ih));
            row->addChild(title);
        }
        if (CCLabelBMFont* desc = label(DataController::getAchievementLongDescriptionForAchievement(a))) {
            desc->setScale(0.25f);
            desc->setAnchorPoint(ccp(0, 0.5f));
            desc->setPosition(ccp(x, 0));
            desc->setColor(ccc3(136, 136, 255));
            row->addChild(desc);
        }
        float iconX = x;
        if (CCLabelBMFont* reward = label(std::to_string(DataController::getBuxValueForAchievement(a->getCString())))) {
            reward->setScale(0.32f);
            reward->setAnchorPoint(ccp(0, 0.5f));
            reward->setPosition(ccp(x, -0.3f * ih));
            reward->setScaleMode(kCCNodeScaleModeNone);
            row->addChild(reward);
            // Measured after the scale and scale mode are set, so it is the drawn width. A reward
            // 50 wide at x 120 puts the icon at 175; without the label the icon takes the label's
            // place.
            iconX = x + 1.1f * reward->getContentSizeScaled().width;
        }
        if (CCSprite* icon = addFrame(row, "BuxSmall.png", ccp(0, 0.5f), ccp(iconX, -0.3f * ih))) {
            icon->setScaleMode(kCCNodeScaleModeNone);
            icon->setScale(1);
        }
        // Added after the texts, so the picture is drawn over them if they overlap.
        row->addChild(image);
        list.addItem(row);
    }
    list.finish(this, spacing);
    list.addHint(this);

    schedule(schedule_selector(AchievementsLayer::tick), 1.0f / 60);
    // Runs one update now instead of waiting for the scheduler, then snaps, so markHome() comes
    // when the list has reached its starting place.
    tick(0);
    snapToPosition();
    list.markHome();
    return true;
}

void AchievementsLayer::ccTouchesBegan(CCSet* touches, CCEvent*) { list.touchesBegan(touches, this); }
void AchievementsLayer::ccTouchesMoved(CCSet* touches, CCEvent*) { list.touchesMoved(touches, this); }
void AchievementsLayer::ccTouchesEnded(CCSet*, CCEvent*) {
    // The list must learn that the drag is over before it is snapped into place.
    list.touchesEnded();
    snapToPosition();
}
void AchievementsLayer::ccTouchesCancelled(CCSet*, CCEvent*) {}
void AchievementsLayer::tick(float dt) { list.tick(dt); }
void AchievementsLayer::snapToPosition() { list.snap(); }

void AchievementsLayer::backButtonClicked(CCObject*) {
    playClick();
    fadeToNew<HomeScene>();
}
