// The single-player game played the way a player does: started like the program starts, through
// the start-up screen and the intro to the home screen, through the menus to the first course of
// the first pack in campaign mode, every hole played out with the heads-up display's own buttons
// (aim held, Go tapped twice), then the course result. Runs headless on the generated assets in a
// working folder of its own (the game reads app/native/Resources and writes data/UserDefault.xml
// below the working folder).
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameStartup.h"
#include "BikeSprite.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCLog.h"
#include "CCUserDefault.h"
#include "CourseObjects.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FinishedScene.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "HoleMenus.h"
#include "HomeScene.h"
#include "InitScene.h"
#include "IntroScene.h"
#include "LoadingScene.h"
#include "MenuItemSprite.h"
#include "NotificationNode.h"
#include "OverlayLayer.h"
#include "PowerSelectScene.h"
#include "PracticeScene.h"
#include "ScoreScene.h"
#include "TipLayer.h"
#include "WorldSelectScene.h"
#include "bps.h"
#include "engine_draw_testing.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

const int kHoles = 9;

std::mutex logMutex;
std::string missingLog;
const int kStrokeCap = 30;  // per hole; a hole not finished within it fails the test

template <class T>
T* first() {
    CCScene* scene = ct::runningScene();
    if (!scene) return nullptr;
    auto found = ct::findNodesOfClass<T>(scene);
    return found.empty() ? nullptr : found[0];
}

template <class T>
bool showing() {
    return dynamic_cast<T*>(ct::runningScene()) != nullptr && ct::runningTransition() == nullptr;
}

MenuItemSprite* buttonTagged(int tag) {
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (b->getTag() == tag) return b;
    return nullptr;
}

MenuItemSprite* buttonAt(float x, float y) {
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (std::abs(b->getPosition().x - x) < 0.01f && std::abs(b->getPosition().y - y) < 0.01f) return b;
    return nullptr;
}

