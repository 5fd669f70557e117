/*
 * Builds the list of courses in the current level pack and starts the one the player picks. init()
 * makes one row per course through buildRow(), which puts the picture in the list's container and
 * its texts in the companion node beside it, and then lets the list compute its bounds. Touches
 * and the 60 Hz tick go on to the list, and each release calls snapToPosition(), which also slides
 * the play button back in when the centred course is open. playClicked() writes the chosen course
 * and hole 1 to DataController and fades to the power-up bag in challenge mode, or to the
 * practice-or-campaign screen otherwise.
 */
#include "WorldSelectScene.h"

#include <cstdlib>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCLog.h"
#include "CCMutableDictionary.h"
#include "CCSpriteBatchNode.h"
#include "CoursePackSelectScene.h"
#include "DataController.h"
#include "FadingNode.h"
#include "Locale.h"
#include "MenuFurniture.h"
#include "PracticeScene.h"
#include "PowerSelectScene.h"

#include "GameState.h"

using namespace cocos2d;
using namespace screens;

bool WorldSelectScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<WorldSelectLayer>(this);
    return true;
}

WorldSelectLayer::WorldSelectLayer() : list(1.0f), worldNames(nullptr), playButton(nullptr), playImage(nullptr) {}

WorldSelectLayer::~WorldSelectLayer() {
    if (worldNames) worldNames->release();
    CCLog("~WorldSelectLayer");
}

namespace {
// Takes the number after the first five characters of a course name: "World12" gives 12. A name of
// five characters or fewer gives 0, as does one whose sixth character does not begin a number.
int courseNumber(CCString* name) {
    const std::string& s = name->m_sString;
    return s.size() > 5 ? std::atoi(s.c_str() + 5) : 0;
}
std::string localised(const char* key) { return Locale::instance()->getString(key)->m_sString; }
}  // namespace

bool WorldSelectLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    worldNames = DataController::getCurrentLevelPack();
    // The array comes from DataController, so the layer takes its own reference here; the
    // destructor gives it back.
    worldNames->retain();
    setIsTouchEnabled(true);

    addHomeBackground(this);
    addFile(this, "WorldSelectBg1.png", ccp(0, 0.5f), ccp(0, win.height / 2));
    if (CCSprite* corner = addFile(this, "TourBottomRight.png", ccp(1, 0), ccp(win.width + 10, 0)))
        corner->setOpacity(187);

    CCNode* container = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    // A plain node stands in when the sheet cannot be loaded, so that the list still has a
    // container for its rows.
    if (!container) container = CCNode::node();
    list.begin(container, CCNode::node());
    int n = static_cast<int>(worldNames->count());
    // Rows are added in the order of worldNames, so a position in the list is also an index into
    // worldNames; playClicked() depends on that.
    for (int i = 0; i < n; ++i) buildRow(i, n, static_cast<CCString*>(worldNames->objectAtIndex(i)));
    float h = 0;
    // The spacing is the scaled height of the first row, while buildRow() places each row by its
    // own height, so the course pictures need one common height for the rows to meet the snap
    // positions. An empty pack leaves the spacing at 0.
    if (list.count() > 0) h = static_cast<CCNode*>(list.getItems()->objectAtIndex(0))->getContentSizeScaled().height;
    list.finish(this, h);

    MenuItemSprite* back = addBackButton(this, this, menu_selector(WorldSelectLayer::backButtonClicked));
    addTitle(this, "CourseSelect.png", back);
    playImage = CCSprite::spriteWithSpriteFrameName("ButtonPlay.png");
    // The button starts with its left edge on the right border of the window, which is just out of
    // sight; snapToPosition() brings it in.
    playButton = addButton(this, playImage, this, menu_selector(WorldSelectLayer::playClicked), ccp(0, 0.5f),
                           ccp(win.width, win.height / 2));
    list.addHint(this);

    CCString* pack = DataController::getToLevelPack();
    CCString none("");
    std::string tour = localised("tvl_tour_score") + " " +
                       std::to_string(DataController::getTotalScoreForWorldPack(pack ? pack : &none));
    if (CCLabelBMFont* score = label(tour)) {
        score->setScale(CCNode::getMinResIndScale() * 0.44f);
        score->setAnchorPoint(ccp(1, 0));
        score->setPosition(ccp(win.width - 5, 5));
        score->setColor(ccc3(255, 255, 255));
        addChild(score);
    }

    schedule(schedule_selector(WorldSelectLayer::tick), 1.0f / 60);
    // The order matters: the list is laid out once, then snapped, and only then does markHome()
    // take the snap target as the home position. The snap also shows the play button at once if
    // the first course is open.
    tick(0);
    snapToPosition();
    list.markHome();
    return true;
}

