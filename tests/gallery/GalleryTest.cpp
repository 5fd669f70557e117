// Every screen and dialog of the game as a player meets it, on the generated assets: each state
// is drawn and its layout checked (buttons and labels inside the window, no button hidden under
// a later node). With RUVU_GALLERY_DIR set, each state is also written there as a PNG at the
// 1024 x 600 window and at 1280 x 720 (the frame letterboxed), named after the screen and state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "AboutScene.h"
#include "AchievementInterface.h"
#include "AchievementsScene.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCSpriteFrameCache.h"
#include "CCUserDefault.h"
#include "ConfirmBuyPowerupLayer.h"
#include "CoursePackSelectScene.h"
#include "CourseRound.h"
#include "GeneratedAssetsTest.h"
#include "CurrencyController.h"
#include "CurrencyPackSelectLayer.h"
#include "DataController.h"
#include "FinishedScene.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "HelpScene.h"
#include "HoleMenus.h"
#include "HomeScene.h"
#include "InitScene.h"
#include "IntroScene.h"
#include "LayoutProbe.h"
#include "MenuFurniture.h"
#include "LevelPower.h"
#include "LoadingScene.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "OverlayLayer.h"
#include "PowerSelectScene.h"
#include "PowerUnlockLayer.h"
#include "PracticeScene.h"
#include "ScoreScene.h"
#include "ScreenLayer.h"
#include "SimpleAudioEngine.h"
#include "SocialChallengeBuddyScene.h"
#include "SocialChallengeScene.h"
#include "SocialChallengesScene.h"
#include "SocialHistoryScene.h"
#include "SocialLeaderboardScene.h"
#include "SocialPendingChallengesScene.h"
#include "SocialProfileScene.h"
#include "SocialScene.h"
#include "SpendCurrencyLayer.h"
#include "TipLayer.h"
#include "WorldSelectScene.h"
#include "SignedInScreens.h"
#include "engine_testing.h"
#include "netstatus.h"
#include "ruvu_service/challenges_family.h"
#include "ruvu_service/emulator.h"
#include "ruvu_service/scores_family.h"
#include "ruvu_service/users_family.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;
using gallery::Allowance;
using gallery::AllowedOverlap;
using screenstest::playCourseUpTo;

namespace {

class Gallery : public screenstest::GeneratedAssetsTest {
protected:
    // The base fixture is given the folder of generated assets, so the layouts are checked with
    // those pictures.
    Gallery() : GeneratedAssetsTest(GALLERY_RESOURCES_DIR) {}
    void SetUp() override {
        // Without the variable outDir stays empty, and shot() checks the layout but writes no
        // picture.
        if (const char* out = std::getenv("RUVU_GALLERY_DIR")) {
            outDir = out;
            std::filesystem::create_directories(outDir);
        }
        // The service stays off.
        setenv("RUVU_SERVICE_SETTINGS", "/nonexistent/service.conf", 1);
        GeneratedAssetsTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before the engine is used.
        if (IsSkipped()) return;
        // A bridge left by an earlier test would keep its old settings. Dropping it makes the next
        // one start from the setting above.
        AchievementInterface::destroyInstanceForTests();
        NotificationNode* banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // The director holds its own reference to the node, so the one from new is given up here.
        banners->release();
    }
    void TearDown() override {
        GeneratedAssetsTest::TearDown();
        AchievementInterface::destroyInstanceForTests();
        // The variable is cleared last, so a bridge made while the screens are being taken down
        // would still find the service off.
        unsetenv("RUVU_SERVICE_SETTINGS");
    }

