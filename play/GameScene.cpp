/*
 * Puts the background, hole and display held by the game state into one scene, and runs play from
 * the world layer. While that layer is on stage, its update hands each frame's time to
 * GameState::tick, and one finger at a time drags the view. The touch callbacks share a tracked id
 * and its age: a new touch claims the id, moves and ends of other fingers are ignored, and its own
 * end or cancel frees it.
 */
#include "GameScene.h"

#include "GameState.h"
#include "HoleOverlay.h"

using namespace cocos2d;

GameScene* GameScene::node() {
    GameScene* scene = new GameScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool GameScene::init() {
    if (!CCScene::init()) return false;
    GameState* state = GameState::instance();
    // Background behind, the hole in the middle, the heads-up display in front (each when there).
    if (state->getBackgroundLayer()) addChild(state->getBackgroundLayer());
    if (state->getLayer()) addChild(state->getLayer());
    if (state->getOverlayLayer()) addChild(state->getOverlayLayer());
    return true;
}

// ---------------------------------------------------------------------------------------------

GameLayer::GameLayer() : m_nTrackedTouch(-1), m_fTouchAge(0) {}

GameLayer::~GameLayer() { CCLog("~GameLayer"); }

GameLayer* GameLayer::node() {
    GameLayer* layer = new GameLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::init() { return CCLayer::init(); }

void GameLayer::onEnter() {
    m_nTrackedTouch = -1;
    m_fTouchAge = 0;
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 1100, true);
    scheduleUpdateWithPriority(1);
    CCLayer::onEnter();
}

void GameLayer::onExit() {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    unscheduleUpdate();
    CCLayer::onExit();
}

void GameLayer::update(ccTime dt) {
    GameState::instance()->tick(dt);
    if (m_nTrackedTouch != -1) m_fTouchAge += dt;
}

bool GameLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // A second finger is refused while one is tracked, but after 10 seconds a new touch takes
    // over, so a lost end event cannot lock the view for good.
    if (m_nTrackedTouch != -1 && m_fTouchAge < 10.0f) return false;
    m_nTrackedTouch = touch->getID();
    m_fTouchAge = 0;
    CCDirector::sharedDirector()->resume();
    GameState::instance()->setIsAlteringView(true);
    // Zero means no start yet on that axis: the first move fills in its own point and so shifts
    // nothing.
    m_tDragStart = CCPoint(0, 0);
    return true;
}

void GameLayer::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (touch->getID() != m_nTrackedTouch) return;
    CCPoint q = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    float s = getScale();
    if (m_tDragStart.x == 0) m_tDragStart.x = q.x;
    if (m_tDragStart.y == 0) m_tDragStart.y = q.y;
    // The gain is 2 at scale 1; at scale 2 it is 2 * (2 - 1 / 1.5), about 2.67.
    float gain = 2.0f * (s + (1.0f - s) / 1.5f);
    CCPoint proposed = getPosition() + (q - m_tDragStart) * gain;
    setPosition(GameState::instance()->translateToMaxViewableCoordinate(proposed));
    m_tDragStart = q;
}

void GameLayer::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (touch->getID() != m_nTrackedTouch) return;
    m_nTrackedTouch = -1;
    m_fTouchAge = 0;
}

void GameLayer::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (touch->getID() != m_nTrackedTouch) return;
    m_nTrackedTouch = -1;
    m_fTouchAge = 0;
}
