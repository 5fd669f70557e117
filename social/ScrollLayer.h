// The vertical list of the online screens. Items stand a fixed spacing apart in one column,
// stacked upward from the first. One finger drags the column at four times its travel within
// bounds; on release the column glides to the nearest resting position. Items whose top-left
// corner lies outside the visible rectangle (window coordinates) are hidden. A swipe hint fades in
// after 2.5 s at the first position when the list is longer than half the window.
//
// Life cycle: init -> setScrollNodes (filled, tick running, touches on) -> clearScroll -> filled
// again. clearScroll leaves touches and the tick alone: a caller switches both off first.
#pragma once

#include "CCArray.h"
#include "CCGeometry.h"
#include "CCLayer.h"

class ThumbSwipeSprite;

class ScrollLayer : public cocos2d::CCLayer {
public:
    ScrollLayer();
    ~ScrollLayer() override;

    bool init() override;
    // Fills the list (upward must be true: every list stacks its items upward).
    void setScrollNodes(cocos2d::CCArray* nodes, float spacing, cocos2d::CCRect visible, bool upward);
    void clearScroll();
    void tick(cocos2d::ccTime dt);
    void snapToPosition();
    // Where the column is (or is gliding to); subclasses move their own nodes along.
    virtual void positionChanged(cocos2d::CCPoint position) {}

    void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;

    cocos2d::CCNode* getListContainer() const { return listContainer; }
    cocos2d::CCArray* getItems() const { return items; }
    ThumbSwipeSprite* getSwipeHint() const { return swipeHint; }
    float getLowerBound() const { return lowerBound; }
    float getUpperBound() const { return upperBound; }

protected:
    cocos2d::CCNode* listContainer;  // a child of the layer, or null
    cocos2d::CCArray* items;         // retained, or null
    float itemSpacing;
    float lowerBound;
    float upperBound;
    bool dragging;
    cocos2d::CCPoint containerStart;
    cocos2d::CCPoint touchStart;  // (-1, -1): the touch began with several fingers
    cocos2d::CCPoint dragDelta;   // twice the finger's travel
    ThumbSwipeSprite* swipeHint;  // retained
    cocos2d::CCPoint snapTarget;
    cocos2d::CCPoint homeTarget;
    float idleTime;
    cocos2d::CCRect visibleRect;
};
