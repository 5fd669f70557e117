// Headless test driver for the engine (link engine_testing). Everything runs on the calling
// thread without sleeping: frames take the dt the test gives, input goes through the view's
// queue exactly as a backend's would.
//
//   cocos2d::testing::EngineSession session;      // fresh engine, headless 1024 x 600 view
//   CCDirector::sharedDirector()->runWithScene(scene);
//   cocos2d::testing::stepFrame(1.0f / 60);       // the switch happens here
//   cocos2d::testing::tap(button);
#pragma once

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine_core.h"

namespace cocos2d {
namespace testing {

// ---- reset
// Adds a hook run by resetEngine() (engine parts and tests register their singletons' resets).
// Hooks run after the core singletons are dropped and before the base part's reset.
void addResetHook(std::function<void()> hook);
// Drops every engine singleton: director (stack, running scene, notification node), scheduler,
// action manager, touch/keypad/IME dispatchers, the view, scale factors back to 1.0, the
// registered hooks, then the base part (user defaults, files, configuration, audio, pools).
void resetEngine();

// A fresh engine for one test: resets, starts the platform services on this thread and creates a
// headless view (or through the installed backend factory) of the given window size. The user
// defaults go to "data/UserDefault.xml" in a temporary folder of the session's own (under
// RUVU_TEST_TMP, TMPDIR or /tmp), so tests running in parallel never share a file; a test may
// still point them elsewhere. The destructor resets again, removes that folder and shuts the
// platform services down.
class EngineSession {
public:
    explicit EngineSession(int width = 1024, int height = 600);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
    CCEGLView* view() const { return m_view; }
    bool created() const { return m_created; }
    // The session's temporary folder (empty when it could not be made).
    const std::string& tempDir() const { return m_tempDir; }

private:
    CCEGLView* m_view;
    bool m_created;
    std::string m_tempDir;
};

// ---- frames
const float kFrame = 1.0f / 60.0f;
// One frame in the director's order with this dt (no sleeping).
void stepFrame(float dt = kFrame);
// Frames of dt until at least `seconds` have been run; returns the number of frames.
int runFor(float seconds, float dt = kFrame);
// Frames until the predicate holds (checked before each frame); false when maxSeconds ran out.
bool runUntil(const std::function<bool()>& predicate, float maxSeconds, float dt = kFrame);
// Steps 1-3 of one loop pass without waiting: platform events to the view's handler, then the
// view's input queue. No frame runs (frames come from stepFrame).
int pumpOnce();

// ---- input, at view coordinates (design points, y down); each call is dispatched at once
void touchBegan(int id, float x, float y);
void touchMoved(int id, float x, float y);
void touchEnded(int id, float x, float y);
void touchCancelled(int id, float x, float y);
struct TouchPoint {
    int id;
    float x, y;
};
// A set of several touches in one event.
void touches(ccTouchPhase phase, const std::vector<TouchPoint>& points);
// The view point (y down) of a node's world-space centre.
CCPoint viewCentreOf(CCNode* node);
// Began and ended at the node's centre (touch id 0).
void tap(CCNode* node);
void tapAt(float x, float y);
// Began at the node's centre; release() ends that touch at a view point.
void press(CCNode* node);
void release(float x, float y);
// Began at `from`, `steps` moves evenly to `to`, ended at `to` (view points).
void drag(const CCPoint& from, const CCPoint& to, int steps = 4);
void pressBack();
void pressMenu();
void insertText(const std::string& utf8);
void deleteBackward();
void pressReturn();  // inserts "\n"

// ---- inspection
CCScene* runningScene();
std::vector<CCScene*> sceneStack();
unsigned int stackDepth();
CCTransitionScene* runningTransition();
CCNode* notificationNode();

// Every node below root (root included) for which the predicate holds, depth first in draw order.
// Below a transition: its out-scene, then its in-scene.
std::vector<CCNode*> findNodes(CCNode* root, const std::function<bool(CCNode*)>& predicate);
template <typename T>
std::vector<T*> findNodesOfClass(CCNode* root) {
    std::vector<T*> out;
    for (CCNode* n : findNodes(root, [](CCNode* node) { return dynamic_cast<T*>(node) != nullptr; })) {
        out.push_back(dynamic_cast<T*>(n));
    }
    return out;
}
CCNode* findNodeByTag(CCNode* root, int tag);

// The node's rectangle (0, 0, content size) in world space.
CCRect worldBoundingBox(CCNode* node);
// Visible itself and every ancestor.
bool isVisibleWithAncestors(CCNode* node);

std::vector<CCTouchRegistration> touchRegistrations();
// The registration of a delegate; false when it has none.
bool touchRegistrationOf(CCTouchDelegate* delegate, CCTouchRegistration* out);
std::vector<CCAction*> actionsOf(CCNode* node);
std::vector<CCTimerInfo> timersOf(CCNode* node);
bool hasUpdate(CCNode* node);

}  // namespace testing
}  // namespace cocos2d
