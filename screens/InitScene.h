// The start-up screen: a still loading image while the level list and every asset the whole run
// shares are loaded in one step, then a 0.2 s fade to the intro.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class InitScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class InitLayer : public cocos2d::CCLayer {
public:
    bool init() override;
    void onEnterTransitionDidFinish() override;
    // Loads the level list, the main sprite sheet, the two kept textures, the sound effects and
    // the theme, then replaces the scene with the intro.
    virtual void loadEverything();
};

// The effects every screen may play, preloaded at start-up in this order.
extern const char* const kStartupEffects[24];
