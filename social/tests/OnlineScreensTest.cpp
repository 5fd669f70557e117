// The online hub, the profile screen and the leaderboard screen, headless, with the service off
// (every request is refused at once, as when the service cannot be reached) or with the results
// handed to the screens as the bridge would.
#include <gtest/gtest.h>

#include "AchievementInterface.h"
#include "AchievementsScene.h"
#include "CCLabelTTF.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CCUserDefault.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "HomeScene.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "ScreensTestSupport.h"
#include "SocialLeaderboardScene.h"
#include "SocialProfileScene.h"
#include "SocialScene.h"
#include "TextFieldLabel.h"
#include "netstatus.h"
#include "bps.h"
#include "ruvu_service/emulator.h"
#include "ruvu_service/scores_family.h"
#include "ruvu_service/users_family.h"
#include "sc_client.h"
#include "sc_session.h"
#include "ScreenSheet.h"
#include "test_support.h"
#include "SignedInScreens.h"
#include <chrono>
#include <functional>
#include "MenuFurniture.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_user.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Fixture for the screens without a service. Requests fail inside the call that starts them, so a
// test can check the failure at once, then call the layer's result methods itself with the data it
// wants shown. Network status is faked separately, because the screens treat no network and no
// service differently.
class OnlineScreensTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        setenv("RUVU_SERVICE_SETTINGS", (resources + "/absent.conf").c_str(), 1);  // the service is off
        // The bridge is a singleton, so one left from an earlier test would keep its old settings.
        // It is dropped only after the variable is set, so the next instance() is built with the
        // service off. The check below stops the test early, since the expected results rest on
        // refused requests.
        AchievementInterface::destroyInstanceForTests();
        ASSERT_FALSE(AchievementInterface::instance()->isEnabled());
        const struct {
            const char* name;
            int w, h;
        } files[] = {{"ButtonAchievements.png", 150, 60}, {"button-profile.png", 150, 60}, {"button-save.png", 120, 50},
                     {"button-edit.png", 80, 50},        {"button-ok.png", 80, 40},      {"button-cancel.png", 80, 40},
                     {"filter-off.png", 30, 30},         {"filter-on.png", 30, 30},      {"button-addfriend.png", 60, 40},
                     {"button-challengesm.png", 60, 40}};
        // The images must be on disk before a screen is built, as the screens load them by name.
        // Only their sizes matter here: they give the buttons an area to tap.
        for (const auto& f : files) frametest::writePng(resources + "/" + f.name, f.w, f.h);
        writeResource("OnlineSheet.plist",
                      servicetest::mainSheet({"Loader.png", "RightArrowButton.png", "LeftArrowButton.png"}));
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("OnlineSheet.plist");
        // Reported as available although the service is off, so taps get past the screens' network
        // check and reach the refused request or the next scene. A test that wants the offline
        // banner switches this itself.
        platform::setNetStatusMode(platform::NetStatusMode::Available);
        NotificationNode* banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // The director keeps its own reference to the node, so the one from new is given up here
        // and the director becomes the only owner.
        banners->release();
    }
    void TearDown() override {
        platform::setNetStatusMode(platform::NetStatusMode::Host);
        // The base tear-down runs while the bridge still exists, so screens closed there can still
        // reach it. Dropping the bridge and then the variable keeps this process-wide state from
        // leaking into the next test.
        ScreensTest::TearDown();
        AchievementInterface::destroyInstanceForTests();
        unsetenv("RUVU_SERVICE_SETTINGS");
    }
    // The leaderboard of the mode under the title as the running scene, after its first frame.
    void openBoard(int mode, const char* title, SocialLeaderboardLayer** board) {
        // The result comes back through a pointer because gtest's fatal assertions need a function
        // returning void. A failed assertion leaves only this helper, with the caller's pointer
        // still null, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        auto* scene = new SocialLeaderboardScene();
        ASSERT_TRUE(scene->initWithMode(mode, title));
        scene->autorelease();
        CCDirector::sharedDirector()->runWithScene(scene);
        frametest::stepFrames(1);
        *board = find<SocialLeaderboardLayer>();
    }
    // The text of the notice a screen shows, or "" without one.
    std::string noticeText() {
        // Notices pile up on a screen when several results arrive, so the last one found is taken
        // as the current one. The save test relies on this when it reads two messages in a row
        // without closing the first.
        auto notices = ct::findNodesOfClass<NoticeLayer>(ct::runningScene());
        if (notices.empty()) return "";
        CCLabelBMFont* label = ct::findNodesOfClass<CCLabelBMFont>(notices.back()).empty()
                                   ? nullptr
                                   : ct::findNodesOfClass<CCLabelBMFont>(notices.back())[0];
        // A notice without a bitmap label gives "?", which keeps it apart from "" for no notice at
        // all. A test comparing texts then fails with a telling value.
        return label ? label->getString() : "?";
    }
    // Counts the banner being shown as well as those waiting: one on screen with two queued gives
    // 3. Without a notification node of the right class the count is 0.
    int banners() {
        auto* node = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode());
        return node ? static_cast<int>(node->getQueuedCount()) + (node->getCurrentNotification() ? 1 : 0) : 0;
    }
    template <class Layer>
    Layer* layer() {
        return find<Layer>();
    }
};

