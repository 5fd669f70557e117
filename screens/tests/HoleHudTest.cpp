// The heads-up display, the course background, holing out with its dialog, the pause menus,
// the power-ups and the tips, driven through the on-screen buttons of a fixture hole.
#include <cmath>

#include "BackgroundLayer.h"
#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HoleMenus.h"
#include "HomeScene.h"
#include "PowerUnlockLayer.h"
#include "PracticeScene.h"
#include "ScoreScene.h"
#include "IChallengeCompleter.h"
#include "LevelPower.h"
#include "ManSprite.h"
#include "MenuItemSprite.h"
#include "MyParticleSystem.h"
#include "NoticeLayer.h"
#include "OverlayLayer.h"
#include "PlayTestSupport.h"
#include "ScreenshotHelper.h"
#include "SpendCurrencyLayer.h"
#include "CurrencyController.h"
#include "GameParameters.h"
#include "TipLayer.h"

using namespace cocos2d;
using namespace playtest;
namespace ct = cocos2d::testing;

namespace {

// Plays a fixture hole with the display attached and works it as a player does, mostly by tapping
// its buttons, then checks the ball, the game state, the recorded sounds and the scene that
// follows. A test calls playWithHud() first; one that shoots also skips the opening flight and
// waits in untilStrikable(), because a shot is refused before that. Display, menus and ball meet
// in the shared GameState, while the target hole and practice mode sit in DataController and have
// to be set before the hole loads.
class Hud : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Practice mode is static and outlives a fixture, so it is cleared here as well as after
        // each test.
        DataController::setPracticeMode(false);
    }
    void TearDown() override {
        DataController::setPracticeMode(false);
        PlayTest::TearDown();
    }
    GameState* state() { return GameState::instance(); }

    // The start of a hole as the game makes it: display and background handed over, then the load.
    void playWithHud(const FixtureLevel& level) {
        // The display is created without being told its hole, so the target level and world are in
        // place before node() is called.
        DataController::setToLevel(CCString::stringWithString(level.level));
        DataController::setToWorld(CCString::stringWithString(level.world));
        hud = OverlayLayer::node();
        ASSERT_NE(hud, nullptr);
        // Hidden and enlarged 1.5 times, the state in which the game itself hands the display over
        // for the opening flight.
        hud->setIsVisible(false);
        hud->setScale(1.5f);
        state()->setOverlayLayer(hud);
        // The backdrop fails to initialise for a world without a picture, so one is written first.
        // Its plain colour is what the screenshot test looks for in the sky.
        writePng(resources + "/" + level.world + "/Background.png", 512, 512, 90, 150, 230);
        BackgroundLayer* background = new BackgroundLayer();
        ASSERT_TRUE(background->initWithWorld(CCString::stringWithString(level.world)));
        // Gives up the reference from new; the game state is handed the layer right away, before
        // the pool is emptied.
        background->autorelease();
        state()->setBackgroundLayer(background);
        play(level);
        // The display doesn't start from the state's stroke count by itself here, so it is passed
        // on once the hole has loaded.
        hud->setStroke(state()->getLevelShotsTaken());
    }
    // Waits until a shot would be accepted: no swing under way, the state allows a hit, and the
    // ball touches the ground almost at rest. The ground contact matters because a ball at the top
    // of its flight can be slow too. The result is false when the time runs out, so callers assert
    // it.
    bool untilStrikable(float seconds = 20) {
        return ct::runUntil([this] {
            return !ball()->getHasHit() && state()->bikeCanHit(ball()) && ball()->getIsContacting() &&
                   ballBody()->GetLinearVelocity().Length() < 0.05f;
        }, seconds);
    }
    // Lists the picture names in display order, which lets a test compare a whole count at once:
    // 12 reads as Outline1.png, Outline2.png.
    std::vector<std::string> strokeFrames() {
        std::vector<std::string> out;
        CCMutableArray<CCSprite*>* list = hud->getHudStrokeList();
        for (unsigned int i = 0; i < list->count(); ++i) out.push_back(list->getObjectAtIndex(i)->getResourceName());
        return out;
    }
    // Searches the whole running scene, so a dialog is found whatever its parent is, and an empty
    // result means it has gone.
    template <class T>
    std::vector<T*> inScene() {
        return ct::findNodesOfClass<T>(ct::runningScene());
    }
    // Replaces the whole bag with pairs of power type and number held. A count of 0 is a valid
    // entry and differs from a type that is left out, since it still has a cell in the picker.
    void givePowers(const std::vector<std::pair<int, int>>& bag) {
        CCArray* array = CCArray::arrayWithCapacity(10);
        for (auto [type, count] : bag) {
            LevelPower* p = new LevelPower();
            p->initWithPower(static_cast<powerType>(type), count);
            array->addObject(p);
            // The array keeps its own reference, so the one from new is dropped.
            p->release();
        }
        state()->setPowerArray(array);
    }
    // Picker buttons carry their power type as tag. The result is null when the type has no
    // button, as for an empty cell or a closed picker.
    MenuItemSprite* pickerButton(int type) {
        CCMutableArray<CCSprite*>* list = hud->getPowerupButtonList();
        for (unsigned int i = 0; i < list->count(); ++i) {
            CCSprite* s = list->getObjectAtIndex(i);
            if (s->getTag() == type) return dynamic_cast<MenuItemSprite*>(s);
        }
        return nullptr;
    }

    // Not owned by the fixture: it points at the display of the latest playWithHud() and is valid
    // as long as that hole is kept alive.
    OverlayLayer* hud = nullptr;
};

}  // namespace

TEST_F(Hud, TwoTapsOnGoSwingTheGolferAndCountOneStroke) {
    playWithHud(flatLevel("START{100,396}"));
    EXPECT_TRUE(state()->getIsPaused()) << "no shot during the opening flight";
    // A tap during the opening flight must leave the display unarmed, otherwise the first real tap
    // would already strike.
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed());
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    EXPECT_EQ(strokeFrames(), (std::vector<std::string>{"Outline0.png"}));

    ct::tap(hud->getGoButton());
    ASSERT_TRUE(hud->getIsArmed());
    ct::stepFrame();
    EXPECT_TRUE(hud->getPowerArrow()->getIsVisible());
    EXPECT_TRUE(hud->getGoBackground()->getIsVisible());
    // The arrow swings at 70 degrees a second, between -60 and 60 (one step past at most).
    float low = 1000, high = -1000;
    // A full swing there and back covers 240 degrees, about 3.4 seconds at this speed, so 240
    // frames at sixty a second reach both ends. One such frame moves the arrow by about 1.17
    // degrees, which the tolerance of 1.3 allows for.
    for (int i = 0; i < 240; ++i) {
        ct::stepFrame();
        float r = hud->getPowerArrow()->getRotation();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_NEAR(high, 60, 1.3f);
    EXPECT_NEAR(low, -60, 1.3f);
    // Arming alone costs no stroke.
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);

    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed());
    EXPECT_TRUE(ball()->getHasHit()) << "the golfer swings";
    // The tap starts the swing, but the stroke is counted when the club meets the ball, so the
    // count is waited for.
    ASSERT_TRUE(ct::runUntil([this] { return state()->getLevelShotsTaken() == 1; }, 2));
    EXPECT_EQ(strokeFrames(), (std::vector<std::string>{"Outline1.png"}));
    // Which of the two hit sounds is played may differ, so the sum is checked: one strike, one
    // sound.
    EXPECT_EQ(played("Hit.ogg") + played("FullPowerFinal.ogg"), 1);
    // The arrow is hidden by the display's next tick and not by the tap itself.
    ct::stepFrame();
    EXPECT_FALSE(hud->getPowerArrow()->getIsVisible());
    EXPECT_GT(ballBody()->GetLinearVelocity().Length(), 0.1f);
}

