// The course's backdrop behind the game layer: the course folder's Background.png repeated over a
// 2048 x 2048 square that follows the game layer's scrolling at half speed, snapped into one
// 512-point period of the picture so it always covers the window.
#pragma once

#include "cocos2d.h"

class BackgroundLayer : public cocos2d::CCSprite {
public:
    // False when the course's picture cannot be loaded.
    virtual bool initWithWorld(cocos2d::CCString* world);
    void updateBackgrounds();
    void tickMe(cocos2d::ccTime dt);

    // The backdrop's position for a game layer at `layer` and a parent at `parent`.
    static cocos2d::CCPoint placeFor(cocos2d::CCPoint layer, cocos2d::CCPoint parent);
};