// ---- Online hub

TEST_F(OnlineScreensTest, HubPackButtonsOpenTheirPacksLeaderboard) {
    struct Case {
        int tag;
        unsigned mode;
        const char* title;
    };
    // Mode equals tag, but the title does not follow the number: tag 0 opens "Tour 2" and tag 1
    // opens "Tour 1". With the position checks at the end of the test, the row reads Tour 1, Tour
    // 2, Tour 3 from left to right.
    const Case cases[] = {{0, 0, "Tour 2"}, {1, 1, "Tour 1"}, {2, 2, "Tour 3"}};
    for (const Case& c : cases) {
        // The hub is shown afresh in each round, because the tap before has started a fade to
        // another scene and the old buttons can no longer be used.
        show<SocialScene>();
        MenuItemSprite* pack = button(c.tag);
        ASSERT_NE(pack, nullptr) << c.tag;
        tapAndStep(pack);
        auto* scene = dynamic_cast<SocialLeaderboardScene*>(fadeTarget());
        ASSERT_NE(scene, nullptr) << c.tag;
        // The layer is looked up inside the fade's target, not in the running scene, which is
        // still the transition at this point.
        auto layers = ct::findNodesOfClass<SocialLeaderboardLayer>(scene);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0]->getState().mode, c.mode);
        bool titled = false;
        for (CCLabelBMFont* label : ct::findNodesOfClass<CCLabelBMFont>(layers[0]))
            titled = titled || std::string(label->getString()) == c.title;
        EXPECT_TRUE(titled) << c.title;
        EXPECT_EQ(effects().back(), "ButtonSound.ogg");
    }
    // Pack 1 in the middle, pack 2 on the left, pack 3 on the right, in one row.
    show<SocialScene>();
    EXPECT_LT(button(1)->getPosition().x, button(0)->getPosition().x);
    EXPECT_GT(button(2)->getPosition().x, button(0)->getPosition().x);
    EXPECT_FLOAT_EQ(button(1)->getPosition().y, button(0)->getPosition().y);
}

