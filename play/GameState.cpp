/*
 * Keeps the one game state, from its first use to shutdown, and holds the objects of the hole and
 * the course. instance() runs init on first use, which fills in empty containers; dropHole takes a
 * hole apart, and both clearGameLayer and shutdown build on it. Ownership is mixed: the ball, game
 * layer, background and containers are retained, the world and listener are deleted here, while
 * the golfer, flag, particles, arrow and display are plain pointers to nodes held elsewhere. The
 * remaining methods are small services: power-up counts, egg unlocks, shot markers and sounds.
 */
#include "GameState.h"

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "HoleOverlay.h"
#include "LevelPower.h"
#include "ManSprite.h"
#include "MyContactListener.h"
#include "MyParticleSystem.h"
#include "PowerUnlockLayer.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

// Built during static initialisation, before main runs, so the constructor only sets plain values
// and leaves engine calls to init().
GameState g_gameState;

}  // namespace

GameState::GameState()
    : m_bCanAdjust(false), m_nLevelShotsTaken(0), m_nHoleInOneCount(0), m_nLevelPar(0), m_bIsAlteringView(false),
      m_bIsRotatingLeft(false), m_bIsRotatingRight(false), m_bIsPaused(false), m_bIsFinished(false),
      m_bIsMultiplayerGame(false), m_bHasHitWater(false), m_bHasHitSand(false), m_bHasHitGreen(false),
      m_nNumberOfHazardsFrozen(0), m_pOverlayLayer(nullptr), m_pArrowSprite(nullptr), m_pGameLayer(nullptr),
      m_fLevelWidth(1024), m_fLevelHeight(1024), m_nNextWaterTag(100), m_pNitroParticles(nullptr),
      m_pHoleParticles(nullptr), m_pBackgroundLayer(nullptr), m_pPowerArray(nullptr), m_pPowerCopyArray(nullptr),
      m_pBoundaryList(nullptr), m_pWorldScores(nullptr), m_fTileTopOffset(0), m_nTileRows(0), m_bCap(false),
      m_nStrokesBeforeLastShot(0), m_pBall(nullptr), m_pGolfer(nullptr), m_pFlag(nullptr),
      m_pContactListener(nullptr), m_pWorld(nullptr), m_bInitialised(false), m_nStepCount(0) {}

GameState::~GameState() {
    // At exit the engine may already be gone: only the physics objects, which are ours, go here.
    // The nodes and containers are dropped by shutdown() while the engine runs.
    delete m_pWorld;
    m_pWorld = nullptr;
    delete m_pContactListener;
    m_pContactListener = nullptr;
}

GameState* GameState::instance() {
    if (!g_gameState.m_bInitialised) {
        // Set before init() so that a call to instance() from within it returns at once rather
        // than starting a second init.
        g_gameState.m_bInitialised = true;
        g_gameState.init();
    }
    return &g_gameState;
}

void GameState::forgetOverlay(HoleOverlay* overlay) {
    // Only the display still on record is cleared: an old one that goes away after its replacement
    // was set leaves the new pointer alone.
    if (g_gameState.m_pOverlayLayer == overlay) g_gameState.m_pOverlayLayer = nullptr;
}

bool GameState::init() {
    CCLog("GAMESTATE INIT");
    m_greens.clear();
    m_fLevelWidth = 1024;
    m_fLevelHeight = 1024;
    m_pBackgroundLayer = nullptr;
    m_pGameLayer = nullptr;
    m_pGolfer = nullptr;
    m_pBall = nullptr;
    m_pFlag = nullptr;
    m_pWorld = nullptr;
    m_pContactListener = nullptr;
    m_bCanAdjust = false;
    m_bIsAlteringView = false;
    m_bCap = false;
    m_bIsMultiplayerGame = false;
    setPowerArray(CCArray::arrayWithCapacity(10));
    setPowerCopyArray(CCArray::arrayWithCapacity(10));
    CCMutableDictionary<std::string, CCObject*>* scores = new CCMutableDictionary<std::string, CCObject*>();
    setWorldScores(scores);
    // The setter has retained the dictionary, so the reference from new is given back and one hold
    // remains, the state's.
    scores->release();
    CCMutableArray<CCNode*>* list = new CCMutableArray<CCNode*>();
    setBoundaryList(list);
    list->release();
    return true;
}

// dropHole() runs first because it still needs the layer and the terrain list that are released
// afterwards. Clearing the flag at the end makes the next instance() call run init() again; init()
// overwrites the layer, ball and world pointers without releasing them, so they must be gone by
// then.
void GameState::shutdown() {
    dropHole();
    if (m_pGameLayer) {
        if (m_pGameLayer->getParent()) m_pGameLayer->removeFromParentAndCleanup(true);
        m_pGameLayer->release();
        m_pGameLayer = nullptr;
    }
    setBackgroundLayer(nullptr);
    setPowerArray(nullptr);
    setPowerCopyArray(nullptr);
    setBoundaryList(nullptr);
    setWorldScores(nullptr);
    m_pOverlayLayer = nullptr;
    m_pArrowSprite = nullptr;
    for (CCTexture2D* texture : m_hazardPictures) texture->release();
    m_hazardPictures.clear();
    m_bInitialised = false;
}

