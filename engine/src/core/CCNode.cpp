/*
 * Keeps a tree of nodes, from which drawing order, coordinate conversion and running state are
 * worked out. Geometry setters store a value and mark the transform dirty; the matrix is rebuilt
 * when it is next read, and world transforms are composed by walking up the parents. Adding a
 * child to a running parent enters it at once, while removal runs exit, optional cleanup and
 * unlinking in that order. Entering and leaving resume and pause the node's timers and actions in
 * the scheduler and action manager. Life-cycle callbacks can change the tree, so those walks use a
 * retained snapshot of the children and recheck the parent link before each call.
 */
#include "CCNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CCActionManager.h"
#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCLog.h"
#include "CCScheduler.h"
#include "CCTouch.h"

namespace cocos2d {

// The process-wide resolution-independent factors, shared by all nodes.
static float scaleResIndMin = 1.0f;
// Used for any scale mode other than none and min.
static float scaleResIndMax = 1.0f;

// Marks a conversion that has no answer. Callers recognise it by equality, so it must be passed on
// unchanged.
const CCPoint kCCSingularPoint(-1.0e9f, -1.0e9f);

// The child array is created here and kept until the destructor, so the other methods use
// m_pChildren without a null test. The transform starts dirty, so the first read computes it.
CCNode::CCNode()
    : m_fRotation(0),
      m_fScaleX(1),
      m_fScaleY(1),
      m_fVertexZ(0),
      m_bIsVisible(true),
      m_bIsRelativeAnchorPoint(true),
      m_bIsRunning(false),
      m_bIsTransformDirty(true),
      m_eScaleMode(kCCNodeScaleModeNone),
      m_nZOrder(0),
      m_nTag(kCCNodeTagInvalid),
      m_pUserData(nullptr),
      m_pParent(nullptr),
      m_pChildren(new CCArray()),
      m_tTransform(CCAffineTransformMakeIdentity()) {}

// The scheduler keeps plain pointers to its targets, so a destroyed node must be taken out of it
// here. The existing... accessors are used because a destructor should not create a manager just
// to find nothing in it.
CCNode::~CCNode() {
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) {
        scheduler->unscheduleAllSelectorsForTarget(this);
    }
    if (CCActionManager* manager = CCActionManager::existingManager()) {
        manager->purgeTarget(this);
    }
    // A child held by someone else outlives this node. Its parent link is cleared first, or it
    // would point at freed memory and addChild would refuse it elsewhere.
    for (CCObject* object : *m_pChildren) {
        static_cast<CCNode*>(object)->m_pParent = nullptr;
    }
    m_pChildren->release();
}

// The returned node is autoreleased: the caller has to retain it or add it to a parent to keep it.
// If init fails the node is deleted at once and null is returned.
CCNode* CCNode::node() {
    CCNode* node = new CCNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCNode::init() { return true; }

// ---- geometry

float CCNode::getRotation() { return m_fRotation; }
void CCNode::setRotation(float degrees) {
    m_fRotation = degrees;
    markTransformDirty();
}

CCNodeScaleMode CCNode::getScaleMode() { return m_eScaleMode; }

// Divides the old mode's factor out of the scale, then multiplies the new one in, so changing
// modes does not pile factors up. With a min factor of 2 and a max factor of 3, a scale of 4 in
// min mode becomes 4 / 2 = 2 and then 2 * 3 = 6 in max mode.
void CCNode::setScaleMode(CCNodeScaleMode mode) {
    float s = CCNode::getScaleX();
    if (m_eScaleMode == kCCNodeScaleModeMin) {
        // A zero factor cannot be divided out, so the scale is then carried over as it is.
        if (scaleResIndMin != 0.0f) s = s / scaleResIndMin;
    } else if (m_eScaleMode != kCCNodeScaleModeNone) {
        if (scaleResIndMax != 0.0f) s = s / scaleResIndMax;
    }
    if (mode == kCCNodeScaleModeMin) {
        s = s * scaleResIndMin;
    } else if (mode != kCCNodeScaleModeNone) {
        s = s * scaleResIndMax;
    }
    CCNode::setScale(s);
    m_eScaleMode = mode;
}

// Stores the factor without rescaling any node. The division in setScaleMode cancels exactly only
// if the factor is still the one used when the node took its mode.
void CCNode::setMinResIndScale(float factor) { scaleResIndMin = factor; }
void CCNode::setMaxResIndScale(float factor) { scaleResIndMax = factor; }
float CCNode::getMinResIndScale() { return scaleResIndMin; }

float CCNode::getScaleX() { return m_fScaleX; }
void CCNode::setScaleX(float scaleX) {
    m_fScaleX = scaleX;
    markTransformDirty();
}
float CCNode::getScaleY() { return m_fScaleY; }
void CCNode::setScaleY(float scaleY) {
    m_fScaleY = scaleY;
    markTransformDirty();
}
float CCNode::getScale() { return m_fScaleX; }
void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    markTransformDirty();
}

