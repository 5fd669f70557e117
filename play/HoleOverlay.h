// What a hole needs of the heads-up display in front of it. The display itself (OverlayLayer, with
// the stroke count, the aim and Go buttons, the power-up picker) derives from this and is handed
// over with GameState::setOverlayLayer before the hole loads. Without a display the overlay
// pointer stays null and the hole plays on: every use of it in GameState checks for null.
#pragma once

#include "cocos2d.h"

class HoleOverlay : public cocos2d::CCLayer {
public:
    // The hole's stroke count changed: a shot, a penalty stroke or a bubble.
    virtual void setStroke(int strokes) = 0;
    // The par of the hole (the display reads it from the level data itself).
    virtual void setPar(int) {}
    // The ball is in the cup.
    virtual void disableButton() {}
};
