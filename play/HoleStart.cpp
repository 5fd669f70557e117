#include "HoleStart.h"

#include "BackgroundLayer.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HoleOverlay.h"
#include "OverlayLayer.h"

using namespace cocos2d;

CCScene* play::makeHoleScene(const ScreenArgs&) {
    CCString* toLevel = DataController::getToLevel();
    CCString* toWorld = DataController::getToWorld();
    GameState* state = GameState::instance();
    // The heads-up display (held by the game state without a reference: the scene keeps it) and
    // the course background. A hole plays on without either when one cannot be built.
    HoleOverlay* overlay = OverlayLayer::node();
    state->setOverlayLayer(overlay);
    if (overlay) {
        overlay->setIsVisible(false);
        overlay->setScale(1.5f);
    }
    BackgroundLayer* background = new BackgroundLayer();
    if (toWorld && background->initWithWorld(toWorld)) {
        background->autorelease();
        state->setBackgroundLayer(background);
    } else {
        background->release();
        state->setBackgroundLayer(nullptr);
    }

    if (toLevel && toWorld && state->loadLevel(toLevel, toWorld)) {
        if (overlay) overlay->setStroke(state->getLevelShotsTaken());
        if (GameScene* scene = GameScene::node()) return scene;
    }
    state->setOverlayLayer(nullptr);
    state->setBackgroundLayer(nullptr);
    return nullptr;
}