const CCPoint& CCNode::getPosition() { return m_tPosition; }
void CCNode::setPosition(const CCPoint& position) {
    m_tPosition = position;
    markTransformDirty();
}

const CCPoint& CCNode::getAnchorPoint() { return m_tAnchorPoint; }
// The anchor is a fraction of the content size, and its position in points is cached for the
// transform. Content size 200 x 100 with anchor (0.5, 0.5) gives (100, 50). setContentSize has to
// refresh the same cache.
void CCNode::setAnchorPoint(const CCPoint& anchor) {
    m_tAnchorPoint = anchor;
    m_tAnchorPointInPoints = CCPoint(m_tContentSize.width * anchor.x, m_tContentSize.height * anchor.y);
    markTransformDirty();
}

const CCSize& CCNode::getContentSize() { return m_tContentSize; }
void CCNode::setContentSize(const CCSize& size) {
    m_tContentSize = size;
    m_tAnchorPointInPoints = CCPoint(size.width * m_tAnchorPoint.x, size.height * m_tAnchorPoint.y);
    markTransformDirty();
}

CCSize CCNode::getContentSizeScaled() {
    return CCSize(m_tContentSize.width * m_fScaleX, m_tContentSize.height * m_fScaleX);
}

bool CCNode::getIsVisible() { return m_bIsVisible; }
void CCNode::setIsVisible(bool visible) { m_bIsVisible = visible; }

bool CCNode::getIsRelativeAnchorPoint() { return m_bIsRelativeAnchorPoint; }
void CCNode::setIsRelativeAnchorPoint(bool relative) {
    m_bIsRelativeAnchorPoint = relative;
    markTransformDirty();
}

// ---- children

