// The vertical snap-to-item list of the course list, the power-up bag and the award list. The
// column of items is dragged with one finger; items shrink and fade with their distance from
// the window's middle line; on release the column glides so that the nearest item sits on that
// line, and that item is the selection. A swipe hint fades in while the list rests on its first
// item. The layer that carries the list owns one of these and forwards its touches and tick.
#pragma once

#include "CCArray.h"
#include "CCLayer.h"
#include "CCSet.h"
#include "ThumbSwipeSprite.h"

class SnapScrollList {
public:
    // moveFactor: the drag delta is the finger's travel times this (and the container moves
    // twice the drag delta).
    explicit SnapScrollList(float moveFactor);
    ~SnapScrollList();

    // The items array (capacity 30, retained) and the container; call before adding items.
    void begin(cocos2d::CCNode* container, cocos2d::CCNode* companion = nullptr);
    // Adds an item (in build order) to the container and to the items array.
    void addItem(cocos2d::CCNode* item);
    // Item spacing h and the bounds for the current number of items: lower = H/2 + h - n h,
    // upper = lower + (n - 1) h; the container (and companion) go to (0, lower) in layer.
    void finish(cocos2d::CCLayer* layer, float spacing);
    // The hint (opacity 0) added to layer.
    void addHint(cocos2d::CCLayer* layer);

    // Touch handling (the layer's buttons slide out before touchesBegan).
    void touchesBegan(cocos2d::CCSet* touches, cocos2d::CCLayer* layer);
    void touchesMoved(cocos2d::CCSet* touches, cocos2d::CCLayer* layer);
    void touchesEnded();  // the layer then snaps

    void tick(float dt);
    // The glide to the nearest item; returns its index (-1 with no items).
    int snap();
    // The index of the item nearest the container's current y (0 with no items).
    int selectedIndex() const;
    // What the course list's play button reads: (container y - lower) / h rounded half away
    // from zero (0 with no items).
    int indexForPosition(const cocos2d::CCPoint& containerPosition) const;
    // End of the layer's init, after its tick(0) and snap: home target = snap target, idle
    // time 0.
    void markHome();

    cocos2d::CCArray* getItems() const { return items; }
    cocos2d::CCNode* getContainer() const { return container; }
    cocos2d::CCNode* getCompanion() const { return companion; }
    ThumbSwipeSprite* getHint() const { return hint; }
    float getSpacing() const { return spacing; }
    float getLowerBound() const { return lower; }
    float getUpperBound() const { return upper; }
    bool isDragging() const { return dragging; }
    const cocos2d::CCPoint& getTouchStart() const { return touchStart; }
    const cocos2d::CCPoint& getSnapTarget() const { return snapTarget; }
    const cocos2d::CCPoint& getHomeTarget() const { return homeTarget; }
    float getIdleTime() const { return idle; }
    unsigned count() const { return items ? items->count() : 0; }

private:
    int nearest(float y) const;
    void moveContainers(const cocos2d::CCPoint& p);

    float moveFactor;
    cocos2d::CCArray* items;
    cocos2d::CCNode* container;  // plain references to children of the layer
    cocos2d::CCNode* companion;
    ThumbSwipeSprite* hint;
    float spacing, lower, upper;
    bool dragging;
    cocos2d::CCPoint touchStart, containerStart, dragDelta, snapTarget, homeTarget;
    float idle;
};
