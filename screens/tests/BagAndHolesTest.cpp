// Practice or campaign, the hole picker, and the power-up bag.
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCTransition.h"
#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "GameState.h"
#include "IChallengeCompleter.h"
#include "LevelPower.h"
#include "LoadingScene.h"
#include "NoticeLayer.h"
#include "PowerSelectScene.h"
#include "PracticeScene.h"
#include "ScreenLayer.h"
#include "ScreensTestSupport.h"
#include "TipLayer.h"
#include "WorldSelectScene.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

class BagAndHolesTest : public screenstest::ScreensTest {
protected:
    // The base class is set up first; then each test starts from the same choice of pack, course
    // and hole.
    void SetUp() override {
        ScreensTest::SetUp();
        DataController::setToLevelPack(CCString::stringWithString("LevelGroup0"));
        DataController::setToWorld(CCString::stringWithString("World1"));
        DataController::setToLevel(CCString::stringWithString("Level1"));
    }
    // {type, count} of an array of LevelPower entries, in order.
    static std::vector<std::pair<int, int>> entries(CCArray* a) {
        // A null array gives an empty result, so a test can compare without checking for null
        // first.
        std::vector<std::pair<int, int>> out;
        for (unsigned i = 0; a && i < a->count(); ++i) {
            LevelPower* p = static_cast<LevelPower*>(a->objectAtIndex(i));
            out.push_back({p->getPower(), p->getCount()});
        }
        return out;
    }
    // The bag centred on the power-up at list position i.
    PowerSelectLayer* bagOn(int i) {
        show<PowerSelectScene>();
        PowerSelectLayer* bag = find<PowerSelectLayer>();
        SnapScrollList& list = bag->getList();
        // The container is put exactly on snap position i, so the snap has no distance to choose
        // over. The 0.6 seconds let the glide and the button movements finish before the test
        // looks at positions.
        list.getContainer()->setPosition(ccp(0, list.getLowerBound() + i * list.getSpacing()));
        bag->snapToPosition();
        frametest::runFor(0.6f);
        return bag;
    }
};

// Records the scores it is handed and answers the contender question with a flag the test sets.
class Completer : public IChallengeCompleter {
public:
    void setPlayerScore(long score) override { scores.push_back(score); }
    bool isPlayerContender() override { return contender; }
    std::vector<long> scores;
    bool contender = false;
};

// ---------------------------------------------------------------- practice or campaign

TEST_F(BagAndHolesTest, CampaignPreparesTheWholeCourseAndOpensTheBag) {
    show<PracticeScene>();
    // Each value set here differs from what a fresh campaign needs: practice on, sand hit, hole 6.
    // The checks below then show that the button resets them and does not merely find them right.
    DataController::setPracticeMode(true);
    DataController::hitSand();
    GameState::instance()->setCurrentLevel("Level6");
    DataController::setToLevel(CCString::stringWithString("Level6"));
    // The window is 1024 by 600, so this point lies just right of the centre, on the campaign
    // button. The practice button is met just left of it.
    tapAndStep(buttonAt(512 + 10, 300));
    EXPECT_NE(dynamic_cast<PowerSelectScene*>(fadeTarget()), nullptr);
    EXPECT_FALSE(DataController::isPracticeMode());
    EXPECT_EQ(GameState::instance()->getCurrentLevel(), "Level0");
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level1");
    EXPECT_FALSE(DataController::hasHitSand());
    ASSERT_NE(GameState::instance()->getWorldScores(), nullptr);
    EXPECT_EQ(GameState::instance()->getWorldScores()->count(), 0u);
}

TEST_F(BagAndHolesTest, PracticeAndBackButtons) {
    show<PracticeScene>();
    tapAndStep(buttonAt(512 - 10, 300));
    EXPECT_NE(dynamic_cast<HoleSelectScene*>(fadeTarget()), nullptr);
    // The fade has to end before the next tap, so that the new screen is the running one and its
    // buttons can be found.
    frametest::runFor(0.6f);
    tapAndStep(buttonAt(10, 590));  // the hole picker's back
    EXPECT_NE(dynamic_cast<PracticeScene*>(fadeTarget()), nullptr);
    frametest::runFor(0.6f);
    tapAndStep(buttonAt(10, 590));  // practice-or-campaign's back
    EXPECT_NE(dynamic_cast<WorldSelectScene*>(fadeTarget()), nullptr);
}

TEST_F(BagAndHolesTest, HolePickerRowsKeepOnePitch) {
    show<HoleSelectScene>();
    // Button picture 100 x 80: pitch 110, first at 512 - 220.
    for (int tag = 1; tag <= 9; ++tag) {
        SCOPED_TRACE(tag);
        MenuItemSprite* b = button(tag);
        ASSERT_NE(b, nullptr);
        // The first row runs 292, 402, 512, 622, 732. The second starts half a button further
        // right and runs 342, 452, 562, 672.
        float x = tag <= 5 ? 292 + (tag - 1) * 110 : 292 + 50 + (tag - 6) * 110;
        // The rows lie 45 above and 45 below the middle line: half the button height of 80 plus 5,
        // so the gap between them is 10.
        float y = tag <= 5 ? 300 + 5 + 40 : 300 - 45;
        EXPECT_FLOAT_EQ(b->getPosition().x, x);
        EXPECT_FLOAT_EQ(b->getPosition().y, y);
        CCLabelBMFont* number = frametest::labelIn(b);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(std::string(number->getString()), std::to_string(tag));
    }
    EXPECT_EQ(button(10), nullptr);
}

