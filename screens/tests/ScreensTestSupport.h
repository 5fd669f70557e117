// Shared set-up of the menu screens' tests: the frame's fixture (temporary resources and store,
// recording audio, clean engine) plus a small sprite sheet holding every frame the menus name,
// the pictures they load, a bitmap font and the fixture level list.
#pragma once

#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "MenuItemSprite.h"
#include "engine_testing.h"

namespace screenstest {

class ScreensTest : public frametest::FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs scene (made with new and init, autoreleased) as the only scene; one frame stepped.
    template <class Scene>
    Scene* show() {
        Scene* scene = new Scene();
        EXPECT_TRUE(scene->init());
        scene->autorelease();
        cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
        frametest::stepFrames(1);
        return scene;
    }
    // The first node of class T in the running scene.
    template <class T>
    T* find() {
        auto found = cocos2d::testing::findNodesOfClass<T>(cocos2d::testing::runningScene());
        return found.empty() ? nullptr : found[0];
    }
    // The button carrying tag in the running scene.
    MenuItemSprite* button(int tag);
    // The button standing at (x, y) in its parent (within a hundredth of a point).
    MenuItemSprite* buttonAt(float x, float y);
    // Taps the node's centre, then steps one frame (the scene change happens there).
    void tapAndStep(cocos2d::CCNode* node);
    // The scene a running 0.5 s fade leads to; fails the test when none runs or it lasts
    // otherwise.
    cocos2d::CCScene* fadeTarget();
    // Effects played, in order.
    std::vector<std::string> effects() const;
};

}  // namespace screenstest