    // Checks the layout of what is on screen now and, for the gallery, draws it.
    void shot(const std::string& name, const std::vector<Allowance>& peeks = {},
              const std::vector<AllowedOverlap>& overlaps = {}) {
        SCOPED_TRACE(name);
        // Faults are added as non-fatal failures: one bad state reports all its faults and the
        // later states are still checked.
        for (const std::string& fault : gallery::layoutFaults(peeks, overlaps)) ADD_FAILURE() << name << ": " << fault;
        if (outDir.empty()) return;
        EXPECT_TRUE(gallery::saveScreen(outDir + "/" + name + ".png", 1024, 600));
        EXPECT_TRUE(gallery::saveScreen(outDir + "/" + name + "-1280x720.png", 1280, 720));
    }
    void run(CCScene* scene, float seconds = 1.0f) {
        // A fatal failure here ends run() and not the test, so the caller goes on to its next
        // line.
        ASSERT_NE(scene, nullptr);
        CCDirector* director = CCDirector::sharedDirector();
        // The engine accepts runWithScene for the first scene alone; once one is running, a new
        // one has to replace it. That lets a test call run() for a whole series of screens.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        // The time lets the scene enter and its opening animations finish. Callers that want an
        // early state pass a short time, or 0 and step the frames themselves.
        ct::runFor(seconds);
    }
    template <class Scene>
    void screen(const std::string& name, float seconds = 1.0f) {
        // The scene is built at this moment, so saved data such as scores, balance or awards must
        // be set before the call to appear in the picture.
        run(makeScreen<Scene>(), seconds);
        shot(name);
    }
    // A dialog over the screen now running, shown once its fade-in has ended.
    void dialog(CCNode* layer, const std::string& name, CCNode* parent = nullptr,
                const std::vector<Allowance>& peeks = {}) {
        ASSERT_NE(layer, nullptr);
        (parent ? parent : ct::runningScene())->addChild(layer);
        ct::runFor(0.6f);
        shot(name, peeks);
        // The layer is removed directly instead of through its buttons, so whatever its own
        // closing would do does not happen. The frame stepped afterwards leaves the screen ready
        // for the next dialog.
        layer->removeFromParentAndCleanup(true);
        ct::stepFrame();
    }
    CCString* firstCourse(const char* pack) {
        // The pack is also left as the current one, which later calls in the same test rely on.
        DataController::setToLevelPack(CCString::stringWithString(pack));
        return static_cast<CCString*>(DataController::getCurrentLevelPack()->objectAtIndex(0));
    }
    // A hazard notice over the hole, shown while it is held, then gone (it puts the ball back).
    template <class Notice>
    void notice(const std::string& name) {
        Notice* layer = new Notice();
        ASSERT_TRUE(layer->init());
        layer->autorelease();
        ct::runningScene()->addChild(layer);
        // The notice is drawn half a second in and given one more second to go away. Unlike
        // dialog(), nothing here removes it, so a notice that stayed longer would still be there
        // in the next picture.
        ct::runFor(0.5f);
        shot(name);
        ct::runFor(1.0f);
    }

    std::string outDir;
};

// The check itself, on a scene of its own: a button half past the edge, a picture drawn over it,
// the same picture inside a full-window dialog layer, and a picture under it.
TEST_F(Gallery, TheCheckFindsButtonsPastTheEdgeAndCovered) {
    CCScene* scene = CCScene::node();
    CCLayer* layer = CCLayer::node();
    scene->addChild(layer);
    // The button is centred on x = 1024, the right edge of the window, so about half of its width
    // can be seen.
    MenuItemSprite* button =
        screens::addButton(layer, CCSprite::spriteWithFile("ButtonNext.png"), nullptr, nullptr, ccp(0.5f, 0.5f), ccp(1024, 300));
    ASSERT_NE(button, nullptr);
    run(scene, 0.1f);
    auto faults = gallery::layoutFaults();
    ASSERT_EQ(faults.size(), 1u);
    // The text "only 5" matches a visible share in the fifties of percent, which leaves room for
    // rounding at the half-way point.
    EXPECT_NE(faults[0].find("button \"ButtonNext.png\": only 5"), std::string::npos) << faults[0];
    // The number in an allowance is the smallest visible share accepted. At 0.5 the half-hidden
    // button passes, and 0 lets a button be wholly outside.
    EXPECT_TRUE(gallery::layoutFaults({{"button \"ButtonNext.png\"", 0.5f}}).empty());

    button->setPosition(ccp(500, 300));
    EXPECT_TRUE(gallery::layoutFaults().empty());
    CCSprite* under = screens::addFile(layer, "TipBG.png", ccp(0.5f, 0.5f), ccp(500, 300));
    // A child added later is drawn over earlier ones of the same order, so the picture is moved to
    // -1 to lie beneath the button.
    layer->reorderChild(under, -1);
    EXPECT_TRUE(gallery::layoutFaults().empty());
    // This one keeps its place after the button and sits 20 points to its right, so it hides most
    // of it.
    CCSprite* over = screens::addFile(layer, "TipPinch.png", ccp(0.5f, 0.5f), ccp(520, 300));
    ASSERT_NE(over, nullptr);
    faults = gallery::layoutFaults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("covered, most by sprite \"TipPinch.png\""), std::string::npos) << faults[0];
    // An allowed overlap names the pair, the covered button first and then the node over it.
    EXPECT_TRUE(gallery::layoutFaults({}, {{"button \"ButtonNext.png\"", "sprite \"TipPinch.png\""}}).empty());