TEST_F(OnlineScreensTest, HubButtonsLeadOnOnlyWithANetworkBackAlways) {
    CCSize win = screens::winSize();
    show<SocialScene>();
    // These two buttons are found by where they stand, 20 to either side of the middle and 15
    // above the bottom edge. Moving them in the hub means changing the same numbers here.
    MenuItemSprite* awards = buttonAt(win.width / 2 - 20, 15);
    MenuItemSprite* profile = buttonAt(win.width / 2 + 20, 15);
    ASSERT_NE(awards, nullptr);
    ASSERT_NE(profile, nullptr);
    tapAndStep(awards);
    EXPECT_NE(dynamic_cast<AchievementsScene*>(fadeTarget()), nullptr);

    show<SocialScene>();
    tapAndStep(buttonAt(win.width / 2 + 20, 15));
    EXPECT_NE(dynamic_cast<SocialProfileScene*>(fadeTarget()), nullptr);

    // Offline: the banner and nothing else; back still goes home.
    platform::setNetStatusMode(platform::NetStatusMode::Unavailable);
    show<SocialScene>();
    for (CCNode* b : {static_cast<CCNode*>(button(0)), static_cast<CCNode*>(buttonAt(win.width / 2 - 20, 15)),
                      static_cast<CCNode*>(buttonAt(win.width / 2 + 20, 15))}) {
        // Banners from earlier taps may still be queued, so each tap is measured against the count
        // just before it. Over the three buttons the total may run 1, 2, 3, but each step must add
        // exactly one.
        int before = banners();
        tapAndStep(b);
        EXPECT_EQ(ct::runningTransition(), nullptr);
        EXPECT_EQ(banners(), before + 1);
    }
    tapAndStep(buttonAt(10, win.height - 10));
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

// ---- Profile

TEST_F(OnlineScreensTest, ProfileShowsWhatLoadedAndEditsThroughTheTextEntry) {
    show<SocialProfileScene>();
    auto* profile = layer<SocialProfileLayer>();
    ASSERT_NE(profile, nullptr);
    // Off, the load is refused at once: an empty login, the placeholder, no spinner.
    EXPECT_STREQ(profile->getLoginLabel()->getString(), "");
    EXPECT_STREQ(profile->getEmailLabel()->getString(), "Your email address");
    EXPECT_TRUE(profile->getEmailLabel()->getIsVisible());
    EXPECT_FALSE(profile->getSpinner()->getIsVisible());

    // An empty address from the service shows as the placeholder, so the label's text alone does
    // not tell whether the player has an address.
    profile->loadedProfile("golfer", "");
    EXPECT_STREQ(profile->getLoginLabel()->getString(), "golfer");
    EXPECT_STREQ(profile->getEmailLabel()->getString(), "Your email address");

    // The e-mail entry opens empty over the placeholder.
    profile->emailClicked(nullptr);
    // One text entry serves both fields. Its tag tells which field is being edited, and its parent
    // tells whether it is open: the profile layer while editing, null otherwise. That is why the
    // same pointer is checked through the rest of the test.
    TextFieldLabel* entry = profile->getTextEntry();
    ASSERT_EQ(entry->getParent(), profile);
    EXPECT_STREQ(entry->getTextField()->getString(), "");
    EXPECT_EQ(entry->getTag(), SocialProfileLayer::kEmailTag);
    profile->userClicked(nullptr);  // a second edit while one is open is ignored
    EXPECT_EQ(entry->getTag(), SocialProfileLayer::kEmailTag);
    profile->editComplete("me@example.org", SocialProfileLayer::kEmailTag);
    EXPECT_EQ(entry->getParent(), nullptr);
    EXPECT_STREQ(profile->getEmailLabel()->getString(), "me@example.org");

    // The login entry holds the login, at most 40 characters.
    profile->userClicked(nullptr);
    ASSERT_EQ(entry->getParent(), profile);
    EXPECT_STREQ(entry->getTextField()->getString(), "golfer");
    EXPECT_EQ(entry->getMaxLength(), 40);
    // Cancelling closes the entry just as completing does, but leaves the label with the text it
    // had before.
    profile->editCanceled(SocialProfileLayer::kLoginTag);
    EXPECT_EQ(entry->getParent(), nullptr);
    EXPECT_STREQ(profile->getLoginLabel()->getString(), "golfer");

    // An empty e-mail entry leaves the label empty, not the placeholder.
    profile->emailClicked(nullptr);
    profile->editComplete("", SocialProfileLayer::kEmailTag);
    EXPECT_STREQ(profile->getEmailLabel()->getString(), "");
    // Nothing is added on the entry's edit taps: no sounds.
    EXPECT_TRUE(effects().empty());
}

TEST_F(OnlineScreensTest, ProfileSaveResultsShowTheirMessages) {
    struct Case {
        unsigned status;
        int errors;
        const char* text;
    };
    // The table fixes the order in which the error bits are tested. 4 | 1 gives the message for 4,
    // and 2 | 8 the one for 2, so a lower bit does not always win. The bits count only with status
    // 300: status 100 with bit 4 gives the general message, as does the unmatched bit 32.
    const Case cases[] = {
        {0, 0, "Your profile has been updated"},
        {300, 4 | 1, "The user name you chose is already taken"},
        {300, 1, "The email address you entered is already in use"},
        {300, 2 | 8, "The email address you entered is not valid"},
        {300, 8, "The user name you chose is not valid"},
        {300, 16, "The user name you chose is too short"},
        {300, 32, "An error occurred while trying to saving your profile"},
        {100, 4, "An error occurred while trying to saving your profile"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SocialProfileLayer::messageForSave(c.status, c.errors), c.text) << c.status << "/" << c.errors;

    // A save on the screen: off, it fails at once and the message box says so; the labels stay.
    show<SocialProfileScene>();
    auto* profile = layer<SocialProfileLayer>();
    profile->loadedProfile("golfer", "me@example.org");
    profile->saveClicked(nullptr);
    EXPECT_FALSE(profile->getSpinner()->getIsVisible());
    EXPECT_EQ(noticeText(), "An error occurred while trying to saving your profile");
    EXPECT_STREQ(profile->getLoginLabel()->getString(), "golfer");
    // The result is handed in directly, because with the service off a real save can only end in
    // the general error. Status 300 with bit 4 must bring up the specific message from the table.
    profile->savedProfile(300, 4);
    EXPECT_EQ(noticeText(), "The user name you chose is already taken");
}

// ---- Leaderboard

// A score list as the service sends it: logins, ranks and results.
struct Board {
    SC_ScoreList* list = nullptr;
    // Holds one reference per row until the destructor. Tests take users from here to pass as
    // buddies, by the same index as the rows given to the constructor.
    std::vector<SC_User*> users;
    Board(const std::vector<std::pair<std::string, int>>& rows) {
        SC_ScoreList_New(&list, 4, 4);
        int rank = 1;
        for (const auto& row : rows) {
            SC_User* user = nullptr;
            SC_User_New(&user);
            SC_User_SetIdentifier(user, ("id-" + row.first).c_str());
            SC_User_SetLogin(user, row.first.c_str());
            SC_Score* score = nullptr;
            SC_Score_New(&score);
            SC_Score_SetUser(score, user);
            // Ranks follow the order of the rows given, not their results: 0, 3 and -4 become
            // ranks 1, 2 and 3. Tests that care about order must pass the rows already ranked.
            SC_Score_SetRank(score, rank++);
            SC_Score_SetResult(score, row.second);
            SC_ScoreList_Append(list, score);
            // From here on the list's own reference keeps the score alive. The user is not
            // released yet, since the struct hands it out through users.
            SC_Score_Release(score);
            users.push_back(user);
        }
    }
    ~Board() {
        for (SC_User* u : users) SC_User_Release(u);
        SC_ScoreList_Release(list);
    }
};

TEST_F(OnlineScreensTest, LeaderboardTextsAndColours) {
    EXPECT_EQ(SocialLeaderboardLayer::scoreText(0), "0");
    EXPECT_EQ(SocialLeaderboardLayer::scoreText(3), "+3");
    EXPECT_EQ(SocialLeaderboardLayer::scoreText(-4), "-4");
    EXPECT_EQ(SocialLeaderboardLayer::rowName("abcdefghijklmnopq"), "abcdefghijklmnopq");  // 17: whole
    EXPECT_EQ(SocialLeaderboardLayer::rowName("abcdefghijklmnopqr"), "abcdefghijklmnopq...");
    // Cut by character, never inside one.
    std::string e = "\xc3\xa9", eighteen, seventeen;
    // The character takes two bytes in UTF-8, so 18 of them are 36 bytes. A cut after 17 bytes
    // would keep eight characters and half of the ninth; the expected text keeps 17 whole ones, 34
    // bytes, before the dots.
    for (int i = 0; i < 18; ++i) eighteen += e;
    for (int i = 0; i < 17; ++i) seventeen += e;
    EXPECT_EQ(SocialLeaderboardLayer::rowName(eighteen.c_str()), seventeen + "...");

    SocialLeaderboardLayer* board = nullptr;
    ASSERT_NO_FATAL_FAILURE(openBoard(1, "Tour 1", &board));
    Board rows({{"zero", 0}, {"over", 3}, {"under", -4}});
    board->loadedLeaderboard(rows.list, 0);
    std::map<std::string, ccColor3B> colours;
    for (CCLabelBMFont* label : ct::findNodesOfClass<CCLabelBMFont>(board->getListContainer()))
        colours[label->getString()] = label->getColor();
    // Checked before the lookups below, because operator[] on a missing text would insert a zeroed
    // colour, and the test would then report a wrong colour instead of a missing label.
    ASSERT_TRUE(colours.count("0") && colours.count("+3") && colours.count("-4"));
    EXPECT_EQ(colours["0"].r, 255);
    EXPECT_EQ(colours["0"].g, 255);
    EXPECT_EQ(colours["+3"].r, 255);
    EXPECT_EQ(colours["+3"].g, 0);
    EXPECT_EQ(colours["-4"].r, 0);
    EXPECT_EQ(colours["-4"].g, 255);
    // The first score is on top.
    auto* items = board->getItems();
    ASSERT_EQ(items->count(), 3u);
    // Gives the name shown in a row, counting from the bottom of the list: with three rows, index
    // 2 is the top one. The result -4 stays at the bottom although it is the best, so the screen
    // keeps the order it is given and does not sort.
    auto names = [&](unsigned i) {
        auto labels = ct::findNodesOfClass<CCLabelTTF>(static_cast<CCNode*>(items->objectAtIndex(i)));
        return labels.empty() ? std::string() : std::string(labels[0]->getString());
    };
    EXPECT_EQ(names(2), "zero");
    EXPECT_EQ(names(0), "under");
}

TEST_F(OnlineScreensTest, LeaderboardFiltersReloadOnceAndPagesFollowTheRule) {
    SocialLeaderboardLayer* board = nullptr;
    ASSERT_NO_FATAL_FAILURE(openBoard(0, "Tour 2", &board));
    ASSERT_NE(board, nullptr);
    // Off: the buddy list was refused at once, so a reload is pending; it then fails at once.
    EXPECT_TRUE(board->isReloadPending());
    // Being constructed is enough for an observer to be told of results. This one is made after
    // the board opened, so it counts only the leaderboard results that come from here on.
    struct Counter : SocialObserver {
        int boards = 0;
        SCLeaderboardState last{};
        void loadedLeaderboard(SC_ScoreList*, unsigned) override { ++boards; }
    } counter;
    // Longer than the 0.1 s that the screen waits before it reloads, so the pending request has
    // gone out and failed by the next line.
    frametest::runFor(0.2f);
    EXPECT_EQ(counter.boards, 1);
    EXPECT_EQ(noticeText(), "There was a problem loading the leadboard");
    EXPECT_FALSE(board->getNextButton()->getIsVisible());
    EXPECT_FALSE(board->getPrevButton()->getIsVisible());  // first page
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(board->getFilterButton(i)->getIsEnabled()) << i;

    // Three taps within 0.1 s: one request with the state after the third.
    board->countryButtonClicked(nullptr);
    board->buddyButtonClicked(nullptr);
    board->twentyFourButtonClicked(nullptr);
    frametest::runFor(0.3f);
    // One more than before the three taps, although each tap asked for a reload: a tap within the
    // delay does not add a second request.
    EXPECT_EQ(counter.boards, 2);
    EXPECT_EQ(board->getState().searchList, 1);
    // The friends tap came second and is still in force after the third tap, so the friends filter
    // and the search list are chosen independently.
    EXPECT_TRUE(board->getState().buddiesOnly);
    // The cache returns the same texture object for the same file, so comparing pointers is enough
    // to tell which image a filter button shows.
    CCTexture2D* on = CCTextureCache::sharedTextureCache()->addImage("filter-on.png");
    EXPECT_EQ(board->getFilterButton(2)->getTexture(), on);   // Today
    EXPECT_NE(board->getFilterButton(1)->getTexture(), on);   // Global
    EXPECT_EQ(board->getFilterButton(3)->getTexture(), on);   // Friends
    EXPECT_NE(board->getFilterButton(4)->getTexture(), on);   // Everyone

    // Paging: a full page has a next page until the deepest one; fewer rows have none.
    std::vector<std::pair<std::string, int>> full;
    // Twenty rows fill a page exactly. Whether there is a next page is judged from the number of
    // rows and the start of the range, which the cases below vary one against the other.
    for (int i = 0; i < 20; ++i) full.push_back({"p" + std::to_string(i), i});
    Board page(full), shortPage({{"a", 1}});
    struct Case {
        int start;
        SC_ScoreList* list;
        bool next, prev;
    };
    // At 980 even a full page offers no next one, while at 960 it still does. The starts are
    // multiples of 20, so the loop can reach each one exactly by tapping: 48 taps from 0 to 960,
    // one more to 980, then 48 back to 20.
    const Case cases[] = {{0, page.list, true, false}, {960, page.list, true, true}, {980, page.list, false, true},
                          {20, shortPage.list, false, true}};
    for (const Case& c : cases) {
        while (board->getState().rangeStart < c.start) board->nextButtonClicked(nullptr);
        while (board->getState().rangeStart > c.start) board->prevButtonClicked(nullptr);
        // Lets the reload started by the taps fail first. Otherwise its failure would arrive after
        // the page handed in below and undo what is being checked.
        frametest::runFor(0.2f);
        board->loadedLeaderboard(c.list, 0);
        EXPECT_EQ(board->getNextButton()->getIsVisible(), c.next) << c.start;
        EXPECT_EQ(board->getNextButton()->getIsEnabled(), c.next) << c.start;
        EXPECT_EQ(board->getPrevButton()->getIsVisible(), c.prev) << c.start;
    }
    // Quick taps never step outside the reachable pages.
    for (int i = 0; i < 60; ++i) board->nextButtonClicked(nullptr);
    EXPECT_EQ(board->getState().rangeStart, SocialLeaderboardLayer::kDeepestStart);
    for (int i = 0; i < 60; ++i) board->prevButtonClicked(nullptr);
    EXPECT_EQ(board->getState().rangeStart, 0);
}

TEST_F(OnlineScreensTest, LeaderboardRowsOfBuddiesAndTheChallengeGate) {
    SocialLeaderboardLayer* board = nullptr;
    ASSERT_NO_FATAL_FAILURE(openBoard(0, "Tour 2", &board));
    Board rows({{"friend", 1}, {"stranger", 2}});
    SC_UserList* buddies = nullptr;
    SC_UserList_New(&buddies, 2, 2);
    SC_UserList_Append(buddies, rows.users[0]);
    // The buddies are handed in before the scores, because whether a row's friend button can be
    // used depends on the list known when the row is built. The test drops its own reference right
    // after, so the screen must not count on it.
    board->loadedBuddyList(buddies);
    SC_UserList_Release(buddies);
    board->loadedLeaderboard(rows.list, 0);
    // The buttons of one row, first the friend button and then the challenge button. Rows without
    // a usable button still hold both, so the indices stay valid.
    auto buttonsOf = [&](unsigned item) {
        return ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(board->getItems()->objectAtIndex(item)));
    };
    auto friendRow = buttonsOf(1), strangerRow = buttonsOf(0);  // stacked upward: the first score last
    ASSERT_EQ(friendRow.size(), 2u);
    EXPECT_FALSE(friendRow[0]->getIsEnabled());  // already a friend
    EXPECT_EQ(friendRow[0]->getOpacity(), 0);
    EXPECT_TRUE(friendRow[1]->getIsEnabled());   // may still be challenged
    EXPECT_TRUE(strangerRow[0]->getIsEnabled());

    // Adding a friend: off, it fails at once with its notice.
    board->friendClicked(strangerRow[0]);
    EXPECT_EQ(noticeText(), "There was a problem while adding a friend.");
    board->addedBuddy(rows.users[1]);
    EXPECT_EQ(noticeText(), "Your new friend has been added!");
    // A tag outside the page is ignored: no request, so no new notice (off, one would fail at once).
    size_t notices = ct::findNodesOfClass<NoticeLayer>(ct::runningScene()).size();
    // The tag tells friendClicked which row was tapped. This page has two rows, so 7 points past
    // its end and must be dropped before any score is looked up.
    strangerRow[0]->setTag(7);
    board->friendClicked(strangerRow[0]);
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(ct::runningScene()).size(), notices);

    // A challenge needs 6 Ruvu Zir.
    CurrencyController::saveBalance(5);
    board->challengeClicked(strangerRow[1]);
    EXPECT_EQ(noticeText(), "You do not have enough ruvu zir for a challenge");
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    CurrencyController::saveBalance(6);
    board->challengeClicked(strangerRow[1]);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<CoursePackSelectScene*>(fadeTarget()), nullptr);
    // The board leaves itself as the completer, to be told the score once the round is played. The
    // cast makes both sides the same base type, as the layer's address can differ from that of its
    // base.
    EXPECT_EQ(DataController::getChallengeCompleter(), static_cast<IChallengeCompleter*>(board));
    // A forfeited round opens nothing.
    frametest::runFor(1);
    size_t depth = ct::sceneStack().size();
    board->setPlayerScore(CHALLENGE_FORFEIT_SCORE);
    frametest::stepFrames(1);
    EXPECT_EQ(ct::sceneStack().size(), depth);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    // The completer is static and would outlive the board, so it is cleared before the scene is
    // torn down.
    DataController::setChallengeCompleter(nullptr);
}

}  // namespace

