// The buddy picker and the create-challenge screen, headless: with the service off (every
// request refused at once) and with results handed to the screens as the bridge would, then
// against the local service's challenges family.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "AchievementInterface.h"
#include "CCLabelTTF.h"
#include "CCSpriteFrameCache.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FinishedScene.h"
#include "HomeScene.h"
#include "IChallengeCompleter.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "ScreensTestSupport.h"
#include "SocialChallengeBuddyScene.h"
#include "SocialChallengeScene.h"
#include "SocialLeaderboardScene.h"
#include "SocialPendingChallengesScene.h"
#include "PowerSelectScene.h"
#include "bps.h"
#include "netstatus.h"
#include "ruvu_service/challenges_family.h"
#include "ruvu_service/emulator.h"
#include "ruvu_service/users_family.h"
#include "sc_challenge.h"
#include "sc_client.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_user.h"
#include "ScreenSheet.h"
#include "test_support.h"
#include "SignedInScreens.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Users made here, released with the fixture.
struct Users {
    // The references held for the tests, in order of creation, so a test can name its third user
    // as users.all[2]. As a fixture member the struct is destroyed after TearDown, which keeps the
    // users alive while screens still refer to them.
    std::vector<SC_User*> all;
    // The returned pointer is borrowed; the destructor releases it. The id follows from the login,
    // so two users made with one login are separate objects that share an identifier.
    SC_User* make(const std::string& login) {
        SC_User* user = nullptr;
        SC_User_New(&user);
        SC_User_SetIdentifier(user, ("id-" + login).c_str());
        SC_User_SetLogin(user, login.c_str());
        all.push_back(user);
        return user;
    }
    // The caller owns the returned list and releases it after handing it over. An empty vector
    // gives an empty list, which is how a test reports that there are no buddies.
    SC_UserList* list(const std::vector<SC_User*>& users) {
        SC_UserList* l = nullptr;
        SC_UserList_New(&l, 4, 4);
        for (SC_User* u : users) SC_UserList_Append(l, u);
        return l;
    }
    ~Users() {
        for (SC_User* u : all) SC_User_Release(u);
    }
};

// Whoever opened the picker: records each handed-over opponent.
struct Opener : IContestantGetter {
    // Users are kept as plain pointers without a reference, to be compared while the fixture still
    // holds them; the flag is the fixed argument.
    std::vector<std::pair<SC_User*, bool>> calls;
    void setContestant(SC_User* user, bool fixed) override { calls.push_back({user, fixed}); }
};

// Does nothing with a round's result. Registering its address is enough to put DataController in
// challenge mode.
struct Completer : IChallengeCompleter {
    void setPlayerScore(long) override {}
    void setWorld(CCString*) override {}
};

// Shared ground for the screen tests: the service is off unless a derived fixture signs in over
// it, and screens are driven through their own methods or by touches. ChallengeFlowsTest adds the
// local service, and PendingChallengesTest adds stored challenges on top. openPicker and
// showCreate run one frame before returning the layer, so a test starts with its screen in place.
class ChallengeScreensTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        setenv("RUVU_SERVICE_SETTINGS", (resources + "/absent.conf").c_str(), 1);  // the service is off
        AchievementInterface::destroyInstanceForTests();
        for (const char* name : {"button-sendchallenge.png", "button-anyone.png", "button-selectbuddy.png",
                                 "button-challengesm.png", "button-addfriend.png", "filter-off.png", "filter-on.png", "button-accept.png", "button-reject.png"})
            frametest::writePng(resources + "/" + name, 120, 50);
        writeResource("LoaderSheet.plist", servicetest::mainSheet({"Loader.png"}));
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("LoaderSheet.plist");
        platform::setNetStatusMode(platform::NetStatusMode::Available);
        freshBanners();
    }
    void TearDown() override {
        // Cleared first, since the completer may be a layer or a local object of the test that has
        // just ended, and the static pointer would outlive it.
        DataController::setChallengeCompleter(nullptr);
        platform::setNetStatusMode(platform::NetStatusMode::Host);
        ScreensTest::TearDown();
        AchievementInterface::destroyInstanceForTests();
        unsetenv("RUVU_SERVICE_SETTINGS");
    }
    // A new, empty banner queue: the next banner becomes the current one at once.
    void freshBanners() {
        NotificationNode* node = new NotificationNode();
        node->init();
        CCDirector::sharedDirector()->setNotificationNode(node);
        node->release();
    }
    std::string bannerText() {
        auto* node = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode());
        // Three outcomes stay distinct: empty for no banner, a question mark for a banner without
        // a bitmap label, otherwise its first label. A banner that lost its text therefore cannot
        // pass for none.
        if (!node || !node->getCurrentNotification()) return "";
        auto labels = ct::findNodesOfClass<CCLabelBMFont>(node->getCurrentNotification());
        return labels.empty() ? "?" : labels[0]->getString();
    }
    static std::vector<std::string> texts(CCNode* root) {
        std::vector<std::string> out;
        // Bitmap labels in the order the node search gives them; TTF labels, such as the logins in
        // the buddy rows, have to be collected separately.
        for (CCLabelBMFont* l : ct::findNodesOfClass<CCLabelBMFont>(root)) out.push_back(l->getString());
        return out;
    }
    static bool has(const std::vector<std::string>& all, const std::string& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // A base scene with the picker pushed over it (no transition), one frame run.
    SocialChallengeBuddyLayer* openPicker(Opener& opener) {
        // The base scene is what remains when the picker pops itself. The picker reports to opener
        // through the pointer it is given, so the opener has to outlive it.
        CCScene* base = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(base);
        frametest::stepFrames(1);
        auto* picker = new SocialChallengeBuddyScene();
        EXPECT_TRUE(picker->initWithContestantGetter(&opener));
        picker->autorelease();
        CCDirector::sharedDirector()->pushScene(picker);
        frametest::stepFrames(1);
        return find<SocialChallengeBuddyLayer>();
    }
    SocialChallengeLayer* showCreate(const char* world, int score) {
        auto* scene = new SocialChallengeScene();
        // Lives on the stack and is gone when this returns, so the screen has to take what it
        // needs from the name during init.
        CCString name(world);
        EXPECT_TRUE(scene->initWithWorldAndScore(&name, score));
        scene->autorelease();
        CCDirector::sharedDirector()->runWithScene(scene);
        frametest::stepFrames(1);
        return scene->getLayer();
    }
    SocialLeaderboardLayer* leaderboardWith(SC_User* rival);
    Users users;
};