    over->removeFromParentAndCleanup(true);
    // The dark layer fills the window, so it counts as a dialog: the button under it is meant to
    // be out of reach, and its being covered is no fault.
    CCLayerColor* dialog = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 200));
    scene->addChild(dialog);
    screens::addFile(dialog, "TipBG.png", ccp(0.5f, 0.5f), ccp(500, 300));
    ct::stepFrame();
    EXPECT_TRUE(gallery::layoutFaults().empty());
}

// The bag's unlock button waits outside the right edge until a locked power-up is centred, and
// the plus and minus buttons slide out past it while one is.
const std::vector<Allowance> kBagPeeks = {
    {"button \"UnlockNow.png\"", 0}, {"button \"ButtonPlus.png\"", 0}, {"button \"ButtonMinus.png\"", 0}};

TEST_F(Gallery, StartAndHome) {
    // No time is run here because the loading step would move on from this screen; the single tiny
    // frame below is enough to show it.
    run(makeScreen<InitScene>(), 0);
    ct::stepFrame(0.001f);  // shown; the loading step waits for a later frame
    shot("start-loading");
    run(makeScreen<IntroScene>(), 0.3f);
    ct::runFor(2.0f);  // every logo has faded in
    shot("intro");
    screen<HomeScene>("home-offline");
    CurrencyController::saveBalance(40);
    screen<AboutScene>("about");
    HelpScene* help = makeScreen<HelpScene>();
    run(help);
    shot("help-page-1");
    HelpLayer* pages = ct::findNodesOfClass<HelpLayer>(help).at(0);
    // Pages count from 0 and file names from 1, so page 1 is saved as help-page-2 and the last,
    // page 4, as help-page-5. The wait of 0.7 seconds lets the page change end before the check.
    for (int page = 1; page < 5; ++page) {
        pages->transitionTo(page);
        ct::runFor(0.7f);
        shot("help-page-" + std::to_string(page + 1));
    }
    screen<AchievementsScene>("awards-none-held");
    // The awards are unlocked in the stored data, and the screen is then made anew so that its
    // list is built with them.
    for (int award : {1155542, 1155582, 1155792, 1155972}) DataController::unlockAchievement(award);
    screen<AchievementsScene>("awards-some-held");
    ct::runFor(3.0f);  // left alone, the list shows its swipe hint
    shot("awards-swipe-hint");
    run(makeScreen<HomeScene>());
    NoticeLayer* notice = NoticeLayer::layerWithString("You do not have enough ruvu zir for a challenge");
    dialog(notice, "message-box");
    // The banner belongs to the director's notification node and not to the home scene. If another
    // kind of node were installed there, the cast would give null and this picture would be left
    // out.
    if (auto* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode())) {
        banners->addGolfBuxNotification("Gold star! You get 10 Ruvu Zir!");
        ct::runFor(0.5f);
        shot("home-banner");
    }
}

