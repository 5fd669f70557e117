/*
 * Sizes a node to the director's window and anchors its centre, while its position still places
 * the lower-left corner; entering sets m_bHasEverRun before the children enter.
 */
#include "CCScene.h"

#include "CCDirector.h"

namespace cocos2d {

CCScene::CCScene() {
    m_bIsRelativeAnchorPoint = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene* CCScene::node() {
    CCScene* scene = new CCScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool CCScene::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

void CCScene::onEnter() {
    m_bHasEverRun = true;
    CCNode::onEnter();
}

}  // namespace cocos2d