void CCNode::addChild(CCNode* child) {
    if (!child) {
        CCLog("CCNode::addChild: no child given; ignored");
        return;
    }
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder) {
    if (!child) {
        CCLog("CCNode::addChild: no child given; ignored");
        return;
    }
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    if (!child) {
        CCLog("CCNode::addChild: no child given; ignored");
        return;
    }
    if (child->m_pParent) {
        CCLog("CCNode::addChild: the node already has a parent; ignored");
        return;
    }
    // A child with a parent was refused above, so the node that can match here is the root of this
    // tree, which may be this node itself. Linking it would close a loop, and every walk up the
    // parents would run forever.
    for (CCNode* n = this; n; n = n->m_pParent) {
        if (n == child) {
            CCLog("CCNode::addChild: a node cannot be its own descendant; ignored");
            return;
        }
    }
    child->m_nTag = tag;
    insertChild(child, zOrder);
    // The parent link is set before the child enters, because onEnter handlers may look up the
    // tree.
    child->setParent(this);
    // Under a running parent the child enters now, and the transition hook follows directly. Under
    // a stopped parent it waits for the parent's own onEnter.
    if (m_bIsRunning && !child->m_bIsRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::insertChild(CCNode* child, int z) {
    // Children stay sorted by z, and among equal z by arrival: the new child goes after every
    // sibling whose z is not above its own. Most children arrive at a z not below the last one's
    // and are appended; the others find their place by binary search.
    child->m_nZOrder = z;
    const unsigned int count = m_pChildren->count();
    if (count == 0 || static_cast<CCNode*>(m_pChildren->lastObject())->m_nZOrder <= z) {
        m_pChildren->addObject(child);
        return;
    }
    auto first = m_pChildren->begin();
    // upper_bound finds the first sibling with a z above the new one. For siblings at -1, 0, 0, 2
    // and a new z of 0 it gives index 3, behind both zeros.
    auto at = std::upper_bound(first, m_pChildren->end(), z, [](int zOrder, CCObject* sibling) {
        return zOrder < static_cast<CCNode*>(sibling)->m_nZOrder;
    });
    m_pChildren->insertObject(child, static_cast<unsigned int>(at - first));
}

// Moves the child without exit or enter calls, so its timers and actions carry on. Even with an
// unchanged z it ends up behind its equals, because it is inserted anew.
void CCNode::reorderChild(CCNode* child, int zOrder) {
    if (!child || child->m_pParent != this) {
        CCLog("CCNode::reorderChild: not a child of this node; ignored");
        return;
    }
    // The array may hold the last reference, and removeObject would then destroy the child before
    // it is put back.
    child->retain();
    m_pChildren->removeObject(child);
    insertChild(child, zOrder);
    child->release();
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) {
        CCLog("CCNode::removeChild: no child given; ignored");
        return;
    }
    // The parent link and the array must both confirm the child; otherwise the call does nothing
    // and logs nothing.
    if (child->m_pParent != this || !m_pChildren->containsObject(child)) return;
    detachChild(child, cleanup);
}

// Exit comes first, while the child is still linked, then cleanup, then the unlinking. The extra
// reference keeps the child alive through all of it, even if the array held the last one.
void CCNode::detachChild(CCNode* child, bool doCleanup) {
    child->retain();
    if (child->m_bIsRunning) {
        child->onExit();
    }
    // An onExit handler may already have detached the child or moved it to another parent. The
    // link is checked again so that it is not unlinked twice or torn from its new place.
    if (child->m_pParent == this) {
        if (doCleanup) child->cleanup();
        child->setParent(nullptr);
        m_pChildren->removeObject(child);
    }
    child->release();
}

void CCNode::removeChildByTag(int tag, bool cleanup) {
    CCNode* child = getChildByTag(tag);
    if (!child) {
        CCLog("CCNode::removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

// This node may be destroyed by the time the call returns, if the parent's array held the last
// reference.
void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (m_pParent) m_pParent->removeChild(this, cleanup);
}

// Works on the children present at the start. One that a handler removes meanwhile is skipped, and
// one that a handler adds stays.
void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<CCNode*> children = retainedChildren();
    for (CCNode* child : children) {
        if (child->m_pParent == this) detachChild(child, cleanup);
    }
    releaseAll(children);
}

// Gives the first match in z order. Untagged nodes carry kCCNodeTagInvalid, so asking for that
// value finds the first untagged child.
CCNode* CCNode::getChildByTag(int tag) {
    for (CCObject* object : *m_pChildren) {
        CCNode* child = static_cast<CCNode*>(object);
        if (child->m_nTag == tag) return child;
    }
    return nullptr;
}

CCArray* CCNode::getChildren() { return m_pChildren; }
unsigned int CCNode::getChildrenCount() const { return m_pChildren->count(); }

// Copies the child list and takes a reference on each entry, so callbacks can add, remove or drop
// children while the caller loops. Each call needs a matching releaseAll.
std::vector<CCNode*> CCNode::retainedChildren() {
    std::vector<CCNode*> list;
    list.reserve(m_pChildren->count());
    for (CCObject* object : *m_pChildren) {
        object->retain();
        list.push_back(static_cast<CCNode*>(object));
    }
    return list;
}

void CCNode::releaseAll(std::vector<CCNode*>& nodes) {
    for (CCNode* node : nodes) node->release();
    nodes.clear();
}

// ---- life cycle

void CCNode::onEnter() {
    // The flag goes up before the children enter, so a child added here by a handler is entered by
    // addChild. The running test in the loop then keeps a child from entering twice.
    m_bIsRunning = true;
    std::vector<CCNode*> children = retainedChildren();
    for (CCNode* child : children) {
        if (child->m_pParent == this && !child->m_bIsRunning) child->onEnter();
    }
    releaseAll(children);
    // A child's onEnter may have taken this node out again, and onExit has then paused it.
    // Resuming regardless would leave timers running on a stopped node.
    if (m_bIsRunning) resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish() {
    std::vector<CCNode*> children = retainedChildren();
    for (CCNode* child : children) {
        if (child->m_pParent == this) child->onEnterTransitionDidFinish();
    }
    releaseAll(children);
}

void CCNode::onExit() {
    // Timers and actions are paused, not dropped, so a node that enters again continues where it
    // stopped. With the flag down before the loop, a child added by an exit handler is not
    // entered.
    pauseSchedulerAndActions();
    m_bIsRunning = false;
    std::vector<CCNode*> children = retainedChildren();
    for (CCNode* child : children) {
        if (child->m_pParent == this && child->m_bIsRunning) child->onExit();
    }
    releaseAll(children);
}

// Drops the actions, timers and update registration of the whole subtree, this node first. Removal
// without cleanup skips this and leaves them paused for a later re-entry.
void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<CCNode*> children = retainedChildren();
    for (CCNode* child : children) {
        if (child->m_pParent == this) child->cleanup();
    }
    releaseAll(children);
}

// ---- drawing

void CCNode::visit() {
    // Returning here hides the whole subtree, as the children are reached only through this
    // method.
    if (!m_bIsVisible) return;
    // The array is sorted by z, so one index serves both loops: negative children are drawn behind
    // the node, the rest in front. With children at -1, 0 and 2 the order is -1, the node itself,
    // 0, 2.
    unsigned int i = 0;
    for (; i < m_pChildren->count(); ++i) {
        CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        if (child->m_nZOrder >= 0) break;
        child->visit();
    }
    draw();
    for (; i < m_pChildren->count(); ++i) {
        static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->visit();
    }
}

void CCNode::draw() {}

// ---- transforms

CCAffineTransform CCNode::nodeToParentTransform() {
    // The matrix is cached, and a setter that affects it must call markTransformDirty, or the old
    // one keeps being returned.
    if (m_bIsTransformDirty) {
        double radians = static_cast<double>(m_fRotation) * M_PI / 180.0;
        double c = std::cos(radians);
        double s = std::sin(radians);
        // Exact values at the quarter turns keep axis-aligned layouts exact.
        double quarter = std::fmod(static_cast<double>(m_fRotation), 90.0);
        // The cosine of 90 degrees comes out near 6e-17 instead of 0, which rounding removes.
        // Negative turns qualify too: fmod(-90, 90) is -0.0, which compares equal to 0.
        if (quarter == 0.0) {
            c = std::round(c);
            s = std::round(s);
        }
        const float ax = m_tAnchorPointInPoints.x;
        const float ay = m_tAnchorPointInPoints.y;
        float px = m_tPosition.x;
        float py = m_tPosition.y;
        // Adding the anchor here cancels its subtraction below for an unscaled, unrotated node, so
        // the position then names the lower-left corner. With anchor (100, 50) and position (0,
        // 0), px is 100 and tx is 100 - 100 = 0. Scale and rotation still pivot on the anchor.
        if (!m_bIsRelativeAnchorPoint) {
            px += ax;
            py += ay;
        }
        // R(-rotation) with clockwise-positive degrees in a y-up frame.
        const float a = static_cast<float>(c * m_fScaleX);
        // At a rotation of 90, c is 0 and s is 1, so with unit scale the point (1, 0) maps to (0,
        // -1): right turns to down, which is clockwise.
        const float b = static_cast<float>(-s * m_fScaleX);
        const float cc = static_cast<float>(s * m_fScaleY);
        const float d = static_cast<float>(c * m_fScaleY);
        // The translation is chosen so that the anchor point lands on (px, py). With scale 2, no
        // rotation, anchor (100, 50) and position (300, 200), tx is 300 - 200 = 100, and the
        // anchor's x maps to 2 * 100 + 100 = 300.
        const float tx = px - (a * ax + cc * ay);
        const float ty = py - (b * ax + d * ay);
        m_tTransform = CCAffineTransformMake(a, b, cc, d, tx, ty);
        m_bIsTransformDirty = false;
    }
    return m_tTransform;
}

namespace {
// A zero scale makes the determinant 0, and NaN or infinite entries fail isfinite. A uniform scale
// of 0.001 gives 1e-6 and passes; 1e-7 gives 1e-14 and counts as singular.
bool invertible(const CCAffineTransform& t) {
    const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    return std::isfinite(det) && std::fabs(det) > 1e-12;
}
CCAffineTransform invert(const CCAffineTransform& t) {
    const double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    if (!(std::isfinite(det) && std::fabs(det) > 1e-12)) {
        // Singular: everything collapses far away (no touch can hit it).
        return CCAffineTransformMake(0, 0, 0, 0, kCCSingularPoint.x, kCCSingularPoint.y);
    }
    const double inv = 1.0 / det;
    const double a = t.d * inv;
    const double b = -t.b * inv;
    const double c = -t.c * inv;
    const double d = t.a * inv;
    // The inverse translation is the original one sent through the inverted 2 x 2 part and
    // negated. For scale 2 and tx 100, a is 0.5 and the new tx is -50, so 300 maps back to 150 -
    // 50 = 100.
    const double tx = -(a * t.tx + c * t.ty);
    const double ty = -(b * t.tx + d * t.ty);
    return CCAffineTransformMake(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                                 static_cast<float>(d), static_cast<float>(tx), static_cast<float>(ty));
}
}  // namespace

CCAffineTransform CCNode::parentToNodeTransform() { return invert(nodeToParentTransform()); }

// Starts with the node's own matrix and applies each parent's after it, up to the root; the order
// matters. The product is not cached, so moving an ancestor needs no invalidation further down.
CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    for (CCNode* p = m_pParent; p; p = p->m_pParent) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform() { return invert(nodeToWorldTransform()); }

// The world matrix is tested, so a zero scale on any ancestor makes the node singular too.
bool CCNode::isSingular() { return !invertible(nodeToWorldTransform()); }

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    CCAffineTransform world = nodeToWorldTransform();
    if (!invertible(world)) return kCCSingularPoint;
    return CCPointApplyAffineTransform(worldPoint, invert(world));
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    CCPoint p = convertToNodeSpace(worldPoint);
    // Subtracting the anchor would turn the marker into an ordinary-looking point, so it is
    // returned untouched.
    if (p == kCCSingularPoint) return p;
    return p - m_tAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    return convertToWorldSpace(nodePoint + m_tAnchorPointInPoints);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) {
    if (!touch) return kCCSingularPoint;
    CCPoint gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpace(gl);
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch) {
    if (!touch) return kCCSingularPoint;
    CCPoint gl = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpaceAR(gl);
}

// The result is in the parent's space and axis-aligned around the transformed corners. A 200 x 100
// node turned by 90 degrees gives a box 100 wide and 200 high.
CCRect CCNode::boundingBox() {
    return CCRectApplyAffineTransform(CCRect(0, 0, m_tContentSize.width, m_tContentSize.height),
                                      nodeToParentTransform());
}

// ---- actions

CCAction* CCNode::runAction(CCAction* action) {
    if (!action) {
        CCLog("CCNode::runAction: no action given; ignored");
        return nullptr;
    }
    // On a node that is not running the action is added paused, and onEnter starts it.
    CCActionManager::sharedManager()->addAction(action, this, !m_bIsRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (CCActionManager* manager = CCActionManager::existingManager()) manager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (!action) return;
    if (CCActionManager* manager = CCActionManager::existingManager()) manager->removeAction(action);
}

void CCNode::stopActionByTag(int tag) {
    if (CCActionManager* manager = CCActionManager::existingManager()) manager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
    CCActionManager* manager = CCActionManager::existingManager();
    return manager ? manager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions() {
    CCActionManager* manager = CCActionManager::existingManager();
    return manager ? manager->numberOfRunningActionsInTarget(this) : 0;
}

// ---- timers

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0); }

void CCNode::schedule(SEL_SCHEDULE selector, ccTime interval) {
    if (!selector) {
        CCLog("CCNode::schedule: no selector given; ignored");
        return;
    }
    // The timer starts paused unless the node is running. An interval of 0 calls the selector on
    // each tick.
    CCScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !m_bIsRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (!selector) return;
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) scheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) scheduler->unscheduleAllSelectorsForTarget(this);
}

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !m_bIsRunning);
}

void CCNode::unscheduleUpdate() {
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) scheduler->unscheduleUpdateForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) scheduler->resumeTarget(this);
    if (CCActionManager* manager = CCActionManager::existingManager()) manager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    if (CCScheduler* scheduler = CCScheduler::existingScheduler()) scheduler->pauseTarget(this);
    if (CCActionManager* manager = CCActionManager::existingManager()) manager->pauseTarget(this);
}

}  // namespace cocos2d