TEST_F(Gallery, CoursesAndTheBag) {
    CCString* course = firstCourse("LevelGroup0");
    // A total six under par and a pass without power-ups are stored before any screen is built, so
    // the pack and course screens show a course already played.
    DataController::saveScoreForWorld(DataController::getTotalParForWorld(course) - 6, course);
    DataController::setWorldPassedWithoutPower(course, true);
    screen<CoursePackSelectScene>("course-packs");
    // The pack names do not follow the tour numbers: LevelGroup1 is saved as tour 1 and
    // LevelGroup0 as tour 2.
    const char* tours[][2] = {{"LevelGroup1", "courses-tour-1"}, {"LevelGroup0", "courses-tour-2"},
                              {"LevelGroup2", "courses-tour-3"}};
    for (auto& tour : tours) {
        DataController::setToLevelPack(CCString::stringWithString(tour[0]));
        screen<WorldSelectScene>(tour[1]);
    }
    // The loop above ended on LevelGroup2. The pack has to be set back before the course and hole
    // are chosen, because the course belongs to LevelGroup0.
    DataController::setToLevelPack(CCString::stringWithString("LevelGroup0"));
    DataController::setToWorld(course);
    DataController::setToLevel(CCString::stringWithString("Level1"));
    screen<PracticeScene>("practice-or-campaign");
    screen<HoleSelectScene>("hole-picker");

    CurrencyController::saveBalance(25);
    run(makeScreen<PowerSelectScene>());
    shot("bag-first-visit-tip", kBagPeeks);
    // The first visit shows a tip over the bag. Marking it as passed and making the screen again
    // gives the bare bag, which the steps below need.
    DataController::setHasPassedTip(7, true);
    run(makeScreen<PowerSelectScene>());
    shot("bag-empty", kBagPeeks);
    PowerSelectLayer* bag = ct::findNodesOfClass<PowerSelectLayer>(ct::runningScene()).at(0);
    // The handler is called directly, without a button as sender, and the short run afterwards
    // lets the display follow.
    for (int i = 0; i < 7; ++i) bag->plusClicked(nullptr);
    ct::runFor(0.3f);
    shot("bag-full", kBagPeeks);
    // Swiped to the first locked power-up: its hint and the unlock button.
    const float step = bag->getList().getSpacing();
    // The bound of six swipes keeps the test from looping for ever if a swipe has no effect; the
    // assertion after the loop then reports it.
    for (int i = 0; i < 6 && DataController::isPowerUnlocked(bag->currentSelectedTag()); ++i) {
        ct::touchBegan(0, 600, 300);
        // With a spacing of 100, the finger goes from 300 to 250 and the list moves 100, which is
        // exactly one power-up.
        ct::touchMoved(0, 600, 300 - step / 2);  // the list moves twice the finger's travel
        ct::stepFrame();
        ct::touchEnded(0, 600, 300 - step / 2);
        // The list needs time to settle on its new centre, since the loop condition reads the
        // centred power-up next.
        ct::runFor(1.0f);
    }
    ASSERT_FALSE(DataController::isPowerUnlocked(bag->currentSelectedTag()));
    shot("bag-locked-power-up", kBagPeeks);
    // The bag stays on screen beneath both dialogs, so its buttons outside the window need the
    // same allowances as before.
    dialog(ConfirmBuyPowerupLayer::layerWithPowerupNum(1), "bag-unlock-confirmation", nullptr, kBagPeeks);
    dialog(CurrencyPackSelectLayer::layerWithColor(ccc4(0, 0, 0, 0)), "bag-ruvu-zir-packs", nullptr, kBagPeeks);
    // The loading scene goes on to the hole by itself, so the picture is taken after a very short
    // run.
    run(makeScreen<LoadingScene>(), 0.05f);
    shot("loading-card");
}

TEST_F(Gallery, TheEndOfACourse) {
    CCString* course = playCourseUpTo(9);
    ScoreScene* card = new ScoreScene();
    card->autorelease();
    ASSERT_TRUE(card->initWithWorld(course->m_sString));
    run(card);
    shot("scorecard");

    FinishedScene* result = new FinishedScene();
    result->autorelease();
    // Ten under par gives the best-score and unlock state, and three over par further down gives
    // the plain one. For a par of 36 these would be totals of 26 and 39.
    ASSERT_TRUE(result->initWithWorld(course, DataController::getTotalParForWorld(course) - 10));
    run(result, 1.5f);
    shot("course-result-best-and-unlocked");
    FinishedScene* again = new FinishedScene();
    again->autorelease();
    ASSERT_TRUE(again->initWithWorld(course, DataController::getTotalParForWorld(course) + 3));
    run(again, 1.5f);
    shot("course-result-over-par");

    // Number 4 is left out, as it is where the power-ups are unlocked in AHoleInPlay.
    for (int power : {1, 2, 3, 5, 6, 7}) {
        // A new bag is run for each power-up. The announcement is not removed by hand, so
        // replacing the scene is what clears the one before.
        run(makeScreen<PowerSelectScene>(), 0.2f);
        PowerUnlockLayer* announcement = new PowerUnlockLayer();
        ASSERT_TRUE(announcement->initWithPower(power));
        announcement->autorelease();
        ct::runningScene()->addChild(announcement);
        ct::runFor(0.8f);
        shot("power-up-unlocked-" + std::to_string(power), kBagPeeks);
        // The tap turns the announcement into its instructions, so the first picture has to be
        // taken before it.
        ct::tap(announcement->getInstructionsButton());
        ct::runFor(0.8f);
        shot("power-up-how-to-" + std::to_string(power), kBagPeeks);
    }
}