// ---- The screens against the local service

namespace {

const servicetest::ServiceLogin kScreensLogin{"screensuser0123456789abcdefghijk",
                                        "screenspass0123456789abcdefghijk", "Scr33nK3yScr33n9"};

// The same screens, now signed in to the local emulator. Results arrive only while events are
// pumped, so these tests wait with pumpUntil where the tests above could check at once.
class OnlineFlowsTest : public servicetest::SignedInScreens<OnlineScreensTest> {
protected:
    void SetUp() override {
        OnlineScreensTest::SetUp();
        // Sign-in comes after the base set-up, which writes the images and leaves the service off;
        // it replaces that state with a working bridge. Only the scores and users families are
        // added to the emulator, as these tests need no others.
        ASSERT_NO_FATAL_FAILURE(signInScreens(kScreensLogin, "PIN8", "SERIAL8",
                                              {ruvu::service::addScoresFamily, ruvu::service::addUsersFamily}));
        me = servicetest::signedInId(bridge);
        ASSERT_FALSE(me.empty());
    }
    size_t requestsTo(const std::string& part, const std::string& method) {
        return servicetest::requestsTo(*emulator, part, method);
    }

    std::string me;
};

TEST_F(OnlineFlowsTest, LeaderboardShowsTheServicesScoresPageByPage) {
    emulator->withState([&](ruvu::service::ServiceState& s) {
        nlohmann::json& rows = s.family("scores");
        rows = nlohmann::json::array();
        // Results run from -30 for golfer0 to -7 for golfer23, and the player's own 10 is added
        // after them. That makes 25 rows: a full page of 20, then 5 with the player last.
        for (int i = 0; i < 24; ++i) {
            std::string id = "u" + std::to_string(900 + i);
            s.users[id] = nlohmann::json{{"id", id}, {"login", "golfer" + std::to_string(i)}};
            rows.push_back(nlohmann::json{{"id", "s" + id}, {"user_id", id}, {"device_id", ""},
                                          {"result", i - 30.0}, {"minor_result", 0.0}, {"level", 1},
                                          {"mode", 0}, {"context", nlohmann::json::object()}});
        }
        rows.push_back(nlohmann::json{{"id", "smine"}, {"user_id", me}, {"device_id", ""}, {"result", 10.0},
                                      {"minor_result", 0.0}, {"level", 1}, {"mode", 0},
                                      {"context", nlohmann::json::object()}});
    });
    SocialLeaderboardLayer* board = nullptr;
    ASSERT_NO_FATAL_FAILURE(openBoard(0, "Tour 2", &board));
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return board->getScores() != nullptr; }));
    EXPECT_EQ(SC_ScoreList_GetScoresCount(board->getScores()), 20u);
    EXPECT_EQ(board->getItems()->count(), 20u);
    EXPECT_TRUE(board->getNextButton()->getIsVisible());
    EXPECT_FALSE(board->getPrevButton()->getIsVisible());
    EXPECT_FALSE(board->getSpinner()->getIsVisible());
    // The best (lowest) tour on top.
    auto topNames = ct::findNodesOfClass<CCLabelTTF>(static_cast<CCNode*>(board->getItems()->objectAtIndex(19)));
    ASSERT_FALSE(topNames.empty());
    EXPECT_STREQ(topNames[0]->getString(), "golfer0");

    SC_ScoreList* first = board->getScores();
    board->nextButtonClicked(nullptr);
    // The old list may still be in place, or none at all while the next page loads, so both
    // conditions are needed to know that the second page has come.
    ASSERT_TRUE(pumpUntil([&] { return board->getScores() != first && board->getScores() != nullptr; }));
    EXPECT_EQ(SC_ScoreList_GetScoresCount(board->getScores()), 5u);
    EXPECT_FALSE(board->getNextButton()->getIsVisible());
    EXPECT_TRUE(board->getPrevButton()->getIsVisible());
    // The player's own row (the last one, the worst tour) offers neither button.
    auto ownButtons = ct::findNodesOfClass<MenuItemSprite>(static_cast<CCNode*>(board->getItems()->objectAtIndex(0)));
    ASSERT_EQ(ownButtons.size(), 2u);
    EXPECT_FALSE(ownButtons[0]->getIsEnabled());
    EXPECT_FALSE(ownButtons[1]->getIsEnabled());
    // Every request named the pack's board.
    for (auto& r : emulator->requests())
        if (r.channel.find("scores") != std::string::npos && r.message["data"].contains("mode"))
            EXPECT_EQ(r.message["data"]["mode"].get<int>(), 0);
}