TEST_F(Hud, GoIsRefusedWhilePausedOrInFlightAndClosesThePickerFirst) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    // The ball is ready here, so the paused mark is the one thing left that can refuse the tap.
    state()->setIsPaused(true);
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed()) << "paused";

    // With the picker open the tap closes it, which clears the paused mark, and then arms.
    hud->clubClicked(nullptr);
    ASSERT_TRUE(hud->getIsPickerOpen());
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsPickerOpen());
    EXPECT_FALSE(state()->getIsPaused());
    EXPECT_TRUE(hud->getIsArmed());
    // This second tap strikes; the next one then comes while the ball is on its way and must not
    // arm again.
    ct::tap(hud->getGoButton());
    ct::stepFrame();
    EXPECT_FALSE(state()->bikeCanHit(ball()));
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed()) << "in flight";
}

TEST_F(Hud, AimButtonsTurnTheAimWhileHeld) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    ball()->setShotAngle(-45);
    ct::press(hud->getLeftButton());
    ct::runFor(0.5f);
    // The aim turns 60 degrees a second, so half a second takes it from -45 to -75. The tolerance
    // covers a frame or so of extra turning.
    EXPECT_NEAR(ball()->getShotAngle(), -75, 1.5f);
    CCPoint at = ct::viewCentreOf(hud->getLeftButton());
    ct::release(at.x, at.y);
    ct::runFor(0.5f);
    EXPECT_NEAR(ball()->getShotAngle(), -75, 1.5f) << "the release stops the turn";
    ct::press(hud->getRightButton());
    ct::runFor(0.25f);
    at = ct::viewCentreOf(hud->getRightButton());
    ct::release(at.x, at.y);
    // A quarter of a second to the right gives back 15 degrees, from -75 to -60.
    EXPECT_NEAR(ball()->getShotAngle(), -60, 1.5f);
}

TEST_F(Hud, StrokeDigitsAndTheDash) {
    playWithHud(flatLevel("START{100,396}"));
    // Each row pairs a count with the pictures expected for it; a negative count starts with a
    // dash followed by its digits, so -10 takes three pictures.
    struct Row {
        int strokes;
        std::vector<std::string> frames;
    } rows[] = {
        {0, {"Outline0.png"}},
        {12, {"Outline1.png", "Outline2.png"}},
        {-1, {"SmallDash.png", "Outline1.png"}},
        {-10, {"SmallDash.png", "Outline1.png", "Outline0.png"}},
    };
    // All rows go through the same display, so digits left over from an earlier count would show
    // up in a later one.
    for (const Row& row : rows) {
        hud->setStroke(row.strokes);
        EXPECT_EQ(strokeFrames(), row.frames) << row.strokes;
        // Left to right from the strokes title, digits overlapping by 3 points.
        CCMutableArray<CCSprite*>* list = hud->getHudStrokeList();
        for (unsigned int i = 1; i < list->count(); ++i)
            EXPECT_LT(list->getObjectAtIndex(i - 1)->getPosition().x, list->getObjectAtIndex(i)->getPosition().x);
    }
    // Only the current count's sprites stay in the display.
    EXPECT_EQ(ct::findNodes(hud, [](CCNode* n) {
                  // The last two rows both use a dash. If the sprites of -1 had stayed behind, two
                  // dashes would be found here.
                  CCSprite* s = dynamic_cast<CCSprite*>(n);
                  return s && s->getResourceName() == "SmallDash.png";
              }).size(),
              1u);
}

TEST_F(Hud, HoleDigitFromTheHoleName) {
    FixtureLevel level = flatLevel("START{100,396}");
    // The digit comes from the number at the end of the level name, so a 3 is expected on the
    // display.
    level.level = "Level3";
    playWithHud(level);
    auto digits = ct::findNodes(hud, [](CCNode* n) {
        CCSprite* s = dynamic_cast<CCSprite*>(n);
        return s && s->getResourceName() == "Outline3.png";
    });
    ASSERT_EQ(digits.size(), 1u);
    // Half the view width less 15 points, which is 497.
    EXPECT_FLOAT_EQ(digits[0]->getPosition().x, 1024 / 2 - 15);
}

TEST_F(Hud, PickerShowsTheBagAndSpendsAChoice) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    // The counts cover the cases of the picker: a small number, one too large for a digit, an
    // empty cell and a single item in the second row.
    givePowers({{1, 3}, {2, 12}, {5, 0}, {6, 1}});
    ct::stepFrame();
    ASSERT_TRUE(hud->getClubButton()->getIsVisible());
    ct::tap(hud->getClubButton());
    ASSERT_TRUE(hud->getIsPickerOpen());
    EXPECT_TRUE(hud->getClubBackground()->getIsVisible());
    // GetMore, sticky, super shot and ice; the empty nitro cell has no button.
    ASSERT_EQ(hud->getPowerupButtonList()->count(), 4u);
    ASSERT_NE(pickerButton(1), nullptr);
    ASSERT_NE(pickerButton(2), nullptr);
    ASSERT_NE(pickerButton(6), nullptr);
    EXPECT_EQ(pickerButton(5), nullptr);
    // The count is a picture laid on the button as its first child: 3 held shows X3.png, while 12
    // shows the infinity sign.
    auto label = [](MenuItemSprite* b) {
        return static_cast<CCSprite*>(b->getChildren()->objectAtIndex(0))->getResourceName();
    };
    EXPECT_EQ(label(pickerButton(1)), "X3.png");
    EXPECT_EQ(label(pickerButton(2)), "Infinity.png");
    // The second row starts lower and further left.
    EXPECT_LT(pickerButton(6)->getPosition().y, pickerButton(1)->getPosition().y);
    EXPECT_LT(pickerButton(6)->getPosition().x, pickerButton(2)->getPosition().x);
    EXPECT_GT(pickerButton(2)->getPosition().x, pickerButton(1)->getPosition().x);

    ct::tap(pickerButton(1));
    EXPECT_FALSE(hud->getIsPickerOpen());
    EXPECT_EQ(hud->getPowerupButtonList()->count(), 0u);
    // Choosing a power-up spends it at once, before the shot: three sticky balls become two.
    EXPECT_EQ(state()->getNumOfThisPowerup(1), 2);
    EXPECT_TRUE(ball()->getPowerInUse());
    EXPECT_TRUE(ball()->getStickToNextWall());
    EXPECT_EQ(played("LockAndLoad.ogg"), 1);
    // The club button's visibility follows the ball's state on the next tick, so one frame has to
    // pass.
    ct::stepFrame();
    EXPECT_FALSE(hud->getClubButton()->getIsVisible()) << "one power-up per shot";
    // The armed arrow shows the power-up.
    ct::tap(hud->getGoButton());
    ct::stepFrame();
    EXPECT_EQ(hud->getPowerArrow()->getResourceName(), "GoButtonArrowSticky.png");
}

