// The objects of a hole: terrain, the out-of-bounds band, foreground tiles, water, sand, ice, the
// flag, stroke bubbles, hidden eggs and torches.
#pragma once

#include <string>
#include <vector>

#include "GameType.h"
#include "LevelFile.h"

class MyParticleSystem;

// One closed piece of terrain: a static chain loop the ball rolls and bounces on.
class BoundarySprite : public GameNode {
public:
    // points in level coordinates (x right, y down in the 512-pixel band); false when fewer than
    // three distinct points remain (the piece is skipped).
    bool initWithPoints(cocos2d::CCPoint* points, int count);
};

// The invisible sensor band under the course.
class BoundsSprite : public GameNode {
public:
    // start = top-left, end = bottom-right corner, scene pixels.
    virtual bool initWithStart(cocos2d::CCPoint start, cocos2d::CCPoint end);
};

// One foreground art tile; hides itself whenever it is outside the window.
class DynamicLevelSprite : public cocos2d::CCSprite {
public:
    static DynamicLevelSprite* spriteWithFile(const char* file);
    void onEnter() override;
    void onExit() override;
    virtual void tickSprite(cocos2d::ccTime dt);
};

// The pictures of water, dark water, sand and ice: drawn on hole after hole, so the game state
// keeps them decoded between holes.
const std::vector<const char*>& hazardPictures();

// Shared shape of the three hazard areas: two corners in scene pixels, start = top-left.
class HazardArea : public GameNode {
public:
    virtual cocos2d::CCPoint getStartPoint() { return m_tStart; }
    virtual void setStartPoint(cocos2d::CCPoint p) { m_tStart = p; }
    virtual cocos2d::CCPoint getEndPoint() { return m_tEnd; }
    virtual void setEndPoint(cocos2d::CCPoint p) { m_tEnd = p; }
    virtual bool initWithStart(cocos2d::CCPoint start, cocos2d::CCPoint end, std::string world) = 0;
    cocos2d::CCSprite* getPicture() { return m_pPicture; }

protected:
    HazardArea() : m_pPicture(nullptr) {}
    // Picture from an image file: anchor (0, 1), 10 scene pixels above the node's origin, texture
    // rectangle covering the area's width and 10 pixels above it. A missing file adds no picture.
    void addPicture(const char* file, float textureX);
    float width() const { return m_tEnd.x - m_tStart.x; }
    float height() const { return m_tStart.y - m_tEnd.y; }

    cocos2d::CCPoint m_tStart;
    cocos2d::CCPoint m_tEnd;
    cocos2d::CCSprite* m_pPicture;  // a child
};

class WaterSprite : public HazardArea {
public:
    WaterSprite() : m_fOffset(0) {}
    bool initWithStart(cocos2d::CCPoint start, cocos2d::CCPoint end, std::string world) override;
    void tickGameNode(cocos2d::ccTime dt) override;
    float getScrollOffset() const { return m_fOffset; }
    // The picture for the current world: dark water in three worlds.
    static const char* pictureForWorld(const std::string& world);

private:
    float m_fOffset;
};

class SandTrapSprite : public HazardArea {
public:
    bool initWithStart(cocos2d::CCPoint start, cocos2d::CCPoint end, std::string world) override;
    void tickGameNode(cocos2d::ccTime dt) override;
};

class IceSprite : public HazardArea {
public:
    bool initWithStart(cocos2d::CCPoint start, cocos2d::CCPoint end, std::string world) override;
};

// The hole: an animated flag whose tiny solid circle is what the ball touches.
class FlagSprite : public GameSprite {
public:
    FlagSprite() : m_nFrame(1) {}
    void tickSprite(cocos2d::ccTime dt) override;
    virtual bool initWithPoint(cocos2d::CCPoint p);
    virtual void tickMyself(cocos2d::ccTime dt);
    int getFrameNumber() const { return m_nFrame; }
    cocos2d::CCPoint getPoint() const { return m_tPoint; }

private:
    cocos2d::CCPoint m_tPoint;
    int m_nFrame;
};

// A stroke bubble: touching it changes the stroke count by its value (negative: a bonus).
class PowerSprite : public GameSprite {
public:
    PowerSprite() : m_nPowerValue(0), m_pSpinner(nullptr) {}
    bool initWithPointAndValue(cocos2d::CCPoint p, int value);
    void tickSprite(cocos2d::ccTime dt) override;
    virtual int getPowerValue() { return m_nPowerValue; }
    virtual void setPowerValue(int v) { m_nPowerValue = v; }
    // The label frame of a value: "bonus" + "Bad" for a penalty + |value| + ".png".
    static std::string labelFrameName(int value);

private:
    cocos2d::CCPoint m_tPoint;
    int m_nPowerValue;
    cocos2d::CCSprite* m_pSpinner;
};

// A hidden egg: an invisible sensor collected once.
class SuperSprite : public GameNode {
public:
    SuperSprite() : m_nPowerValue(0) {}
    bool initWithPointAndValue(cocos2d::CCPoint p, int value);
    void removeFromParent() override;
    virtual int getPowerValue() { return m_nPowerValue; }
    virtual void setPowerValue(int v) { m_nPowerValue = v; }

private:
    cocos2d::CCPoint m_tPoint;
    int m_nPowerValue;
};

// A torch: a sensor with a burning flame.
class TorchSprite : public GameNode {
public:
    bool initWithPoint(cocos2d::CCPoint p);

private:
    cocos2d::CCPoint m_tPoint;
};

// Adds a static circle fixture of the course objects' filter to a new static body at p / 10.
b2Body* createCircleBody(cocos2d::CCPoint p, GameTypeInfo* info, float radius, bool sensor);
