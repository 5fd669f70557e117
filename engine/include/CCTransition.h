// Scene transitions. A transition is a scene that stands on the director's stack in place of its
// in-scene while it runs (getRunningScene() returns it):
//  - at its start the director hands it the scene that was running (the out-scene, which keeps
//    running) and it enters the in-scene, so both tick during the transition;
//  - at its end the out-scene gets onExit (and cleanup and release when it is no longer on the
//    stack), the in-scene takes the transition's place on the stack and as the running scene,
//    and then gets onEnterTransitionDidFinish.
// No touch or keypad input is dispatched while a transition runs.
#pragma once

#include "CCScene.h"
#include "ccTypes.h"

namespace cocos2d {

class CCTransitionScene : public CCScene {
public:
    CCTransitionScene();
    ~CCTransitionScene() override;
    static CCTransitionScene* transitionWithDuration(ccTime t, CCScene* scene);
    virtual bool initWithDuration(ccTime t, CCScene* scene);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;
    void draw() override;

    // The director calls this right before entering the transition.
    void setOutScene(CCScene* scene);
    CCScene* getInScene() { return m_pInScene; }
    CCScene* getOutScene() { return m_pOutScene; }
    ccTime getDuration() const { return m_fDuration; }
    ccTime getElapsed() const { return m_fElapsed; }
    float getProgress() const;  // 0..1
    bool isFinished() const { return m_bFinished; }

    // Advances the transition (scheduled every frame while it runs).
    void step(ccTime dt);
    // Ends it at once (what the last step does).
    void finish();

protected:
    // Hooks for drawing: the default shows the out-scene for the first half, the in-scene after.
    virtual void drawScenes();
    // The out-scene exits (with cleanup when it is no longer on the stack) and is let go.
    void leaveOutScene();

    CCScene* m_pInScene;   // retained
    CCScene* m_pOutScene;  // retained while the transition holds it
    ccTime m_fDuration;
    ccTime m_fElapsed;
    bool m_bFinished;
    bool m_bHandedOver;  // finished normally: the in-scene belongs to the director now
};

// Through a colour (black by default): the out-scene under a cover rising to opaque during the
// first half, then the in-scene under the cover falling to clear.
class CCTransitionFade : public CCTransitionScene {
public:
    static CCTransitionFade* transitionWithDuration(ccTime duration, CCScene* scene);
    static CCTransitionFade* transitionWithDuration(ccTime duration, CCScene* scene, const ccColor3B& color);
    bool initWithDuration(ccTime duration, CCScene* scene) override;
    bool initWithDuration(ccTime duration, CCScene* scene, const ccColor3B& color);
    // Opacity of the cover now (0..255).
    GLubyte getCoverOpacity() const;
    const ccColor3B& getColor() const { return m_tColor; }

protected:
    void drawScenes() override;
    ccColor3B m_tColor;
};

}  // namespace cocos2d
