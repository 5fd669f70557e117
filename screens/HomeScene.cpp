// PLACEHOLDER until the home screen is built: an empty scene with one empty layer.
#include "HomeScene.h"

#include "ScreenLayer.h"

bool HomeScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<HomeLayer>(this);
    return true;
}

bool HomeLayer::init() { return CCLayer::init(); }
