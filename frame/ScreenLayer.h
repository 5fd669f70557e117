// Every screen is a scene holding one layer. The scene's init runs the base init and then this:
// the layer is made with new and its own init; a layer whose init fails is deleted and left out,
// otherwise it is autoreleased and added as the scene's only child.
#pragma once

#include "CCScene.h"

// The added layer, or null when its init failed.
template <class Layer>
Layer* addScreenLayer(cocos2d::CCScene* scene) {
    Layer* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    scene->addChild(layer);
    return layer;
}

// A new screen for whoever shows it: made with new and init, then autoreleased; null (and
// nothing left behind) when its init failed.
template <class Scene>
Scene* makeScreen() {
    Scene* scene = new Scene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}