// ---- Buddy picker

TEST_F(ChallengeScreensTest, BuddyPickerListsBuddiesAndHandsThePickToItsOpener) {
    Opener opener;
    SocialChallengeBuddyLayer* picker = openPicker(opener);
    ASSERT_NE(picker, nullptr);
    // Off, the request fails at once: the spinner goes and the failure shows.
    EXPECT_EQ(picker->getChildByTag(SocialChallengeBuddyLayer::kSpinnerTag), nullptr);
    EXPECT_TRUE(has(texts(picker), "Error loading\nbuddies"));
    EXPECT_TRUE(has(texts(picker), "Select Buddy"));

    // The list arrives after the failure has been shown, and the picker accepts it all the same.
    // The third login has 25 characters, more than the create screen's opponent label shows in
    // full.
    SC_UserList* list = users.list({users.make("alpha"), users.make("bravo"), users.make("a-very-long-buddy-login-9")});
    picker->loadedBuddyList(list);
    SC_UserList_Release(list);  // the picker keeps its own reference
    ASSERT_EQ(picker->getItems()->count(), 3u);
    std::vector<std::string> logins;
    for (CCLabelTTF* l : ct::findNodesOfClass<CCLabelTTF>(picker)) logins.push_back(l->getString());
    EXPECT_EQ(logins, (std::vector<std::string>{"alpha", "bravo", "a-very-long-buddy-login-9"}));  // shown whole
    // The first buddy is the lowest row.
    auto* first = static_cast<CCNode*>(picker->getItems()->objectAtIndex(0));
    auto* third = static_cast<CCNode*>(picker->getItems()->objectAtIndex(2));
    EXPECT_LT(first->getPosition().y, third->getPosition().y);

    auto buttons = ct::findNodesOfClass<MenuItemSprite>(third);
    ASSERT_EQ(buttons.size(), 1u);
    // The tag is the buddy's index in the list: 2 leads challengeClicked to users.all[2].
    EXPECT_EQ(buttons[0]->getTag(), 2);
    picker->challengeClicked(buttons[0]);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].first, users.all[2]);
    EXPECT_FALSE(opener.calls[0].second);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::sceneStack().size(), 1u);  // popped
    EXPECT_EQ(effects().back(), "ButtonSound.ogg");
}

