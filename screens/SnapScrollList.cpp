/*
 * Moves a vertical column of items so that one rests at mid-screen, and shrinks and fades the
 * others by their distance from it. begin, addItem and finish set it up in that order. Touch
 * handlers only record the drag; tick applies it and refreshes the look, and snap eases the
 * container to the nearest resting place. The optional companion node follows the container in
 * every move.
 */
#include "SnapScrollList.h"

#include <cmath>

#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCProtocols.h"
#include "CCTouch.h"
#include "FadingNode.h"

using namespace cocos2d;

SnapScrollList::SnapScrollList(float factor)
    : moveFactor(factor),
      items(nullptr),
      container(nullptr),
      companion(nullptr),
      hint(nullptr),
      spacing(0),
      lower(0),
      upper(0),
      dragging(false),
      touchStart(-1, -1),
      idle(0) {}

SnapScrollList::~SnapScrollList() {
    if (items) items->release();
}

// Must come before addItem, which does nothing until the array exists. A second call keeps the
// items already listed.
void SnapScrollList::begin(CCNode* c, CCNode* comp) {
    if (!items) {
        items = CCArray::arrayWithCapacity(30);
        items->retain();
    }
    container = c;
    companion = comp;
    if (container) {
        container->setScaleMode(kCCNodeScaleModeNone);
        container->setScale(1);
    }
    if (companion) {
        companion->setScaleMode(kCCNodeScaleModeNone);
        companion->setScale(1);
    }
    dragging = false;
}

void SnapScrollList::addItem(CCNode* item) {
    if (!item || !items) return;
    if (container) container->addChild(item);
    items->addObject(item);
}

void SnapScrollList::finish(CCLayer* layer, float h) {
    float H = CCDirector::sharedDirector()->getWinSize().height;
    int n = static_cast<int>(count());
    spacing = h;
    // The container's y runs from lower, where index 0 is selected, to upper, where the last one
    // is. With H = 320, h = 100 and n = 4, lower is -140 and upper is 160, which is H / 2.
    lower = H / 2 + h - n * h;
    upper = lower + (n > 0 ? n - 1 : 0) * h;
    if (companion) {
        // Added before the container, so it is drawn beneath it.
        companion->setPosition(ccp(0, lower));
        layer->addChild(companion);
    }
    if (container) {
        container->setPosition(ccp(0, lower));
        layer->addChild(container);
    }
}

void SnapScrollList::addHint(CCLayer* layer) {
    hint = new ThumbSwipeSprite();
    hint->autorelease();
    hint->setOpacity(0);
    layer->addChild(hint);
}

void SnapScrollList::touchesBegan(CCSet* touches, CCLayer* layer) {
    if (touches && touches->count() == 1 && container) {
        CCTouch* touch = static_cast<CCTouch*>(touches->anyObject());
        touchStart = layer->convertTouchToNodeSpace(touch);
        containerStart = container->getPosition();
    } else {
        // (-1, -1) marks a touch that cannot drag, such as one with two fingers; touchesMoved and
        // tick both check for it.
        touchStart = ccp(-1, -1);
    }
    dragging = true;
    dragDelta = ccp(0, 0);
}

void SnapScrollList::touchesMoved(CCSet* touches, CCLayer* layer) {
    if (!touches || touches->count() != 1 || !dragging) return;
    if (touchStart.x == -1 && touchStart.y == -1) return;
    CCPoint p = layer->convertTouchToNodeSpace(static_cast<CCTouch*>(touches->anyObject()));
    // Measured from the start of the touch, not from the last move, so tick can apply it
    // repeatedly without drift.
    dragDelta = ccp((p.x - touchStart.x) * moveFactor, (p.y - touchStart.y) * moveFactor);
}

void SnapScrollList::touchesEnded() { dragging = false; }

void SnapScrollList::moveContainers(const CCPoint& p) {
    if (container) container->setPosition(p);
    if (companion) companion->setPosition(p);
}