TEST_F(Hud, PracticePickerHasNoShopButton) {
    DataController::setPracticeMode(true);
    playWithHud(flatLevel("START{100,396}"));
    givePowers({{1, 1}});
    // The picker is opened by a direct call, which needs no visible club button and so no wait for
    // the flight to end.
    hud->clubClicked(nullptr);
    ASSERT_EQ(hud->getPowerupButtonList()->count(), 1u);
    EXPECT_EQ(hud->getPowerupButtonList()->getObjectAtIndex(0)->getTag(), 1) << "only the power-up";
    hud->clubClicked(nullptr);
    EXPECT_FALSE(hud->getIsPickerOpen()) << "the club button toggles";
}

TEST_F(Hud, NitroLaunchesTheBallTwiceInFlight) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    // Two are held but one is used. Both launches below come from that single use, which loads the
    // ball with two charges.
    givePowers({{5, 2}});
    state()->usePower(5, ball());
    ball()->setShotAngle(-30);
    ct::tap(hud->getGoButton());
    ct::tap(hud->getGoButton());
    // The go button works as the nitro button once the ball is in flight and offers it, so the tap
    // has to wait for this mark.
    ASSERT_TRUE(ct::runUntil([this] { return ball()->getShowNitro(); }, 2));
    ct::stepFrame();
    EXPECT_EQ(hud->getGoButton()->getResourceName(), "Double.png");
    EXPECT_EQ(hud->getLeftGauge()->getResourceName(), "NitroFull.png");
    EXPECT_TRUE(hud->getLeftGauge()->getIsVisible());
    ct::tap(hud->getGoButton());
    // The speed is read before any frame runs, because gravity would already have lowered it from
    // exactly 20.
    EXPECT_FLOAT_EQ(ballBody()->GetLinearVelocity().y, 20);
    ct::stepFrame();
    // The left gauge empties first and the right one stays full until the second charge is used.
    EXPECT_EQ(hud->getLeftGauge()->getResourceName(), "NitroEmpty.png");
    EXPECT_EQ(hud->getRightGauge()->getResourceName(), "NitroFull.png");
    ct::runFor(0.1f);
    ct::tap(hud->getGoButton());
    EXPECT_FLOAT_EQ(ballBody()->GetLinearVelocity().y, 20);
    ct::runFor(0.1f);
    // A third tap finds no charge. Gravity has worked for a tenth of a second since the last
    // launch, so the upward speed is below 20 unless the tap launched again.
    ct::tap(hud->getGoButton());
    EXPECT_LT(ballBody()->GetLinearVelocity().y, 20) << "no charge left";
    EXPECT_FALSE(hud->getIsArmed()) << "falls through to striking, which the flight forbids";
    EXPECT_EQ(played("Nitro.ogg"), 2);
}

TEST_F(Hud, AirBrakesStopTheBallDeadInFlight) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    givePowers({{7, 2}});
    state()->usePower(7, ball());
    ball()->setShotAngle(-60);
    ct::tap(hud->getGoButton());
    ct::tap(hud->getGoButton());
    ASSERT_TRUE(ct::runUntil([this] { return ball()->getShowBrakes(); }, 2));
    // Lets the ball gather some flight first, so that the stop below is a real change of speed.
    ct::runFor(0.2f);
    EXPECT_EQ(hud->getGoButton()->getResourceName(), "Stop.png");
    ct::tap(hud->getGoButton());
    // Read straight after the tap: the brakes clear the speed once and gravity acts again from the
    // next step.
    EXPECT_EQ(ballBody()->GetLinearVelocity().Length(), 0);
    EXPECT_FALSE(hud->getIsArmed());
    ct::runFor(0.1f);
    EXPECT_LT(ballBody()->GetLinearVelocity().y, 0) << "it falls again";
    EXPECT_EQ(played("AirBrakes2.ogg"), 1);
}

TEST_F(Hud, MulliganRules) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    givePowers({{0, 3}, {4, 1}});
    // Before the first shot: a notice, nothing spent.
    state()->usePower(0, ball());
    EXPECT_EQ(state()->getNumOfThisPowerup(0), 3);
    ASSERT_EQ(inScene<NoticeLayer>().size(), 1u);
    EXPECT_EQ(played("Hurt.ogg"), 1);
    // The notice is closed by its handler and gets a second to fade out of the scene.
    inScene<NoticeLayer>()[0]->cancelClicked(nullptr);
    ct::runFor(1.0f);
    ASSERT_TRUE(inScene<NoticeLayer>().empty());
    // The paused mark must be cleared by hand here, since the go button would otherwise refuse the
    // shot that follows.
    state()->setIsPaused(false);
    // Type 4 does nothing at all.
    state()->usePower(4, ball());
    EXPECT_EQ(state()->getNumOfThisPowerup(4), 1);
    // After a shot the mulligan takes it back.
    ball()->setShotAngle(-30);
    ct::tap(hud->getGoButton());
    ct::tap(hud->getGoButton());
    // The mulligan is tried once the ball has come to rest, with one stroke counted.
    ASSERT_TRUE(untilStrikable());
    ASSERT_EQ(state()->getLevelShotsTaken(), 1);
    state()->usePower(0, ball());
    EXPECT_EQ(state()->getLevelShotsTaken(), 0);
    EXPECT_EQ(state()->getNumOfThisPowerup(0), 2);
    EXPECT_EQ(strokeFrames(), (std::vector<std::string>{"Outline0.png"}));
    // The hole's x of 100 is 10 in the physics world, ten points to a unit, so the body is back at
    // its start.
    EXPECT_NEAR(ballBody()->GetPosition().x, 10.0f, 0.5f) << "back at the start";
    // Twice in a row: refused.
    state()->usePower(0, ball());
    EXPECT_EQ(state()->getNumOfThisPowerup(0), 2);
    // One refusal before the first shot and one now, each with its own sound.
    EXPECT_EQ(played("Hurt.ogg"), 2);
}