// Back hands over a null opponent and pops the picker, whether the list was empty or had failed.
// The second case adds a registered completer, because leaving then also has to end the round
// being set up.
TEST_F(ChallengeScreensTest, BuddyPickerBackReportsNoOpponentAndLeavesOnlyAChallengeRound) {
    struct Case {
        const char* what;
        bool buddies;      // an empty list arrived (else the failure)
        bool challengeMode;
    } cases[] = {{"no buddies, from the create screen", true, false},
                 {"failed list, in a challenge round", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Completer completer;
        if (c.challengeMode) DataController::setChallengeCompleter(&completer);
        Opener opener;
        SocialChallengeBuddyLayer* picker = openPicker(opener);
        ASSERT_NE(picker, nullptr);
        if (c.buddies) {
            SC_UserList* empty = users.list({});
            picker->loadedBuddyList(empty);
            SC_UserList_Release(empty);
            EXPECT_TRUE(has(texts(picker), "You have no\nbuddies :("));
            EXPECT_EQ(picker->getItems() ? picker->getItems()->count() : 0u, 0u);
        }
        picker->backButtonClicked(nullptr);
        ASSERT_EQ(opener.calls.size(), 1u);
        EXPECT_EQ(opener.calls[0].first, nullptr);
        EXPECT_FALSE(opener.calls[0].second);
        // A round being set up is called off.
        if (c.challengeMode) EXPECT_FALSE(DataController::isChallengeMode());
        frametest::stepFrames(1);
        EXPECT_EQ(ct::sceneStack().size(), 1u);
    }
}

// Two fingers on the picker leave it once: two rows, two fingers on one row, or back and a row
// released in one touch event hand over one choice and pop one scene.
TEST_F(ChallengeScreensTest, BuddyPickerTakesOnePressThatLeaves) {
    struct Case {
        const char* what;
        int first, second;  // row index, or -1 for back
    } cases[] = {{"two rows", 0, 1}, {"two fingers on one row", 1, 1}, {"back and a row", -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a single scene, whatever the last one left. The opener's scene and
        // the picker then make three, so that a double pop would show as 1 where 2 is expected.
        CCDirector::sharedDirector()->replaceAllScenes(CCScene::node());
        frametest::stepFrames(1);
        CCDirector::sharedDirector()->pushScene(CCScene::node());  // the screen that opened the picker
        frametest::stepFrames(1);
        Opener opener;
        auto* scene = new SocialChallengeBuddyScene();
        ASSERT_TRUE(scene->initWithContestantGetter(&opener));
        scene->autorelease();
        CCDirector::sharedDirector()->pushScene(scene);
        frametest::stepFrames(1);
        SocialChallengeBuddyLayer* picker = find<SocialChallengeBuddyLayer>();
        ASSERT_NE(picker, nullptr);
        SC_UserList* list = users.list({users.make("alpha"), users.make("bravo"), users.make("charlie")});
        picker->loadedBuddyList(list);
        SC_UserList_Release(list);
        frametest::stepFrames(1);
        // Gives the touch point of a row's button, or of back for a negative row. The id is added
        // to x, so two fingers on row 1 land one unit apart, at x + 1 and x + 2, and do not share
        // a point.
        auto pointOf = [&](int row, int id) {
            CCNode* button = nullptr;
            if (row >= 0)
                button = ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(picker->getItems()->objectAtIndex(row)))[0];
            else
                for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(picker))
                    if (b->getParent() == picker) button = b;  // back sits on the layer itself
            EXPECT_NE(button, nullptr);
            if (!button) return ct::TouchPoint{id, 0, 0};
            CCPoint at = ct::viewCentreOf(button);
            return ct::TouchPoint{id, at.x + id, at.y};
        };
        std::vector<ct::TouchPoint> fingers = {pointOf(c.first, 1), pointOf(c.second, 2)};
        ct::touches(kCCTouchPhaseBegan, fingers);
        ct::touches(kCCTouchPhaseEnded, fingers);
        // Read before a frame is stepped: the choice is handed over during the touch event itself,
        // and the second release in that event must add nothing.
        EXPECT_EQ(opener.calls.size(), 1u);
        frametest::stepFrames(1);
        EXPECT_EQ(ct::sceneStack().size(), 2u);  // only the picker went
    }
}

// ---- Create-challenge screen

TEST_F(ChallengeScreensTest, CreateScreenShowsTheCourseScoreAndDifferenceToPar) {
    struct Case {
        int score;
        const char* difference;
        ccColor3B colour;
    } cases[] = {{28, "(-2)", {0, 255, 0}}, {30, "(+0)", {255, 255, 255}}, {33, "(+3)", {255, 0, 0}}};
    // World1 has par 30, so 28, 30 and 33 give -2, +0 and +3. Zero is written with a plus, and the
    // colour is green under par, white at par and red above it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SocialChallengeLayer* layer = showCreate("World1", c.score);  // par 30
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLevel(), 1u);
        EXPECT_EQ(SC_Score_GetResult(layer->getScore()), c.score);
        EXPECT_EQ(layer->getWager(), 5u);
        EXPECT_EQ(layer->getContestant(), nullptr);
        auto all = texts(layer);
        EXPECT_TRUE(has(all, "Create Challenge"));
        EXPECT_TRUE(has(all, "Score: " + std::to_string(c.score) + " "));
        EXPECT_TRUE(has(all, "x 5"));
        bool found = false;
        for (CCLabelBMFont* l : ct::findNodesOfClass<CCLabelBMFont>(layer))
            if (l->getString() == std::string(c.difference)) {
                // The colour checks run when the text is found; without this flag a missing label
                // would skip them and pass.
                found = true;
                EXPECT_EQ(l->getColor().r, c.colour.r);
                EXPECT_EQ(l->getColor().g, c.colour.g);
                EXPECT_EQ(l->getColor().b, c.colour.b);
            }
        EXPECT_TRUE(found) << c.difference;
        // The course result opened it: a back button; the anyone button highlighted.
        EXPECT_NE(layer->getChildByTag(SocialChallengeLayer::kBackTag), nullptr);
        EXPECT_EQ(layer->getAnyoneButton()->getColor().b, 245);
        EXPECT_EQ(layer->getBuddyButton()->getColor().b, 255);
    }
    // The course number follows the first five characters.
    SocialChallengeLayer* twelve = showCreate("World12", 40);
    EXPECT_EQ(twelve->getLevel(), 12u);
}

