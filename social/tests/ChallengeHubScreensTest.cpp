// The challenge hub and the history screen, headless with the service off; the history is handed
// to the hub as the bridge would.
#include <gtest/gtest.h>

#include <algorithm>

#include "AchievementInterface.h"
#include "CCLabelBMFont.h"
#include "CCSpriteFrameCache.h"
#include "ChallengeBuilder.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "HomeScene.h"
#include "NoticeLayer.h"
#include "ScreenSheet.h"
#include "ScreensTestSupport.h"
#include "SocialChallengeBuddyScene.h"
#include "SocialChallengeScene.h"
#include "SocialChallengeSummarySprite.h"
#include "SocialChallengesScene.h"
#include "SocialHistoryScene.h"
#include "SocialPendingChallengesScene.h"
#include "bps.h"
#include "engine_testing.h"
#include "netstatus.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;
using challengetest::ChallengeBuilder;

namespace {

// Drives the challenge hub and the screens reached from it without a service: hub() shows the
// scene with its history load already refused, and tests then call loadedChallengeHistory with a
// list from a ChallengeBuilder to reach the loaded state. Button handlers are called directly or
// tapped, and a frame is stepped before the scene stack is read, so that the director has carried
// out the change. The service setting, the network mode and the challenge completer are
// process-wide, so SetUp and TearDown put them in a known state around each test.
class ChallengeHubScreensTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        setenv("RUVU_SERVICE_SETTINGS", (resources + "/absent.conf").c_str(), 1);  // the service is off
        AchievementInterface::destroyInstanceForTests();
        for (const char* f : {"button-challengefriend.png", "button-pending.png", "button-history.png", "BuxBig.png"})
            frametest::writePng(resources + "/" + f, 120, 50);
        writeResource("HubSheet.plist", servicetest::mainSheet({"Loader.png"}));
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("HubSheet.plist");
        platform::setNetStatusMode(platform::NetStatusMode::Available);
    }
    void TearDown() override {
        platform::setNetStatusMode(platform::NetStatusMode::Host);
        // The completer is a static pointer that may name a layer of this test's scenes, so it is
        // cleared before the base teardown runs. The variable goes last: an interface asked for
        // during teardown still finds the service off.
        DataController::setChallengeCompleter(nullptr);
        ScreensTest::TearDown();
        AchievementInterface::destroyInstanceForTests();
        unsetenv("RUVU_SERVICE_SETTINGS");
    }
    SocialChallengesScene* hub() {
        // Off, the history load is refused at once: the scene shows its error.
        return show<SocialChallengesScene>();
    }
    // Searches the whole subtree and compares whole texts, line breaks included: "Error
    // loading\nhistory" matches only with the break in that place. TTF labels are not looked at.
    static bool hasLabel(CCNode* node, const std::string& text) {
        for (CCLabelBMFont* label : ct::findNodesOfClass<CCLabelBMFont>(node))
            if (text == label->getString()) return true;
        return false;
    }
};

}  // namespace

// The result orders later times first: -1 when a is the later, 1 when it is the earlier, 0 when
// they are equal. Fields count as numbers, so day 10 is later than day 9 although the text "10"
// sorts before "9". A null or unreadable time loses to a readable one.
TEST(ChallengeDates, ComparedFieldByField) {
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"2026-12-1T10:5:0+0000", "2026-12-1T10:5:0+0000", 0},
        {"2026-12-1T10:5:1+0000", "2026-12-1T10:5:0+0000", -1},
        {"2026-11-30T23:59:59+0000", "2026-12-1T0:0:0+0000", 1},
        {"2027-1-1T0:0:0+0000", "2026-12-31T23:59:59+0000", -1},
        {"2026-12-10T0:0:0+0000", "2026-12-9T0:0:0+0000", -1},  // numbers, not texts
        {nullptr, "2026-12-1T0:0:0+0000", 1},                   // a missing time is earliest
        {"garbage", "2026-12-1T0:0:0+0000", 1},
        {nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChallengeDateTextCompare(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
        // The swapped pair has to give the opposite sign, which an ordering needs to be
        // consistent; for equal and doubly null pairs both directions give 0.
        EXPECT_EQ(ChallengeDateTextCompare(c.b, c.a), -c.expected);
    }
}

