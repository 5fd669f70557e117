// The golfer standing at the ball: plays the swing and the putt frame by frame and strikes the
// ball at the impact frame.
#pragma once

#include <string>

#include "cocos2d.h"

class BikeSprite;

// Holds the animation state that GameState and the ticks share. A shot normally starts with one of
// the two swing calls, because they set power, count and flags together, while the single setters
// change one value each.
class ManSprite : public cocos2d::CCSprite {
public:
    ManSprite();
    ~ManSprite() override;

    using cocos2d::CCSprite::initWithSpriteFrameName;
    // The second argument only selects this overload; its value is ignored.
    virtual bool initWithSpriteFrameName(const char* name, bool unused);

    virtual int getFrameCount() { return m_nFrameCount; }
    virtual void setFrameCount(int v) { m_nFrameCount = v; }
    virtual int getSurfaceFrameCount() { return m_nSurfaceFrameCount; }
    virtual void setSurfaceFrameCount(int v) { m_nSurfaceFrameCount = v; }
    virtual bool getDoSwing() { return m_bDoSwing; }
    virtual void setDoSwing(bool v) { m_bDoSwing = v; }
    virtual bool getDoSwingPutt() { return m_bDoSwingPutt; }
    virtual void setDoSwingPutt(bool v) { m_bDoSwingPutt = v; }
    virtual bool getToStick() { return m_bToStick; }
    virtual void setToStick(bool v) { m_bToStick = v; }
    virtual cocos2d::CCPoint getThePosition() { return m_tThePosition; }
    // Takes physics units, and the sprite moves at the next tickGameNode.
    virtual void setThePosition(cocos2d::CCPoint p) { m_tThePosition = p; }
    virtual float getSwingPower() { return m_fSwingPower; }
    virtual void setSwingPower(float v) { m_fSwingPower = v; }
    virtual std::string getPlayerID() { return m_sPlayerID; }
    virtual void setPlayerID(std::string id) { m_sPlayerID = id; }
    virtual BikeSprite* getBikeSprite() { return m_pBikeSprite; }
    virtual void setBikeSprite(BikeSprite* ball);

    void swingWithPower(float power);
    void swingPuttWithPower(float power);
    void reset();
    // Unlike reset, this keeps both the rotation and the stick mark.
    void resetFrameOnly();
    void setStick() { m_bToStick = true; }
    void tickGameNode(cocos2d::ccTime dt);
    void updateEmitter(cocos2d::ccTime dt);

private:
    void showFrame(const char* name);

    // The next frame to show, counted from 1.
    int m_nFrameCount;
    int m_nSurfaceFrameCount;
    bool m_bDoSwing;
    bool m_bDoSwingPutt;
    // Makes the next reset keep the rotation.
    bool m_bToStick;
    cocos2d::CCPoint m_tThePosition;
    // Held from the swing call until the impact frame uses it.
    float m_fSwingPower;
    std::string m_sPlayerID;
    BikeSprite* m_pBikeSprite;  // retained
};