// The wager starts at 5, so n raises give 5 + 5n: one raise makes 10 and 99 make 500. A raise is
// allowed when the balance covers the new wager: from 5 to 10 works with 10 and fails with 9. At
// 500 with 503 the next step, 505, breaks both limits, and the banner names the balance, so that
// limit takes precedence over the cap.
TEST_F(ChallengeScreensTest, WagerStepsByFiveWithinTheBalanceAndTheCap) {
    struct Case {
        const char* what;
        int balance;
        int raisesFirst;  // raises done at a large balance before the balance is set
        bool raise;       // else lower
        unsigned wager;   // after the press
        const char* effect;
        const char* banner;
    } cases[] = {
        {"lower at 5", 100, 0, false, 5, "Hurt.ogg", ""},
        {"lower at 10", 100, 1, false, 5, "ButtonSound.ogg", ""},
        {"raise at 5 with 10", 10, 0, true, 10, "ButtonSound.ogg", ""},
        {"raise at 5 with 9", 9, 0, true, 5, "Hurt.ogg", "You don't have enough Ruvu Zir!"},
        {"raise at 500 with 10000", 10000, 99, true, 500, "Hurt.ogg", "Maximum wager is 500 bux"},
        {"raise at 500 with 503", 503, 99, true, 500, "Hurt.ogg", "You don't have enough Ruvu Zir!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocialChallengeLayer* layer = showCreate("World1", 30);
        // The preparing raises need a balance that covers them, so the case's own balance is set
        // after them.
        CurrencyController::saveBalance(10000);
        for (int i = 0; i < c.raisesFirst; ++i) layer->raiseStakesClicked(nullptr);
        CurrencyController::saveBalance(c.balance);
        freshBanners();
        ASSERT_NE(layer->getChildByTag(c.raise ? SocialChallengeLayer::kPlusTag : SocialChallengeLayer::kMinusTag), nullptr);
        if (c.raise)
            layer->raiseStakesClicked(layer->getChildByTag(SocialChallengeLayer::kPlusTag));
        else
            layer->lowerStakesClicked(layer->getChildByTag(SocialChallengeLayer::kMinusTag));
        EXPECT_EQ(layer->getWager(), c.wager);
        EXPECT_EQ(layer->getWagerLabel()->getString(), "x " + std::to_string(c.wager));
        EXPECT_EQ(effects().back(), c.effect);
        EXPECT_EQ(bannerText(), c.banner);
    }
}

TEST_F(ChallengeScreensTest, OpponentAnyoneBuddyOrFixed) {
    SocialChallengeLayer* layer = showCreate("World1", 30);
    // A buddy picked: kept, nothing shown, the buddy button stays highlighted.
    layer->targetedChallengeClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<SocialChallengeBuddyScene*>(fadeTarget()), nullptr);
    SC_User* buddy = users.make("buddy");
    layer->setContestant(buddy, false);
    EXPECT_EQ(layer->getContestant(), buddy);
    EXPECT_EQ(layer->getOpponentLabel()->getString(), std::string(""));
    EXPECT_EQ(layer->getBuddyButton()->getColor().r, 0);
    // Back from the picker: anyone again.
    layer->setContestant(nullptr, false);
    EXPECT_EQ(layer->getContestant(), nullptr);
    EXPECT_EQ(layer->getAnyoneButton()->getColor().r, 0);
    EXPECT_EQ(layer->getBuddyButton()->getColor().r, 255);

    // Fixed: both opponent buttons go; the login is cut by character.
    struct Case {
        const char* login;
        // Up to 17 characters are shown whole; longer logins keep 15 and get three dots. The third
        // login is 18 letters of two bytes each: a cut at 15 bytes would leave seven and a half of
        // them, where 15 letters are expected. The fourth has percent signs, which must come out
        // as text and not be taken as a format.
        const char* shown;
    } cases[] = {{"exactly17chars-ok", "exactly17chars-ok"},
                 {"eighteen-chars-abc", "eighteen-chars-..."},
                 {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                  "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
                  "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                  "\xc3\xa9\xc3\xa9\xc3\xa9..."},
                 {"100%s%n-player-xyz", "100%s%n-player-..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        SocialChallengeLayer* fixed = showCreate("World1", 30);
        fixed->setContestant(users.make(c.login), true);
        EXPECT_EQ(fixed->getOpponentLabel()->getString(), std::string(c.shown));
        EXPECT_EQ(fixed->getAnyoneButton(), nullptr);
        EXPECT_EQ(fixed->getChildByTag(SocialChallengeLayer::kAnyoneTag), nullptr);
        EXPECT_EQ(fixed->getChildByTag(SocialChallengeLayer::kBuddyTag), nullptr);
    }
}

// Takes the send button through two failures on one screen. Without a network nothing is started
// and a banner tells why; with a network but no service the overlay comes up and the controls are
// locked, with OK as the way out.
TEST_F(ChallengeScreensTest, SendingWithoutNetworkOrRefusedShowsItsOutcome) {
    SocialChallengeLayer* layer = showCreate("World1", 30);
    platform::setNetStatusMode(platform::NetStatusMode::Unavailable);
    layer->createButtonClicked(nullptr);
    EXPECT_EQ(layer->getOverlay(), nullptr);  // still editable
    EXPECT_EQ(bannerText(), "You do not currently have a network connection.");
    platform::setNetStatusMode(platform::NetStatusMode::Available);
    // Off, the challenge cannot be made: the failure and an OK button; every control disabled.
    layer->createButtonClicked(nullptr);
    ASSERT_NE(layer->getOverlay(), nullptr);
    // The overlay is a sibling of the layer, so texts(layer) would not find its labels and they
    // are read from the overlay.
    EXPECT_EQ(layer->getOverlay()->getParent(), layer->getParent());
    auto shown = texts(layer->getOverlay());
    EXPECT_EQ(shown, (std::vector<std::string>{"Submission Failed"}));
    for (int tag : {0, 1, 2, 3, 4, 5})
        EXPECT_FALSE(static_cast<MenuItemSprite*>(layer->getChildByTag(tag))->getIsEnabled()) << tag;
    // A result meant for another screen changes nothing.
    layer->submittedChallenge(true);
    EXPECT_EQ(texts(layer->getOverlay()), (std::vector<std::string>{"Submission Failed"}));
    // OK leads home outside challenge mode.
    auto ok = ct::findNodesOfClass<MenuItemSprite>(layer->getOverlay());
    ASSERT_EQ(ok.size(), 1u);
    ok[0]->activate();
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

// The create screen sits on another scene, so replacing just the top one by home would leave two.
// The depth must fall from 2 to 1, which is read after the fade has had a second to end.
TEST_F(ChallengeScreensTest, LeavingTheCreateScreenLeavesHomeAsTheOnlyScene) {
    // The create screen pushed over the screen the round came from.
    CCDirector::sharedDirector()->runWithScene(CCScene::node());
    frametest::stepFrames(1);
    auto* create = new SocialChallengeScene();
    CCString name("World1");
    ASSERT_TRUE(create->initWithWorldAndScore(&name, 30));
    create->autorelease();
    CCDirector::sharedDirector()->pushScene(create);
    frametest::stepFrames(1);
    ASSERT_EQ(CCDirector::sharedDirector()->getSceneStackDepth(), 2u);
    create->getLayer()->backButtonClicked(nullptr);
    frametest::runFor(1);
    EXPECT_EQ(CCDirector::sharedDirector()->getSceneStackDepth(), 1u);
    EXPECT_NE(dynamic_cast<HomeScene*>(CCDirector::sharedDirector()->getRunningScene()), nullptr);
}

// ---- Opened after a leaderboard challenge round

// The leaderboard running with one row of rival.
SocialLeaderboardLayer* ChallengeScreensTest::leaderboardWith(SC_User* rival) {
    // Delivers the scores by hand, as the bridge would. Both local references are dropped once
    // handed on, so afterwards the list and its entry live through what the layer holds. Null is
    // returned when no layer is found, and callers check for it.
    auto* board = new SocialLeaderboardScene();
    EXPECT_TRUE(board->initWithMode(0, "Tour 2"));
    board->autorelease();
    CCDirector::sharedDirector()->runWithScene(board);
    frametest::stepFrames(1);
    auto* layer = find<SocialLeaderboardLayer>();
    if (!layer) return nullptr;
    SC_ScoreList* scores = nullptr;
    SC_ScoreList_New(&scores, 1, 1);
    SC_Score* entry = nullptr;
    SC_Score_New(&entry);
    SC_Score_SetUser(entry, rival);
    SC_Score_SetRank(entry, 1);
    SC_Score_SetResult(entry, 3);
    SC_ScoreList_Append(scores, entry);
    SC_Score_Release(entry);
    layer->loadedLeaderboard(scores, 0);
    SC_ScoreList_Release(scores);
    return layer;
}

// Both taps fall before the next frame. The depth of 2, leaderboard and course packs, shows that
// the second tap pushed nothing; the balance of 50 is there so that the challenge is not refused
// for want of money.
TEST_F(ChallengeScreensTest, TheLeaderboardsChallengeButtonTappedTwiceOpensOneCoursePackScreen) {
    CurrencyController::saveBalance(50);
    SocialLeaderboardLayer* layer = leaderboardWith(users.make("rival"));
    ASSERT_NE(layer, nullptr);
    auto rowButtons = ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(layer->getItems()->objectAtIndex(0)));
    ASSERT_EQ(rowButtons.size(), 2u);
    frametest::stepFrames(1);
    ct::tap(rowButtons[1]);
    ct::tap(rowButtons[1]);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::sceneStack().size(), 2u);
    EXPECT_EQ(DataController::getChallengeCompleter(), static_cast<IChallengeCompleter*>(layer));
    DataController::setChallengeCompleter(nullptr);
}

// Plays the leaderboard's side of a round: choose the row's rival, come back from the course,
// receive the course name and the score. The rival chosen at the start has to be remembered until
// setPlayerScore opens the create screen.
TEST_F(ChallengeScreensTest, LeaderboardRoundOpensTheCreateScreenWithItsOpponentFixed) {
    // The player challenges the leaderboard's row of rival.
    SC_User* rival = users.make("rival-of-the-round");
    SocialLeaderboardLayer* layer = leaderboardWith(rival);
    ASSERT_NE(layer, nullptr);
    CurrencyController::saveBalance(50);
    auto rowButtons = ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(layer->getItems()->objectAtIndex(0)));
    ASSERT_EQ(rowButtons.size(), 2u);
    layer->challengeClicked(rowButtons[1]);
    frametest::runFor(1);
    CCDirector::sharedDirector()->popScene();  // the round's course result pops back here
    frametest::stepFrames(1);
    // The forfeit is tried outside challenge mode. Before the finished round the layer is
    // registered again, because the create screen leaves out its back button when a completer is
    // present.
    DataController::setChallengeCompleter(nullptr);
    CCString world("World1");
    // A forfeited round creates nothing.
    layer->setWorld(&world);
    layer->setPlayerScore(CHALLENGE_FORFEIT_SCORE);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_EQ(ct::sceneStack().size(), 1u);
    // A finished round: the create screen pushed, opponent fixed, no back button in the round.
    DataController::setChallengeCompleter(layer);
    layer->setWorld(&world);
    layer->setPlayerScore(27);
    frametest::stepFrames(1);
    auto* scene = dynamic_cast<SocialChallengeScene*>(fadeTarget());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ct::sceneStack().size(), 2u);
    SocialChallengeLayer* create = scene->getLayer();
    EXPECT_EQ(create->getContestant(), rival);
    EXPECT_EQ(create->getOpponentLabel()->getString(), std::string("rival-of-the-ro..."));
    EXPECT_EQ(create->getAnyoneButton(), nullptr);
    EXPECT_EQ(create->getChildByTag(SocialChallengeLayer::kBackTag), nullptr);
    EXPECT_EQ(create->getLevel(), 1u);
    EXPECT_EQ(SC_Score_GetResult(create->getScore()), 27);
    DataController::setChallengeCompleter(nullptr);
}

}  // namespace