TEST_F(Hud, HazardSwapTradesWaterAndSand) {
    playWithHud(flatLevel("START{100,396}", "WATER{300,400:10/100}\r\nSAND{600,400:2/60}\r\n"));
    givePowers({{3, 1}});
    ASSERT_EQ(inScene<WaterSprite>().size(), 1u);
    // The tag is kept to tell the new water from the old one: the swap builds fresh hazards, and
    // the later one has a higher tag.
    int waterTag = inScene<WaterSprite>()[0]->getTag();
    state()->usePower(3, ball());
    ASSERT_EQ(inScene<WaterSprite>().size(), 1u);
    ASSERT_EQ(inScene<SandTrapSprite>().size(), 1u);
    // Water began at 300 and sand at 600. Each now starts where the other was, and the counts
    // above show that the old ones have gone.
    EXPECT_FLOAT_EQ(inScene<WaterSprite>()[0]->getStartPoint().x, 600);
    EXPECT_FLOAT_EQ(inScene<SandTrapSprite>()[0]->getStartPoint().x, 300);
    EXPECT_GT(inScene<WaterSprite>()[0]->getTag(), waterTag);
    EXPECT_EQ(state()->getNumOfThisPowerup(3), 0);
    EXPECT_EQ(played("HazardSwap.ogg"), 1);
}

TEST_F(Hud, BackgroundFollowsTheGameLayerAtHalfSpeed) {
    // The backdrop moves half as far as the layer and is then shifted by steps of 512 until it
    // lies above -512 and at most at 0. For example -1100 gives -550, and one step makes it -38;
    // 300 gives 150, and one step back makes it -362.
    struct Row {
        CCPoint layer, expected;
    } rows[] = {
        {{0, 0}, {0, 0}},
        {{-1100, 0}, {-38, 0}},
        {{300, 0}, {-362, 0}},
        {{0, 1100}, {0, -474}},
        {{-3000, -700}, {-476, -350}},
    };
    for (const Row& row : rows) {
        CCPoint at = BackgroundLayer::placeFor(row.layer, CCPoint(0, 0));
        EXPECT_EQ(at.x, row.expected.x) << row.layer.x << "," << row.layer.y;
        EXPECT_EQ(at.y, row.expected.y) << row.layer.x << "," << row.layer.y;
    }
    // In the game scene: below the game layer, moved by its tick.
    playWithHud(flatLevel("START{100,396}"));
    CCNode* background = state()->getBackgroundLayer();
    ASSERT_EQ(ct::runningScene()->getChildren()->objectAtIndex(0), background);
    // The same values as in the second row of the table, this time through the game layer's tick.
    state()->getLayer()->setPosition(CCPoint(-1100, 0));
    state()->setIsAlteringView(true);
    ct::stepFrame();
    EXPECT_EQ(background->getPosition().x, -38);
    // 2048 points are four tiles of 512, so the 1024 wide view stays covered even at the largest
    // shift to the left.
    EXPECT_EQ(static_cast<CCSprite*>(background)->getContentSize().width, 2048);

    // A world without a background picture makes the initialiser report failure, which lets a hole
    // start without a backdrop.
    BackgroundLayer missing;
    EXPECT_FALSE(missing.initWithWorld(CCString::stringWithString("NoSuchWorld")));
}

TEST_F(Hud, HolingOutOpensTheDialogOnceAndContinueLeaves) {
    writeFile(resources + "/Levels.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>World1/Level1/Par</key><string>3</string>\n</dict></plist>\n");
    // The list is read again after the file is written and before the hole starts, so the par is
    // known when the ball drops.
    DataController::initLevels();
    playWithHud(flatLevel("START{800,380}"));
    ASSERT_TRUE(ct::runUntil([this] { return state()->getIsFinished(); }, 6)) << "the ball drops into the cup";
    // A second contact with the cup changes nothing.
    state()->ballHoleCollisionWithBike(ball());
    // The dialog is looked for a frame later, and finding exactly one shows that the extra contact
    // opened no second dialog.
    ct::stepFrame();
    ASSERT_EQ(inScene<LevelFinishedLayer>().size(), 1u);
    EXPECT_EQ(played("BallHole.ogg"), 1);
    EXPECT_TRUE(state()->getIsPaused());
    CCString* score = dynamic_cast<CCString*>(state()->getWorldScores()->objectForKey("Level1"));
    ASSERT_NE(score, nullptr);
    // The ball starts above the cup and falls in without a shot, so the recorded score is the text
    // 0.
    EXPECT_STREQ(score->getCString(), "0");
    LevelFinishedLayer* dialog = inScene<LevelFinishedLayer>()[0];
    EXPECT_EQ(dialog->getTitle()->getResourceName(), "HoleCompleteText.png");
    // The dialog takes no touch itself: the game layer still gets a touch beside its button.
    ct::touchBegan(5, 100, 100);
    EXPECT_EQ(state()->getLayer()->getTrackedTouch(), 5);
    ct::touchEnded(5, 100, 100);
    // Gives the dialog time to fade and slide in. It stops at an opacity of 221, so the hole still
    // shows through, and its button ends at 0.4 of the 600 point height, which is 240.
    ct::runFor(0.7f);
    EXPECT_EQ(dialog->getOpacity(), 221);
    EXPECT_NEAR(dialog->getContinueButton()->getPosition().y, 0.4f * 600, 0.5f);

    // Set as if the ball had been in the water. Continue has to carry the mark over to
    // DataController, while the sand mark, which was not set, stays false.
    state()->setHasHitWater(true);
    ct::tap(dialog->getContinueButton());
    ct::tap(dialog->getContinueButton());
    EXPECT_EQ(played("ButtonSound.ogg"), 1) << "a second press is ignored";
    EXPECT_TRUE(DataController::hasHitWater());
    EXPECT_FALSE(DataController::hasHitSand());
    ASSERT_TRUE(ct::runUntil([] { return dynamic_cast<ScoreScene*>(ct::runningScene()) != nullptr; }, 3))
        << "the scorecard follows";
    // The level list and the hazard mark are static and would otherwise reach the next test.
    DataController::resetForTests();
}

TEST_F(Hud, HoleInOneRunGrantsItsAwards) {
    playWithHud(flatLevel("START{100,396}"));
    struct Row {
        int strokes, runAfter;
        const char* title;
    } rows[] = {{1, 1, "HoleInOneText.png"}, {1, 2, "HoleInOneText.png"}, {3, 0, "HoleCompleteText.png"},
                {1, 1, "HoleInOneText.png"}};
    for (const Row& row : rows) {
        // The dialog reads the stroke count while it initialises, so the count has to be set
        // before it is made. One stroke adds to the run, 1 then 2, and the three strokes in the
        // next row put it back to 0.
        state()->setLevelShotsTaken(row.strokes);
        LevelFinishedLayer* dialog = new LevelFinishedLayer();
        ASSERT_TRUE(dialog->init());
        EXPECT_EQ(state()->getHoleInOneCount(), row.runAfter);
        EXPECT_EQ(dialog->getTitle()->getResourceName(), row.title);
        dialog->release();
    }
    // A run of two is set up so that the next hole in one makes it three, which grants the first
    // of the two awards but not the second.
    state()->setHoleInOneCount(2);
    state()->setLevelShotsTaken(1);
    LevelFinishedLayer* third = new LevelFinishedLayer();
    ASSERT_TRUE(third->init());
    third->release();
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155702"));
    EXPECT_FALSE(DataController::isAchievementUnlocked("1155932"));
    // Three holes in one in the table and this one make four; the hole with three strokes gets no
    // applause.
    EXPECT_EQ(played("Applause.ogg"), 4);
}