// The choice sets the latest completion against the latest creation, and the completion wins when
// it is strictly later. Here 5 December beats 3 December, so the older challenge is returned; an
// empty list gives null.
TEST(ChallengeDates, MostRecentChallenge) {
    ChallengeBuilder b;
    SC_User* me = b.user("me");
    ChallengeBuilder::Spec older;
    older.contender = me;
    older.createdAt = "2026-12-1T10:0:0+0000";
    older.complete = true;
    older.completedAt = "2026-12-5T10:0:0+0000";
    ChallengeBuilder::Spec newer;
    newer.contender = me;
    newer.createdAt = "2026-12-3T10:0:0+0000";
    EXPECT_EQ(SocialChallengesScene::mostRecentChallenge(b.list), nullptr);
    SC_Challenge* first = b.add(older);
    SC_Challenge* second = b.add(newer);
    // Completed after the newest creation: the completed one.
    EXPECT_EQ(SocialChallengesScene::mostRecentChallenge(b.list), first);
    // Completed at the very time of the newest creation: the newest created one.
    ChallengeBuilder c;
    // Moves the completion from 5 to 3 December, the exact createdAt of newer, to reach the tie. A
    // fresh builder is used since add() can only append; it is destroyed before b, which owns the
    // shared user.
    older.completedAt = "2026-12-3T10:0:0+0000";
    c.add(older);
    SC_Challenge* created = c.add(newer);
    EXPECT_EQ(SocialChallengesScene::mostRecentChallenge(c.list), created);
    // Equal creation times: the first found.
    ChallengeBuilder d;
    SC_Challenge* one = d.add(newer);
    d.add(newer);
    EXPECT_EQ(SocialChallengesScene::mostRecentChallenge(d.list), one);
    (void)second;
}

// Follows one hub through three states: a refused load, a history with one entry and an empty
// history. The pending and history buttons depend on a list having arrived, the friend button does
// not.
TEST_F(ChallengeHubScreensTest, LoadingThenHistoryEnablesTheButtons) {
    SocialChallengesScene* scene = hub();
    SocialChallengesLayer* layer = scene->getMain();
    ASSERT_NE(layer, nullptr);
    // Heard once per result: registered once.
    const auto& observers = AchievementInterface::instance()->getObservers();
    EXPECT_EQ(std::count(observers.begin(), observers.end(), static_cast<SocialObserver*>(scene)), 1);
    // The refused load: the error, the spinner turns on, pending and history stay off.
    EXPECT_TRUE(hasLabel(scene, "Error loading\nhistory"));
    EXPECT_FALSE(scene->isChallengeHistoryLoaded());
    EXPECT_NE(layer->recentLayer()->getChildByTag(SocialChallengesLayer::kSpinnerTag), nullptr);
    for (int tag : {SocialChallengesLayer::kPendingTag, SocialChallengesLayer::kHistoryTag}) {
        auto* b = dynamic_cast<MenuItemSprite*>(layer->getChildByTag(tag));
        ASSERT_NE(b, nullptr) << tag;
        EXPECT_FALSE(b->getIsEnabled());
        EXPECT_EQ(b->getOpacity(), 100);
    }
    auto* friendButton = dynamic_cast<MenuItemSprite*>(layer->getChildByTag(SocialChallengesLayer::kFriendTag));
    ASSERT_NE(friendButton, nullptr);
    EXPECT_TRUE(friendButton->getIsEnabled());
    // Left to right: challenge a friend, pending, history.
    auto* pending = layer->getChildByTag(SocialChallengesLayer::kPendingTag);
    auto* history = layer->getChildByTag(SocialChallengesLayer::kHistoryTag);
    EXPECT_LT(friendButton->getPosition().x, pending->getPosition().x);
    EXPECT_LT(pending->getPosition().x, history->getPosition().x);

    // The history comes after all (another screen's request): the box shows the most recent one.
    ChallengeBuilder b;
    ChallengeBuilder::Spec spec;
    spec.contender = b.user("alice");
    spec.createdAt = "2026-12-1T10:0:0+0000";
    b.add(spec);
    // Called on the hub alone, past the interface and its observers. The pointer comparison below
    // shows that the hub keeps the given list itself and makes no copy.
    scene->loadedChallengeHistory(b.list);
    EXPECT_TRUE(scene->isChallengeHistoryLoaded());
    EXPECT_EQ(scene->getChallengeHistory(), b.list);
    EXPECT_EQ(layer->recentLayer()->getChildByTag(SocialChallengesLayer::kSpinnerTag), nullptr);
    EXPECT_EQ(ct::findNodesOfClass<SocialChallengeSummarySprite>(layer->recentLayer()).size(), 1u);
    for (int tag : {SocialChallengesLayer::kPendingTag, SocialChallengesLayer::kHistoryTag}) {
        auto* button = dynamic_cast<MenuItemSprite*>(layer->getChildByTag(tag));
        EXPECT_TRUE(button->getIsEnabled());
        EXPECT_EQ(button->getOpacity(), 255);
    }
    // A second list replaces the first and its row.
    ChallengeBuilder empty;
    scene->loadedChallengeHistory(empty.list);
    EXPECT_TRUE(ct::findNodesOfClass<SocialChallengeSummarySprite>(layer->recentLayer()).empty());
    EXPECT_TRUE(hasLabel(layer->recentLayer(), "No Challenges"));
    EXPECT_EQ(scene->getChallengeHistory(), empty.list);
}