// ---- Against the local service

namespace {

const servicetest::ServiceLogin kCreateLogin{"createuser0123456789abcdefghijkl",
                                        "createpass0123456789abcdefghijkl", "Cr34t3K3yCr34t39"};

// The same screens with a signed-in player and a local service. The base SetUp first turns the
// service off; signing in afterwards replaces that, so the order of the two calls matters.
class ChallengeFlowsTest : public servicetest::SignedInScreens<ChallengeScreensTest> {
protected:
    void SetUp() override {
        ChallengeScreensTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(signInScreens(kCreateLogin, "PIN9", "SERIAL9",
                                              {ruvu::service::addUsersFamily, ruvu::service::addChallengesFamily}));
    }
    // Returns a copy taken inside withState, so a test can read it afterwards; changes to the copy
    // do not reach the service.
    nlohmann::json stored() {
        nlohmann::json out;
        emulator->withState([&](ruvu::service::ServiceState& s) { out = s.family("challenges"); });
        return out;
    }
};

// Four raises from 5 make 25. The overlay is checked twice: at once for the submitting text, then
// after the answer for the result, since the request needs pumping to get through.
TEST_F(ChallengeFlowsTest, SendingCreatesTheChallengeWithItsWagerAndShowsTheResult) {
    CurrencyController::saveBalance(100);
    SocialChallengeLayer* layer = showCreate("World2", 31);
    for (int i = 0; i < 4; ++i) layer->raiseStakesClicked(nullptr);
    ASSERT_EQ(layer->getWager(), 25u);
    layer->createButtonClicked(nullptr);
    ASSERT_NE(layer->getOverlay(), nullptr);
    EXPECT_TRUE(has(texts(layer->getOverlay()), "Submitting challenge\n to Tivora..."));
    // Emptiness is tested first, because taking element 0 of an empty vector is undefined. The
    // wait ends on any text other than the submitting one, a failure included, and the next check
    // tells which it was.
    ASSERT_TRUE(pumpUntil([&] { return !texts(layer->getOverlay()).empty() &&
                                       texts(layer->getOverlay())[0] != "Submitting challenge\n to Tivora..."; }));
    EXPECT_EQ(texts(layer->getOverlay()), (std::vector<std::string>{"Challenge Submitted!"}));
    nlohmann::json rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    const nlohmann::json& row = rows.begin().value();
    // The wager is stored as text with an l after the number, so 25 reads "25l"; seed() writes its
    // wagers in the same form.
    EXPECT_EQ(row["context"]["wager"], "25l");
    EXPECT_EQ(row["level"], 2);
    EXPECT_EQ(row["mode"], 0);
    EXPECT_EQ(row["state"], "open");  // open to anyone
    EXPECT_EQ(row["contender_score"]["result"], 31.0);
    EXPECT_EQ(CurrencyController::getBalance(), 100);  // the creator pays nothing at creation
}

// The balance counts again when sending and not just when raising: 10 was covered at the time, but
// 9 is left. The refusal is immediate, as the overlay shows the failure before anything is pumped.
TEST_F(ChallengeFlowsTest, AWagerAboveTheBalanceAtSendingIsRefused) {
    CurrencyController::saveBalance(100);
    SocialChallengeLayer* layer = showCreate("World1", 30);
    layer->raiseStakesClicked(nullptr);  // 10
    CurrencyController::saveBalance(9);  // spent meanwhile
    layer->createButtonClicked(nullptr);
    EXPECT_EQ(texts(layer->getOverlay()), (std::vector<std::string>{"Submission Failed"}));
    // The condition is never met, so this runs for its whole limit and gives a wrongly sent
    // request time to reach the service; the return value is of no interest.
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(CurrencyController::getBalance(), 9);
}


TEST_F(ChallengeFlowsTest, TheCourseResultsChallengeButtonOpensTheCreateScreen) {
    CurrencyController::saveBalance(50);
    auto* finished = new FinishedScene();
    CCString world("World1");
    ASSERT_TRUE(finished->initWithWorld(&world, 31));
    finished->autorelease();
    CCDirector::sharedDirector()->runWithScene(finished);
    frametest::stepFrames(1);
    FinishedLayer* result = find<FinishedLayer>();
    ASSERT_NE(result, nullptr);
    // Outside challenge mode the player's own result opens the create screen, with no opponent set
    // and with a back button. Course and score pass over from the result screen: World1 gives
    // level 1, and 31 stays 31.
    result->challengeButtonClicked(nullptr);
    frametest::stepFrames(1);
    auto* scene = dynamic_cast<SocialChallengeScene*>(fadeTarget());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ct::sceneStack().size(), 1u);  // replaces the course result
    SocialChallengeLayer* create = scene->getLayer();
    EXPECT_EQ(create->getLevel(), 1u);
    EXPECT_EQ(SC_Score_GetResult(create->getScore()), 31);
    EXPECT_EQ(create->getContestant(), nullptr);
    EXPECT_NE(create->getChildByTag(SocialChallengeLayer::kBackTag), nullptr);
}

