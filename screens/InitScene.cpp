/*
 * Loads the assets shared by the whole run behind a still picture, then moves on to the intro.
 * InitScene only puts up the picture; the work waits in InitLayer until the scene has fully
 * arrived and a short delay has passed. loadEverything then runs in one blocking call: levels,
 * sprite frames, two permanent textures, sounds, and last the scene change.
 */
#include "InitScene.h"

#include <string>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CCTransition.h"
#include "DataController.h"
#include "IntroScene.h"
#include "SimpleAudioEngine.h"
#include "ScreenLayer.h"

using namespace cocos2d;

// The extern declaration in the header is what makes this const array visible to other sources,
// and its size must match this one. A list shorter than 24 would end in null entries, which the
// preload loop would pass on.
const char* const kStartupEffects[24] = {
    "BallHole.ogg",  "Sand.ogg",         "Ground.ogg",         "Put.ogg",          "Water.ogg",
    "Hit.ogg",       "ButtonSound.ogg",  "Achievement.ogg",    "Message.ogg",      "SuperShot.ogg",
    "Tinge.ogg",     "Applause.ogg",     "Hurt.ogg",           "Special.ogg",      "IceHitTarget.ogg",
    "HazardSwap.ogg", "StickyHitTarget.ogg", "StickyHit.ogg",  "AirBrakes2.ogg",   "Mulligan.ogg",
    "LockAndLoad.ogg", "FullPowerFinal.ogg", "Nitro.ogg",       "Purchase.ogg",
};

bool InitScene::init() {
    if (!CCScene::init()) return false;
    InitLayer* layer = addScreenLayer<InitLayer>(this);
    if (!layer) return true;

    CCSize win = CCDirector::sharedDirector()->getWinSize();
    if (CCSprite* loading = CCSprite::spriteWithFile("InitLoading.png")) {
        loading->setPosition(ccp(win.width / 2, win.height / 2));
        layer->addChild(loading);
    }
    return true;
}

bool InitLayer::init() { return CCLayer::init(); }

void InitLayer::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    // The delay hands control back to the main loop, so the loading picture can be drawn before
    // loadEverything blocks it.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.01f),
                                  CCCallFunc::actionWithTarget(this, callfunc_selector(InitLayer::loadEverything)),
                                  nullptr));
}

void InitLayer::loadEverything() {
    DataController::initLevels();

    // An empty resource path selects the -hd sheet; any other path selects the plain one.
    const char* sheet = std::string(DataController::getResourcePath()).empty() ? "MainSpriteSheet-hd.plist"
                                                                                : "MainSpriteSheet.plist";
    // Sprites made by frame name on later screens, such as the loading card and the menu buttons,
    // rely on the frames registered here.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);

    // Kept for the whole run: one more reference each, never released, so that dropping unused
    // textures later never drops them.
    for (const char* kept : {"MainSpriteSheet.png", "schoolhouse_0.png"})
        if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(kept)) texture->retain();

    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    for (const char* effect : kStartupEffects) audio->preloadEffect(CCFileUtils::fullPath(effect).c_str());
    audio->preloadBackgroundMusic(CCFileUtils::fullPath("PellTheme.ogg").c_str());

    IntroScene* intro = makeScreen<IntroScene>();
    // Without an intro the scene is not replaced and the loading picture stays up.
    if (!intro) return;
    CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(0.2f, intro));
}
