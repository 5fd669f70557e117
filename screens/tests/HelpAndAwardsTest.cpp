// The help pages, the credits page and the award list.
#include "AboutScene.h"
#include "AchievementsScene.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "FadingNode.h"
#include "HelpScene.h"
#include "HomeScene.h"
#include "ScreenLayer.h"
#include "ScreensTestSupport.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Runs the help pages, the credits page and the award list as real screens, taps and drags on them
// by view position, and reads back the page number, the picture names and the scene a fade leads
// to. The button helpers search by position at the moment of the call, so they act on whichever
// help screen is running. Time passes just when a test steps frames, so each wait has to be long
// enough for the fade or snap it checks.
class HelpAndAwardsTest : public screenstest::ScreensTest {
protected:
    // The view is 1024 points wide, so this looks 5 points in from the right edge; back() uses the
    // same distance from the left.
    MenuItemSprite* next() { return buttonAt(1024 - 5, 5); }
    MenuItemSprite* back() { return buttonAt(5, 5); }
};

TEST_F(HelpAndAwardsTest, PagesInTheirOrderAndOutAtBothEnds) {
    show<HelpScene>();
    HelpLayer* help = find<HelpLayer>();
    EXPECT_EQ(help->getPageSprite()->getResourceName(), "InstructionsNew1.png");
    EXPECT_EQ(help->getPageSprite()->getScaleMode(), kCCNodeScaleModeMin);
    // Back on the first page leaves at once.
    tapAndStep(back());
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
    // The fade home has to finish before the help screen is put up a second time.
    frametest::runFor(0.6f);

    CCDirector::sharedDirector()->replaceScene(makeScreen<HelpScene>());
    frametest::stepFrames(1);
    // The earlier pointer belonged to the screen that was replaced, so the layer is looked up
    // again.
    help = find<HelpLayer>();
    // Picture 5 comes before picture 4, so the page number can't be used to build the picture
    // name.
    const char* expected[] = {"InstructionsNew2.png", "InstructionsNew3.png", "InstructionsNew5.png",
                              "InstructionsNew4.png"};
    // Pages count from 0 and the first tap leads to page 1, whose picture is expected[0].
    for (int page = 1; page <= 4; ++page) {
        tapAndStep(next());
        frametest::runFor(0.35f);
        EXPECT_EQ(help->getShownPage(), page);
        EXPECT_EQ(help->getPageSprite()->getResourceName(), expected[page - 1]);
    }
    // After 0.35 seconds the new picture is in place; the fade gets this extra time before full
    // opacity is expected.
    frametest::runFor(0.3f);
    EXPECT_EQ(help->getPageSprite()->getOpacity(), 255);
    tapAndStep(next());
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

// The second press comes three frames after the first, while the page is still fading, and is
// dropped: the result is index 1, the second page, and not index 2.
TEST_F(HelpAndAwardsTest, TwoQuickNextPressesDuringTheFadeEndOnTheSecondPage) {
    show<HelpScene>();
    HelpLayer* help = find<HelpLayer>();
    tapAndStep(next());
    frametest::stepFrames(3);
    tapAndStep(next());
    frametest::runFor(1.0f);
    EXPECT_EQ(help->getShownPage(), 1);
    // Back returns to the first page.
    tapAndStep(back());
    frametest::runFor(0.7f);
    EXPECT_EQ(help->getShownPage(), 0);
    EXPECT_EQ(help->getPageSprite()->getResourceName(), "InstructionsNew1.png");
}

TEST_F(HelpAndAwardsTest, AboutShowsTheCreditsAndGoesHome) {
    show<AboutScene>();
    bool credits = false;
    // The flag becomes true when the credits picture is found and fits the view by the smaller
    // scale; a missing picture leaves it false.
    for (CCSprite* s : ct::findNodesOfClass<CCSprite>(ct::runningScene()))
        if (s->getResourceName() == "Credits.png") credits = s->getScaleMode() == kCCNodeScaleModeMin;
    EXPECT_TRUE(credits);
    // Clearing the recording first means the list compared below holds the sound of this one tap.
    audio->clear();
    tapAndStep(buttonAt(10, 590));
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonSound.ogg"});
}

TEST_F(HelpAndAwardsTest, HeldAwardsShowTheirPictureOthersThePlaceholder) {
    // The award is written to the saved data before the screen is built, so the rows see it as
    // held.
    CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155632", true);
    show<AchievementsScene>();
    AchievementsLayer* awards = find<AchievementsLayer>();
    CCArray* rows = awards->getList().getItems();
    ASSERT_EQ(rows->count(), 4u);  // 1155612, 1155632, 1155642, 1155742
    for (unsigned i = 0; i < rows->count(); ++i) {
        SCOPED_TRACE(i);
        CCNode* row = static_cast<CCNode*>(rows->objectAtIndex(i));
        ASSERT_NE(dynamic_cast<FadingNode*>(row), nullptr);
        auto sprites = ct::findNodesOfClass<CCSprite>(row);
        ASSERT_FALSE(sprites.empty());
        std::string image = sprites.back()->getResourceName();  // the picture is added last
        // The other rows don't use the number, so any text does for them.
        CCString number(i == 1 ? "1155632" : "x");
        if (i == 1)
            EXPECT_EQ(image, DataController::getAchievementImageForAchievement(&number));
        else
            EXPECT_EQ(image, "AchievementUnknown.png");
        // Title, description and reward stay.
        auto labels = ct::findNodesOfClass<CCLabelBMFont>(row);
        ASSERT_EQ(labels.size(), 3u);
        // Rows are 100 points apart with the first on top: row 0 lies at 300 and row 3 at 0.
        EXPECT_FLOAT_EQ(row->getPosition().y, (3 - i) * 100.0f);
    }
    // The reward of 1155632 (15 Ruvu Zir).
    auto labels = ct::findNodesOfClass<CCLabelBMFont>(static_cast<CCNode*>(rows->objectAtIndex(1)));
    EXPECT_EQ(std::string(labels[2]->getString()), "15");
}

TEST_F(HelpAndAwardsTest, AwardListFollowsFourTimesTheFinger) {
    show<AchievementsScene>();
    AchievementsLayer* awards = find<AchievementsLayer>();
    SnapScrollList& list = awards->getList();
    float start = list.getContainer()->getPosition().y;
    ct::touchBegan(0, 300, 300);
    ct::touchMoved(0, 300, 250);  // up by 50
    frametest::stepFrames(1);
    EXPECT_FLOAT_EQ(list.getContainer()->getPosition().y, start + 200);
    ct::touchEnded(0, 300, 250);
    // The list moved 200 points, exactly two rows, so the snap after the release has nothing left
    // to correct.
    frametest::runFor(0.6f);
    EXPECT_FLOAT_EQ(list.getContainer()->getPosition().y, start + 200);  // on the third row
    // A short flick to the far end stops at the bound.
    ct::touchBegan(0, 300, 300);
    // Another 100 points of finger would add 400 to the list and take it past its end, so the
    // position is held at the upper bound.
    ct::touchMoved(0, 300, 200);
    frametest::stepFrames(1);
    EXPECT_FLOAT_EQ(list.getContainer()->getPosition().y, list.getUpperBound());
    ct::touchEnded(0, 300, 200);
    tapAndStep(buttonAt(10, 590));
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

}  // namespace