// ---- Pending challenges

class PendingChallengesTest : public ChallengeFlowsTest {
protected:
    // A stored challenge from rival: open to anyone, or addressed to the player.
    void seed(int count, bool assigned, int level = 1, int wager = 20) {
        std::string me = signedInId();
        emulator->withState([&](ruvu::service::ServiceState& s) {
            s.users["rival"] = nlohmann::json{{"id", "rival"}, {"login", "rival"}};
            nlohmann::json& rows = s.family("challenges");
            // An existing object is kept, so calls add up: 22 open challenges and then 3 assigned
            // ones make 25 rows.
            if (!rows.is_object()) rows = nlohmann::json::object();
            for (int i = 0; i < count; ++i) {
                // The shared counter gives each row its id and order: at 7 the row is c7, its
                // score sc7 and its order 7. The increment stands in the last entry of the
                // initializer, after the id has been formed, and a later seed() continues from
                // there.
                std::string id = "c" + std::to_string(s.nextNumber);
                nlohmann::json row{{"id", id}, {"game_id", servicetest::kGameId}, {"level", level}, {"mode", 0},
                                   {"stake", {{"amount", 0}, {"currency", "DBB"}}}, {"contender", "rival"},
                                   {"contender_score", {{"id", "s" + id}, {"result", 30.0}, {"minor_result", 0.0},
                                                        {"level", level}, {"mode", 0}, {"device_id", ""},
                                                        {"user_id", "rival"}, {"context", nlohmann::json::object()}}},
                                   {"created_at", "2026-12-18T10:00:00Z"},
                                   {"context", {{"wager", std::to_string(wager) + "l"}}},
                                   {"state", assigned ? "assigned" : "open"}, {"order", s.nextNumber++}};
                if (assigned) row["contestant"] = me;
                rows[id] = row;
            }
        });
    }
    std::string signedInId() { return servicetest::signedInId(bridge); }
    // Call seed() first: the list is requested when the screen opens, and the helper returns after
    // the spinner has gone. The scene below the pending screen lets it close by popping itself.
    SocialPendingChallengesLayer* openPending() {
        CCDirector::sharedDirector()->runWithScene(CCScene::node());
        frametest::stepFrames(1);
        auto* scene = new SocialPendingChallengesScene();
        EXPECT_TRUE(scene->init());
        scene->autorelease();
        CCDirector::sharedDirector()->pushScene(scene);
        frametest::stepFrames(1);
        auto* layer = find<SocialPendingChallengesLayer>();
        EXPECT_TRUE(pumpUntil([&] { return layer->getChildByTag(SocialPendingChallengesLayer::kSpinnerTag) == nullptr; }));
        return layer;
    }
    // n counts rows in the order of their keys, which the JSON object sorts as text, so c10 comes
    // before c9. The callers use it with a single row. A number past the end gives an empty
    // string.
    std::string storedState(int n = 0) {
        std::string out;
        emulator->withState([&](ruvu::service::ServiceState& s) {
            auto& rows = s.family("challenges");
            int i = 0;
            for (auto it = rows.begin(); it != rows.end(); ++it, ++i)
                if (i == n) out = it.value()["state"];
        });
        return out;
    }
};

