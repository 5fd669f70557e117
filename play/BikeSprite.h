// The golf ball: a dynamic circle with its sprite, the shot and hazard state the rules read and
// write, its trail and its face, and the sink into the cup.
#pragma once

#include <string>

#include "GameType.h"

class ManSprite;
class WaterSprite;
class MyParticleSystem;

#define BALL_PROPERTY(type, name, member)                 \
public:                                                    \
    virtual type get##name() { return member; }            \
    virtual void set##name(type value) { member = value; } \
                                                           \
private:                                                   \
    type member;

class BikeSprite : public GameSprite {
public:
    BikeSprite();
    ~BikeSprite() override;

    virtual bool initWithPoint(cocos2d::CCPoint point, bool dummy);

    BALL_PROPERTY(cocos2d::CCPoint, Force, m_tForce)
    BALL_PROPERTY(bool, CopyLastCoordinate, m_bCopyLastCoordinate)
    BALL_PROPERTY(bool, PlayHoleComplete, m_bPlayHoleComplete)
    BALL_PROPERTY(int, HoleFrameSeq, m_nHoleFrameSeq)
    BALL_PROPERTY(bool, DontUpdate, m_bDontUpdate)
    BALL_PROPERTY(bool, DummyRenderer, m_bDummyRenderer)
    BALL_PROPERTY(cocos2d::CCPoint, StartPoint, m_tStartPoint)
    BALL_PROPERTY(std::string, PlayerID, m_sPlayerID)
    BALL_PROPERTY(bool, HasHit, m_bHasHit)
    BALL_PROPERTY(bool, DidHitSand, m_bDidHitSand)
    BALL_PROPERTY(bool, DidHitWater, m_bDidHitWater)
    BALL_PROPERTY(float, ActionStart, m_fActionStart)
    BALL_PROPERTY(bool, ActionFlag, m_bActionFlag)
    BALL_PROPERTY(bool, StickToNextWall, m_bStickToNextWall)
    BALL_PROPERTY(float, StickTime, m_fStickTime)
    BALL_PROPERTY(bool, TickStickToNextWall, m_bTickStickToNextWall)
    BALL_PROPERTY(cocos2d::CCPoint, StickToNextWallPoint, m_tStickToNextWallPoint)
    BALL_PROPERTY(b2Vec2, SandHitPoint, m_tSandHitPoint)
    BALL_PROPERTY(b2Vec2, LastShotPoint, m_tLastShotPoint)
    BALL_PROPERTY(float, LastShotRotation, m_fLastShotRotation)
    BALL_PROPERTY(bool, IceNextWaterHazard, m_bIceNextWaterHazard)
    BALL_PROPERTY(float, ShotAngle, m_fShotAngle)
    BALL_PROPERTY(float, LastShotAngle, m_fLastShotAngle)
    BALL_PROPERTY(std::string, BallColorFrameName, m_sBallColorFrameName)
    BALL_PROPERTY(int, MultiplayerColor, m_nMultiplayerColor)
    BALL_PROPERTY(int, CurrentLevelPower, m_nCurrentLevelPower)
    BALL_PROPERTY(bool, PowerInUse, m_bPowerInUse)
    BALL_PROPERTY(bool, DoSuperFire, m_bDoSuperFire)
    BALL_PROPERTY(bool, DidReset, m_bDidReset)
    BALL_PROPERTY(bool, ShowBrakes, m_bShowBrakes)
    BALL_PROPERTY(int, NitroPowerCount, m_nNitroPowerCount)
    BALL_PROPERTY(bool, ShowNitro, m_bShowNitro)
    BALL_PROPERTY(bool, IsOnGreen, m_bIsOnGreen)
    BALL_PROPERTY(bool, DidHitHole, m_bDidHitHole)
    BALL_PROPERTY(bool, IsContacting, m_bIsContacting)
    BALL_PROPERTY(bool, DidJustSwing, m_bDidJustSwing)
    BALL_PROPERTY(bool, LastShotWasPutt, m_bLastShotWasPutt)
    BALL_PROPERTY(cocos2d::CCPoint, NewIcePos, m_tNewIcePos)
    BALL_PROPERTY(bool, SwitchToIceOnNextTick, m_bSwitchToIceOnNextTick)
    BALL_PROPERTY(ManSprite*, ManSprite, m_pManSprite)

public:
    virtual WaterSprite* getToMoveToIce() { return m_pToMoveToIce; }
    virtual void setToMoveToIce(WaterSprite* water);
    virtual MyParticleSystem* getEmitter() { return m_pEmitter; }
    virtual void setEmitter(MyParticleSystem* emitter);
    BALL_PROPERTY(int, CurrentMultiplayerParticleType, m_nCurrentMultiplayerParticleType)

public:
    void update(cocos2d::ccTime dt) override;
    void onEnter() override;
    void onExit() override;
    void tickSprite(cocos2d::ccTime dt) override;

    void playHoleCompleteAnim() { setPlayHoleComplete(true); }
    void tickSpriteFake(cocos2d::ccTime dt);
    void updateEmitter(cocos2d::ccTime dt);
    // The face the ball shows for its trail (the trail's file decides; otherwise the colour frame).
    std::string faceFrameName();
    // Stops the trail, when there is one.
    void stopTrail();

private:
    WaterSprite* m_pToMoveToIce;
    MyParticleSystem* m_pEmitter;
};

#undef BALL_PROPERTY