void WorldSelectLayer::buildRow(int i, int n, CCString* name) {
    int k = courseNumber(name);
    float S = CCNode::getMinResIndScale();
    FadingSprite* item = new FadingSprite();
    if (!item->initWithSpriteFrameName((name->m_sString + "Select.png").c_str())) {
        // A course without its picture keeps its place in the list as an empty item.
        item->init();
    }
    item->autorelease();
    CCSize scaled = item->getContentSizeScaled();
    CCSize content = item->getContentSize();
    item->setAnchorPoint(ccp(0, 0.5f));
    // Row 0 gets the highest y, so the first course is on top. With three rows of height 100 in a
    // window 600 high, row 0 sits at 200 and the list's lower bound is 300 + 100 - 300 = 100,
    // which puts it on the middle line at 300.
    item->setPosition(ccp(0.15f * scaled.width, (n - 1 - i) * scaled.height));
    item->setTag(k);
    list.addItem(item);

    // The texts cannot go into the container, because a sprite batch node draws only sprites that
    // share its texture. They get a node of their own in the companion, at the same position as
    // the picture, so both columns stay level.
    FadingNode* labels = FadingNode::node();
    labels->setPosition(item->getPosition());
    labels->setAnchorPoint(ccp(0, 0.5f));
    labels->setTag(k + 100);
    labels->setScaleMode(kCCNodeScaleModeNone);
    labels->setScale(1);
    list.getCompanion()->addChild(labels);

    // Dividing by S takes the resolution factor out of the scaled size again, since the texts are
    // placed in unscaled units.
    float nameX = 1.3f * scaled.width / S;
    CCString* title = DataController::getNameForWorld(k);
    if (CCLabelBMFont* l = label(title ? title->m_sString : name->m_sString)) {
        l->setScale(0.55f);
        l->setAnchorPoint(ccp(0, 0.5f));
        l->setPosition(ccp(nameX, 0.25f * scaled.height / S));
        labels->addChild(l);
    }

    int par = DataController::getTotalParForWorld(name);
    if (DataController::isWorldUnlocked(name)) {
        if (CCLabelBMFont* l = label(localised("tvl_9_holes_par") + " " + std::to_string(par))) {
            l->setScale(0.3f);
            l->setAnchorPoint(ccp(0, 0.5f));
            l->setPosition(ccp(nameX, -0.05f * scaled.height / S));
            l->setColor(ccc3(109, 175, 236));
            labels->addChild(l);
        }
        CCString* best = DataController::getScoreForWorld(name);
        // An empty result means the course was never finished. A stored "0" is not empty and
        // counts as a result.
        if (best && !best->isEmpty()) {
            int v = best->toInt() - par;
            if (CCLabelBMFont* l = label(localised("tvl_best_score") + " " + std::to_string(v))) {
                l->setScale(0.3f);
                l->setAnchorPoint(ccp(0, 0.5f));
                l->setPosition(ccp(nameX, -0.25f * scaled.height / S));
                l->setColor(v < 1 ? ccc3(19, 215, 16) : ccc3(216, 18, 18));
                labels->addChild(l);
            }
            CCSprite* rank = nullptr;
            // v is strokes against par: -10 or lower gives gold, -9 to -5 silver, -4 to 0 bronze.
            // Over par there is no badge and rank stays null.
            if (v <= 0) {
                rank = CCSprite::spriteWithSpriteFrameName(v < -9 ? "RankGold.png"
                                                                  : (v < -4 ? "RankSilver.png" : "RankBronze.png"));
                if (rank) {
                    rank->setScaleMode(kCCNodeScaleModeNone);
                    rank->setScale(1);
                    rank->setPosition(ccp(0.3f * rank->getContentSize().width, 0.5f * content.height));
                    item->addChild(rank);
                }
            }
            if (DataController::isWorldPassedWithoutPower(name)) {
                if (CCSprite* ball = CCSprite::spriteWithSpriteFrameName("BallAward.png")) {
                    ball->setScaleMode(kCCNodeScaleModeNone);
                    ball->setScale(1);
                    CCSize b = ball->getContentSize();
                    ball->setPosition(ccp(0.32f * b.width, 3 + 0.5f * content.height + 0.5f * b.height));
                    item->addChild(ball);
                    // With both badges the ball moves above the middle and the rank below it, each
                    // 3 units away. For a picture 80 high and badges 20 high the centres are at 53
                    // and 27, which leaves a gap of 6.
                    if (rank) {
                        CCSize r = rank->getContentSize();
                        rank->setPosition(ccp(0.2f * r.width, 0.5f * content.height - 3 - 0.5f * r.height));
                    }
                }
            }
        }
    } else {
        if (CCSprite* closed = CCSprite::spriteWithSpriteFrameName("CourseLockedText.png")) {
            closed->setScaleMode(kCCNodeScaleModeNone);
            closed->setScale(1);
            closed->setAnchorPoint(ccp(0, 0));
            closed->setPosition(ccp(nameX, 0.2f * content.height));
            item->addChild(closed);
        }
        if (CCSprite* lock = CCSprite::spriteWithSpriteFrameName("LockIcon.png")) {
            lock->setScaleMode(kCCNodeScaleModeNone);
            lock->setScale(1);
            lock->setPosition(ccp(content.width / 2, content.height / 2));
            item->addChild(lock);
        }
    }
}