TEST_F(PendingChallengesTest, ListsAtMostTwentyRowsAndHidesRejectOfOpenChallenges) {
    seed(22, false);
    seed(3, true);
    SocialPendingChallengesLayer* layer = openPending();
    ASSERT_NE(layer->getChallenges(), nullptr);
    EXPECT_EQ(SC_ChallengeList_GetChallengesCount(layer->getChallenges()), 25u);
    ASSERT_NE(layer->getList(), nullptr);
    EXPECT_EQ(layer->getList()->getItems()->count(), 20u);
    unsigned hidden = 0;
    for (unsigned i = 0; i < 20; ++i) {
        auto* reject = static_cast<MenuItemSprite*>(layer->getRejectButtons()->objectAtIndex(i));
        SC_Challenge* c = SC_ChallengeList_GetChallenge(layer->getChallenges(), static_cast<unsigned>(reject->getTag()));
        EXPECT_EQ(reject->getIsVisible(), SC_Challenge_IsAssigned(c) != 0) << i;
        if (!reject->getIsVisible()) ++hidden;
    }
    // With 3 assigned challenges among 25, at least 17 of the 20 rows are open ones, so a count of
    // 0 would mean that the loop had met no hidden button to compare.
    EXPECT_GT(hidden, 0u);
}

// Follows one challenge from accepting to its completed state. The balance falls from 100 to 80 by
// the wager of 20; the layer then becomes the round's completer and gets its score, here a
// forfeit.
TEST_F(PendingChallengesTest, AcceptPaysTheWagerAndStartsTheCourseInChallengeMode) {
    seed(1, true, 1, 20);
    CurrencyController::saveBalance(100);
    SocialPendingChallengesLayer* layer = openPending();
    ASSERT_NE(layer->getAcceptButtons(), nullptr);
    auto* accept = static_cast<MenuItemSprite*>(layer->getAcceptButtons()->objectAtIndex(0));
    layer->challengeClicked(accept);
    EXPECT_TRUE(layer->isAccepting());
    EXPECT_FALSE(accept->getIsEnabled());  // nothing else until the answer
    ASSERT_TRUE(pumpUntil([&] { return !layer->isAccepting(); }));
    EXPECT_EQ(CurrencyController::getBalance(), 80);
    frametest::runFor(0.35f);
    EXPECT_EQ(layer->getBalanceLabel()->getString(), std::string("80"));
    EXPECT_EQ(storedState(), "accepted");
    EXPECT_EQ(DataController::getChallengeCompleter(), static_cast<IChallengeCompleter*>(layer));
    auto stack = ct::sceneStack();
    // The bag screen may already be on the stack or still be the target of a running fade; either
    // counts, and the target is asked for only while a transition runs.
    bool bag = false;
    for (CCScene* sc : stack) bag = bag || dynamic_cast<PowerSelectScene*>(sc) != nullptr;
    CCScene* target = ct::runningTransition() ? fadeTarget() : nullptr;
    EXPECT_TRUE(bag || dynamic_cast<PowerSelectScene*>(target) != nullptr);
    // A forfeited round submits the forfeit score and closes the screen.
    DataController::setChallengeCompleter(nullptr);
    CCDirector::sharedDirector()->popScene();  // the bag
    frametest::runFor(1);
    size_t before = ct::sceneStack().size();
    layer->setPlayerScore(CHALLENGE_FORFEIT_SCORE);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::sceneStack().size(), before - 1);
    ASSERT_TRUE(pumpUntil([&] { return storedState() == "complete"; }, 5000)) << storedState();
    double sent = 0;
    emulator->withState([&](ruvu::service::ServiceState& s) {
        sent = s.family("challenges").begin().value()["contestant_score"]["result"].get<double>();
    });
    // This is 2 to the power of 32 minus 1, which a double holds exactly, so a plain comparison is
    // enough.
    EXPECT_EQ(sent, 4294967295.0);
}