// Tries the limit from both sides: 5 is refused with a notice, 6 opens the picker. The refused
// cases stop at their continue; the opening one goes on through the picker and back.
TEST_F(ChallengeHubScreensTest, ChallengeAFriendNeedsSixRuvuZir) {
    const struct {
        int balance;
        bool opens;
    } cases[] = {{5, false}, {0, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        CurrencyController::saveBalance(c.balance);
        SocialChallengesScene* scene = hub();
        SocialChallengesLayer* layer = scene->getMain();
        layer->challengeButtonClicked(nullptr);
        EXPECT_EQ(effects().back(), "ButtonSound.ogg");
        auto notices = ct::findNodesOfClass<NoticeLayer>(layer);
        if (!c.opens) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_TRUE(hasLabel(notices[0], "You do not have enough ruvu zir for a challenge"));
            EXPECT_EQ(DataController::getChallengeCompleter(), nullptr);
            frametest::stepFrames(1);
            EXPECT_EQ(ct::stackDepth(), 1u);
            continue;
        }
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(DataController::getChallengeCompleter(), static_cast<IChallengeCompleter*>(layer));
        frametest::stepFrames(1);
        // The course packs under the buddy picker, which fades in.
        auto stack = ct::sceneStack();
        // Hub, course packs, picker. The packs lie under the picker so that popping it after a
        // choice uncovers them for the round.
        ASSERT_EQ(stack.size(), 3u);
        EXPECT_NE(dynamic_cast<CoursePackSelectScene*>(stack[1]), nullptr);
        EXPECT_NE(dynamic_cast<SocialChallengeBuddyScene*>(fadeTarget()), nullptr);
        // Leaving the picker with back: the hub pops the picker, then the picker pops the packs,
        // and the round is off.
        frametest::runFor(0.6f);
        auto* picker = find<SocialChallengeBuddyLayer>();
        ASSERT_NE(picker, nullptr);
        // The search also covers buttons inside rows; the back button is told apart by having the
        // picker itself as its parent.
        MenuItemSprite* back = nullptr;
        for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(picker))
            if (b->getParent() == picker) back = b;
        ASSERT_NE(back, nullptr);
        ct::tap(back);
        frametest::stepFrames(1);
        EXPECT_EQ(ct::stackDepth(), 1u);
        EXPECT_EQ(ct::runningScene(), scene);
        EXPECT_FALSE(DataController::isChallengeMode());
    }
}

