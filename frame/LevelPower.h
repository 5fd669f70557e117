// Power-up kinds and the {kind, count} entry of a hole's power-up bag.
#pragma once

#include "CCObject.h"

enum powerType {
    powerMulligan = 0,   // replay the last shot; always unlocked
    powerSticky = 1,
    powerSuper = 2,
    powerHazardSwap = 3,
    // 4 names no kind and has no effect when used
    powerNitro = 5,
    powerIce = 6,
    powerAirBrakes = 7,
};

// Reference-counted bag entry. Bags are built with new, initWithPower and autorelease.
class LevelPower : public cocos2d::CCObject {
public:
    LevelPower();
    ~LevelPower() override;

    bool initWithPower(powerType power, int count);  // always true

    virtual int getCount() const;
    virtual void setCount(int count);
    virtual powerType getPower() const;
    virtual void setPower(powerType power);

private:
    int count;
    powerType power;
};
