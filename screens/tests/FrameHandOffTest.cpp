// The frame's start-up and its hand-off to the loading card, with the menu screens installed:
// the screens they open are the real ones.
#include "AppDelegate.h"
#include "CCDirector.h"
#include "CCTransition.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "InitScene.h"
#include "LoadingScene.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

class AppDelegateTest : public frametest::FrameTest {};
class CourseSelectionTest : public frametest::FrameTest {};

TEST_F(AppDelegateTest, FinishedLaunchRunsTheStartUpScreen) {
    makeView();
    AppDelegate* app = new AppDelegate();
    EXPECT_TRUE(app->applicationDidFinishLaunching());
    frametest::stepFrames(1);
    EXPECT_NE(dynamic_cast<InitScene*>(CCDirector::sharedDirector()->getRunningScene()), nullptr);
    EXPECT_NE(CCDirector::sharedDirector()->getNotificationNode(), nullptr);
    delete app;
}

TEST_F(CourseSelectionTest, LoadLevelShowsTheLoadingCardWithoutATransition) {
    makeView();
    runEmptyScene();
    DataController::loadLevel(CCString::stringWithString("Level2"), CCString::stringWithString("World1"));
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level2");
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World1");
    frametest::stepFrames(1);
    EXPECT_EQ(ct::runningTransition(), nullptr);
    ASSERT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
    auto layers = ct::findNodesOfClass<LoadingLayer>(ct::runningScene());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_FALSE(layers[0]->getHasStarted());  // the hole is built on the card's first tick
}

}  // namespace
