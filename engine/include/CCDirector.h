// The director: the scene stack, the frame, pause and resume, the notification node.
//
// Scene changes: replaceScene, pushScene and popScene act on the stack at once (push adds on
// top, replace swaps the top, pop removes the top); the running scene switches only at the start
// of the next frame, so several changes in one handler compose and a handler may go on using its
// scene after popScene. At the switch (old = running, new = top of the stack):
//  - old gets onExit, plus cleanup and release when it is no longer on the stack (no cleanup
//    when it lies under the new top: it must come back intact);
//  - new gets onEnter and at once onEnterTransitionDidFinish; a transition instead takes old as
//    its out-scene (see CCTransition.h);
//  - a scene that left the stack without ever running is only released; one that ran before
//    (pushed over) is cleaned up and released.
// An empty stack at the switch ends the director: the running scene exits and is cleaned up,
// CCUserDefault::purgeSharedUserDefault() writes the store, and the run loop returns 0.
//
// Frame order: pending scene change -> scheduler pass (none while paused) -> visit the running
// scene -> visit the notification node -> present -> drain the autorelease pool.
#pragma once

#include <vector>

#include "CCGeometry.h"
#include "CCObject.h"
#include "CCRenderer.h"

namespace cocos2d {

class CCNode;
class CCScene;
class CCEGLView;
class CCTransitionScene;

typedef enum {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 3,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
} ccDirectorProjection;

class CCDirector : public CCObject {
public:
    static CCDirector* sharedDirector();
    static CCDirector* existingDirector();
    // Drops the director with its stack, running scene and notification node (tests).
    static void purgeSharedDirector();

    // ---- set-up (values stored)
    void setProjection(ccDirectorProjection projection) { m_eProjection = projection; }
    ccDirectorProjection getProjection() const { return m_eProjection; }
    void setDepthTest(bool on) { m_bDepthTest = on; }
    bool getDepthTest() const { return m_bDepthTest; }
    void setOpenGLView(CCEGLView* view) { m_pOpenGLView = view; }
    CCEGLView* getOpenGLView() const { return m_pOpenGLView; }
    void setAnimationInterval(double interval) { m_dAnimationInterval = interval; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    void setDisplayFPS(bool on) { m_bDisplayFPS = on; }
    bool isDisplayFPS() const { return m_bDisplayFPS; }

    // ---- sizes: the design frame of 1024 x 600 points at content scale 1
    CCSize getWinSize() const;
    CCSize getWinSizeInPixels() const;
    CCSize getDisplaySizeInPixels() const;
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    void setContentScaleFactor(float factor) { m_fContentScaleFactor = factor; }
    // View (y down) -> GL (y up) and back: (x, 600 - y).
    CCPoint convertToGL(const CCPoint& viewPoint) const;
    CCPoint convertToUI(const CCPoint& glPoint) const;

    // ---- scenes
    void runWithScene(CCScene* scene);
    void replaceScene(CCScene* scene);
    void pushScene(CCScene* scene);
    void popScene();
    // Replaces the whole stack with one scene (nothing left underneath it).
    void replaceAllScenes(CCScene* scene);
    CCScene* getRunningScene() const { return m_pRunningScene; }
    unsigned int getSceneStackDepth() const { return static_cast<unsigned int>(m_stack.size()); }
    const std::vector<CCScene*>& getSceneStack() const { return m_stack; }
    bool isSceneInStack(const CCScene* scene) const;
    // The transition that is running (or about to start at the next frame), else null.
    CCTransitionScene* getRunningTransition() const;
    bool isTransitionRunning() const { return getRunningTransition() != nullptr; }
    // Called by a transition at its end: the in-scene takes its place on the stack and as the
    // running scene.
    void transitionFinished(CCTransitionScene* transition, CCScene* inScene);
    // The in-scene takes the transition's place on the stack only (a transition covered before
    // its end).
    void replaceTransitionInStack(CCTransitionScene* transition, CCScene* inScene);

    // Ends the director at the next frame, as if the last scene were popped.
    void end();
    bool hasEnded() const { return m_bEnded; }
    bool isEndRequested() const { return m_bEndRequested; }

    // ---- pause: no scheduler pass (no updates, timers or actions); frames at most every 250 ms.
    void pause();
    void resume();  // no change when not paused; the next frame's dt is 0
    bool isPaused() const { return m_bPaused; }

    // ---- notification node: visited after the running scene, never entered by the director and
    // untouched by scene changes.
    void setNotificationNode(CCNode* node);  // retains
    CCNode* getNotificationNode() const { return m_pNotificationNode; }

    // ---- drawing
    void setRenderer(CCRenderer* renderer);  // not owned; null restores the null renderer
    CCRenderer* getRenderer() const { return m_pRenderer; }

    // ---- the frame
    // One frame with this dt (the loop and the test driver call it).
    void drawScene(ccTime dt);
    // One step of a frame that is not drawn: the pending scene change, the scheduler pass with
    // this dt and the autorelease pool, with no drawing and no present. The loop runs these when
    // the screen shows fewer frames than the animation interval asks for.
    void stepWithoutDrawing(ccTime dt);
    // Real-time dt for the frame starting now: seconds since the last frame, at most 0.1 s, and
    // 0 for the first frame and the first one after resume.
    ccTime calculateDeltaTime(double nowSeconds);
    bool isNextDeltaTimeZero() const { return m_bNextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool zero) { m_bNextDeltaTimeZero = zero; }
    unsigned long getFrameCount() const { return m_uFrames; }

    // Applies a pending scene change now (the start of drawScene does it).
    void applyPendingSceneChange();

private:
    CCDirector();
    ~CCDirector() override;
    void dropFromStack(CCScene* scene);  // the stack's reference moves to m_dropped
    void setRunningScene(CCScene* scene);
    void performEnd();

    std::vector<CCScene*> m_stack;    // retained
    std::vector<CCScene*> m_dropped;  // left the stack since the last switch; retained
    CCScene* m_pRunningScene;         // retained apart from the stack
    CCNode* m_pNotificationNode;
    CCRenderer* m_pRenderer;
    CCNullRenderer m_nullRenderer;
    CCEGLView* m_pOpenGLView;
    ccDirectorProjection m_eProjection;
    bool m_bDepthTest;
    bool m_bDisplayFPS;
    double m_dAnimationInterval;
    float m_fContentScaleFactor;
    bool m_bPaused;
    bool m_bNextDeltaTimeZero;
    bool m_bEndRequested;
    bool m_bEnded;
    bool m_bHaveLastTime;
    double m_dLastTime;
    unsigned long m_uFrames;
};

}  // namespace cocos2d