TEST_F(BagAndHolesTest, PracticeHoleHoldsEveryUnlockedPowerUpInReverseOrder) {
    DataController::setPowerUnlocked(1, true);
    DataController::setPowerUnlocked(6, true);
    show<HoleSelectScene>();
    tapAndStep(button(3));
    EXPECT_TRUE(DataController::isPracticeMode());
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level3");
    // Types 1 and 6 were opened above and type 0 is open from the start, so three entries are
    // expected, highest type first, with 1000 of each.
    std::vector<std::pair<int, int>> expected = {{6, 1000}, {1, 1000}, {0, 1000}};
    EXPECT_EQ(entries(GameState::instance()->getPowerArray()), expected);
    // Practice shares one array for both roles, whereas teeing off from the bag makes a separate
    // copy.
    EXPECT_EQ(GameState::instance()->getPowerCopyArray(), GameState::instance()->getPowerArray());
    // Straight to the loading card, without a fade.
    EXPECT_EQ(ct::runningTransition(), nullptr);
    EXPECT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
}

// ---------------------------------------------------------------- the bag

TEST_F(BagAndHolesTest, SevenPlusPressesFillTheBagAndTheEighthIsRefused) {
    PowerSelectLayer* bag = bagOn(0);  // the mulligan, always open
    EXPECT_EQ(bag->currentSelectedTag(), 0);
    audio->clear();
    // The bag has seven slots, so these presses bring the free count from 7 to 0.
    for (int i = 0; i < 7; ++i) bag->plusClicked(nullptr);
    EXPECT_EQ(bag->powersAvailable(), 0);
    EXPECT_EQ(std::string(bag->getSlotsLabel()->getString()), "0");
    // List positions and array indexes run opposite ways here: bagOn(0) centres the mulligan, yet
    // its item is the last of seven in the array.
    CCNode* item = static_cast<CCNode*>(bag->getList().getItems()->objectAtIndex(6));  // built from the end
    ASSERT_EQ(item->getTag(), 0);
    // The count badge is the child with tag 10, and its picture follows the count: "X7.png" for
    // seven.
    CCSprite* badge = dynamic_cast<CCSprite*>(item->getChildByTag(10));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getResourceName(), "X7.png");
    bag->plusClicked(nullptr);
    EXPECT_EQ(effects().back(), "Hurt.ogg");
    // Repeated presses raise the count of one entry instead of adding entries, and the refused
    // press changes nothing.
    EXPECT_EQ(entries(bag->getBag()), (std::vector<std::pair<int, int>>{{0, 7}}));
}

TEST_F(BagAndHolesTest, MinusTakesOneOutAndDropsAnEmptyEntry) {
    PowerSelectLayer* bag = bagOn(0);
    bag->plusClicked(nullptr);
    CCNode* item = static_cast<CCNode*>(bag->getList().getItems()->objectAtIndex(6));
    ASSERT_NE(item->getChildByTag(10), nullptr);
    audio->clear();
    bag->minusClicked(nullptr);
    EXPECT_TRUE(entries(bag->getBag()).empty());
    // At a count of zero both the entry and its badge go, and the slot is free again.
    EXPECT_EQ(item->getChildByTag(10), nullptr);
    EXPECT_EQ(std::string(bag->getSlotsLabel()->getString()), "7");
    bag->minusClicked(nullptr);  // nothing of this kind left
    // The first press finds one to take out and clicks; the second finds none and gives the
    // refusal sound.
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg", "Hurt.ogg"}));
}

TEST_F(BagAndHolesTest, LockedPowerUpIsNeverPacked) {
    PowerSelectLayer* bag = bagOn(1);  // sticky ball, locked
    ASSERT_EQ(bag->currentSelectedTag(), 1);
    ASSERT_FALSE(DataController::isPowerUnlocked(1));
    // The unlock button came in with that power-up's picture.
    EXPECT_FLOAT_EQ(bag->getUnlockButton()->getPosition().x, 1024);
    EXPECT_EQ(bag->getUnlockImage()->getResourceName(), "UnlockPower1.png");
    audio->clear();
    bag->plusClicked(nullptr);
    EXPECT_TRUE(entries(bag->getBag()).empty());
    EXPECT_EQ(effects(), std::vector<std::string>{"Hurt.ogg"});
}

TEST_F(BagAndHolesTest, AnAwardHeldOpensItsPowerUpWhenTheBagIsBuilt) {
    CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155842", true);
    // The award flag alone does not open the power-up. It is still locked here and opens while the
    // bag is being built.
    ASSERT_FALSE(DataController::isPowerUnlocked(5));
    show<PowerSelectScene>();
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
}