void WorldSelectLayer::ccTouchesBegan(CCSet* touches, CCEvent*) {
    CCSize win = winSize();
    // A new touch sends the button back beyond the right border, because the course it belongs to
    // is about to move away.
    if (playButton)
        playButton->runAction(CCEaseExponentialIn::actionWithAction(
            CCMoveTo::actionWithDuration(0.2f, ccp(win.width, win.height / 2))));
    list.touchesBegan(touches, this);
}

void WorldSelectLayer::ccTouchesMoved(CCSet* touches, CCEvent*) { list.touchesMoved(touches, this); }

void WorldSelectLayer::ccTouchesEnded(CCSet*, CCEvent*) {
    list.touchesEnded();
    snapToPosition();
}

void WorldSelectLayer::ccTouchesCancelled(CCSet*, CCEvent*) {}

void WorldSelectLayer::tick(float dt) { list.tick(dt); }

CCString* WorldSelectLayer::worldNameForTargetPosition(CCPoint position) {
    if (!worldNames || worldNames->count() == 0) return nullptr;
    int index = list.indexForPosition(position);
    // The column can be dragged past either end, so the rounded index is clamped. With three
    // courses, lower bound 100 and spacing 100, a container at y 340 gives 2, and one at 350
    // rounds to 3 and is brought back to 2.
    if (index < 0) index = 0;
    if (index >= static_cast<int>(worldNames->count())) index = static_cast<int>(worldNames->count()) - 1;
    return static_cast<CCString*>(worldNames->objectAtIndex(index));
}

void WorldSelectLayer::snapToPosition() {
    CCNode* container = list.getContainer();
    // The course is read from where the container stands at release, before snap() starts the
    // glide.
    CCString* target = container ? worldNameForTargetPosition(container->getPosition()) : nullptr;
    list.snap();
    // Over a locked course the button is not moved and so stays where ccTouchesBegan() sent it.
    if (target && playButton && DataController::isWorldUnlocked(target)) {
        CCSize win = winSize();
        playButton->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(
            0.2f, ccp(win.width - playButton->getContentSizeScaled().width - 10, win.height / 2))));
    }
}

// Despite the name this is the position in the list, not the tag k that buildRow() gives an item.
int WorldSelectLayer::currentSelectedTag() { return list.selectedIndex(); }

void WorldSelectLayer::playClicked(CCObject*) {
    playClick();
    // The button may still be under the finger while it slides out: a closed course (or an
    // empty pack) is never started.
    if (!worldNames || worldNames->count() == 0) return;
    int index = currentSelectedTag();
    if (index >= static_cast<int>(worldNames->count())) return;
    CCString* world = static_cast<CCString*>(worldNames->objectAtIndex(index));
    if (!DataController::isWorldUnlocked(world)) return;

    DataController::setToLevel(CCString::stringWithString("Level1"));
    DataController::setToWorld(world);
    // A challenge skips the practice-or-campaign screen, so the round is prepared here: practice
    // off, "Level0" as the current hole, the achievement storage reset and an empty score map, so
    // that no strokes of an earlier round are counted.
    if (DataController::isChallengeMode()) {
        DataController::setPracticeMode(false);
        GameState::instance()->setCurrentLevel("Level0");
        DataController::setToLevel(CCString::stringWithString("Level1"));
        DataController::resetAchievementStorage();
        auto* scores = new CCMutableDictionary<std::string, CCObject*>();
        scores->autorelease();
        GameState::instance()->setWorldScores(scores);
        fadeToNew<PowerSelectScene>();
    } else {
        fadeToNew<PracticeScene>();
    }
}

void WorldSelectLayer::backButtonClicked(CCObject*) {
    playClick();
    fadeToNew<CoursePackSelectScene>();
}
