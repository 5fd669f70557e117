/*
 * Lays out rows in a container node and moves that container up and down as a finger drags it.
 * Touch handlers merely record the start point and the travel; tick turns them into a clamped
 * position, hides rows outside the visible rectangle and fades the swipe hint. Letting go, like
 * filling the list, ends in snapToPosition, which starts the glide and stores its target for the
 * hint to compare with the first position. Subclasses hear of movement through positionChanged.
 */
#include "ScrollLayer.h"

#include <cmath>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "ThumbSwipeSprite.h"

using namespace cocos2d;

namespace {
// Marks a touch that must not drag. It is compared exactly, which works because it is assigned and
// never computed.
const CCPoint kNoTouch(-1, -1);
bool isNoTouch(const CCPoint& p) { return p.x == kNoTouch.x && p.y == kNoTouch.y; }
}  // namespace

ScrollLayer::ScrollLayer()
    : listContainer(nullptr),
      items(nullptr),
      itemSpacing(0),
      lowerBound(0),
      upperBound(0),
      dragging(false),
      containerStart(0, 0),
      touchStart(kNoTouch),
      dragDelta(0, 0),
      swipeHint(nullptr),
      snapTarget(0, 0),
      homeTarget(0, 0),
      idleTime(0) {}

ScrollLayer::~ScrollLayer() {
    if (items) items->release();
    if (swipeHint) swipeHint->release();
}

bool ScrollLayer::init() {
    if (!CCLayer::init()) return false;
    swipeHint = new ThumbSwipeSprite();
    swipeHint->autorelease();
    swipeHint->setOpacity(0);
    // This extra reference keeps the hint alive while setScrollNodes takes it out of the layer and
    // adds it again; the destructor gives it back.
    swipeHint->retain();
    swipeHint->setShowText(false);
    addChild(swipeHint);
    return true;
}

void ScrollLayer::setScrollNodes(CCArray* nodes, float spacing, CCRect visible, bool) {
    // A list filled again without clearScroll (a second result for the same screen) replaces
    // its old rows instead of stacking a second column over them.
    clearScroll();
    // Taken out without cleanup and added again after the container, so that the hint is drawn
    // over the new rows.
    if (swipeHint) removeChild(swipeHint, false);
    visibleRect = visible;
    dragging = false;
    setIsTouchEnabled(false);

    items = new CCArray();
    items->initWithCapacity(30);
    listContainer = new CCNode();
    listContainer->autorelease();
    listContainer->setScaleMode(kCCNodeScaleModeNone);
    listContainer->setScale(1.0f);
    itemSpacing = spacing;

    unsigned n = nodes ? nodes->count() : 0;
    for (unsigned i = 0; i < n; ++i) {
        CCNode* item = dynamic_cast<CCNode*>(nodes->objectAtIndex(i));
        if (!item) continue;
        item->setAnchorPoint(ccp(0, 1));
        item->setPosition(ccp(0, 20 + i * spacing));
        item->setScaleMode(kCCNodeScaleModeNone);
        items->addObject(item);
        listContainer->addChild(item);
    }

    float height = CCDirector::sharedDirector()->getWinSize().height;
    // With a window height of 640, a spacing of 100 and 5 nodes, lowerBound is 320 + 100 - 500 =
    // -80 and upperBound is -80 + 400 = 320. At the lower bound the last row stands at 20 + 400 -
    // 80 = 340, and at the upper bound the first row stands at that same height.
    lowerBound = height / 2 + spacing - n * spacing;
    upperBound = lowerBound + (n > 0 ? (n - 1) * spacing : 0);
    listContainer->setPosition(ccp(0, lowerBound));
    addChild(listContainer);

    homeTarget = snapTarget = listContainer->getPosition();
    idleTime = 0;
    if (swipeHint) addChild(swipeHint);

    schedule(schedule_selector(ScrollLayer::tick), 1.0f / 60);
    // Run once by hand so that rows outside the rectangle are hidden at once, without waiting for
    // the scheduler.
    tick(0);
    snapToPosition();
    setIsTouchEnabled(true);
}