TEST_F(Gallery, AHoleInPlay) {
    DataController::setHasPassedTip(7, true);
    CCString* course = playCourseUpTo(1);
    DataController::setToWorld(course);
    DataController::setToLevel(CCString::stringWithString("Level1"));
    // The capacity is a starting size and not a limit: five power-ups go in and the array grows.
    CCArray* powers = CCArray::arrayWithCapacity(4);
    for (int t : {0, 1, 2, 6, 7}) {
        LevelPower* p = new LevelPower();
        // Kind 0 gets 12 as its second value and the others get their own number, so kind 6 gets
        // 6. The different values make the entries easy to tell apart in the picker.
        p->initWithPower(static_cast<powerType>(t), t == 0 ? 12 : t);
        p->autorelease();
        powers->addObject(p);
    }
    // The power-ups must be in the game state before the loading scene builds the hole from it.
    GameState::instance()->setPowerArray(powers);
    run(makeScreen<LoadingScene>(), 0.1f);
    // The loading scene replaces itself with the game, so the running scene is polled for its
    // type. The next wait is for the moment the player may aim, since the hole is not ready before
    // that.
    ASSERT_TRUE(ct::runUntil([] { return dynamic_cast<GameScene*>(ct::runningScene()) != nullptr; }, 3.0f)) << logText();
    ASSERT_TRUE(ct::runUntil([] { return GameState::instance()->getCanAdjust(); }, 8.0f));
    ct::runFor(1.2f);  // the display has grown to its size
    // The tips of a first visit are up over the hole: passed here, shown one by one below.
    for (CCNode* tip : ct::findNodesOfClass<TipLayer>(ct::runningScene())) tip->removeFromParentAndCleanup(true);
    // The tips were taken away without their own closing step, so the pause is lifted by hand; the
    // dial and the ball need a running game.
    GameState::instance()->setIsPaused(false);
    shot("hole");
    // The display's handlers are called directly from here on, so the test does not depend on
    // where its buttons lie.
    OverlayLayer* hud = ct::findNodesOfClass<OverlayLayer>(ct::runningScene()).at(0);
    hud->goButtonClicked(nullptr);
    ct::runFor(0.9f);
    shot("hole-power-dial");
    ct::runFor(2.5f);  // the needle swings up and back down to almost no power
    hud->goButtonClicked(nullptr);  // a short shot; wait for the ball to come to rest
    // The short run lets the shot begin. Without it the check below could pass at once on the
    // state from before the ball moved.
    ct::runFor(0.2f);
    ASSERT_TRUE(ct::runUntil([] { return GameState::instance()->bikeCanHit(GameState::instance()->getBikeSprite()); },
                             15.0f));
    hud->clubClicked(nullptr);
    ct::runFor(0.2f);
    shot("hole-power-up-picker");
    // The shop is filled from the unlocked power-ups, so they are opened before it is shown.
    for (int t : {1, 2, 3, 5, 6, 7}) DataController::setPowerUnlocked(static_cast<powerType>(t), true);
    hud->getMoreClicked(nullptr);  // the shop offers every open power-up
    ct::runFor(0.6f);
    shot("hole-shop");
    for (SpendCurrencyLayer* shop : ct::findNodesOfClass<SpendCurrencyLayer>(ct::runningScene()))
        shop->removeFromParentAndCleanup(true);
    // As with the tips, the shop was removed from outside, so the pause is lifted here before the
    // next layers are shown.
    GameState::instance()->setIsPaused(false);
    ct::stepFrame();
    for (int tip : {1, 2, 3, 4, 6, 7, 8}) {
        TipLayer* layer = new TipLayer();
        ASSERT_TRUE(layer->initWithTip(tip));
        layer->autorelease();
        // The tip is added to the display layer and not to the scene, and is gone again before the
        // next one is made.
        dialog(layer, "hole-tip-" + std::to_string(tip), hud);
    }
    dialog(PauseLayer::layerWithColor(ccc4(0x11, 0x11, 0x11, 0)), "hole-pause-menu");
    PracticePausedLayer* practice = new PracticePausedLayer();
    ASSERT_TRUE(practice->initWithColor(ccc4(0x11, 0x11, 0x11, 0), false));
    practice->autorelease();
    dialog(practice, "hole-practice-menu");
    // The two notices end by themselves within notice(), so they come after the menus, which
    // dialog() removes.
    notice<WaterHazardLayer>("hole-water-hazard");
    notice<OutOfBoundsLayer>("hole-out-of-bounds");
    LevelFinishedLayer* finished = new LevelFinishedLayer();
    ASSERT_TRUE(finished->init());
    finished->autorelease();
    dialog(finished, "hole-finished");
}

