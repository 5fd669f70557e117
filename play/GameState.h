// Everything about the hole being played and the course around it. One object for the whole run,
// reached through GameState::instance().
#pragma once

#include <string>
#include <vector>

#include "B2Compat.h"
#include "FixedStepper.h"
#include "cocos2d.h"

class GameLayer;
class HoleOverlay;
class BikeSprite;
class ManSprite;
class FlagSprite;
class WaterSprite;
class PowerSprite;
class MyContactListener;
class MyParticleSystem;

#define GS_PROPERTY(type, name, member)                    \
public:                                                    \
    virtual type get##name() { return member; }            \
    virtual void set##name(type value) { member = value; } \
                                                           \
protected:                                                 \
    type member;

struct GreenArea {
    cocos2d::CCRect area;  // metres
    int skip;              // a non-zero mark is never matched
};

class GameState : public cocos2d::CCObject {
public:
    GameState();
    ~GameState() override;

    static GameState* instance();

    virtual bool init();

    GS_PROPERTY(bool, CanAdjust, m_bCanAdjust)
    GS_PROPERTY(int, LevelShotsTaken, m_nLevelShotsTaken)
    GS_PROPERTY(int, HoleInOneCount, m_nHoleInOneCount)
    GS_PROPERTY(int, LevelPar, m_nLevelPar)
    GS_PROPERTY(bool, IsAlteringView, m_bIsAlteringView)
    GS_PROPERTY(bool, IsRotatingLeft, m_bIsRotatingLeft)
    GS_PROPERTY(bool, IsRotatingRight, m_bIsRotatingRight)
    GS_PROPERTY(bool, IsPaused, m_bIsPaused)
    GS_PROPERTY(bool, IsFinished, m_bIsFinished)
    GS_PROPERTY(bool, IsMultiplayerGame, m_bIsMultiplayerGame)
    GS_PROPERTY(std::string, CurrentWorld, m_sCurrentWorld)
    GS_PROPERTY(std::string, CurrentLevel, m_sCurrentLevel)
    GS_PROPERTY(bool, HasHitWater, m_bHasHitWater)
    GS_PROPERTY(bool, HasHitSand, m_bHasHitSand)
    GS_PROPERTY(bool, HasHitGreen, m_bHasHitGreen)
    GS_PROPERTY(int, NumberOfHazardsFrozen, m_nNumberOfHazardsFrozen)
    // The heads-up display (not retained; see HoleOverlay.h). Null while the hole has none.
    GS_PROPERTY(HoleOverlay*, OverlayLayer, m_pOverlayLayer)
    GS_PROPERTY(cocos2d::CCSprite*, ArrowSprite, m_pArrowSprite)

public:
    // The course background behind the game layer (retained): the course's BackgroundLayer (a
    // sprite), held as the node the scene adds; null while the hole has none.
    virtual cocos2d::CCNode* getBackgroundLayer() { return m_pBackgroundLayer; }
    virtual void setBackgroundLayer(cocos2d::CCNode* layer);
    virtual cocos2d::CCArray* getPowerArray() { return m_pPowerArray; }
    virtual void setPowerArray(cocos2d::CCArray* array);
    virtual cocos2d::CCArray* getPowerCopyArray() { return m_pPowerCopyArray; }
    virtual void setPowerCopyArray(cocos2d::CCArray* array);
    virtual cocos2d::CCMutableArray<cocos2d::CCNode*>* getBoundaryList() { return m_pBoundaryList; }
    virtual void setBoundaryList(cocos2d::CCMutableArray<cocos2d::CCNode*>* list);
    virtual cocos2d::CCMutableDictionary<std::string, cocos2d::CCObject*>* getWorldScores() { return m_pWorldScores; }
    virtual void setWorldScores(cocos2d::CCMutableDictionary<std::string, cocos2d::CCObject*>* scores);

    // ---- the hole
    GameLayer* getLayer() { return m_pGameLayer; }
    b2World* getWorld() { return m_pWorld; }
    BikeSprite* getBikeSprite() { return m_pBall; }
    ManSprite* getManSprite() { return m_pGolfer; }
    FlagSprite* getFlagSprite() { return m_pFlag; }
    MyContactListener* getContactListener() { return m_pContactListener; }
    MyParticleSystem* getHoleParticles() { return m_pHoleParticles; }
    cocos2d::CCParticleSystemQuad* getNitroParticles() { return m_pNitroParticles; }
    float getCurrentLevelWidth() { return m_fLevelWidth; }
    float getCurrentLevelHeight() { return m_fLevelHeight; }
    int getTileRows() const { return m_nTileRows; }
    float getTileTopOffset() const { return m_fTileTopOffset; }
    bool getHasCap() const { return m_bCap; }
    const std::vector<GreenArea>& getGreens() const { return m_greens; }
    int getStrokesBeforeLastShot() const { return m_nStrokesBeforeLastShot; }
    float getStepRemainder() const { return m_stepper.remainder(); }
    int getNextWaterTag() const { return m_nNextWaterTag; }