// The text of the banner on screen over the scenes (empty when none is).
std::vector<std::string> bannerTexts() {
    std::vector<std::string> out;
    NotificationNode* banners = dynamic_cast<NotificationNode*>(ct::notificationNode());
    if (CCNode* current = banners ? banners->getCurrentNotification() : nullptr)
        for (CCNode* n : ct::findNodes(current, [](CCNode* node) { return !ct::labelText(node).empty(); }))
            out.push_back(ct::labelText(n));
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

std::set<std::string> unlockedAwards() {
    std::set<std::string> out;
    CCArray* list = DataController::getAchievementList();
    for (unsigned i = 0; i < list->count(); ++i) {
        CCString* number = static_cast<CCString*>(list->objectAtIndex(i));
        if (DataController::isAchievementUnlocked(number->getCString())) out.insert(number->m_sString);
    }
    return out;
}

// How far shots of a power travel, learnt from the shots played: distance = k * power^e. Drives
// and putts are learnt apart (a putt's strike grows linearly with the power).
struct ShotModel {
    double k;
    double exponent;
    int samples = 0;
    double powerFor(double distance) const { return std::pow(std::max(distance, 0.01) / k, 1.0 / exponent); }
    void learn(double power, double distance) {
        if (distance <= 0.05 || power <= 0.5) return;
        double seen = distance / std::pow(power, exponent);
        // The first shot replaces the guess; later ones are averaged in (geometric mean).
        k = samples == 0 ? seen : std::exp((std::log(k) * samples + std::log(seen)) / (samples + 1));
        samples = std::min(samples + 1, 4);
    }
};

struct Round;

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string resources = GAME_FLOW_RESOURCES_DIR;
        if (!std::filesystem::exists(resources + "/Levels.plist") ||
            !std::filesystem::exists(resources + "/MainSpriteSheet-hd.plist"))
            GTEST_SKIP() << "the generated assets are not built";
        char pattern[] = "/tmp/game-flow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::create_symlink(std::string(GAME_FLOW_RUN_DIR) + "/app", dir + "/app");
        std::filesystem::create_directories(dir + "/data");
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        if (const char* home = std::getenv("HOME")) oldHome = home;
        setenv("HOME", (dir + "/data").c_str(), 1);
        // No service settings: the online service stays off.
        if (const char* settings = std::getenv("RUVU_SERVICE_SETTINGS")) oldSettings = settings;
        hadSettings = std::getenv("RUVU_SERVICE_SETTINGS") != nullptr;
        setenv("RUVU_SERVICE_SETTINGS", (dir + "/data/no-service.conf").c_str(), 1);

        ct::resetEngine();
        {
            std::lock_guard<std::mutex> lock(logMutex);
            missingLog.clear();
        }
        // Lines telling of a picture, frame, sound or font the game could not find.
        CCLogSetSink([](const std::string& line) {
            for (const char* sign : {"cannot", "not found", "without a"})
                if (line.find(sign) != std::string::npos) {
                    std::lock_guard<std::mutex> lock(logMutex);
                    missingLog += line + "\n";
                }
        });
        CCLogSetQuiet(true);
        DataController::resetForTests();
        bps_initialize();
        CCEGLView::setBackendFactory(nullptr);  // the headless window
        installGame();  // as main does
        app = new AppDelegate();
        ASSERT_TRUE(app->initInstance());
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }
    void TearDown() override {
        if (dir.empty()) return;
        GameState::instance()->shutdown();
        DataController::resetForTests();
        delete app;
        ct::resetEngine();
        CCLogSetSink(nullptr);
        CCLogSetQuiet(false);
        bps_shutdown();
        if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd;
        if (oldHome.empty())
            unsetenv("HOME");
        else
            setenv("HOME", oldHome.c_str(), 1);
        if (hadSettings)
            setenv("RUVU_SERVICE_SETTINGS", oldSettings.c_str(), 1);
        else
            unsetenv("RUVU_SERVICE_SETTINGS");
        std::filesystem::remove_all(dir);
    }

    // Taps the button and runs until the fade it starts has ended.
    void tapThrough(MenuItemSprite* button) {
        ASSERT_NE(button, nullptr);
        ct::tap(button);
        ct::stepFrame();
        ASSERT_TRUE(ct::runUntil([] { return ct::runningTransition() == nullptr; }, 3.0f));
    }

    GameState* state() { return GameState::instance(); }

    // Dismisses a tip when one is up (its continue button, as a player would).
    bool dismissTip() {
        TipLayer* tip = first<TipLayer>();
        if (!tip) return false;
        auto buttons = ct::findNodesOfClass<MenuItemSprite>(tip);
        if (buttons.empty()) return false;
        ct::tap(buttons[0]);
        ct::runFor(0.2f);
        return true;
    }

    // The stroke values of the bubbles still on the hole.
    int bubbleValue() {
        int sum = 0;
        for (PowerSprite* bubble : ct::findNodesOfClass<PowerSprite>(ct::runningScene())) sum += bubble->getPowerValue();
        return sum;
    }

    // Runs until the ball can be struck from rest, or the hole is finished. False on neither
    // within the time.
    bool untilStrikable(float seconds) {
        int still = 0;
        for (float t = 0; t < seconds; t += ct::kFrame) {
            if (state()->getIsFinished()) return true;
            bool notice = first<WaterHazardLayer>() != nullptr;  // out of bounds is one too
            if (notice && !noticeUp) ++penalties;
            noticeUp = notice;
            dismissTip();
            BikeSprite* ball = state()->getBikeSprite();
            b2Body* body = ball ? ball->getb2body() : nullptr;
            // What the display itself asks before it arms; a ball still creeping along after a
            // while is struck where it is, as a player would.
            bool strikable = body && state()->getCanAdjust() && !state()->getIsPaused() && !ball->getHasHit() &&
                             ball->getIsVisible() && state()->bikeCanHit(ball) && !first<WaterHazardLayer>() &&
                             !first<TipLayer>();
            bool resting = ball && body && ball->getIsContacting() && body->GetLinearVelocity().Length() < 0.05f;
            bool ready = strikable && (resting || (t > 8.0f && body->GetLinearVelocity().Length() < 1.0f));
            if (verbose && std::fmod(t, 5.0f) < ct::kFrame && body)
                std::cout << "    t " << t << " " << restState() << std::endl;
            still = ready ? still + 1 : 0;
            if (still >= 20) return true;
            ct::stepFrame();
        }
        return false;
    }

    std::string restState() {
        BikeSprite* ball = state()->getBikeSprite();
        std::ostringstream out;
        if (!ball || !ball->getb2body()) return "no ball";
        b2Body* body = ball->getb2body();
        out << "ball at " << body->GetPosition().x << "," << body->GetPosition().y << " speed "
            << body->GetLinearVelocity().Length() << " contacting " << ball->getIsContacting() << " visible "
            << ball->getIsVisible() << " hasHit " << ball->getHasHit() << " canAdjust " << state()->getCanAdjust()
            << " paused " << state()->getIsPaused() << " tip " << (first<TipLayer>() != nullptr) << " notice "
            << (first<WaterHazardLayer>() != nullptr);
        return out.str();
    }

    // Holds an aim button until the shot angle is within a degree of `angle`.
    void aimAt(OverlayLayer* hud, float angle) {
        BikeSprite* ball = state()->getBikeSprite();
        if (ball->getIsOnGreen()) return;  // the putter aims at the flag itself
        float now = ball->getShotAngle();
        if (std::abs(now - angle) < 1.0f) return;
        // The left button turns the aim up and back at 60 degrees a second, the right one down.
        MenuItemSprite* button = angle < now ? hud->getLeftButton() : hud->getRightButton();
        const float sign = angle < now ? -1.0f : 1.0f;
        ct::press(button);
        for (int i = 0; i < 600 && sign * (angle - ball->getShotAngle()) > 0.5f; ++i) ct::stepFrame();
        CCPoint at = ct::viewCentreOf(button);
        ct::release(at.x, at.y);
        EXPECT_NEAR(ball->getShotAngle(), angle, 1.5f) << "the aim buttons turned the aim";
    }

    // Go tapped to arm, then again once the swinging arrow stands for the power.
    void strike(OverlayLayer* hud, float power) {
        power = std::max(0.5f, std::min(power, 80.0f));
        float target = -60.0f + 1.5f * power;
        ct::tap(hud->getGoButton());
        ASSERT_TRUE(hud->getIsArmed()) << "Go did not arm the power arrow";
        float best = 1e9f;
        for (int i = 0; i < 600; ++i) {
            ct::stepFrame();
            float off = std::abs(hud->getPowerArrow()->getRotation() - target);
            if (off < 0.6f || (off > best && best < 1.2f)) break;
            best = std::min(best, off);
        }
        ct::tap(hud->getGoButton());
        ASSERT_FALSE(hud->getIsArmed());
    }

    void playFirstCourse(Round& round);

    // Plays the hole in the running game scene until the ball drops; returns the strokes.
    int playHole(int hole) {
        SCOPED_TRACE("hole " + std::to_string(hole));
        OverlayLayer* hud = first<OverlayLayer>();
        EXPECT_NE(hud, nullptr) << "no heads-up display";
        if (!hud) return -1;
        penalties = 0;
        noticeUp = false;
        ShotModel drive{0.45, 1.25};
        ShotModel chip{0.3, 1.25};  // the high approach that stops where it lands
        ShotModel putt{0.005, 2.0};
        float lift = 40;  // elevation of the drive above the ground line
        const double kChipRange = 60;  // metres: nearer than this the green is played with a chip
        int taken = 0;    // strokes the player made
        const int bubblesAtStart = bubbleValue();
        while (!state()->getIsFinished()) {
            if (!untilStrikable(120)) {
                ADD_FAILURE() << "the ball did not come to rest before stroke " << state()->getLevelShotsTaken() + 1
                              << ": " << restState();
                return -1;
            }
            if (state()->getIsFinished()) break;
            int shots = state()->getLevelShotsTaken();
            if (shots >= kStrokeCap) {
                ADD_FAILURE() << "hole " << hole << " of " << state()->getCurrentWorld() << " not finished in "
                              << kStrokeCap << " strokes";
                return -1;
            }
            BikeSprite* ball = state()->getBikeSprite();
            b2Vec2 from = ball->getb2body()->GetPosition();
            b2Vec2 flag = state()->getFlagSprite()->getb2body()->GetPosition();
            double dx = flag.x - from.x;
            bool onGreen = ball->getIsOnGreen();
            // The cup sits just behind the green's front edge: from near by, a high chip that lands
            // just past the cup and stops there, then a putt back if it did not drop.
            const bool chipping = !onGreen && std::abs(dx) < kChipRange;
            ShotModel& model = onGreen ? putt : (chipping ? chip : drive);
            // Landing past a cup at the green's near edge stops the ball on the green; coming from
            // behind the cup, the green lies before it, so the chip lands short.
            double past = 1.0;
            for (const GreenArea& g : state()->getGreens()) {
                const double centre = g.area.origin.x + g.area.size.width / 2;
                if (flag.x > g.area.origin.x && flag.x < g.area.origin.x + g.area.size.width &&
                    (centre - flag.x) * dx < 0)
                    past = -1.5;
            }
            double power = onGreen ? model.powerFor(std::abs(dx) * 1.15)
                                   : model.powerFor(std::abs(dx) + (chipping ? past : 0.0));
            if (!onGreen) {
                const float elevation = chipping ? std::max(lift, 60.0f) : lift;
                float angle = dx > 0 ? -elevation : -180 + elevation;
                aimAt(hud, angle);
            }
            if (verbose)
                std::cout << "  stroke " << shots + 1 << (onGreen ? " putt" : " drive") << " from " << from.x << ","
                          << from.y << " flag " << flag.x << "," << flag.y << " power " << power << " angle "
                          << ball->getShotAngle() << std::endl;
            strike(hud, static_cast<float>(power));
            if (::testing::Test::HasFatalFailure()) return -1;
            if (!ct::runUntil([&] { return state()->getLevelShotsTaken() == shots + 1; }, 3)) {
                ADD_FAILURE() << "the swing counted no stroke";
                return -1;
            }
            ++taken;
            float used = std::max(0.5f, std::min(static_cast<float>(power), 80.0f));
            if (!untilStrikable(120)) {
                ADD_FAILURE() << "the ball did not come to rest after stroke " << state()->getLevelShotsTaken() << ": "
                              << restState();
                return -1;
            }
            if (state()->getIsFinished()) break;
            b2Vec2 to = ball->getb2body()->GetPosition();
            double travelled = (to.x - from.x) * (dx > 0 ? 1 : -1);
            bool hazard = std::abs(to.x - from.x) < 0.01 && std::abs(to.y - from.y) < 0.01;  // put back
            if (hazard) {
                // Into water or out: the same shot shorter.
                model.k *= 1.4;
            } else if (travelled < 0.25 * std::abs(dx) && !onGreen && !chipping) {
                // Stopped short by the ground (a wall ahead): more height next time. The distance
                // says nothing about the power, so nothing is learnt from it.
                lift = std::min(lift + 12.0f, 75.0f);
            } else {
                model.learn(used, std::abs(travelled));
                if (travelled > 0) lift = std::max(40.0f, lift - 5.0f);
            }
        }
        // The hole's count: the strokes played, a stroke for each ball in water or out, and the
        // stroke bubbles the ball went through.
        int bubbles = bubblesAtStart - bubbleValue();
        if (verbose)
            std::cout << "  " << taken << " strokes played, " << penalties << " penalties, bubbles " << bubbles << ": "
                      << state()->getLevelShotsTaken() << " counted" << std::endl;
        EXPECT_EQ(state()->getLevelShotsTaken(), taken + penalties + bubbles) << "the hole's stroke count";
        return state()->getLevelShotsTaken();
    }

    int penalties = 0;
    bool noticeUp = false;
    bool verbose = std::getenv("GAME_FLOW_VERBOSE") != nullptr;
    std::string dir, oldCwd, oldHome, oldSettings;
    bool hadSettings = false;
    AppDelegate* app = nullptr;
};