TEST_F(Gallery, OnlineScreensWhileOffline) {
    CCString* course = firstCourse("LevelGroup0");
    screen<SocialScene>("online-hub-offline");
    SocialLeaderboardScene* board = new SocialLeaderboardScene();
    ASSERT_TRUE(board->initWithMode(0, "Tour 2"));
    board->autorelease();
    run(board);
    shot("leaderboard-offline");
    screen<SocialProfileScene>("profile-offline");
    SocialChallengesScene* hub = makeScreen<SocialChallengesScene>();
    // The history screen takes this scene as its source of challenges. The extra reference keeps
    // it alive after the next run() replaces it.
    hub->retain();
    run(hub);
    shot("challenges-offline");
    screen<SocialPendingChallengesScene>("pending-challenges-offline");
    SocialHistoryScene* history = new SocialHistoryScene();
    ASSERT_TRUE(history->initWithChallengeHistorySource(hub));
    history->autorelease();
    run(history);
    shot("challenge-history-offline");
    CurrencyController::saveBalance(60);
    SocialChallengeScene* create = new SocialChallengeScene();
    ASSERT_TRUE(create->initWithWorldAndScore(course, 25));
    create->autorelease();
    // The autorelease gives up the reference from new and the retain takes one for the test. The
    // buddy picker below works with a layer of this scene, which must outlive its time on screen.
    create->retain();
    run(create);
    shot("create-challenge-offline");
    SocialChallengeLayer* creating = ct::findNodesOfClass<SocialChallengeLayer>(create).at(0);
    SocialChallengeBuddyScene* buddies = new SocialChallengeBuddyScene();
    ASSERT_TRUE(buddies->initWithContestantGetter(creating));
    buddies->autorelease();
    run(buddies);
    shot("buddy-picker-offline");
    // The home screen takes over first, so the buddy picker is no longer running when the scenes
    // that it and the history depend on are released.
    run(makeScreen<HomeScene>(), 0.1f);
    create->release();
    hub->release();
}

const servicetest::ServiceLogin kGalleryLogin{"galleryuser0123456789abcdefghijk",
                                              "gallerypass0123456789abcdefghijk", "G4ll3ryK3yG4ll39"};