// Three players on one pack's board, ranked as golf is: the lowest tour on top, one row each,
// and the player's own improvement replaces the older tour.
TEST_F(OnlineFlowsTest, LeaderboardRanksTheLowestTourFirstWithOneRowPerPlayer) {
    emulator->withState([&](ruvu::service::ServiceState& s) {
        nlohmann::json& rows = s.family("scores");
        rows = nlohmann::json::array();
        const std::pair<const char*, double> others[] = {{"annie", 2.0}, {"cathy", -3.0}};
        for (const auto& [login, result] : others) {
            std::string id = std::string("u-") + login;
            s.users[id] = nlohmann::json{{"id", id}, {"login", login}};
            rows.push_back(nlohmann::json{{"id", "s" + id}, {"user_id", id}, {"device_id", ""}, {"result", result},
                                          {"minor_result", 0.0}, {"level", 1}, {"mode", 0},
                                          {"context", nlohmann::json::object()}});
        }
    });
    // The emulator's login for the player is the id with its first letter replaced by "player": an
    // id of u12 would give player12.
    const std::string mine = "player" + me.substr(1);
    // (login, result) of the board's rows, top first; the top label of the screen's list.
    auto shown = [&](SocialLeaderboardLayer* board) {
        std::vector<std::pair<std::string, double>> rows;
        SC_ScoreList* list = board->getScores();
        for (unsigned i = 0; list && i < SC_ScoreList_GetScoresCount(list); ++i) {
            SC_Score* score = SC_ScoreList_GetScore(list, i);
            rows.emplace_back(SC_String_GetData(SC_User_GetLogin(SC_Score_GetUser(score))), SC_Score_GetResult(score));
        }
        return rows;
    };
    // The top row is the last item. The empty case is handled first because count is unsigned, and
    // count - 1 would wrap round to a huge index.
    auto topLabel = [&](SocialLeaderboardLayer* board) {
        unsigned count = board->getItems()->count();
        if (count == 0) return std::string();
        auto names = ct::findNodesOfClass<CCLabelTTF>(static_cast<CCNode*>(board->getItems()->objectAtIndex(count - 1)));
        return names.empty() ? std::string() : std::string(names[0]->getString());
    };
    struct Round {
        const char* stored;  // the course total of the pack's first course (par 30)
        std::vector<std::pair<std::string, double>> board;
    };
    // Each result is the stored total minus par, so 33 gives 3 and 26 gives -4. The rounds build
    // on each other: 31 proves something only because the better 28 is already on the board.
    const Round rounds[] = {
        {"33", {{"cathy", -3.0}, {"annie", 2.0}, {mine, 3.0}}},   // +3: last
        {"28", {{"cathy", -3.0}, {mine, -2.0}, {"annie", 2.0}}},  // -2: the improvement shows
        {"31", {{"cathy", -3.0}, {mine, -2.0}, {"annie", 2.0}}},  // +1 later: the best tour stays
        {"26", {{mine, -4.0}, {"cathy", -3.0}, {"annie", 2.0}}},  // -4: on top
    };
    for (const Round& round : rounds) {
        CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", round.stored);
        size_t before = requestsTo("scores", "POST");
        bridge->saveScore(1, 0);
        ASSERT_TRUE(pumpUntil([&] { return bridge->getPendingScore() == nullptr; })) << round.stored;
        // No pending score means only that the upload is over, so the request count shows that it
        // was really sent. The worse tour of the third round is sent too; it just does not replace
        // the better one.
        ASSERT_EQ(requestsTo("scores", "POST"), before + 1);
        SocialLeaderboardLayer* board = nullptr;
        ASSERT_NO_FATAL_FAILURE(openBoard(0, "Tour 1", &board));
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return board->getScores() != nullptr; }));
        EXPECT_EQ(shown(board), round.board) << round.stored;
        EXPECT_EQ(topLabel(board), round.board.front().first) << round.stored;
    }
}