// Each refusal is settled on the spot: accepting does not begin, the balance stays and the stored
// state is still assigned. A balance of 10 does not cover the wager of 20; level 3 is locked and
// level 77 has no course, and both give the same notice.
TEST_F(PendingChallengesTest, RefusedAcceptsAndARejection) {
    struct Case {
        const char* what;
        int balance;
        int level;
        const char* notice;
    } cases[] = {{"too poor", 10, 1, "Sorry, you can't afford this challenge!"},
                 {"locked course", 100, 3, "You have to unlock this course before\nyou can play this challenge!"},
                 {"no course of ours", 100, 77, "You have to unlock this course before\nyou can play this challenge!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the family, so the one row seeded next is the row that storedState() reads.
        emulator->withState([&](ruvu::service::ServiceState& s) { s.family("challenges") = nlohmann::json::object(); });
        seed(1, true, c.level, 20);
        CurrencyController::saveBalance(c.balance);
        SocialPendingChallengesLayer* layer = openPending();
        ASSERT_NE(layer->getAcceptButtons(), nullptr);
        layer->challengeClicked(layer->getAcceptButtons()->objectAtIndex(0));
        EXPECT_FALSE(layer->isAccepting());
        auto notices = ct::findNodesOfClass<NoticeLayer>(layer);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(ct::findNodesOfClass<CCLabelBMFont>(notices[0])[0]->getString(), std::string(c.notice));
        EXPECT_EQ(CurrencyController::getBalance(), c.balance);
        EXPECT_EQ(storedState(), "assigned");
    }
    // Rejecting: the overlay until the answer, then the row dimmed by the next tick.
    SocialPendingChallengesLayer* layer = find<SocialPendingChallengesLayer>();
    // This is the screen left by the last case, whose challenge on level 77 could not be accepted.
    // It can be rejected all the same.
    auto* reject = static_cast<MenuItemSprite*>(layer->getRejectButtons()->objectAtIndex(0));
    layer->rejectClicked(reject);
    ASSERT_NE(layer->getRejectOverlay(), nullptr);
    EXPECT_TRUE(has(texts(layer->getRejectOverlay()), "Rejecting challenge..."));
    ASSERT_TRUE(pumpUntil([&] { return layer->getRejectOverlay() == nullptr; }));
    EXPECT_EQ(storedState(), "rejected");
    // The answer removes the overlay, while the row's look follows with a periodic update, so time
    // has to pass before it is read.
    frametest::runFor(0.35f);
    auto* accept = static_cast<MenuItemSprite*>(layer->getAcceptButtons()->objectAtIndex(0));
    EXPECT_FALSE(accept->getIsEnabled());
    EXPECT_EQ(accept->getOpacity(), 136);
    EXPECT_EQ(CurrencyController::getBalance(), 100);
}

}  // namespace