TEST_F(Hud, PracticeHoleEndsWithThePracticeMenu) {
    DataController::setPracticeMode(true);
    playWithHud(flatLevel("START{800,380}"));
    ASSERT_TRUE(ct::runUntil([this] { return state()->getIsFinished(); }, 6));
    ct::stepFrame();
    // In practice the finished hole opens the practice menu in place of the completion dialog.
    EXPECT_EQ(inScene<LevelFinishedLayer>().size(), 0u);
    auto menus = inScene<PracticePausedLayer>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0]->getHoleFinished());
    EXPECT_NE(state()->getWorldScores()->objectForKey("Level1"), nullptr) << "the score is still recorded";
    // Hole picker, replay and a centred main menu: no resume.
    auto buttons = ct::findNodesOfClass<MenuItemSprite>(menus[0]);
    ASSERT_EQ(buttons.size(), 3u);
    // Without a resume button the main menu button stands in the middle of the 1024 point view.
    EXPECT_FLOAT_EQ(buttons[2]->getPosition().x, 512);
}

TEST_F(Hud, PauseStopsTheShotResumeContinuesQuitLeaves) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    ct::tap(hud->getPauseButton());
    ct::stepFrame();
    auto menus = inScene<PauseLayer>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(state()->getIsPaused());
    // The menu swallows every touch: the HUD's Go button gets nothing.
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed());
    auto buttons = ct::findNodesOfClass<MenuItemSprite>(menus[0]);
    ASSERT_EQ(buttons.size(), 3u) << "main menu, resume, restart";
    ct::tap(buttons[1]);  // resume
    // Resuming clears the paused mark at once, while the menu itself needs a moment to fade out.
    EXPECT_FALSE(state()->getIsPaused());
    ct::runFor(0.3f);
    EXPECT_TRUE(inScene<PauseLayer>().empty());
    ct::tap(hud->getGoButton());
    EXPECT_TRUE(hud->getIsArmed()) << "play goes on";

    ct::tap(hud->getPauseButton());
    ct::stepFrame();
    // The first menu has been removed, so the buttons are fetched again from the new one; the old
    // pointers must not be used.
    buttons = ct::findNodesOfClass<MenuItemSprite>(inScene<PauseLayer>()[0]);
    ct::tap(buttons[0]);  // main menu
    ASSERT_TRUE(ct::runUntil([] { return dynamic_cast<HomeScene*>(ct::runningScene()) != nullptr; }, 2));
}

namespace {
// Takes the place of the challenge's owner and keeps every score it is given, so a round reported
// twice shows as two entries.
struct RecordingCompleter : IChallengeCompleter {
    void setPlayerScore(long score) override { scores.push_back(score); }
    std::vector<long> scores;
};
}  // namespace

TEST_F(Hud, ChallengePauseGivesUpTheRound) {
    RecordingCompleter completer;
    // The completer lives on the stack of this test while the controller is static, so the pointer
    // is taken back at the end.
    DataController::setChallengeCompleter(&completer);
    playWithHud(flatLevel("START{100,396}"));
    PauseLayer* menu = PauseLayer::layerWithColor(ccc4(0x11, 0x11, 0x11, 0));
    ct::runningScene()->addChild(menu);
    // Give up and resume only; the contender's give-up button shows the cancel picture.
    auto buttons = ct::findNodesOfClass<MenuItemSprite>(menu);
    // A challenge has no restart button, which leaves two where the ordinary pause menu has three.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_NE(buttons[0]->getResourceName().find("ButtonPurchaseCancel.png"), std::string::npos);
    ASSERT_EQ(CCDirector::sharedDirector()->getSceneStackDepth(), 1u);
    // Pressed twice before the scene changes (two fingers, or a quick second tap): given up once.
    std::vector<ct::TouchPoint> twice = {{1, ct::viewCentreOf(buttons[0]).x, ct::viewCentreOf(buttons[0]).y},
                                         {2, ct::viewCentreOf(buttons[0]).x + 2, ct::viewCentreOf(buttons[0]).y}};
    // Two fingers go down on the same button, 2 points apart, and both lift; the tap after that is
    // a third press. One forfeit score may come of all three.
    ct::touches(kCCTouchPhaseBegan, twice);
    ct::touches(kCCTouchPhaseEnded, twice);
    ct::tap(buttons[0]);
    EXPECT_EQ(completer.scores, (std::vector<long>{CHALLENGE_FORFEIT_SCORE}));
    // With the hole as the only scene it is replaced, not popped (which would end the program).
    EXPECT_TRUE(ct::runUntil([] { return dynamic_cast<HomeScene*>(ct::runningScene()) != nullptr; }, 2));
    DataController::setChallengeCompleter(nullptr);
}

TEST_F(Hud, RestartRestoresTheCoursePowerUps) {
    playWithHud(flatLevel("START{100,396}"));
    // The bag in use has no sticky ball left, whereas the copy built below holds three, so the
    // count after the restart tells which one was taken.
    givePowers({{1, 0}});
    CCArray* copy = CCArray::arrayWithCapacity(10);
    LevelPower* p = new LevelPower();
    p->initWithPower(powerSticky, 3);
    copy->addObject(p);
    p->release();
    state()->setPowerCopyArray(copy);
    PauseLayer* menu = PauseLayer::layerWithColor(ccc4(0x11, 0x11, 0x11, 0));
    ct::runningScene()->addChild(menu);
    // Restarting goes back to the start of the course: the copied bag returns, the scores are
    // emptied and the target is the first hole.
    menu->restartClicked(nullptr);
    EXPECT_EQ(state()->getNumOfThisPowerup(1), 3);
    EXPECT_EQ(state()->getWorldScores()->count(), 0u);
    EXPECT_STREQ(DataController::getToLevel()->getCString(), "Level1");
}

TEST_F(Hud, TipsShowOnceAndPauseTheHole) {
    FixtureLevel level = flatLevel("START{100,396}");
    // This hole of this world is one that brings up a tip, here number 2.
    level.world = "World32";
    level.level = "Level3";
    playWithHud(level);
    auto tips = ct::findNodesOfClass<TipLayer>(hud);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->getTip(), 2);
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    ct::stepFrame();
    // The tip pauses when it enters; the flight's end clears the mark, so set it as a tip over a
    // running hole does.
    state()->setIsPaused(true);
    auto buttons = ct::findNodesOfClass<MenuItemSprite>(tips[0]);
    ASSERT_EQ(buttons.size(), 1u);
    // The go button lies under the tip; the tap must not reach it even though the ball is ready.
    ct::tap(hud->getGoButton());
    EXPECT_FALSE(hud->getIsArmed()) << "the tip claims the touch";
    ct::tap(buttons[0]);
    EXPECT_FALSE(state()->getIsPaused());
    // Closing the tip records it as passed, and that record is what keeps the second visit free of
    // it.
    EXPECT_TRUE(DataController::hasPassedTip(2));
    EXPECT_FALSE(DataController::hasPassedTip(3));
    ct::runFor(0.3f);
    EXPECT_TRUE(ct::findNodesOfClass<TipLayer>(hud).empty());

    // The next visit shows no tip.
    state()->setOverlayLayer(nullptr);
    // The same hole is loaded again with a new display, and hud now points to that one.
    playWithHud(level);
    EXPECT_TRUE(ct::findNodesOfClass<TipLayer>(hud).empty());
}

