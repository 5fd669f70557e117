/*
 * Shows one scene giving way to another while itself running as a scene. It holds a reference on
 * both scenes: onEnter() starts the incoming one and schedules step(), which adds up time, while
 * drawing switches from the outgoing to the incoming picture halfway through. The run ends by one
 * of two routes, finish() when the time is up or onExit() when the director switches away early,
 * and m_bFinished keeps the teardown from being done twice. m_bHandedOver records that the
 * director has taken over the incoming scene, so cleanup() must leave it alone.
 */
#include "CCTransition.h"

#include "CCDirector.h"
#include "CCLog.h"

namespace cocos2d {

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr),
      m_pOutScene(nullptr),
      m_fDuration(0),
      m_fElapsed(0),
      m_bFinished(false),
      m_bHandedOver(false) {}

CCTransitionScene::~CCTransitionScene() {
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene* CCTransitionScene::transitionWithDuration(ccTime t, CCScene* scene) {
    CCTransitionScene* transition = new CCTransitionScene();
    if (transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool CCTransitionScene::initWithDuration(ccTime t, CCScene* scene) {
    // Accepting itself as the in-scene would make the transition retain itself, and its count
    // could then never reach zero.
    if (!scene || scene == this) {
        CCLog("CCTransitionScene: no scene to show; no transition");
        return false;
    }
    if (!CCScene::init()) return false;
    m_fDuration = t > 0 ? t : 0;
    // Retained before the old one is released, so passing the scene already held does not destroy
    // it.
    scene->retain();
    CC_SAFE_RELEASE(m_pInScene);
    m_pInScene = scene;
    return true;
}

void CCTransitionScene::setOutScene(CCScene* scene) {
    // A scene that is also the in-scene counts as no out-scene; otherwise leaveOutScene() would
    // stop the very scene that is meant to stay.
    if (scene == m_pInScene) scene = nullptr;
    if (scene == m_pOutScene) return;
    CC_SAFE_RETAIN(scene);
    CC_SAFE_RELEASE(m_pOutScene);
    m_pOutScene = scene;
}

float CCTransitionScene::getProgress() const {
    // Avoids dividing by zero: a transition without duration jumps from 0 to 1 when it finishes.
    if (m_fDuration <= 0) return m_bFinished ? 1.0f : 0.0f;
    float p = m_fElapsed / m_fDuration;
    return p < 0 ? 0 : (p > 1 ? 1 : p);
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    schedule(schedule_selector(CCTransitionScene::step));
    if (m_pInScene && !m_pInScene->getIsRunning()) m_pInScene->onEnter();
}

void CCTransitionScene::leaveOutScene() {
    CCScene* out = m_pOutScene;
    // The member is cleared first, so a nested call finds nothing to leave; the local pointer
    // carries the reference until the release at the end.
    m_pOutScene = nullptr;
    if (!out) return;
    if (out->getIsRunning()) out->onExit();
    // Replaced: it is done for; pushed over: it comes back intact when the top is popped.
    if (!CCDirector::sharedDirector()->isSceneInStack(out)) out->cleanup();
    out->release();
}

void CCTransitionScene::step(ccTime dt) {
    if (m_bFinished) return;
    m_fElapsed += dt;
    // The tolerance absorbs rounding in the summed steps: with a duration of 1, an elapsed 0.99995
    // ends now instead of one step later. A zero duration ends on the first step.
    if (m_fElapsed >= m_fDuration - 1e-4f) finish();
}

void CCTransitionScene::finish() {
    if (m_bFinished) return;
    m_bFinished = true;
    // The director may drop its reference during the hand-over, so the transition holds itself
    // until the last line.
    retain();
    unschedule(schedule_selector(CCTransitionScene::step));
    CCDirector* director = CCDirector::sharedDirector();
    leaveOutScene();

    CCScene* in = m_pInScene;
    in->retain();
    // Set before the director is called, so a cleanup() triggered from there already leaves the
    // in-scene alone.
    m_bHandedOver = true;
    director->transitionFinished(this, in);
    // The base versions are named directly, which bypasses the overrides below that deal with the
    // in-scene.
    CCScene::onExit();
    CCNode::cleanup();
    if (in->getIsRunning()) in->onEnterTransitionDidFinish();
    in->release();
    release();
}

void CCTransitionScene::onExit() {
    // The director switches away from this transition before it finished (or a transition over
    // it ends): the out-scene leaves now.
    CCScene::onExit();
    // After finish() the scenes are already dealt with, so only the base exit is left to do.
    if (m_bFinished) return;
    m_bFinished = true;
    unschedule(schedule_selector(CCTransitionScene::step));
    CCDirector* director = CCDirector::sharedDirector();
    leaveOutScene();
    if (m_pInScene && director->isSceneInStack(this)) {
        // Covered by a pushed scene: the in-scene stands on the stack in our place and comes
        // back when that scene is popped.
        m_bHandedOver = true;
        director->replaceTransitionInStack(this, m_pInScene);
    }
    // Balances the onEnter() call made in onEnter(); the scene gets it again when it comes back.
    if (m_pInScene && m_pInScene->getIsRunning()) m_pInScene->onExit();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    CCDirector* director = CCDirector::existingDirector();
    // The in-scene is cleaned here only if nobody else will use it: it was not handed over, has
    // run, is not on the stack and is not running.
    if (!m_bHandedOver && m_pInScene && m_pInScene->hasEverRun() && !(director && director->isSceneInStack(m_pInScene)) &&
        !m_pInScene->getIsRunning()) {
        m_pInScene->cleanup();
    }
}

void CCTransitionScene::visit() {
    if (!m_bIsVisible) return;
    drawScenes();
}

void CCTransitionScene::draw() {}

void CCTransitionScene::drawScenes() {
    // A hard cut: progress 0.49 still shows the out-scene, 0.5 shows the in-scene. Without an
    // out-scene the first half draws neither.
    if (getProgress() < 0.5f) {
        if (m_pOutScene) m_pOutScene->visit();
    } else if (m_pInScene) {
        m_pInScene->visit();
    }
}

// ---- fade

CCTransitionFade* CCTransitionFade::transitionWithDuration(ccTime duration, CCScene* scene) {
    return transitionWithDuration(duration, scene, ccc3(0, 0, 0));
}

CCTransitionFade* CCTransitionFade::transitionWithDuration(ccTime duration, CCScene* scene, const ccColor3B& color) {
    CCTransitionFade* transition = new CCTransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool CCTransitionFade::initWithDuration(ccTime duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccc3(0, 0, 0));
}

bool CCTransitionFade::initWithDuration(ccTime duration, CCScene* scene, const ccColor3B& color) {
    m_tColor = color;
    return CCTransitionScene::initWithDuration(duration, scene);
}

GLubyte CCTransitionFade::getCoverOpacity() const {
    float p = getProgress();
    // Rises to full cover at half time and falls again, hiding the cut between the scenes.
    // Progress 0.25 gives cover 0.5 and opacity 128; progress 0.5 gives 255.5, which is clamped to
    // 255.
    float cover = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    float value = cover * 255.0f + 0.5f;
    if (value < 0) value = 0;
    if (value > 255) value = 255;
    return static_cast<GLubyte>(value);
}

void CCTransitionFade::drawScenes() {
    // The scenes go first, because the quad has to lie on top of them.
    CCTransitionScene::drawScenes();
    CCRenderer* renderer = CCDirector::sharedDirector()->getRenderer();
    CCSize size = CCDirector::sharedDirector()->getWinSize();
    const CCPoint corners[4] = {CCPoint(0, 0), CCPoint(size.width, 0), CCPoint(size.width, size.height),
                                CCPoint(0, size.height)};
    renderer->fillQuad(corners, ccc4(m_tColor.r, m_tColor.g, m_tColor.b, getCoverOpacity()));
}

}  // namespace cocos2d
