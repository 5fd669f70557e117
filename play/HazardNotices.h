// The brief notices after the ball lands in water or goes out of bounds. While up they claim every
// touch; when faded out they put the ball back at its last shot point.
#pragma once

#include "cocos2d.h"

class WaterHazardLayer : public cocos2d::CCLayerColor {
public:
    virtual bool init() override;
    void okClicked();
    void removeFromParent();
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;

protected:
    bool initWithPicture(const char* frame);
};

class OutOfBoundsLayer : public WaterHazardLayer {
public:
    bool init() override;
};