TEST_F(Hud, LastPowerUpShowsTipEight) {
    playWithHud(flatLevel("START{100,396}"));
    // With a single item held, using it empties the cell, and that is what brings up this tip.
    givePowers({{1, 1}});
    state()->usePower(1, ball());
    ASSERT_EQ(ct::findNodesOfClass<TipLayer>(hud).size(), 1u);
    EXPECT_EQ(ct::findNodesOfClass<TipLayer>(hud)[0]->getTip(), 8);
}

TEST_F(Hud, ScreenshotWithDisplayAndBackground) {
    playWithHud(flatLevel("START{100,396}", "GREEN{700,400:10/200}\r\n"));
    skipFlight();
    ct::runFor(1.2f);
    ASSERT_TRUE(untilStrikable());
    // Arms the shot so that the arrow and its background are in the picture too.
    ct::tap(hud->getGoButton());
    ct::runFor(0.4f);
    std::string path = std::string(PLAY_SCREENSHOT_DIR) + "/hud-hole.png";
    // A point in the middle of the view and high up, where nothing of the course covers the
    // backdrop.
    CCPoint sky(512, 500);
    ccColor4B colour{};
    ASSERT_TRUE(takeScreenshot(path, &sky, &colour)) << path;
    // The backdrop was written with red 90 and blue 230; the margin of 8 allows for small changes
    // in drawing.
    EXPECT_NEAR(colour.r, 90, 8) << "the backdrop shows behind the course";
    EXPECT_NEAR(colour.b, 230, 8);
    std::printf("hud picture: %s\n", path.c_str());
}

namespace {

// Adds what the shop needs to the hole fixture: a list of powers for sale, a font for the balance
// and a known set of unlocked powers. The files go into the resource folder after the base set-up
// and before the level list is read.
class Shop : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        writeFile(resources + "/Levels.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                  "<key>Powers</key><array><string>0</string><string>1</string><string>2</string>"
                  "<string>6</string></array>\n</dict></plist>\n");
        // The font has one glyph, code 48, the digit 0. That is enough, because the tests compare
        // the label's text and not its drawing.
        writeFile(resources + "/shop.fnt",
                  "info face=\"shop\" size=32\ncommon lineHeight=32 base=26 scaleW=64 scaleH=64 pages=1\n"
                  "page id=0 file=\"shop_0.png\"\nchars count=1\n"
                  "char id=48 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=0\n");
        writePng(resources + "/shop_0.png", 64, 64, 255, 255, 255);
        setBMFFontName("shop.fnt");
        DataController::initLevels();
        // Sticky and super shot are unlocked and ice is expressly locked, although all three are
        // in the list. The mulligan, type 0, is offered without being unlocked here.
        DataController::setPowerUnlocked(1, true);
        DataController::setPowerUnlocked(2, true);
        DataController::setPowerUnlocked(6, false);
    }
    void TearDown() override {
        // The font name was set globally, so the parameters are reset before the next test; the
        // level list follows after the base clean-up.
        resetGameParametersForTests();
        Hud::TearDown();
        DataController::resetForTests();
    }
    // The tag alone is not enough, as other buttons can share a number; the touch priority of -133
    // picks out the buttons that sell a power. Null means the power is not offered.
    MenuItemSprite* shopButton(SpendCurrencyLayer* shop, int type) {
        for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(shop))
            if (b->getTag() == type && b->getTouchPriority() == -133) return b;
        return nullptr;
    }
    // A bought power carries one child picture with the number bought. No child, or more than one,
    // gives an empty text.
    std::string markOf(MenuItemSprite* button) {
        if (!button->getChildren() || button->getChildrenCount() != 1) return "";
        return static_cast<CCSprite*>(button->getChildren()->objectAtIndex(0))->getResourceName();
    }
};

}  // namespace

TEST_F(Shop, BuysWithRuvuZirAndRefusesWhenShortOrFull) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    // Nine of a kind is the most that can be held, so one power is a single step below the limit
    // and the other is at it.
    givePowers({{1, 8}, {2, 9}});
    // A purchase costs 10, so this pays for exactly two: 20, then 10, then 0.
    CurrencyController::saveBalance(20);
    ct::tap(hud->getClubButton());
    ASSERT_TRUE(hud->getIsPickerOpen());
    MenuItemSprite* more = nullptr;
    // The shop button has no power type as tag. Type 0 would match this test as well, but the bag
    // holds none, so the match is clear.
    for (unsigned int i = 0; i < hud->getPowerupButtonList()->count(); ++i)
        if (hud->getPowerupButtonList()->getObjectAtIndex(i)->getTag() <= 0)
            more = dynamic_cast<MenuItemSprite*>(hud->getPowerupButtonList()->getObjectAtIndex(i));
    ASSERT_NE(more, nullptr);
    ct::tap(more);
    EXPECT_EQ(played("ButtonSound.ogg"), 1) << "the only HUD button with a sound";
    EXPECT_FALSE(hud->getIsPickerOpen());
    auto shops = ct::findNodesOfClass<SpendCurrencyLayer>(hud);
    ASSERT_EQ(shops.size(), 1u);
    SpendCurrencyLayer* shop = shops[0];
    EXPECT_TRUE(state()->getIsPaused()) << "closing the picker does not unpause the open shop";
    // Mulligan, sticky and super shot are unlocked; ice is not.
    ASSERT_NE(shopButton(shop, 0), nullptr);
    ASSERT_NE(shopButton(shop, 1), nullptr);
    ASSERT_NE(shopButton(shop, 2), nullptr);
    EXPECT_EQ(shopButton(shop, 6), nullptr);
    EXPECT_LT(shopButton(shop, 0)->getPosition().x, shopButton(shop, 2)->getPosition().x);
    // The three buttons are centred as a row: the outer two average to 512, the middle of the
    // view.
    EXPECT_NEAR((shopButton(shop, 0)->getPosition().x + shopButton(shop, 2)->getPosition().x) / 2, 512, 1);
    // The balance label is filled by the shop's tick, so a few frames run before it is read.
    ct::runFor(0.05f);
    EXPECT_STREQ(shop->getBalanceLabel()->getString(), "20");

    // Nine held: refused with nothing taken.
    ct::tap(shopButton(shop, 2));
    EXPECT_EQ(played("Hurt.ogg"), 1);
    // The limit is checked before anything is paid, so the balance is untouched.
    EXPECT_EQ(CurrencyController::getBalance(), 20);
    auto notices = ct::findNodesOfClass<NoticeLayer>(shop);
    ASSERT_EQ(notices.size(), 1u);
    // Taken away directly, so that the notice found at the end can come from the purse being
    // empty.
    notices[0]->removeFromParentAndCleanup(true);

    // Eight held: the ninth is sold, twice refused by the purse after that.
    ct::tap(shopButton(shop, 1));
    EXPECT_EQ(played("Purchase.ogg"), 1);
    EXPECT_EQ(state()->getNumOfThisPowerup(1), 9);
    EXPECT_EQ(CurrencyController::getBalance(), 10);
    // The mark counts what was bought on this visit, so it shows 1 although nine are held.
    EXPECT_EQ(markOf(shopButton(shop, 1)), "X1.png");
    ct::tap(shopButton(shop, 0));
    EXPECT_EQ(CurrencyController::getBalance(), 0);
    EXPECT_EQ(markOf(shopButton(shop, 0)), "X1.png");
    // Two frames at sixty a second are enough for the label to follow the balance.
    ct::runFor(1.0f / 30);
    EXPECT_STREQ(shop->getBalanceLabel()->getString(), "0");
    ct::tap(shopButton(shop, 0));
    EXPECT_EQ(played("Hurt.ogg"), 2) << "balance too low";
    EXPECT_EQ(CurrencyController::getBalance(), 0);
    EXPECT_EQ(state()->getNumOfThisPowerup(0), 1);
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(shop).size(), 1u);
}