// Takes the hole apart but keeps the state's own reference to the game layer; the callers release
// or replace that.
void GameState::dropHole() {
    CC_SAFE_RELEASE_NULL(m_pBall);
    m_pGolfer = nullptr;
    m_pFlag = nullptr;
    m_pHoleParticles = nullptr;
    m_pNitroParticles = nullptr;
    m_pArrowSprite = nullptr;
    if (m_pGameLayer) {
        // The old hole's nodes stop ticking before their bodies go.
        if (m_pGameLayer->getParent()) m_pGameLayer->removeFromParentAndCleanup(true);
        else m_pGameLayer->cleanup();
    }
    if (m_pBoundaryList) m_pBoundaryList->removeAllObjects();
    // Deleting the world frees its bodies, so it comes after the nodes; the listener goes last
    // because the world still points at it.
    delete m_pWorld;
    m_pWorld = nullptr;
    delete m_pContactListener;
    m_pContactListener = nullptr;
}

// ---- retained properties ----------------------------------------------------------------------

void GameState::setBackgroundLayer(CCNode* layer) {
    // Retained before the old value is released, so setting the layer already held cannot destroy
    // it; the setters below keep the same order.
    CC_SAFE_RETAIN(layer);
    CC_SAFE_RELEASE(m_pBackgroundLayer);
    m_pBackgroundLayer = layer;
}

void GameState::setPowerArray(CCArray* array) {
    CC_SAFE_RETAIN(array);
    CC_SAFE_RELEASE(m_pPowerArray);
    m_pPowerArray = array;
}

void GameState::setPowerCopyArray(CCArray* array) {
    CC_SAFE_RETAIN(array);
    CC_SAFE_RELEASE(m_pPowerCopyArray);
    m_pPowerCopyArray = array;
}

void GameState::setBoundaryList(CCMutableArray<CCNode*>* list) {
    CC_SAFE_RETAIN(list);
    CC_SAFE_RELEASE(m_pBoundaryList);
    m_pBoundaryList = list;
}

void GameState::setWorldScores(CCMutableDictionary<std::string, CCObject*>* scores) {
    CC_SAFE_RETAIN(scores);
    CC_SAFE_RELEASE(m_pWorldScores);
    m_pWorldScores = scores;
}

// ---- helpers used by other screens ----------------------------------------------------------------

void GameState::touchUp(CCPoint) {
    m_bIsRotatingLeft = false;
    m_bIsRotatingRight = false;
    if (m_pBall) m_pBall->setForce(CCPoint(0, 0));
}

void GameState::clearGameLayer() {
    // The menus run without a hole: the old hole's nodes stop, the terrain list (which owns its
    // sprites) is emptied, and the ball, world and pointers into the old layer go with it, so
    // nothing points at a node the old layer took along.
    dropHole();
    if (m_pGameLayer) m_pGameLayer->release();
    // node() returns an autoreleased layer; the retain below is the state's hold on it, given back
    // by the release above on the next call.
    m_pGameLayer = GameLayer::node();
    CC_SAFE_RETAIN(m_pGameLayer);
}

int GameState::getNumOfThisPowerup(int type) {
    if (!m_pPowerArray) return 0;
    for (unsigned int i = 0; i < m_pPowerArray->count(); ++i) {
        LevelPower* power = dynamic_cast<LevelPower*>(m_pPowerArray->objectAtIndex(i));
        // An entry that is not a LevelPower ends the search, and the type then counts as not held.
        if (!power) break;
        if (power->getPower() == type) return power->getCount();
    }
    return 0;
}

void GameState::addPowerup(int type, int count) {
    if (!m_pPowerArray) return;
    bool found = false;
    for (unsigned int i = 0; i < m_pPowerArray->count(); ++i) {
        LevelPower* power = dynamic_cast<LevelPower*>(m_pPowerArray->objectAtIndex(i));
        if (!power) break;
        if (power->getPower() != type) continue;
        found = true;
        int n = power->getCount() + count;
        // At most 9 are kept: 7 held plus 5 added makes 12, stored as 9.
        power->setCount(n > 9 ? 9 : n);
    }
    if (!found) {
        LevelPower* power = new LevelPower();
        power->initWithPower(static_cast<powerType>(type), 1);
        m_pPowerArray->addObject(power);
        power->release();
    }
}

void GameState::unlockEgg(int egg) {
    // Stopping here for an egg already unlocked keeps egg 7's achievement and announcement from
    // repeating.
    if (DataController::isEggUnlocked(egg)) return;
    if (egg == 7) {
        DataController::unlockAchievement(1155832);
        DataController::setPowerUnlocked(7, true);
        // The new power-up is announced over the hole.
        if (m_pGameLayer && m_pGameLayer->getParent()) {
            PowerUnlockLayer* announcement = new PowerUnlockLayer();
            if (announcement->initWithPower(7)) {
                announcement->autorelease();
                m_pGameLayer->getParent()->addChild(announcement);
            } else {
                announcement->release();
            }
        }
    }
    DataController::setEggUnlocked(egg, true);
}

bool GameState::isVeryFirstShotWithBike(BikeSprite* ball) {
    b2Vec2 p = ball->getLastShotPoint();
    // The stored point doubles as a marker: -20000 on both axes lies far outside the side walls
    // and is exact in a float, so == is reliable.
    return p.x == -20000.0f && p.y == -20000.0f;
}

bool GameState::didJustUseMulliganWithBike(BikeSprite* ball) {
    // Puts back the angle of the last shot whatever the answer turns out to be, so this call is
    // more than a query.
    ball->setShotAngle(ball->getLastShotAngle());
    b2Vec2 p = ball->getLastShotPoint();
    return p.x == -40000.0f && p.y == -40000.0f;
}

void GameState::playSound(const char* name, BikeSprite* ball) {
    if (ball && ball != m_pBall) return;
    CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(name);
}

void GameState::showStrokes() {
    if (m_pOverlayLayer) m_pOverlayLayer->setStroke(m_nLevelShotsTaken);
}