void ScrollLayer::clearScroll() {
    if (listContainer) removeChild(listContainer, true);
    listContainer = nullptr;
    if (items) items->release();
    items = nullptr;
}

void ScrollLayer::ccTouchesBegan(CCSet* touches, CCEvent*) {
    if (touches && touches->count() == 1 && listContainer) {
        touchStart = convertTouchToNodeSpace(static_cast<CCTouch*>(touches->anyObject()));
        containerStart = listContainer->getPosition();
    } else {
        touchStart = kNoTouch;
    }
    dragging = true;
    dragDelta = ccp(0, 0);
}

void ScrollLayer::ccTouchesMoved(CCSet* touches, CCEvent*) {
    if (!touches || touches->count() != 1 || isNoTouch(touchStart) || !dragging) return;
    CCPoint now = convertTouchToNodeSpace(static_cast<CCTouch*>(touches->anyObject()));
    // The travel is doubled here and again in tick: a finger moving 10 gives a delta of 20 and
    // shifts the column by 40.
    dragDelta = ccpMult(ccpSub(now, touchStart), 2);
}

void ScrollLayer::ccTouchesEnded(CCSet*, CCEvent*) {
    dragging = false;
    snapToPosition();
}

void ScrollLayer::ccTouchesCancelled(CCSet*, CCEvent*) {}

void ScrollLayer::tick(ccTime dt) {
    if (swipeHint && lowerBound < 0) {
        int o = swipeHint->getOpacity();
        // An exact comparison is enough, since the first candidate in snapToPosition is lowerBound
        // itself, the value homeTarget was taken from.
        if (snapTarget.y == homeTarget.y) {
            idleTime += dt;
            // Steps of 8 reach 248 after 31 ticks and the next one goes straight to 255, because
            // another 8 would not fit into the opacity byte.
            if (idleTime > 2.5f && o != 255) o = o > 247 ? 255 : o + 8;
        } else {
            idleTime = 0;
            if (o != 0) o = o < 8 ? 0 : o - 8;
        }
        swipeHint->setOpacity(static_cast<GLubyte>(o));
    }
    if (!listContainer) return;
    if (dragging && !isNoTouch(touchStart)) {
        float y = containerStart.y + 2 * dragDelta.y;
        if (y < lowerBound) y = lowerBound;
        if (y > upperBound) y = upperBound;
        CCPoint position(containerStart.x, y);
        listContainer->setPosition(position);
        positionChanged(position);
    }
    if (!items) return;
    for (unsigned i = 0; i < items->count(); ++i) {
        CCNode* item = dynamic_cast<CCNode*>(items->objectAtIndex(i));
        if (!item) break;
        item->setIsVisible(visibleRect.containsPoint(listContainer->convertToWorldSpace(item->getPosition())));
    }
}

void ScrollLayer::snapToPosition() {
    if (!listContainer || !items) return;
    unsigned n = items->count();
    // With several rows the step equals the spacing; the divisor 1 avoids a division by zero for a
    // single row. With bounds -80 and 320 and 5 rows, a column let go at 35 settles at 20, which
    // is nearer than 120.
    float step = (upperBound - lowerBound) / (n > 1 ? n - 1 : 1);
    CCPoint position = listContainer->getPosition();
    float best = 100000;
    for (unsigned i = 0; i < n; ++i) {
        float candidate = lowerBound + i * step;
        if (std::fabs(position.y - candidate) < std::fabs(position.y - best)) best = candidate;
    }
    if (n == 0) best = lowerBound;
    CCPoint target(position.x, best);
    listContainer->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.5f, target)));
    // Subclasses are given the end of the glide at its start, not the positions in between.
    positionChanged(target);
    snapTarget = target;
}