TEST_F(Shop, SecondPurchaseShowsTwoAndCloseResumes) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    givePowers({});
    CurrencyController::saveBalance(100);
    // The shop is opened directly on the display, without the picker, so the ball's state doesn't
    // matter.
    SpendCurrencyLayer* shop = SpendCurrencyLayer::layerWithColor(ccc4(7, 7, 7, 0));
    hud->addChild(shop);
    ct::stepFrame();
    ct::tap(shopButton(shop, 2));
    ct::tap(shopButton(shop, 2));
    EXPECT_EQ(markOf(shopButton(shop, 2)), "X2.png");
    // Two purchases at 10 each leave 80 of the 100.
    EXPECT_EQ(CurrencyController::getBalance(), 80);
    EXPECT_EQ(shop->getPurchases(2), 2);
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(shop)) {
        // Power types run from 0 to 7, so a tag outside that range marks the close button.
        if (b->getTag() == -1 || b->getTag() > 7) {
            ct::tap(b);  // close
            // One tap is enough, and the rest of the list is not touched once the shop is closing.
            break;
        }
    }
    // The shop fades out before it is removed and must be gone by then.
    ct::runFor(0.3f);
    EXPECT_TRUE(ct::findNodesOfClass<SpendCurrencyLayer>(hud).empty());
    EXPECT_FALSE(state()->getIsPaused());
}

TEST_F(Hud, EachPowerUpArmsTheBallForTheNextShot) {
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    ASSERT_TRUE(untilStrikable());
    // Each row names the trail expected on the ball and the marks the power sets. Ice and brakes
    // set none of the three compared here, so they are told apart by trail and current power.
    struct Row {
        int type;
        const char* trail;
        bool sticky, superFire;
        int nitro;
    } rows[] = {
        {1, "sticky.plist", true, false, 0},
        {2, "supershot.plist", false, true, 0},
        {5, "nitro.plist", false, false, 2},
        {6, "ice.plist", false, false, 0},
        {7, "brakes.plist", false, false, 0},
    };
    for (const Row& row : rows) {
        givePowers({{row.type, 3}});
        // No strike takes place between the rows, so the marks of the previous power are cleared
        // by hand; they would otherwise block or colour the next one.
        ball()->setPowerInUse(false);
        ball()->setStickToNextWall(false);
        ball()->setDoSuperFire(false);
        ball()->setNitroPowerCount(0);
        // Sounds add up over the rows, so the count is compared with the one just before the use.
        int before = played("LockAndLoad.ogg");
        state()->usePower(row.type, ball());
        EXPECT_EQ(ball()->getEmitter()->getMyPlistFile(), row.trail) << row.type;
        EXPECT_EQ(ball()->getCurrentLevelPower(), row.type);
        EXPECT_TRUE(ball()->getPowerInUse());
        EXPECT_EQ(ball()->getStickToNextWall(), row.sticky) << row.type;
        EXPECT_EQ(ball()->getDoSuperFire(), row.superFire) << row.type;
        EXPECT_EQ(ball()->getNitroPowerCount(), row.nitro) << row.type;
        EXPECT_EQ(played("LockAndLoad.ogg"), before + 1);
        EXPECT_EQ(state()->getNumOfThisPowerup(row.type), 2) << "one spent";
        EXPECT_FALSE(play::b2::isActive(ballBody())) << "at rest until the strike";
    }
}

TEST_F(Hud, SuperShotAndIceChangeTheShot) {
    // The same arrow position with and without the super shot: the super shot flies further.
    auto carry = [this](int power) {
        // Each call starts the hole afresh, so the three shots begin from the same place. A
        // negative power means a plain shot.
        playWithHud(flatLevel("START{100,396}"));
        skipFlight();
        EXPECT_TRUE(untilStrikable());
        if (power >= 0) {
            givePowers({{power, 2}});
            state()->usePower(power, ball());
        }
        ball()->setShotAngle(-30);
        ct::tap(hud->getGoButton());
        // The same 0.3 seconds between the taps stops the arrow at the same angle each time, which
        // makes the speeds comparable.
        ct::runFor(0.3f);
        ct::tap(hud->getGoButton());
        EXPECT_TRUE(ct::runUntil([this] { return state()->getLevelShotsTaken() == 1; }, 2));
        // The speed is taken one frame after the strike, before the ground can slow the ball.
        ct::stepFrame();
        float vx = ballBody()->GetLinearVelocity().x;
        bool ice = ball()->getIceNextWaterHazard();
        // The state lets go of this display before the next call makes another.
        state()->setOverlayLayer(nullptr);
        return std::make_pair(vx, ice);
    };
    // Order matters: ice comes last, so the check of the ball at the end looks at the shot played
    // with ice.
    auto plain = carry(-1);
    auto super = carry(2);
    auto ice = carry(6);
    EXPECT_GT(super.first, 1.5f * plain.first);
    // Three shots were played and just the one with the super shot makes this sound.
    EXPECT_EQ(played("SuperShot.ogg"), 1);
    EXPECT_FALSE(plain.second);
    EXPECT_TRUE(ice.second) << "the next water freezes";
    EXPECT_FALSE(ball()->getPowerInUse()) << "spent by the strike";
}

TEST_F(Hud, PracticePauseMenuOffersResumeAndReplay) {
    DataController::setPracticeMode(true);
    playWithHud(flatLevel("START{100,396}"));
    skipFlight();
    // Four are held when the replay starts. They are expected again afterwards, since a practice
    // replay keeps the current bag where a course restart goes back to its copy.
    givePowers({{1, 4}});
    ct::tap(hud->getPauseButton());
    auto menus = inScene<PracticePausedLayer>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_FALSE(menus[0]->getHoleFinished());
    EXPECT_TRUE(state()->getIsPaused());
    EXPECT_EQ(ct::findNodesOfClass<MenuItemSprite>(menus[0]).size(), 4u) << "hole picker, replay, resume, main menu";
    menus[0]->cancelClicked(nullptr);
    EXPECT_FALSE(state()->getIsPaused());
    ct::runFor(0.3f);
    EXPECT_TRUE(inScene<PracticePausedLayer>().empty());

    // Replay: the same hole again, with the power-ups held now and the hole's scores cleared.
    ct::tap(hud->getPauseButton());
    // A score is put in by hand, so that the replay has something to clear.
    state()->getWorldScores()->setObject(CCString::stringWithString("4"), "Level1");
    inScene<PracticePausedLayer>()[0]->replayClicked(nullptr);
    EXPECT_EQ(state()->getWorldScores()->count(), 0u);
    EXPECT_STREQ(DataController::getToLevel()->getCString(), "Level1");
    EXPECT_STREQ(DataController::getToWorld()->getCString(), "World1");
    EXPECT_EQ(state()->getNumOfThisPowerup(1), 4);
}

