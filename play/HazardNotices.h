// The brief notices after the ball lands in water or goes out of bounds. While up they claim every
// touch; when faded out they put the ball back at its last shot point.
#pragma once

#include "ModalLayer.h"
#include "cocos2d.h"

class WaterHazardLayer : public ModalLayer {
public:
    WaterHazardLayer() : ModalLayer(0, true, Registration::AfterChildren) {}
    virtual bool init() override;
    void okClicked();
    void removeFromParent();

protected:
    bool initWithPicture(const char* frame);
};

class OutOfBoundsLayer : public WaterHazardLayer {
public:
    bool init() override;
};
