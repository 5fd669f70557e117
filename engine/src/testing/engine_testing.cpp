/*
 * Drives the engine from tests without its main loop: it resets the global state, opens a session,
 * steps frames, injects input and inspects the node tree. EngineSession brackets a test with
 * resetEngine, which purges the singletons in a fixed order and then runs the hooks other modules
 * registered. Time moves only when stepFrame, runFor or runUntil draws a frame. Most input helpers
 * push an event to the view and drain its queue at once, so handlers have run when the helper
 * returns. The searches share collect, which walks the tree depth first.
 */
#include "engine_testing.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "CCAutoreleasePool.h"
#include "CCUserDefault.h"
#include "bps.h"
#if __has_include("CCBaseReset.h")
#include "CCBaseReset.h"
// Set only when the header is there, so the call at the end of resetEngine is compiled only where
// it can be.
#define ENGINE_TESTING_HAS_BASE_RESET 1
#endif

namespace cocos2d {
namespace testing {

// The list is a local static because hooks are added by constructors of globals in other source
// files, whose order is not fixed; it is built on first use, whichever comes first.
static std::vector<std::function<void()>>& resetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

void addResetHook(std::function<void()> hook) {
    // An empty function is dropped, since calling it during a reset would throw.
    if (hook) resetHooks().push_back(std::move(hook));
}

void resetEngine() {
    // The director goes first, so the scenes it holds are let go while the action manager and
    // scheduler still exist.
    CCDirector::purgeSharedDirector();
    // Objects the pool still holds may be nodes with actions and timers: drain while the
    // registries exist, so their destructors find them.
    CCPoolManager::sharedPoolManager()->finalize();
    CCActionManager::purgeSharedManager();
    CCScheduler::purgeSharedScheduler();
    CCEGLView::purgeSharedOpenGLView();
    CCTouchDispatcher::purgeSharedDispatcher();
    CCKeypadDispatcher::purgeSharedDispatcher();
    CCIMEDispatcher::purgeSharedDispatcher();
    CCNode::setMinResIndScale(1.0f);
    CCNode::setMaxResIndScale(1.0f);
    CCApplication::setClock(nullptr);
    // Hooks run in the order they were added and stay registered, so every reset runs them again.
    // They come after the singletons are purged and before the base reset.
    for (auto& hook : resetHooks()) hook();
#ifdef ENGINE_TESTING_HAS_BASE_RESET
    CCResetEngineBaseForTests();
#endif
}

static std::string makeSessionFolder() {
    // The first of the two variables that is set and not empty wins, otherwise /tmp.
    const char* base = getenv("RUVU_TEST_TMP");
    if (!base || !*base) base = getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::string pattern = std::string(base) + "/engine-session-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer. On failure the
    // result is an empty string, and the session then runs without a folder of its own.
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// The reset comes before the user defaults path is set, because a reset puts the default path
// back. The view is created last, and m_created keeps whether that worked.
EngineSession::EngineSession(int width, int height) : m_view(nullptr), m_created(false) {
    resetEngine();
    m_tempDir = makeSessionFolder();
    if (!m_tempDir.empty()) CCUserDefault::setFilePathForTests(m_tempDir + "/data/UserDefault.xml");
    bps_initialize();
    m_view = new CCEGLView();
    m_created = m_view->Create(width, height);
}

EngineSession::~EngineSession() {
    resetEngine();  // drops the user defaults unflushed and restores their default path
    if (!m_tempDir.empty()) {
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor; a folder that cannot be removed is left behind.
        std::error_code ignored;
        std::filesystem::remove_all(m_tempDir, ignored);
    }
    bps_shutdown();
}

// ---- frames

void stepFrame(float dt) { CCDirector::sharedDirector()->drawScene(dt); }

int runFor(float seconds, float dt) {
    // A step of zero or less would never reach the end.
    if (dt <= 0) return 0;
    int frames = 0;
    float elapsed = 0;
    // The small tolerance keeps a rounding shortfall from adding a frame. Whole steps are drawn,
    // so the time can overshoot: 0.1 seconds in steps of 0.03 takes 4 frames and ends near 0.12.
    while (elapsed < seconds - 1e-6f) {
        stepFrame(dt);
        elapsed += dt;
        ++frames;
    }
    return frames;
}

bool runUntil(const std::function<bool()>& predicate, float maxSeconds, float dt) {
    float elapsed = 0;
    for (;;) {
        // Tested before the first frame and again after each one, so a condition that already
        // holds draws nothing, and one that comes true on the last frame still counts.
        if (predicate()) return true;
        if (elapsed >= maxSeconds || dt <= 0) return false;
        stepFrame(dt);
        elapsed += dt;
    }
}

int pumpOnce() {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // Unlike the input helpers, this does not create a view when there is none.
    if (!view) return 0;
    return view->processEvents(0);
}

// ---- input

static CCEGLView* viewOrCreate() {
    // Input can be sent without an EngineSession; a 1024 x 600 view is then made on demand.
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (!view) {
        view = new CCEGLView();
        view->Create(1024, 600);
    }
    return view;
}

static void pushAndDrain(ccTouchPhase phase, int id, float x, float y) {
    CCEGLView* view = viewOrCreate();
    view->pushTouch(phase, id, x, y);
    view->drainInputQueue();
}

void touchBegan(int id, float x, float y) { pushAndDrain(kCCTouchPhaseBegan, id, x, y); }
void touchMoved(int id, float x, float y) { pushAndDrain(kCCTouchPhaseMoved, id, x, y); }
void touchEnded(int id, float x, float y) { pushAndDrain(kCCTouchPhaseEnded, id, x, y); }
void touchCancelled(int id, float x, float y) { pushAndDrain(kCCTouchPhaseCancelled, id, x, y); }

// Passes all points to the view in one call, so they arrive as one multi-touch event. This goes
// round the input queue, unlike touchBegan and its siblings, which send one point each.
void touches(ccTouchPhase phase, const std::vector<TouchPoint>& points) {
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const TouchPoint& p : points) {
        ids.push_back(p.id);
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    viewOrCreate()->handleTouches(phase, static_cast<int>(points.size()), ids.data(), xs.data(), ys.data());
}

CCPoint viewCentreOf(CCNode* node) {
    CCRect box = worldBoundingBox(node);
    CCPoint centre(box.getMidX(), box.getMidY());
    // The box is in world space with y up, while touches use screen coordinates with y down.
    return CCDirector::sharedDirector()->convertToUI(centre);
}

void tap(CCNode* node) {
    // The point is worked out once, so the touch ends where it began even if the node moves when
    // pressed.
    CCPoint p = viewCentreOf(node);
    tapAt(p.x, p.y);
}

void tapAt(float x, float y) {
    touchBegan(0, x, y);
    touchEnded(0, x, y);
}

// Leaves touch 0 down; a test has to end it with release or touchEnded.
void press(CCNode* node) {
    CCPoint p = viewCentreOf(node);
    touchBegan(0, p.x, p.y);
}

void release(float x, float y) { touchEnded(0, x, y); }

void drag(const CCPoint& from, const CCPoint& to, int steps) {
    touchBegan(0, from.x, from.y);
    // Fewer than one step becomes a single move straight to the end, which also avoids dividing by
    // zero.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        // t runs from 1/steps to 1. From x = 0 to x = 100 in 4 steps the moves go to 25, 50, 75
        // and 100, and the touch then ends at 100.
        float t = static_cast<float>(i) / steps;
        touchMoved(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    }
    touchEnded(0, to.x, to.y);
}

void pressBack() {
    CCEGLView* view = viewOrCreate();
    view->pushKey(kCCKeyBack);
    view->drainInputQueue();
}

void pressMenu() {
    CCEGLView* view = viewOrCreate();
    view->pushKey(kCCKeyMenu);
    view->drainInputQueue();
}

void insertText(const std::string& utf8) {
    CCEGLView* view = viewOrCreate();
    view->pushText(utf8);
    view->drainInputQueue();
}

void deleteBackward() {
    CCEGLView* view = viewOrCreate();
    view->pushDeleteBackward();
    view->drainInputQueue();
}

// Return travels as text input, not as a key.
void pressReturn() { insertText("\n"); }

// ---- inspection

CCScene* runningScene() { return CCDirector::sharedDirector()->getRunningScene(); }
std::vector<CCScene*> sceneStack() { return CCDirector::sharedDirector()->getSceneStack(); }
unsigned int stackDepth() { return CCDirector::sharedDirector()->getSceneStackDepth(); }
CCTransitionScene* runningTransition() { return CCDirector::sharedDirector()->getRunningTransition(); }
CCNode* notificationNode() { return CCDirector::sharedDirector()->getNotificationNode(); }

// Adds a node before its children and the children in array order, so results come in tree order.
// A null node ends the recursion, which also covers a transition that lacks one of its scenes.
static void collect(CCNode* node, const std::function<bool(CCNode*)>& predicate, std::vector<CCNode*>& out) {
    if (!node) return;
    if (predicate(node)) out.push_back(node);
    CCArray* children = node->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        collect(static_cast<CCNode*>(children->objectAtIndex(i)), predicate, out);
    }
    // A running transition shows scenes that are not its children.
    if (CCTransitionScene* transition = dynamic_cast<CCTransitionScene*>(node)) {
        collect(transition->getOutScene(), predicate, out);
        collect(transition->getInScene(), predicate, out);
    }
}

std::vector<CCNode*> findNodes(CCNode* root, const std::function<bool(CCNode*)>& predicate) {
    std::vector<CCNode*> out;
    collect(root, predicate, out);
    return out;
}

CCNode* findNodeByTag(CCNode* root, int tag) {
    std::vector<CCNode*> found = findNodes(root, [tag](CCNode* n) { return n->getTag() == tag; });
    // With duplicate tags the first in tree order wins; the root itself can match.
    return found.empty() ? nullptr : found.front();
}

CCRect worldBoundingBox(CCNode* node) {
    if (!node) return CCRectZero;
    // The qualified call skips overrides in subclasses and takes the size stored in the node
    // itself.
    CCSize size = node->CCNode::getContentSize();
    // The result is the upright box around the transformed corners: a 100 x 50 node turned by 90
    // degrees gives 50 x 100.
    return CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), node->nodeToWorldTransform());
}