void SnapScrollList::tick(float dt) {
    // Hint: fades out once the list has been moved away from its first item, back in after
    // 2.5 s of rest there.
    if (hint) {
        GLubyte o = hint->getOpacity();
        // Compares the last snap target with the home one, so the hint reacts to a finished snap,
        // not to a drag in progress.
        if (snapTarget.y != homeTarget.y) {
            idle = 0;
            // Steps of 8 are clamped at both ends because a GLubyte would wrap around.
            if (o != 0) hint->setOpacity(o <= 7 ? 0 : o - 8);
        } else {
            idle += dt;
            if (idle > 2.5f && o != 255) hint->setOpacity(o >= 248 ? 255 : o + 8);
        }
    }
    // Drag.
    if (dragging && !(touchStart.x == -1 && touchStart.y == -1) && container) {
        // The delta is doubled on top of moveFactor: with a factor of 0.5, a finger moving 30
        // moves the list 30.
        float y = containerStart.y + 2 * dragDelta.y;
        if (y < lower) y = lower;
        if (y > upper) y = upper;
        moveContainers(ccp(containerStart.x, y));
    }
    // Look.
    if (!items || !container) return;
    float half = CCDirector::sharedDirector()->getWinSize().height / 2;
    float S = CCNode::getMinResIndScale();
    for (unsigned i = 0; i < items->count(); ++i) {
        CCNode* item = static_cast<CCNode*>(items->objectAtIndex(i));
        // Distance from mid-screen as a share of half the height. With half = 160, an item 80 away
        // has d = 0.5, scale S - 0.25 and opacity 127; from d = 1 on it is invisible.
        float d = std::fabs((item->getPosition().y + container->getPosition().y - half) / half);
        float scale = S - 0.5f * d;
        int opacity = 255 - static_cast<int>(256 * d);
        GLubyte o = opacity > 0 ? static_cast<GLubyte>(opacity) : 0;
        // A companion child belongs to an item when its tag is the item's tag plus 100.
        CCNode* targets[2] = {item, companion ? companion->getChildByTag(item->getTag() + 100) : nullptr};
        for (CCNode* t : targets) {
            if (!t) continue;
            t->setScale(scale);
            if (auto* fading = dynamic_cast<FadingNode*>(t))
                fading->setOpacity(o);
            else if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(t))
                rgba->setOpacity(o);
        }
    }
}

int SnapScrollList::nearest(float y) const {
    int n = static_cast<int>(count());
    if (n == 0) return -1;
    // A single item would divide by zero in the spacing below.
    if (n == 1) return 0;
    float best = 100000;
    int index = 0;
    for (int i = 0; i < n; ++i) {
        float c = lower + (upper - lower) / (n - 1) * i;
        // With resting places -140, -40, 60 and 160, y = 20 gives index 2. The strict comparison
        // gives a tie, such as y = 10, to the lower index.
        if (std::fabs(y - c) < std::fabs(y - best)) {
            best = c;
            index = i;
        }
    }
    return index;
}

// Returns the chosen index at once, while the move takes half a second; -1 means there is nothing
// to snap to.
int SnapScrollList::snap() {
    int index = container ? nearest(container->getPosition().y) : -1;
    if (index < 0) return -1;
    float best = lower + index * spacing;
    if (count() > 1) best = lower + (upper - lower) / (count() - 1) * index;
    CCPoint to = ccp(container->getPosition().x, best);
    container->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.5f, to)));
    if (companion)
        companion->runAction(CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(0.5f, to)));
    snapTarget = to;
    return index;
}

// Follows the container's present position, even during a snap, and gives 0 for an empty list
// where snap gives -1.
int SnapScrollList::selectedIndex() const {
    int index = container ? nearest(container->getPosition().y) : -1;
    return index < 0 ? 0 : index;
}

int SnapScrollList::indexForPosition(const CCPoint& p) const {
    if (count() == 0 || spacing == 0) return 0;
    // Takes a container position and is not clamped: with lower = -140 and spacing 100, y = -35
    // gives 1 and y = -240 gives -1.
    return static_cast<int>(std::round((p.y - lower) / spacing));
}

void SnapScrollList::markHome() {
    // Home is wherever the last snap was heading, so this belongs after a snap.
    homeTarget = snapTarget;
    idle = 0;
}