TEST_F(OnlineFlowsTest, ProfileSavesThroughTheServiceAndShowsItsVerdict) {
    emulator->withState([](ruvu::service::ServiceState& s) {
        s.users["u990"] = nlohmann::json{{"id", "u990"}, {"login", "takenname"}};
    });
    show<SocialProfileScene>();
    auto* profile = find<SocialProfileLayer>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->getSpinner()->getIsVisible());
    // Saving before the profile came would blank the player's data: ignored.
    profile->saveClicked(nullptr);
    profile->userClicked(nullptr);
    EXPECT_EQ(profile->getTextEntry()->getParent(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !profile->getSpinner()->getIsVisible(); }));
    EXPECT_EQ(requestsTo("users", "PUT"), 0u);
    EXPECT_EQ(std::string(profile->getLoginLabel()->getString()), "player" + me.substr(1));
    EXPECT_STREQ(profile->getEmailLabel()->getString(), "Your email address");

    struct Case {
        const char* login;
        const char* message;
        const char* stored;  // the login the service holds afterwards
    };
    // The cases keep a bare pointer into this string, so it must stay alive and unchanged until
    // the loop ends.
    std::string own = "player" + me.substr(1);
    // The refused name comes first, while the service still holds the original login, so that case
    // can show the stored login untouched. The accepted name then changes it for good.
    const Case cases[] = {{"takenname", "The user name you chose is already taken", own.c_str()},
                          {"freshname", "Your profile has been updated", "freshname"}};
    for (const Case& c : cases) {
        profile->userClicked(nullptr);
        ASSERT_EQ(profile->getTextEntry()->getParent(), profile);
        profile->editComplete(c.login, SocialProfileLayer::kLoginTag);
        profile->saveClicked(nullptr);
        EXPECT_TRUE(profile->getSpinner()->getIsVisible());
        ASSERT_TRUE(pumpUntil([&] { return noticeText() == c.message; })) << c.login << ": " << noticeText();
        EXPECT_FALSE(profile->getSpinner()->getIsVisible());
        EXPECT_STREQ(profile->getLoginLabel()->getString(), c.login);  // kept for another try
        std::string stored;
        emulator->withState([&](ruvu::service::ServiceState& s) { stored = s.users[me].value("login", ""); });
        EXPECT_EQ(stored, c.stored);
        // Closes the notice so that the next round's wait can only be met by a message of its own.
        for (NoticeLayer* n : ct::findNodesOfClass<NoticeLayer>(ct::runningScene())) n->removeFromParentAndCleanup(true);
    }
    // The placeholder is never sent as an address.
    std::string sentEmail = "?";
    // Starting from "?" makes the test fail if no save was sent at all. Of the two saves the last
    // one decides, and a missing address counts the same as an empty one.
    for (auto& r : emulator->requests())
        if (r.channel.find("users") != std::string::npos && r.method == "PUT")
            sentEmail = r.message["data"]["user"].value("email", "");
    EXPECT_EQ(sentEmail, "");
}

}  // namespace

namespace {
TEST_F(OnlineFlowsTest, HomeOpensTheOnlineHubWhileTheServiceIsOn) {
    // The home screen needs these two images besides those of the fixture, so they are written
    // before it is built.
    frametest::writePng(resources + "/button-social.png", 150, 60);
    frametest::writePng(resources + "/button-challenge.png", 150, 60);
    show<HomeScene>();
    MenuItemSprite* online = button(HomeLayer::kAwards);
    ASSERT_NE(online, nullptr);
    tapAndStep(online);
    EXPECT_NE(dynamic_cast<SocialScene*>(fadeTarget()), nullptr);
}
}  // namespace