// Two rows of the hub's picker released together choose once: the picker goes, the course packs
// stay for the round. A hub that goes while its round is set up leaves no completer behind.
TEST_F(ChallengeHubScreensTest, TwoRowsOfTheHubsPickerChooseOnceAndNoCompleterOutlivesTheHub) {
    CurrencyController::saveBalance(50);
    // The image for the row buttons is not among those SetUp writes; it has to exist before
    // loadedBuddyList builds the rows.
    frametest::writePng(resources + "/button-challengesm.png", 120, 50);
    SocialChallengesScene* scene = hub();
    // The test's own reference keeps the hub and its layer alive through replaceAllScenes, so that
    // the release further down decides when the hub goes, and the check after it sees the state
    // left behind.
    scene->retain();
    SocialChallengesLayer* layer = scene->getMain();
    ct::tap(layer->getChildByTag(SocialChallengesLayer::kFriendTag));
    ct::tap(layer->getChildByTag(SocialChallengesLayer::kFriendTag));  // a second tap in the same frame
    frametest::runFor(0.6f);
    ASSERT_EQ(ct::stackDepth(), 3u);
    auto* picker = find<SocialChallengeBuddyLayer>();
    ASSERT_NE(picker, nullptr);
    ChallengeBuilder b;
    SC_UserList* list = nullptr;
    SC_UserList_New(&list, 2, 2);
    SC_UserList_Append(list, b.user("alpha"));
    SC_UserList_Append(list, b.user("bravo"));
    picker->loadedBuddyList(list);
    SC_UserList_Release(list);
    frametest::stepFrames(1);
    std::vector<ct::TouchPoint> fingers;
    for (int row = 0; row < 2; ++row) {
        auto buttons = ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(picker->getItems()->objectAtIndex(row)));
        ASSERT_EQ(buttons.size(), 1u);
        // Ids 1 and 2, one finger at the centre of each row's button. Both are lifted in a single
        // event, before a frame runs, so the second release is still delivered after the first has
        // already chosen.
        fingers.push_back({row + 1, ct::viewCentreOf(buttons[0]).x, ct::viewCentreOf(buttons[0]).y});
    }
    ct::touches(kCCTouchPhaseBegan, fingers);
    ct::touches(kCCTouchPhaseEnded, fingers);
    frametest::stepFrames(1);
    auto stack = ct::sceneStack();
    // Hub and course packs remain. Had both rows chosen, a second pop would have taken the packs
    // too and left one scene.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(dynamic_cast<CoursePackSelectScene*>(stack[1]), nullptr);
    ASSERT_NE(layer->getContestant(), nullptr);
    EXPECT_EQ(DataController::getChallengeCompleter(), static_cast<IChallengeCompleter*>(layer));
    // The hub goes while the round is being set up (the whole stack replaced).
    CCDirector::sharedDirector()->replaceAllScenes(CCScene::node());
    frametest::stepFrames(1);
    scene->release();
    EXPECT_FALSE(DataController::isChallengeMode());
}

// The handlers are called directly, so what is tested is their own network check and not the
// enabled state of the buttons. With no network both presses leave the stack as it was; with one,
// each pushes a screen.
TEST_F(ChallengeHubScreensTest, HistoryAndPendingNeedANetworkBackGoesHome) {
    SocialChallengesScene* scene = hub();
    ChallengeBuilder b;
    scene->loadedChallengeHistory(b.list);
    platform::setNetStatusMode(platform::NetStatusMode::Unavailable);
    scene->getMain()->historyButtonClicked(nullptr);
    scene->getMain()->pendingButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(ct::stackDepth(), 1u);
    platform::setNetStatusMode(platform::NetStatusMode::Available);
    scene->getMain()->historyButtonClicked(nullptr);
    frametest::stepFrames(1);
    auto* history = dynamic_cast<SocialHistoryScene*>(fadeTarget());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(ct::stackDepth(), 2u);
    // Back pops to the hub without a transition and without a new load.
    frametest::runFor(0.6f);
    auto layers = ct::findNodesOfClass<SocialHistoryLayer>(history);
    ASSERT_EQ(layers.size(), 1u);
    layers[0]->backButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningScene(), scene);
    EXPECT_EQ(scene->getChallengeHistory(), b.list);

    scene->getMain()->pendingButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<SocialPendingChallengesScene*>(fadeTarget()), nullptr);
    EXPECT_EQ(ct::stackDepth(), 2u);
    frametest::runFor(0.6f);
    CCDirector::sharedDirector()->popScene();
    frametest::stepFrames(1);
    ASSERT_EQ(ct::runningScene(), scene);

    scene->getMain()->backButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