TEST_F(Shop, ParDigitsFromTheLevelList) {
    writeFile(resources + "/Levels.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
              "<key>World1/Level1/Par</key><string>12</string>\n</dict></plist>\n");
    // Replaces the list read in the set-up. The par is drawn when the hole is built, so it has to
    // be loaded before that.
    DataController::initLevels();
    playWithHud(flatLevel("START{100,396}"));
    std::vector<CCNode*> digits;
    // Digits are picked out by place: from about 683 to about 891 across, the stretch of the
    // display where the par stands.
    for (CCNode* n : ct::findNodes(hud->getBatchNode(), [](CCNode* n) { return n->getPosition().x > 1024 / 1.5f &&
                                                                              n->getPosition().x < 1024 / 1.1f - 40; }))
        digits.push_back(n);
    ASSERT_EQ(digits.size(), 2u) << "1 and 2";
    EXPECT_EQ(static_cast<CCSprite*>(digits[0])->getResourceName(), "Outline1.png");
    EXPECT_EQ(static_cast<CCSprite*>(digits[1])->getResourceName(), "Outline2.png");
    // Neighbouring digits are set 12 points apart.
    EXPECT_FLOAT_EQ(digits[1]->getPosition().x - digits[0]->getPosition().x, 12);
}

TEST_F(Hud, PracticeHolePickerAndTheEggAnnouncement) {
    playWithHud(flatLevel("START{100,396}"));
    // The same egg is unlocked twice before a frame runs, and a single announcement has to result.
    state()->unlockEgg(7);
    state()->unlockEgg(7);
    ct::stepFrame();
    EXPECT_EQ(inScene<PowerUnlockLayer>().size(), 1u) << "announced once";
    PracticePausedLayer* menu = new PracticePausedLayer();
    ASSERT_TRUE(menu->initWithColor(ccc4(17, 17, 17, 0), false));
    menu->autorelease();
    ct::runningScene()->addChild(menu);
    // Called directly, since the way from the menu to the hole picker is what matters here and not
    // the touch.
    menu->holeSelectClicked(nullptr);
    EXPECT_TRUE(ct::runUntil([] { return dynamic_cast<HoleSelectScene*>(ct::runningScene()) != nullptr; }, 2));
}

TEST_F(Hud, TheGameStateLetsGoOfADisplayThatIsGone) {
    playWithHud(flatLevel("START{100,396}"));
    ASSERT_EQ(state()->getOverlayLayer(), hud);
    // The old scene and the display in it go when the director swaps scenes, so some frames have
    // to run. After that hud must not be used.
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    ct::runFor(0.1f);
    EXPECT_EQ(state()->getOverlayLayer(), nullptr) << "no pointer into the freed display";
}

TEST_F(Hud, TipPicturesByNumber) {
    playWithHud(flatLevel("START{100,396}"));
    // Tips 3 and 8 bring pictures of their own; 5 and 12 have none and still get their continue
    // button.
    struct Row {
        int tip;
        std::vector<std::string> pictures;  // beside the background and the continue button
    } rows[] = {
        {3, {"Power1Large.png", "TipContentSticky.png"}},
        {8, {"TipLastPowerup.png"}},
        {5, {}},
        {12, {}},
    };
    for (const Row& row : rows) {
        TipLayer* tip = new TipLayer();
        ASSERT_TRUE(tip->initWithTip(row.tip));
        std::vector<std::string> shown;
        // Direct children alone are looked at, so a picture laid on the button is not taken for
        // the tip's content.
        for (CCNode* n : ct::findNodes(tip, [tip](CCNode* n) { return n->getParent() == tip; })) {
            CCSprite* s = dynamic_cast<CCSprite*>(n);
            if (!s || dynamic_cast<MenuItemSprite*>(n)) continue;
            std::string name = s->getResourceName();
            // Cuts off the folder. A name without a slash stays whole, because npos plus one wraps
            // round to 0.
            name = name.substr(name.find_last_of('/') + 1);
            if (name != "TipBG.png") shown.push_back(name);
        }
        EXPECT_EQ(shown, row.pictures) << row.tip;
        EXPECT_EQ(ct::findNodesOfClass<MenuItemSprite>(tip).size(), 1u);
        tip->release();
    }
}

TEST_F(Hud, StartingAHoleBuildsTheDisplayAndTheBackdrop) {
    // With a picture the scene has backdrop, game layer and display, which makes three; without
    // one the backdrop is left out and two remain.
    struct Row {
        bool withBackground;
        unsigned int layers;
    } rows[] = {{true, 3}, {false, 2}};
    for (const Row& row : rows) {
        FixtureLevel level = flatLevel("START{100,396}");
        // The picture is written for World1 alone, so World2 takes the way without a backdrop.
        level.world = row.withBackground ? "World1" : "World2";
        writeLevel(resources, level);
        if (row.withBackground) writePng(resources + "/World1/Background.png", 512, 512, 90, 150, 230);
        if (!ct::runningScene()) CCDirector::sharedDirector()->runWithScene(CCScene::node());
        DataController::setToLevel(CCString::stringWithString(level.level));
        DataController::setToWorld(CCString::stringWithString(level.world));
        // In the second pass a game scene is already running, so its type would not show that the
        // change took place; the old pointer does.
        CCScene* before = ct::runningScene();
        DataController::playLevel();
        ASSERT_TRUE(ct::runUntil([before] {
            return ct::runningScene() != before && dynamic_cast<GameScene*>(ct::runningScene()) != nullptr;
        }, 2));
        CCArray* layers = ct::runningScene()->getChildren();
        ASSERT_EQ(layers->count(), row.layers) << level.world;
        // The backdrop has to be the first child, since children are drawn in order and it belongs
        // behind the course. The display is last and lies on top.
        EXPECT_EQ(dynamic_cast<BackgroundLayer*>(static_cast<CCNode*>(layers->objectAtIndex(0))) != nullptr,
                  row.withBackground);
        OverlayLayer* shown = dynamic_cast<OverlayLayer*>(static_cast<CCNode*>(layers->lastObject()));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(state()->getOverlayLayer(), shown);
        EXPECT_FALSE(shown->getIsVisible()) << "until the opening flight ends";
        EXPECT_FLOAT_EQ(shown->getScale(), 1.5f);
    }
}