// What one round of the course left behind.
struct Round {
    std::string course;
    int total = 0;
    int balanceBefore = 0, balanceAfter = 0;
    std::set<std::string> awardsBefore, awardsAfter;
    int resultGrant = 0;  // the Ruvu Zir banners of the result
};

// From the home screen through the menus to the first course of the first pack in campaign
// mode, its nine holes and its result, back to the home screen.
void GameFlowTest::playFirstCourse(Round& round) {
    ASSERT_TRUE(showing<HomeScene>());
    round.balanceBefore = CurrencyController::getBalance();
    round.awardsBefore = unlockedAwards();

    // Home -> course packs -> the first pack's courses -> campaign -> power-up bag -> tee off.
    tapThrough(buttonTagged(HomeLayer::kPlay));
    ASSERT_NE(dynamic_cast<CoursePackSelectScene*>(ct::runningScene()), nullptr);
    tapThrough(buttonAt(512, 300 - 35));
    ASSERT_NE(dynamic_cast<WorldSelectScene*>(ct::runningScene()), nullptr);
    ct::runFor(0.3f);
    WorldSelectLayer* courses = first<WorldSelectLayer>();
    ASSERT_NE(courses, nullptr);
    tapThrough(courses->getPlayButton());
    ASSERT_NE(dynamic_cast<PracticeScene*>(ct::runningScene()), nullptr);
    tapThrough(buttonAt(512 + 10, 300));  // campaign
    ASSERT_NE(dynamic_cast<PowerSelectScene*>(ct::runningScene()), nullptr);
    EXPECT_FALSE(DataController::isPracticeMode());
    PowerSelectLayer* bag = first<PowerSelectLayer>();
    ASSERT_NE(bag, nullptr);
    // The bag's tip comes up until it has been passed once.
    for (TipLayer* tip : ct::findNodesOfClass<TipLayer>(bag))
        for (MenuItemSprite* next : ct::findNodesOfClass<MenuItemSprite>(tip)) ct::tap(next);
    ct::runFor(0.3f);
    EXPECT_TRUE(ct::findNodesOfClass<TipLayer>(bag).empty());
    ASSERT_NE(bag->getTeeOffButton(), nullptr);
    ct::tap(bag->getTeeOffButton());

    int balanceBeforeResult = 0;
    std::set<std::string> awardsBeforeResult;
    for (int hole = 1; hole <= kHoles; ++hole) {
        SCOPED_TRACE("hole " + std::to_string(hole));
        ASSERT_TRUE(ct::runUntil([] { return showing<GameScene>() && GameState::instance()->getBikeSprite(); }, 10.0f))
            << "hole " << hole << " did not open";
        EXPECT_EQ(state()->getCurrentLevel(), "Level" + std::to_string(hole));
        if (hole == 1) round.course = state()->getCurrentWorld();
        EXPECT_EQ(state()->getCurrentWorld(), round.course);
        int strokes = playHole(hole);
        ASSERT_GE(strokes, 0) << "hole " << hole << " was not finished";
        round.total += strokes;
        std::cout << round.course << " hole " << hole << ": " << strokes << " strokes" << std::endl;

        // The hole's dialog, then the scorecard.
        ASSERT_TRUE(ct::runUntil([] { return first<LevelFinishedLayer>() != nullptr; }, 5.0f));
        ct::runFor(0.7f);
        CCString* stored = dynamic_cast<CCString*>(state()->getWorldScores()->objectForKey("Level" + std::to_string(hole)));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->toInt(), strokes) << "the card keeps the hole's strokes";
        ct::tap(first<LevelFinishedLayer>()->getContinueButton());
        ASSERT_TRUE(ct::runUntil([] { return showing<ScoreScene>(); }, 5.0f)) << "no scorecard";
        ct::runFor(0.5f);
        ScoreLayer* card = first<ScoreLayer>();
        ASSERT_NE(card, nullptr);
        if (hole == kHoles) {
            balanceBeforeResult = CurrencyController::getBalance();
            awardsBeforeResult = unlockedAwards();
        }
        ct::tap(card->getContinueButton());
    }

    // The course result.
    ASSERT_TRUE(ct::runUntil([] { return showing<FinishedScene>(); }, 5.0f)) << "no course result";
    std::set<std::string> banners;
    // The banners come one after another (the awards of the last holes may still be queued).
    for (int i = 0; i < 40 * 60; ++i) {
        for (const std::string& text : bannerTexts()) banners.insert(text);
        ct::stepFrame();
    }
    if (verbose)
        for (const std::string& text : banners) std::cout << "  banner: " << text << std::endl;
    for (const std::string& text : banners)
        if (text.find("You get 10 Ruvu Zir") != std::string::npos) round.resultGrant += 10;
    round.awardsAfter = unlockedAwards();
    round.balanceAfter = CurrencyController::getBalance();
    int granted = round.resultGrant;
    for (const std::string& award : round.awardsAfter)
        if (!awardsBeforeResult.count(award)) granted += DataController::getBuxValueForAchievement(award.c_str());
    EXPECT_EQ(round.balanceAfter, balanceBeforeResult + granted) << "the Ruvu Zir the result granted";

    FinishedLayer* result = first<FinishedLayer>();
    ASSERT_NE(result, nullptr);
    tapThrough(result->getContinueButton());
    EXPECT_TRUE(ct::runUntil([] { return showing<HomeScene>(); }, 3.0f)) << "the result leads home";
}