// The hub is the source of the history screen: each case first gives it a list, then builds a
// screen that reads it. Of 25 entries the first 20 get rows; shorter lists are shown whole, and an
// empty one shows a text.
TEST_F(ChallengeHubScreensTest, HistoryListsTheFirstTwentyFirstOnTop) {
    SocialChallengesScene* scene = hub();
    ChallengeBuilder b;
    SC_User* me = b.user("me");
    const struct {
        int count;
        unsigned rows;
    } cases[] = {{25, 20}, {3, 3}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ChallengeBuilder list;
        for (int i = 0; i < c.count; ++i) {
            ChallengeBuilder::Spec spec;
            spec.contender = me;
            spec.level = 1 + i % 3;
            list.add(spec);
        }
        scene->loadedChallengeHistory(list.list);
        SocialHistoryScene* history = new SocialHistoryScene();
        ASSERT_TRUE(history->initWithChallengeHistorySource(scene));
        auto layers = ct::findNodesOfClass<SocialHistoryLayer>(history);
        ASSERT_EQ(layers.size(), 1u);
        SocialHistoryLayer* layer = layers[0];
        EXPECT_EQ(layer->getHistory(), list.list);
        auto rows = ct::findNodesOfClass<SocialChallengeSummarySprite>(history);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(hasLabel(history, "No challenge history"), c.count == 0);
        if (c.rows > 0) {
            ASSERT_NE(layer->getItems(), nullptr);
            ASSERT_EQ(layer->getItems()->count(), c.rows);
            // The first node made is the last shown entry, placed lowest; entry 0 is on top.
            auto* top = static_cast<SocialChallengeSummarySprite*>(layer->getItems()->objectAtIndex(c.rows - 1));
            // With 25 entries, item 0 shows entry 19 and item 19 shows entry 0; entries 20 to 24
            // have no row. With a single row both pointers name the same node, hence the height
            // check for two or more.
            auto* bottom = static_cast<SocialChallengeSummarySprite*>(layer->getItems()->objectAtIndex(0));
            EXPECT_EQ(top->getChallenge(), SC_ChallengeList_GetChallenge(list.list, 0));
            EXPECT_EQ(bottom->getChallenge(), SC_ChallengeList_GetChallenge(list.list, c.rows - 1));
            if (c.rows > 1) {
                EXPECT_GT(top->getPosition().y, bottom->getPosition().y);
            }
            EXPECT_FLOAT_EQ(top->getScale(), 0.75f);
        }
        history->release();
    }
    // A hub without a history (its load failed): no list.
    SocialChallengesScene* failed = hub();
    SocialHistoryScene* history = new SocialHistoryScene();
    ASSERT_TRUE(history->initWithChallengeHistorySource(failed));
    EXPECT_TRUE(hasLabel(history, "No challenge history"));
    history->release();
}

// A round from the hub in order: opponent, course, then score. setPlayerScore opens the create
// screen from what the layer remembers, so the other two have to be set before it.
TEST_F(ChallengeHubScreensTest, ARoundFromTheHubOpensTheCreateScreenWithTheOpponentFixed) {
    SocialChallengesScene* scene = hub();
    SocialChallengesLayer* layer = scene->getMain();
    // The picker's user and the round's course are let go by their owners before the score comes.
    SC_User* rival = nullptr;
    // Made by hand and not by a ChallengeBuilder, which would keep it alive: after the release
    // below, the layer's reference is the one that holds the user.
    ASSERT_EQ(SC_User_New(&rival), SC_OK);
    SC_User_SetLogin(rival, "rival");
    layer->setContestant(rival, false);
    SC_User_Release(rival);
    EXPECT_EQ(layer->getContestant(), rival);
    layer->setWorld(CCString::stringWithCString("World1"));
    // Stepping a frame drains the autorelease pool that held the course string, so the layer must
    // have kept what it needs of it.
    frametest::stepFrames(1);
    // A forfeited round opens nothing.
    layer->setPlayerScore(CHALLENGE_FORFEIT_SCORE);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(ct::stackDepth(), 1u);
    // The forfeit did not clear the opponent or the course: this score opens the screen without
    // either being set again.
    layer->setPlayerScore(34);
    frametest::stepFrames(1);
    auto* create = dynamic_cast<SocialChallengeScene*>(fadeTarget());
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->getLayer(), nullptr);
    EXPECT_EQ(create->getLayer()->getContestant(), rival);
    EXPECT_STREQ(SC_String_GetData(SC_User_GetLogin(create->getLayer()->getContestant())), "rival");
    EXPECT_EQ(create->getLayer()->getLevel(), 1u);
    EXPECT_EQ(ct::stackDepth(), 2u);
}

TEST_F(ChallengeHubScreensTest, TheHomeScreensChallengeButtonOpensTheHub) {
    show<HomeScene>();
    HomeLayer* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    // The selection travels as the sender's tag, so a bare node carrying kChallenges is enough to
    // choose the hub.
    CCNode* pressed = CCNode::node();
    pressed->setTag(HomeLayer::kChallenges);
    home->slideOutToSelector(pressed);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<SocialChallengesScene*>(fadeTarget()), nullptr);
}
