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
#include "NotificationNode.h"
#include "ScreensTestSupport.h"
#include "SocialChallengeBuddyScene.h"
#include "SocialChallengeScene.h"
#include "SocialLeaderboardScene.h"
#include "bps.h"
#include "netstatus.h"
#include "ruvu_service/challenges_family.h"
#include "ruvu_service/emulator.h"
#include "ruvu_service/users_family.h"
#include "sc_client.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_user.h"
#include "test_support.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

std::string rect(int w, int h) { return "{{0,0},{" + std::to_string(w) + "," + std::to_string(h) + "}}"; }

std::string loaderSheet() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>Loader.png</key><dict><key>frame</key><string>" + rect(40, 40) +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceColorRect</key>"
           "<string>" + rect(40, 40) + "</string><key>sourceSize</key><string>{40,40}</string></dict>"
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>MainSpriteSheet.png</string><key>size</key><string>{512,512}</string></dict></dict></plist>\n";
}

// Users made here, released with the fixture.
struct Users {
    std::vector<SC_User*> all;
    SC_User* make(const std::string& login) {
        SC_User* user = nullptr;
        SC_User_New(&user);
        SC_User_SetIdentifier(user, ("id-" + login).c_str());
        SC_User_SetLogin(user, login.c_str());
        all.push_back(user);
        return user;
    }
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
    std::vector<std::pair<SC_User*, bool>> calls;
    void setContestant(SC_User* user, bool fixed) override { calls.push_back({user, fixed}); }
};

struct Completer : IChallengeCompleter {
    void setPlayerScore(unsigned) override {}
    void setWorld(CCString*) override {}
};

class ChallengeScreensTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        setenv("RUVU_SERVICE_SETTINGS", (resources + "/absent.conf").c_str(), 1);  // the service is off
        AchievementInterface::destroyInstanceForTests();
        for (const char* name : {"button-sendchallenge.png", "button-anyone.png", "button-selectbuddy.png",
                                 "button-challengesm.png"})
            frametest::writePng(resources + "/" + name, 120, 50);
        writeResource("LoaderSheet.plist", loaderSheet());
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("LoaderSheet.plist");
        platform::setNetStatusMode(platform::NetStatusMode::Available);
        freshBanners();
    }
    void TearDown() override {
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
        if (!node || !node->getCurrentNotification()) return "";
        auto labels = ct::findNodesOfClass<CCLabelBMFont>(node->getCurrentNotification());
        return labels.empty() ? "?" : labels[0]->getString();
    }
    static std::vector<std::string> texts(CCNode* root) {
        std::vector<std::string> out;
        for (CCLabelBMFont* l : ct::findNodesOfClass<CCLabelBMFont>(root)) out.push_back(l->getString());
        return out;
    }
    static bool has(const std::vector<std::string>& all, const std::string& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // A base scene with the picker pushed over it (no transition), one frame run.
    SocialChallengeBuddyLayer* openPicker(Opener& opener) {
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
        CCString name(world);
        EXPECT_TRUE(scene->initWithWorldAndScore(&name, score));
        scene->autorelease();
        CCDirector::sharedDirector()->runWithScene(scene);
        frametest::stepFrames(1);
        return scene->getLayer();
    }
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
    EXPECT_EQ(buttons[0]->getTag(), 2);
    picker->challengeClicked(buttons[0]);
    ASSERT_EQ(opener.calls.size(), 1u);
    EXPECT_EQ(opener.calls[0].first, users.all[2]);
    EXPECT_FALSE(opener.calls[0].second);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::sceneStack().size(), 1u);  // popped
    EXPECT_EQ(effects().back(), "ButtonSound.ogg");
}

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
        EXPECT_FALSE(DataController::isChallengeMode());
        frametest::stepFrames(1);
        EXPECT_EQ(ct::sceneStack().size(), 1u);
    }
}

// ---- Create-challenge screen

TEST_F(ChallengeScreensTest, CreateScreenShowsTheCourseScoreAndDifferenceToPar) {
    struct Case {
        int score;
        const char* difference;
        ccColor3B colour;
    } cases[] = {{28, "(-2)", {0, 255, 0}}, {30, "(+0)", {255, 255, 255}}, {33, "(+3)", {255, 0, 0}}};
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
        CurrencyController::saveBalance(10000);
        for (int i = 0; i < c.raisesFirst; ++i) layer->raiseStakesClicked(nullptr);
        CurrencyController::saveBalance(c.balance);
        freshBanners();
        layer->getChildByTag(SocialChallengeLayer::kPlusTag);  // present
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

}  // namespace