// Every award unlocked in the round paid its Ruvu Zir once, with the result's own grants on top:
// nothing else moved the balance.
void expectBalanceAccounted(const Round& round) {
    int expected = round.balanceBefore + round.resultGrant;
    for (const std::string& award : round.awardsAfter)
        if (!round.awardsBefore.count(award)) expected += DataController::getBuxValueForAchievement(award.c_str());
    EXPECT_EQ(round.balanceAfter, expected) << "the balance over the round";
}

TEST_F(GameFlowTest, FromStartUpThroughTheFirstCourseToItsResultTwice) {
    // Start-up screen, intro, home.
    ct::stepFrame();
    ASSERT_NE(dynamic_cast<InitScene*>(ct::runningScene()), nullptr);
    ASSERT_TRUE(ct::runUntil([] { return showing<IntroScene>(); }, 3.0f)) << "no intro after the start-up screen";
    ASSERT_TRUE(ct::runUntil([] { return showing<HomeScene>(); }, 10.0f)) << "no home screen after the intro";
    ct::runFor(0.5f);

    Round one;
    {
        SCOPED_TRACE("first round");
        playFirstCourse(one);
    }
    if (HasFatalFailure()) return;
    CCString world(one.course);
    const int par = DataController::getTotalParForWorld(&world);
    EXPECT_EQ(DataController::getScoreForWorld(&world)->toInt(), one.total) << "the stored best total";
    expectBalanceAccounted(one);
    EXPECT_LE(std::abs(one.total - par), kHoles) << "a course played as a player plays it ends near its par";

    // Every award earned on the way is in the stored file once.
    CCUserDefault::sharedUserDefault()->flush();
    std::string file = readFile(dir + "/data/UserDefault.xml");
    ASSERT_FALSE(file.empty()) << "nothing stored";
    for (const std::string& award : one.awardsAfter) {
        if (!one.awardsBefore.count(award)) {
            EXPECT_EQ(occurrences(file, "key=\"Ach" + award + "\""), 1) << "award " << award;
        }
    }
    std::cout << "course " << one.course << ": " << one.total << " strokes (par " << par << "), "
              << one.awardsAfter.size() - one.awardsBefore.size() << " awards, Ruvu Zir " << one.balanceBefore
              << " -> " << one.balanceAfter << std::endl;

    // Played again from the home screen: the best total is the better of the two, the awards
    // already held pay nothing again and are still stored once.
    Round two;
    {
        SCOPED_TRACE("second round");
        playFirstCourse(two);
    }
    if (HasFatalFailure()) return;
    EXPECT_EQ(two.course, one.course);
    EXPECT_EQ(DataController::getScoreForWorld(&world)->toInt(), std::min(one.total, two.total))
        << "the stored best total after a second round";
    expectBalanceAccounted(two);
    for (const std::string& award : one.awardsAfter) EXPECT_TRUE(two.awardsAfter.count(award)) << "award " << award;
    CCUserDefault::sharedUserDefault()->flush();
    file = readFile(dir + "/data/UserDefault.xml");
    for (const std::string& award : two.awardsAfter) {
        if (!two.awardsBefore.count(award) || !one.awardsBefore.count(award)) {
            EXPECT_EQ(occurrences(file, "key=\"Ach" + award + "\""), 1) << "award " << award;
        }
    }
    {
        std::lock_guard<std::mutex> lock(logMutex);
        EXPECT_EQ(missingLog, "") << "everything the game names is in the generated assets";
    }
    std::cout << "again: " << two.total << " strokes, " << two.awardsAfter.size() - two.awardsBefore.size()
              << " new awards, Ruvu Zir " << two.balanceBefore << " -> " << two.balanceAfter << std::endl;
}

}  // namespace
