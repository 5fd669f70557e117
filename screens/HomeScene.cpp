// PLACEHOLDER until the home screen is built: an empty scene with one empty layer.
#include "HomeScene.h"

bool HomeScene::init() {
    if (!CCScene::init()) return false;
    HomeLayer* layer = new HomeLayer();
    if (!layer->init()) {
        delete layer;
        return true;
    }
    layer->autorelease();
    addChild(layer);
    return true;
}

bool HomeLayer::init() { return CCLayer::init(); }