TEST_F(BagAndHolesTest, UnlockWithTooFewZirShowsTheMessageAndBuysNothing) {
    // The price of this power-up is 40, so a balance of 10 is too small.
    CurrencyController::saveBalance(10);
    PowerSelectLayer* bag = bagOn(1);
    bag->manualUnlockClicked(nullptr);
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(bag).size(), 1u);
    EXPECT_EQ(CurrencyController::getBalance(), 10);
    EXPECT_FALSE(DataController::isPowerUnlocked(1));
    // An open power-up offers nothing to buy.
    PowerSelectLayer* open = bagOn(0);
    open->manualUnlockClicked(nullptr);
    EXPECT_TRUE(ct::findNodesOfClass<NoticeLayer>(open).empty());
}

TEST_F(BagAndHolesTest, TeeOffHandsOverTheBagAndACopyAndLoadsHoleOne) {
    PowerSelectLayer* bag = bagOn(0);
    bag->plusClicked(nullptr);
    bag->plusClicked(nullptr);
    bag->playClicked(nullptr);
    GameState* state = GameState::instance();
    // The bag's own array is handed over, not a copy of it.
    EXPECT_EQ(state->getPowerArray(), bag->getBag());
    ASSERT_NE(state->getPowerCopyArray(), nullptr);
    EXPECT_NE(state->getPowerCopyArray(), state->getPowerArray());
    EXPECT_EQ(entries(state->getPowerCopyArray()), (std::vector<std::pair<int, int>>{{0, 2}}));
    // The copy is deep: its entries are separate objects, so changing a count in one array leaves
    // the other as it was.
    EXPECT_NE(state->getPowerCopyArray()->objectAtIndex(0), state->getPowerArray()->objectAtIndex(0));
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level1");
}

TEST_F(BagAndHolesTest, BackAfterAcceptingAChallengeWarnsThenForfeits) {
    CCScene* below = show<CCScene>();
    Completer completer;
    DataController::setChallengeCompleter(&completer);
    // The bag is pushed on top of another scene, because the forfeit has to pop back to the scene
    // below.
    CCDirector::sharedDirector()->pushScene(makeScreen<PowerSelectScene>());
    frametest::stepFrames(1);
    PowerSelectLayer* bag = find<PowerSelectLayer>();
    bag->backButtonClicked(nullptr);
    EXPECT_TRUE(bag->getWarned());
    EXPECT_EQ(ct::findNodesOfClass<NoticeLayer>(bag).size(), 1u);
    EXPECT_TRUE(completer.scores.empty());
    bag->backButtonClicked(nullptr);
    // The forfeit is reported as 4294967295, which is 2^32 - 1 and not a negative number.
    EXPECT_EQ(completer.scores, std::vector<long>{4294967295L});
    EXPECT_FALSE(DataController::isChallengeMode());
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningScene(), below);
}

TEST_F(BagAndHolesTest, BackGoesToTheCourseListForTheContenderOtherwiseToPractice) {
    Completer completer;
    completer.contender = true;
    DataController::setChallengeCompleter(&completer);
    show<PowerSelectScene>();
    find<PowerSelectLayer>()->backButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<WorldSelectScene*>(fadeTarget()), nullptr);
    // Going back as the contender only changes the screen; the challenge goes on.
    EXPECT_TRUE(DataController::isChallengeMode());
    // Without a completer challenge mode is off, so the second bag takes the other way back. This
    // also drops the pointer to the local completer.
    DataController::setChallengeCompleter(nullptr);
    frametest::runFor(0.6f);
    CCDirector::sharedDirector()->replaceScene(makeScreen<PowerSelectScene>());
    frametest::stepFrames(1);
    find<PowerSelectLayer>()->backButtonClicked(nullptr);
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<PracticeScene*>(fadeTarget()), nullptr);
}

TEST_F(BagAndHolesTest, BalanceLabelFollowsThePurse) {
    PowerSelectLayer* bag = bagOn(0);
    CurrencyController::saveBalance(123);
    // The label is refreshed by the running screen, so one frame has to pass after the balance
    // changes.
    frametest::stepFrames(1);
    EXPECT_EQ(std::string(bag->getBalanceLabel()->getString()), "123");
}

TEST_F(BagAndHolesTest, TheBagShowsItsTipUntilItHasBeenPassed) {
    PowerSelectLayer* bag = bagOn(0);
    auto tips = ct::findNodesOfClass<TipLayer>(bag);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->getTip(), 7);
    EXPECT_EQ(tips[0]->getParent(), bag);
    tips[0]->cancelClicked(nullptr);
    // The tip fades out before it is removed, so it is looked for only after that time.
    frametest::runFor(0.3f);
    EXPECT_TRUE(ct::findNodesOfClass<TipLayer>(bag).empty());
    EXPECT_TRUE(DataController::hasPassedTip(7));

    // A second bag is built to show that the stored mark, not the closed layer, keeps the tip
    // away.
    bag = bagOn(0);
    EXPECT_TRUE(ct::findNodesOfClass<TipLayer>(bag).empty());
}

}  // namespace