// The online screens signed in to the local service: the leaderboard full of players, the
// profile with its login, the challenge screens with nothing pending.
class OnlineGallery : public servicetest::SignedInScreens<Gallery> {
protected:
    void SetUp() override {
        Gallery::SetUp();
        if (IsSkipped()) return;
        // The network state is forced, so the screens act as online whatever the host's connection
        // is. TearDown puts the host's state back.
        platform::setNetStatusMode(platform::NetStatusMode::Available);
        // A fatal failure inside signInScreens returns from that function alone; the macro stops
        // SetUp here too, before the signed-in id is read.
        ASSERT_NO_FATAL_FAILURE(signInScreens(kGalleryLogin, "PIN7", "SERIAL7",
                                              {ruvu::service::addScoresFamily, ruvu::service::addUsersFamily,
                                               ruvu::service::addChallengesFamily}));
        me = servicetest::signedInId(bridge);
    }
    void TearDown() override {
        platform::setNetStatusMode(platform::NetStatusMode::Host);
        // TearDown also runs after a skipped or failed SetUp. The signed-in version dereferences
        // the emulator, so without one the plain gallery's version is used.
        if (emulator) SignedInScreens<Gallery>::TearDown();
        else Gallery::TearDown();
    }
    // Runs the scene until the predicate holds (the service has answered), then a little more.
    void runOnline(CCScene* scene, const std::function<bool()>& answered) {
        run(scene, 0.1f);
        // A timeout is a non-fatal failure, so the screen is still drawn and its picture shows
        // what was missing.
        EXPECT_TRUE(pumpUntil(answered));
        // The condition is never true, so this is a plain wait of 600 ms in which frames and
        // service events go on, giving the rows time to be drawn.
        pumpUntil([] { return false; }, 600);
    }
    // For screens with no state that tells when the answer has arrived: a fixed wait of 1.5
    // seconds stands in for the condition.
    void runOnline(CCScene* scene) {
        run(scene, 0.1f);
        pumpUntil([] { return false; }, 1500);
    }
    std::string me;
};

TEST_F(OnlineGallery, OnlineScreensSignedIn) {
    // The players are written straight into the service's state, before the leaderboard is opened
    // and asks for them.
    emulator->withState([&](ruvu::service::ServiceState& s) {
        nlohmann::json& rows = s.family("scores");
        rows = nlohmann::json::array();
        const char* names[] = {"Birdie Bea", "chip_shot_charlie", "Eagle-Eye Ed", "fairway_fiona", "GreenKeeper",
                               "hole_in_juan", "Iron Ivy", "Jumbo Jack", "KeyLime Kim", "Long Drive Lou"};
        // The ten names repeat over 24 players, with the index added from the eleventh on, so
        // logins stay unique: player 0 is "Birdie Bea" and player 10 is "Birdie Bea10". Ids run
        // from u900 to u923 and results from 40 to 63, so no two players tie.
        for (int i = 0; i < 24; ++i) {
            std::string id = "u" + std::to_string(900 + i);
            s.users[id] = nlohmann::json{{"id", id}, {"login", std::string(names[i % 10]) + (i >= 10 ? std::to_string(i) : "")}};
            // The user_id must match an entry in the users above, which holds the login for the
            // row. The mode is the 0 that the board below is opened with.
            rows.push_back(nlohmann::json{{"id", "s" + id}, {"user_id", id}, {"device_id", ""}, {"result", 40.0 + i},
                                          {"minor_result", 0.0}, {"level", 1}, {"mode", 0},
                                          {"context", nlohmann::json::object()}});
        }
    });
    run(makeScreen<HomeScene>(), 0.5f);
    shot("home-online");
    screen<SocialScene>("online-hub");
    SocialLeaderboardScene* board = new SocialLeaderboardScene();
    ASSERT_TRUE(board->initWithMode(0, "Tour 2"));
    board->autorelease();
    // The scores stay null until the service has answered. The check for an empty list comes
    // first, so the layer is not read before it exists.
    runOnline(board, [board] {
        auto layers = ct::findNodesOfClass<SocialLeaderboardLayer>(board);
        return !layers.empty() && layers[0]->getScores() != nullptr;
    });
    // The page buttons ride just below the lowest row, off screen until the list is dragged up.
    shot("leaderboard-full", {{gallery::kScrollRows, 0},
                              {"button \"RightArrowButton.png\"", 0},
                              {"button \"LeftArrowButton.png\"", 0}});
    SocialProfileScene* profile = makeScreen<SocialProfileScene>();
    // The profile shows a spinner while it waits, so its disappearance marks the answer.
    runOnline(profile, [profile] {
        auto layers = ct::findNodesOfClass<SocialProfileLayer>(profile);
        return !layers.empty() && !layers[0]->getSpinner()->getIsVisible();
    });
    shot("profile");
    SocialPendingChallengesScene* pending = makeScreen<SocialPendingChallengesScene>();
    // With nothing pending, the answer changes nothing that a condition could watch, so the
    // version with the fixed wait is used.
    runOnline(pending);
    shot("pending-challenges-none");
}

}  // namespace
