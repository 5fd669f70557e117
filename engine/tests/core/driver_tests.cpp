/*
 * Drives small scenes through the ct helpers and checks what they report: simulated touches, node
 * searches, frame stepping, the engine reset and the session's temporary folder. A button node
 * turns the touch callbacks it receives into an ordered list of strings, so a whole run of
 * gestures is compared at once. The scene must be given to the director and a frame stepped before
 * touches are sent, because the button becomes a touch delegate on entering.
 */
#include "core_test_support.h"

#include <filesystem>

using namespace cocos2d;

namespace {

// Registered with the dispatcher between onEnter and onExit, so it receives touches while it is
// part of a running scene. The priority 400 and the swallow flag are read back through
// touchRegistrationOf.
class Button : public CCNode, public CCTargetedTouchDelegate {
public:
    std::vector<std::string> events;
    static Button* make(float x, float y, float w, float h) {
        Button* b = new Button();
        b->setContentSize(CCSize(w, h));
        b->setAnchorPoint(CCPoint(0.5f, 0.5f));
        b->setPosition(CCPoint(x, y));
        b->autorelease();
        return b;
    }
    void onEnter() override {
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 400, true);
        CCNode::onEnter();
    }
    void onExit() override {
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
        CCNode::onExit();
    }
    bool hit(CCTouch* touch) {
        // Node space undoes the parent's scale and the anchor, so the box starts at (0, 0) and
        // uses the unscaled content size.
        CCPoint p = convertTouchToNodeSpace(touch);
        return CCRect::CCRectContainsPoint(CCRect(0, 0, getContentSize().width, getContentSize().height), p);
    }
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        // Returning false leaves the touch unclaimed, so no move or end follows for it.
        if (!hit(touch)) return false;
        events.push_back("down");
        return true;
    }
    void ccTouchMoved(CCTouch*, CCEvent*) override { events.push_back("move"); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { events.push_back(hit(touch) ? "up-inside" : "up-outside"); }
};

using DriverTest = CoreTest;

}  // namespace

TEST_F(DriverTest, TapPressReleaseAndDragAtViewCoordinates) {
    CCScene* scene = CCScene::node();
    CCLayer* layer = CCLayer::node();
    layer->setScale(0.5f);  // about the window centre
    scene->addChild(layer);
    Button* button = Button::make(100, 500, 80, 40);
    layer->addChild(button, 0, 12);
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::stepFrame();

    CCRect box = ct::worldBoundingBox(button);
    EXPECT_FLOAT_EQ(box.size.width, 40);
    // The layer scales about (512, 300): x becomes 512 - 412 * 0.5 = 306 and y becomes 300 + 200 *
    // 0.5 = 400. View y counts down from the top, hence 600 - 400 = 200 below.
    EXPECT_FLOAT_EQ(box.getMidX(), 512 + (100 - 512) * 0.5f);
    EXPECT_FLOAT_EQ(box.getMidY(), 300 + (500 - 300) * 0.5f);
    CCPoint centre = ct::viewCentreOf(button);
    EXPECT_FLOAT_EQ(centre.y, 600 - box.getMidY());

    ct::tap(button);
    ct::press(button);
    // The button claimed the press, so it still hears of the release at the view corner and
    // records it as outside.
    ct::release(0, 0);
    // Two steps give two moves. Five view units are ten in button space at scale 0.5, which is
    // still within the half width of 40.
    ct::drag(centre, CCPoint(centre.x + 5, centre.y), 2);
    EXPECT_EQ(button->events, (std::vector<std::string>{"down", "up-inside", "down", "up-outside", "down", "move",
                                                        "move", "up-inside"}));
    ct::tapAt(1000, 10);  // far away: nothing
    EXPECT_EQ(button->events.size(), 8u);

    EXPECT_EQ(ct::findNodeByTag(scene, 12), button);
    EXPECT_EQ(ct::findNodesOfClass<Button>(scene).size(), 1u);
    EXPECT_TRUE(ct::isVisibleWithAncestors(button));
    // Hiding the layer leaves the button's own flag set; only the check through the ancestors
    // changes.
    layer->setIsVisible(false);
    EXPECT_FALSE(ct::isVisibleWithAncestors(button));
    EXPECT_TRUE(button->getIsVisible());
    CCTouchRegistration reg{};
    ASSERT_TRUE(ct::touchRegistrationOf(button, &reg));
    EXPECT_EQ(reg.priority, 400);
    EXPECT_TRUE(reg.swallows);
}

TEST_F(DriverTest, RunUntilStopsWhenThePredicateHoldsOrTimeRunsOut) {
    CCDirector::sharedDirector()->runWithScene(CCScene::node());
    int frames = 0;
    // The predicate counts its own calls and first holds on the sixth, well inside the one second
    // allowed.
    EXPECT_TRUE(ct::runUntil([&] { return ++frames > 5; }, 1.0f));
    EXPECT_EQ(frames, 6);
    EXPECT_FALSE(ct::runUntil([] { return false; }, 0.1f));
    // Half a second at 60 frames a second makes 30 frames.
    EXPECT_EQ(ct::runFor(0.5f), 30);
    EXPECT_EQ(ct::stackDepth(), 1u);
    EXPECT_EQ(ct::sceneStack().size(), 1u);
    EXPECT_EQ(ct::runningScene(), ct::sceneStack()[0]);
}

TEST_F(DriverTest, ResetHooksRunAndEverySingletonStartsFresh) {
    static int hookRuns = 0;  // the hook stays registered for the whole process
    hookRuns = 0;
    ct::addResetHook([] { ++hookRuns; });
    CCNode::setMinResIndScale(0.9375f);
    CCDirector::sharedDirector()->runWithScene(CCScene::node());
    CCDirector::sharedDirector()->pause();
    // The frame makes the scene the running one, so the layer added below enters at once and
    // registers for touches.
    ct::stepFrame();
    CCLayer* layer = CCLayer::node();
    layer->setIsTouchEnabled(true);
    ct::runningScene()->addChild(layer);
    EXPECT_FALSE(ct::touchRegistrations().empty());
    ct::resetEngine();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(CCNode::getMinResIndScale(), 1.0f);
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), nullptr);
    EXPECT_FALSE(CCDirector::sharedDirector()->isPaused());
    EXPECT_TRUE(ct::touchRegistrations().empty());
    EXPECT_TRUE(CCScheduler::sharedScheduler()->allTimers().empty());
}

TEST(EngineSessionTest, UserDefaultsLiveInTheSessionsOwnFolderWhichGoesWithIt) {
    std::string first;
    {
        // The inner scope ends this session before the folder is looked for again; the path is
        // copied out to outlive it.
        ct::EngineSession session;
        first = session.tempDir();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(CCUserDefault::getXMLFilePath(), first + "/data/UserDefault.xml");
        // Popping the last scene writes the store, into this folder and nowhere else.
        CCUserDefault::sharedUserDefault()->setStringForKey("k", "v");
        CCDirector::sharedDirector()->runWithScene(CCScene::node());
        ct::stepFrame();
        CCDirector::sharedDirector()->popScene();
        // The pop takes effect in this frame: with no scene left the director ends and the store
        // is written.
        ct::stepFrame();
        ASSERT_TRUE(CCDirector::sharedDirector()->hasEnded());
        EXPECT_TRUE(std::filesystem::is_regular_file(first + "/data/UserDefault.xml"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    ct::EngineSession second;
    EXPECT_NE(second.tempDir(), first);
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->hasKey("k")) << "a new session starts with an empty store";
}
