/*
 * A node sized to the design window that listens for touches and keys only while it runs. The two
 * enabled flags record what is wanted; onEnter and onExit turn them into registrations, and the
 * setters do so at once on a running layer.
 */
#include "CCLayer.h"

#include "CCDirector.h"
#include "CCKeypadDispatcher.h"
#include "CCTouchDispatcher.h"

namespace cocos2d {

CCLayer::CCLayer() : m_bIsTouchEnabled(false), m_bIsKeypadEnabled(false) {
    m_bIsRelativeAnchorPoint = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer() {}

CCLayer* CCLayer::node() {
    CCLayer* layer = new CCLayer();
    if (layer->init()) {
        // The caller must retain the layer to keep it past the pool's next pop.
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCLayer::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

void CCLayer::setIsTouchEnabled(bool enabled) {
    // Returning on an unchanged value avoids registering or removing twice.
    if (m_bIsTouchEnabled == enabled) return;
    m_bIsTouchEnabled = enabled;
    if (m_bIsRunning) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else {
            CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
        }
    }
}

void CCLayer::setIsKeypadEnabled(bool enabled) {
    if (m_bIsKeypadEnabled == enabled) return;
    m_bIsKeypadEnabled = enabled;
    if (m_bIsRunning) {
        if (enabled) {
            CCKeypadDispatcher::sharedDispatcher()->addDelegate(this);
        } else {
            CCKeypadDispatcher::sharedDispatcher()->removeDelegate(this);
        }
    }
}

void CCLayer::onEnter() {
    // Touches are registered before CCNode::onEnter enters the children and keys after it, so
    // child layers come before their parent in the keypad order.
    if (m_bIsTouchEnabled) registerWithTouchDispatcher();
    CCNode::onEnter();
    if (m_bIsKeypadEnabled) CCKeypadDispatcher::sharedDispatcher()->addDelegate(this);
}

void CCLayer::onExit() {
    if (m_bIsTouchEnabled) CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (m_bIsKeypadEnabled) CCKeypadDispatcher::sharedDispatcher()->removeDelegate(this);
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish() { CCNode::onEnterTransitionDidFinish(); }

}  // namespace cocos2d
