/*
 * Keeps the scene stack and runs the frame. Pushing, replacing and popping only edit m_stack and
 * move removed scenes to m_dropped; applyPendingSceneChange, run at the start of the next step,
 * compares the top of the stack with m_pRunningScene and makes the exits, entries and cleanups.
 * The stack, the dropped list and m_pRunningScene hold separate references, so one scene may be
 * counted several times. An empty stack after a scene has run, or a call to end(), leads to
 * performEnd.
 */
#include "CCDirector.h"

#include <algorithm>

#include "CCAutoreleasePool.h"
#include "CCEGLView.h"
#include "CCLog.h"
#include "CCNode.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCTransition.h"
#if __has_include("CCUserDefault.h")
#include "CCUserDefault.h"
#define ENGINE_CORE_HAS_USER_DEFAULT 1
#endif

namespace cocos2d {

static CCDirector* s_sharedDirector = nullptr;
// CCEGLView.cpp repeats 1024 and 600 as literals in its scaling, so both places must change
// together.
static const float kDesignWidth = 1024.0f;
static const float kDesignHeight = 600.0f;

CCDirector* CCDirector::sharedDirector() {
    if (!s_sharedDirector) s_sharedDirector = new CCDirector();
    return s_sharedDirector;
}

CCDirector* CCDirector::existingDirector() { return s_sharedDirector; }

// Scene callbacks may push new scenes while the old ones leave, so the purge repeats for up to
// eight rounds until nothing is left. Members are emptied into locals before the callbacks run,
// which keeps the loops valid when a callback edits the stack.
void CCDirector::purgeSharedDirector() {
    CCDirector* director = s_sharedDirector;
    if (!director) return;
    // Scenes may call back into the director while they leave; it stays reachable until then.
    for (int round = 0; round < 8; ++round) {
        CCScene* running = director->m_pRunningScene;
        director->m_pRunningScene = nullptr;
        if (running) {
            if (running->getIsRunning()) running->onExit();
            running->cleanup();
            running->release();
        }
        std::vector<CCScene*> stack;
        stack.swap(director->m_stack);
        std::vector<CCScene*> dropped;
        dropped.swap(director->m_dropped);
        for (CCScene* scene : stack) {
            if (scene->hasEverRun()) scene->cleanup();
            scene->release();
        }
        for (CCScene* scene : dropped) scene->release();
        if (!director->m_pRunningScene && director->m_stack.empty() && director->m_dropped.empty()) break;
    }
    CCNode* notification = director->m_pNotificationNode;
    director->m_pNotificationNode = nullptr;
    if (notification) {
        notification->cleanup();
        notification->release();
    }
    s_sharedDirector = nullptr;
    director->release();
}

CCDirector::CCDirector()
    : m_pRunningScene(nullptr),
      m_pNotificationNode(nullptr),
      m_pRenderer(&m_nullRenderer),
      m_pOpenGLView(nullptr),
      m_eProjection(kCCDirectorProjectionDefault),
      m_bDepthTest(true),
      m_bDisplayFPS(false),
      m_dAnimationInterval(1.0 / 60),
      m_fContentScaleFactor(1.0f),
      m_bPaused(false),
      m_bNextDeltaTimeZero(false),
      m_bEndRequested(false),
      m_bEnded(false),
      m_bHaveLastTime(false),
      m_dLastTime(0),
      m_uFrames(0) {}

CCDirector::~CCDirector() {
    CC_SAFE_RELEASE(m_pRunningScene);
    for (CCScene* scene : m_stack) scene->release();
    for (CCScene* scene : m_dropped) scene->release();
    CC_SAFE_RELEASE(m_pNotificationNode);
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

// ---- sizes

CCSize CCDirector::getWinSize() const { return CCSize(kDesignWidth, kDesignHeight); }
CCSize CCDirector::getWinSizeInPixels() const {
    return CCSize(kDesignWidth * m_fContentScaleFactor, kDesignHeight * m_fContentScaleFactor);
}
CCSize CCDirector::getDisplaySizeInPixels() const { return getWinSizeInPixels(); }

// Flips y between a top-left and a bottom-left origin: (100, 50) becomes (100, 550). The flip is
// its own inverse, so convertToUI does the same sum.
CCPoint CCDirector::convertToGL(const CCPoint& viewPoint) const {
    return CCPoint(viewPoint.x, kDesignHeight - viewPoint.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) const {
    return CCPoint(glPoint.x, kDesignHeight - glPoint.y);
}

// ---- scene stack

bool CCDirector::isSceneInStack(const CCScene* scene) const {
    return scene && std::find(m_stack.begin(), m_stack.end(), scene) != m_stack.end();
}

void CCDirector::runWithScene(CCScene* scene) {
    if (!scene) {
        CCLog("CCDirector::runWithScene: no scene given; ignored");
        return;
    }
    if (!m_stack.empty() || m_pRunningScene) {
        CCLog("CCDirector::runWithScene: a scene already runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void CCDirector::pushScene(CCScene* scene) {
    if (!scene) {
        CCLog("CCDirector::pushScene: no scene given; ignored");
        return;
    }
    scene->retain();
    m_stack.push_back(scene);
}

// The stack's reference to the old top moves to m_dropped instead of being released, so a scene
// that replaces itself from its own callback stays alive until a later step.
void CCDirector::replaceScene(CCScene* scene) {
    if (!scene) {
        CCLog("CCDirector::replaceScene: no scene given; ignored");
        return;
    }
    if (m_stack.empty()) {
        pushScene(scene);
        return;
    }
    scene->retain();
    CCScene* top = m_stack.back();
    m_stack.back() = scene;
    m_dropped.push_back(top);
}

void CCDirector::popScene() {
    if (m_stack.empty()) {
        CCLog("CCDirector::popScene: no scene to pop; ignored");
        return;
    }
    // Popping the last scene leaves the stack empty, which the next step takes as the end.
    dropFromStack(m_stack.back());
}

void CCDirector::replaceAllScenes(CCScene* scene) {
    if (!scene) {
        CCLog("CCDirector::replaceAllScenes: no scene given; ignored");
        return;
    }
    scene->retain();
    while (!m_stack.empty()) dropFromStack(m_stack.back());
    m_stack.push_back(scene);
}

void CCDirector::dropFromStack(CCScene* scene) {
    auto it = std::find(m_stack.rbegin(), m_stack.rend(), scene);
    if (it == m_stack.rend()) return;
    // A reverse iterator's base() is one past its element, hence the std::next. With a stack of A,
    // B, A, dropping A erases index 2, the topmost copy, and leaves A, B.
    m_stack.erase(std::next(it).base());
    m_dropped.push_back(scene);
}

// The top of the stack is checked first, so a transition counts from the moment it is pushed,
// before the next step enters it.
CCTransitionScene* CCDirector::getRunningTransition() const {
    if (!m_stack.empty()) {
        CCTransitionScene* top = dynamic_cast<CCTransitionScene*>(m_stack.back());
        if (top && !top->isFinished()) return top;
    }
    CCTransitionScene* running = dynamic_cast<CCTransitionScene*>(m_pRunningScene);
    if (running && !running->isFinished()) return running;
    return nullptr;
}

// Puts inScene in the transition's place both in the stack and as the running scene. When the
// transition was the top, the two then match, so applyPendingSceneChange sees no switch and does
// not enter inScene again.
void CCDirector::transitionFinished(CCTransitionScene* transition, CCScene* inScene) {
    if (!transition || !inScene) return;
    replaceTransitionInStack(transition, inScene);
    if (m_pRunningScene == transition) {
        inScene->retain();
        m_pRunningScene = inScene;
        transition->release();
    }
}

void CCDirector::replaceTransitionInStack(CCTransitionScene* transition, CCScene* inScene) {
    if (!transition || !inScene) return;
    for (CCScene*& slot : m_stack) {
        if (slot == transition) {
            inScene->retain();
            slot = inScene;
            // The stack's reference to the transition goes away after the switch step.
            m_dropped.push_back(transition);
        }
    }
}

void CCDirector::applyPendingSceneChange() {
    if (m_bEnded) return;
    CCScene* top = m_stack.empty() ? nullptr : m_stack.back();
    // No top scene means the end only if something has run or been dropped; before the first push
    // the step simply goes on.
    if (m_bEndRequested || (!top && (m_pRunningScene || !m_dropped.empty()))) {
        performEnd();
        return;
    }
    CCScene* old = m_pRunningScene;
    if (top && top != old) {
        CCTransitionScene* transition = dynamic_cast<CCTransitionScene*>(top);
        // A transition that has already finished is entered like a plain scene.
        if (transition && transition->isFinished()) transition = nullptr;
        // No touch lives through a fade: the touches in progress are cancelled as it starts.
        if (transition && m_pOpenGLView) m_pOpenGLView->cancelTouchesInProgress();
        if (old) {
            if (transition) {
                // The old scene keeps running as the transition's out-scene until its end.
                transition->setOutScene(old);
            } else {
                if (old->getIsRunning()) old->onExit();
                // A scene covered by a push is still in the stack and must keep its state for its
                // return; one that was replaced or popped is cleaned up.
                if (!isSceneInStack(old)) old->cleanup();
            }
        }
        top->retain();
        m_pRunningScene = top;
        if (!top->getIsRunning()) top->onEnter();
        // onEnter may itself change the running scene, and then this call would reach a scene that
        // is no longer current.
        if (!transition && m_pRunningScene == top) top->onEnterTransitionDidFinish();
        if (old) old->release();
    }
    // Scenes that left the stack since the last switch.
    std::vector<CCScene*> dropped;
    dropped.swap(m_dropped);
    for (CCScene* scene : dropped) {
        // Cleanup is skipped for scenes still in use, for the old scene handled above and for
        // scenes that never ran. The release is unconditional, because each entry carries one
        // reference.
        if (scene != m_pRunningScene && scene != old && !isSceneInStack(scene) && !scene->getIsRunning() &&
            scene->hasEverRun()) {
            scene->cleanup();
        }
        scene->release();
    }
}

// Only sets a flag, so scene code can call it in the middle of a frame; the teardown waits for the
// next applyPendingSceneChange.
void CCDirector::end() { m_bEndRequested = true; }

void CCDirector::performEnd() {
    m_bEndRequested = false;
    // Set before the callbacks below, so a step started from one of them returns at once.
    m_bEnded = true;
    CCScene* running = m_pRunningScene;
    m_pRunningScene = nullptr;
    if (running) {
        if (running->getIsRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    std::vector<CCScene*> stack;
    stack.swap(m_stack);
    for (CCScene* scene : stack) {
        if (scene->hasEverRun()) scene->cleanup();
        scene->release();
    }
    std::vector<CCScene*> dropped;
    dropped.swap(m_dropped);
    for (CCScene* scene : dropped) scene->release();
#ifdef ENGINE_CORE_HAS_USER_DEFAULT
    CCUserDefault::purgeSharedUserDefault();
#endif
}

// ---- pause

void CCDirector::pause() {
    if (m_bPaused) return;
    m_bPaused = true;
}

void CCDirector::resume() {
    // A resume without a pause must not set the flag below, or it would swallow one frame's time.
    if (!m_bPaused) return;
    m_bPaused = false;
    m_bNextDeltaTimeZero = true;
}

// ---- notification node, renderer

void CCDirector::setNotificationNode(CCNode* node) {
    if (node == m_pNotificationNode) return;
    // The notification node is retained here but not entered; drawScene visits it after the
    // running scene, so it is drawn on top.
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

// Null selects the built-in null renderer, so drawScene needs no check. The renderer is not
// retained: its owner must reset it here before destroying it.
void CCDirector::setRenderer(CCRenderer* renderer) { m_pRenderer = renderer ? renderer : &m_nullRenderer; }

// ---- the frame

ccTime CCDirector::calculateDeltaTime(double nowSeconds) {
    ccTime dt = 0;
    // The first frame, and the first after a resume, report zero, so time spent paused does not
    // reach the scheduler.
    if (m_bNextDeltaTimeZero || !m_bHaveLastTime) {
        m_bNextDeltaTimeZero = false;
    } else {
        double delta = nowSeconds - m_dLastTime;
        if (delta < 0) delta = 0;
        // Caps a long stall: a gap of 2.5 s advances the game by only 0.1 s. A clock that jumps
        // back gives zero.
        if (delta > 0.1) delta = 0.1;
        dt = static_cast<ccTime>(delta);
    }
    m_dLastTime = nowSeconds;
    m_bHaveLastTime = true;
    return dt;
}

void CCDirector::stepWithoutDrawing(ccTime dt) {
    if (m_bEnded) return;
    // A callback may purge the director during the step; this reference keeps the object alive
    // until the last line.
    retain();
    applyPendingSceneChange();
    if (!m_bEnded && !m_bPaused) CCScheduler::sharedScheduler()->tick(dt);
    CCPoolManager::sharedPoolManager()->pop();
    release();
}

void CCDirector::drawScene(ccTime dt) {
    if (m_bEnded) return;
    retain();
    applyPendingSceneChange();
    if (!m_bEnded) {
        if (!m_bPaused) CCScheduler::sharedScheduler()->tick(dt);
        // The local copy makes beginFrame and endFrame go to the same renderer even if a visit
        // changes m_pRenderer.
        CCRenderer* renderer = m_pRenderer;
        renderer->beginFrame();
        if (m_pRunningScene) m_pRunningScene->visit();
        if (m_pNotificationNode) m_pNotificationNode->visit();
        renderer->endFrame();
        if (m_pOpenGLView) m_pOpenGLView->swapBuffers();
        ++m_uFrames;
    }
    CCPoolManager::sharedPoolManager()->pop();
    release();
}

void CCDirector::setRunningScene(CCScene* scene) {
    // Retaining first keeps the scene alive when it is the one already set. No onEnter or onExit
    // is called here.
    CC_SAFE_RETAIN(scene);
    CC_SAFE_RELEASE(m_pRunningScene);
    m_pRunningScene = scene;
}

}  // namespace cocos2d