// Looks only at the visible flags up to the root, not at opacity or position. A null node counts
// as not visible.
bool isVisibleWithAncestors(CCNode* node) {
    for (CCNode* n = node; n; n = n->getParent()) {
        if (!n->getIsVisible()) return false;
    }
    return node != nullptr;
}

std::vector<CCTouchRegistration> touchRegistrations() {
    return CCTouchDispatcher::sharedDispatcher()->registrations();
}

bool touchRegistrationOf(CCTouchDelegate* delegate, CCTouchRegistration* out) {
    for (const CCTouchRegistration& r : touchRegistrations()) {
        if (r.delegate == delegate) {
            // out may be null when only the yes or no matters, and it is left alone when nothing
            // matches.
            if (out) *out = r;
            return true;
        }
    }
    return false;
}

std::vector<CCAction*> actionsOf(CCNode* node) {
    // The manager may be absent, for example after a reset; that reads as no actions.
    CCActionManager* manager = CCActionManager::existingManager();
    return manager ? manager->actionsForTarget(node) : std::vector<CCAction*>();
}

std::vector<CCTimerInfo> timersOf(CCNode* node) {
    CCScheduler* scheduler = CCScheduler::existingScheduler();
    return scheduler ? scheduler->timersForTarget(node) : std::vector<CCTimerInfo>();
}

bool hasUpdate(CCNode* node) {
    CCScheduler* scheduler = CCScheduler::existingScheduler();
    return scheduler && scheduler->hasUpdate(node);
}

}  // namespace testing
}  // namespace cocos2d
