// The fixture of the button tests: a window with an empty scene, one counting target and the
// three button kinds made at (100, 100) on Button.png.
#pragma once

#include <string>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "FrameTestSupport.h"
#include "MenuItemSprite.h"
#include "engine_testing.h"

namespace buttontest {

using namespace cocos2d;
using namespace frametest;

// Fires counted by a plain object.
class Target : public CCObject {
public:
    void fire(CCObject* sender) {
        ++fires;
        lastSender = sender;
    }
    int fires = 0;
    CCObject* lastSender = nullptr;
};

enum Kind { Plain, Down, Arrow };

class ButtonTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frametest::writePng(resources + "/Button.png", 40, 20);
        makeView();
        scene = runEmptyScene();
        parent = CCNode::node();
        scene->addChild(parent);
        target = new Target();
        probe = new frametest::TouchProbe();
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(probe, 500, true);
    }
    void TearDown() override {
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(probe);
        probe->release();
        target->release();
        FrameTest::TearDown();
    }
    // A 40 x 20 button centred at (100, 100): its picture covers x 80..120, y 90..110.
    MenuItemSprite* make(Kind kind) {
        CCSprite* normal = CCSprite::spriteWithFile("Button.png");
        SEL_MenuHandler sel = menu_selector(Target::fire);
        MenuItemSprite* b = kind == Plain  ? MenuItemSprite::itemFromNormalSprite(normal, target, sel)
                            : kind == Down ? MyMenuItemSpriteDown::itemDownFromNormalSprite(normal, target, sel)
                                           : SpecialArrowMenuItemSprite::itemDownFromNormalSprite(normal, target, sel);
        EXPECT_NE(b, nullptr);
        b->setPosition(ccp(100, 100));
        parent->addChild(b);
        stepFrames(1);  // registrations made while entering take effect
        return b;
    }
    CCScene* scene = nullptr;
    CCNode* parent = nullptr;
    Target* target = nullptr;
    frametest::TouchProbe* probe = nullptr;
};
}  // namespace buttontest