    // The display is going away: the game state stops pointing at it (without starting itself up).
    static void forgetOverlay(HoleOverlay* overlay);
    void resetAlternateView() { m_bIsAlteringView = false; }
    void touchUp(cocos2d::CCPoint unused);
    // A new, empty game layer for the menus; the old hole (its nodes, ball and world) is dropped.
    void clearGameLayer();
    void clearBackgroundLayer() { setBackgroundLayer(nullptr); }
    int getNumOfThisPowerup(int type);
    void addPowerup(int type, int count);
    void unlockEgg(int egg);
    bool isVeryFirstShotWithBike(BikeSprite* ball);
    bool didJustUseMulliganWithBike(BikeSprite* ball);

    // ---- level building
    // Reads the hole's files and builds it; false (with a log line naming the cause) when the hole
    // cannot be played: unreadable dynamic or geometry file, no width, start, flag or terrain. The
    // state of the previous hole is then left as it was.
    bool loadLevel(cocos2d::CCString* level, cocos2d::CCString* world);
    void scrollFinished();

    // ---- frame tick, stepping and camera
    void tick(float dt);
    bool bikeCanHit(BikeSprite* ball);
    bool isOnGreen(BikeSprite* ball);
    void resetBallToLastPositionAndStopWithBike(BikeSprite* ball);
    void resetFromWaterwithBike(BikeSprite* ball) { resetBallToLastPositionAndStopWithBike(ball); }
    void updateView();
    void updateViewFinal();
    void updateViewToGamePoint(cocos2d::CCPoint p);
    cocos2d::CCPoint translateToMaxViewableCoordinate(cocos2d::CCPoint p);
    // Physics steps run so far in this hole (tests and benchmarks).
    unsigned long getStepCount() const { return m_nStepCount; }

    // ---- the shot
    void fire(float power, ManSprite* golfer, float angle);
    void finishedfireWithPower(float power, ManSprite* golfer);
    void stopFullPowerWithBike(BikeSprite* ball);
    // The impulse magnitude of a shot of this power (putt or full swing).
    static float strikeMagnitude(float power, bool putt);

    // ---- power-ups (the picker's choice, and air brakes and nitro in flight)
    void usePower(int type, BikeSprite* ball);
    void superFire(float unused, BikeSprite* ball);
    void switchWaterAndSand();
    void applyBrakesWithBike(BikeSprite* ball, cocos2d::CCPoint at);
    void applyNitroWithBike(BikeSprite* ball, cocos2d::CCPoint at);
    // Adds tip n to the heads-up display (when there is one).
    void showTip(int tip);

    // ---- contact rules (called inside the physics step)
    void hitWallAtPoint(b2Vec2 point, float angle, BikeSprite* ball);
    void iceCollision(b2Vec2 point, float angle, BikeSprite* ball);
    void hitSandAtPoint(b2Vec2 point, BikeSprite* ball);
    void hitWaterWithSprite(WaterSprite* water, BikeSprite* ball);
    void outOfBoundsCollisionWithBike(BikeSprite* ball);
    void hitPowerWithValue(PowerSprite* bubble, BikeSprite* ball);
    void ballHoleCollisionWithBike(BikeSprite* ball);
    void processWaterFreezeWithTag(int tag);

    // Plays an effect; with a ball given, only for the player's ball.
    void playSound(const char* name, BikeSprite* ball = nullptr);

    // Drops the hole (world, listener, layers, ball) and the course data; the engine must still be
    // up. Tests call it before resetting the engine.
    void shutdown();

private:
    void applyStickyRule(b2Vec2 point, float angle, BikeSprite* ball);
    void showStrokes();
    void replaceTrail(BikeSprite* ball, MyParticleSystem* trail);
    void armTrail(BikeSprite* ball, const char* file);
    void dropHole();
    // Holds the hazard pictures now in the texture cache (and lets go of the others), so that the
    // purge of unused textures between holes keeps them.
    void keepHazardPictures();
    cocos2d::CCPoint clampView(cocos2d::CCPoint p);

    GameLayer* m_pGameLayer;
    float m_fLevelWidth;
    float m_fLevelHeight;
    int m_nNextWaterTag;
    cocos2d::CCParticleSystemQuad* m_pNitroParticles;
    MyParticleSystem* m_pHoleParticles;
    std::vector<GreenArea> m_greens;
    cocos2d::CCNode* m_pBackgroundLayer;
    cocos2d::CCArray* m_pPowerArray;
    cocos2d::CCArray* m_pPowerCopyArray;
    cocos2d::CCMutableArray<cocos2d::CCNode*>* m_pBoundaryList;
    cocos2d::CCMutableDictionary<std::string, cocos2d::CCObject*>* m_pWorldScores;
    float m_fTileTopOffset;
    int m_nTileRows;
    play::FixedStepper m_stepper;
    bool m_bCap;
    int m_nStrokesBeforeLastShot;
    BikeSprite* m_pBall;
    ManSprite* m_pGolfer;
    FlagSprite* m_pFlag;
    MyContactListener* m_pContactListener;
    b2World* m_pWorld;
    bool m_bInitialised;
    unsigned long m_nStepCount;
    std::vector<cocos2d::CCTexture2D*> m_hazardPictures;  // retained
};

#undef GS_PROPERTY
