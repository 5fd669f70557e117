// The scene-graph node: children, z-order, tags, placement and transforms, the running state
// with its life-cycle calls, actions and timers, and the program-wide scale mode.
#pragma once

#include <vector>

#include "CCAffineTransform.h"
#include "CCArray.h"
#include "CCGeometry.h"
#include "CCObject.h"

namespace cocos2d {

class CCAction;
class CCTouch;

// How a node's scale is expressed: as set, or multiplied by one of the two process-wide
// resolution-independent factors.
enum CCNodeScaleMode {
    kCCNodeScaleModeNone = 0,  // scale used as set
    kCCNodeScaleModeMin = 1,   // scale multiplied by the minimum factor
    kCCNodeScaleModeMax = 2,   // scale multiplied by the maximum factor
};

enum {
    kCCNodeTagInvalid = -1,  // the default tag
};

// A node of the scene graph.
//
// Placement: the transform into the parent is
//     T(position) * [T(anchor in points) when the anchor is not relative] * R(-rotation)
//       * S(scaleX, scaleY) * T(-anchor in points)
// where "anchor in points" is the anchor times the STORED content size (never the virtual
// getContentSize()). Plain nodes, sprites and labels have a relative anchor (the position is where
// the anchor lands); layers and scenes do not (the position is their lower-left corner, scale and
// rotation pivot about their centre). Rotation is in degrees, clockwise positive.
//
// Children: lower z draws first, equal z in insertion order, negative z before the node's own
// draw(). The node owns (retains) its children.
//
// Running state: onEnter marks the node running, enters its children and resumes its timers and
// actions; onExit exits the children, pauses the node's timers and actions and clears running.
// Adding a child to a running node enters it at once. Timers and actions added to a node that is
// not running are registered paused. cleanup() stops every action and timer, recursively.
// The destructor purges the node's timers and actions, so nothing dangles.
class CCNode : public CCObject {
public:
    CCNode();
    virtual ~CCNode();

    static CCNode* node();  // autoreleased
    virtual bool init();

    // ---- geometry (virtual table order of these matters to the program: rotation, then the
    // ---- scale mode, then the scale getters and setters)
    virtual float getRotation();
    virtual void setRotation(float degrees);
    virtual CCNodeScaleMode getScaleMode();
    // Re-expresses the scale under the new mode: s = this node's own X scale, undo the old mode,
    // apply the new one, CCNode::setScale(s) (always), store the mode.
    virtual void setScaleMode(CCNodeScaleMode mode);
    virtual float getScaleX();
    virtual void setScaleX(float scaleX);
    virtual float getScaleY();
    virtual void setScaleY(float scaleY);
    virtual float getScale();  // the X scale when the two differ
    virtual void setScale(float scale);

    virtual const CCPoint& getPosition();
    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getAnchorPoint();
    virtual void setAnchorPoint(const CCPoint& anchor);
    const CCPoint& getAnchorPointInPoints() const { return m_tAnchorPointInPoints; }
    virtual const CCSize& getContentSize();
    virtual void setContentSize(const CCSize& size);
    // (content width x X scale, content height x X scale); the Y scale is not used.
    virtual CCSize getContentSizeScaled();
    virtual bool getIsVisible();
    virtual void setIsVisible(bool visible);
    virtual bool getIsRelativeAnchorPoint();
    virtual void setIsRelativeAnchorPoint(bool relative);
    virtual int getZOrder() const { return m_nZOrder; }
    virtual void setVertexZ(float z) { m_fVertexZ = z; }
    virtual float getVertexZ() { return m_fVertexZ; }

    // The two process-wide resolution-independent factors, 1.0 until start-up sets them.
    static void setMinResIndScale(float factor);
    static void setMaxResIndScale(float factor);
    static float getMinResIndScale();

    // ---- children
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    // The first child with the tag, or null.
    CCNode* getChildByTag(int tag);
    // The children in draw order; an empty array (never null) when there are none.
    CCArray* getChildren();
    unsigned int getChildrenCount() const;
    CCNode* getParent() { return m_pParent; }
    virtual void setParent(CCNode* parent) { m_pParent = parent; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }
    void* getUserData() { return m_pUserData; }
    void setUserData(void* data) { m_pUserData = data; }

    // ---- life cycle
    bool getIsRunning() { return m_bIsRunning; }
    bool isRunning() { return m_bIsRunning; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();

    // ---- drawing
    // Visits the children below z 0, then draw(), then the other children. A hidden node draws
    // nothing of its subtree.
    virtual void visit();
    // Draws the node's own content with nodeToWorldTransform() through the director's renderer.
    // A plain node draws nothing.
    virtual void draw();

    // ---- transforms
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    // True while the node (or an ancestor) cannot be inverted (a scale of 0): such a node is hit
    // by no touch; conversions into its space return kCCSingularPoint.
    bool isSingular();
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    // View point of the touch (y down) -> GL -> node space.
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);
    // The node's rectangle (0, 0, stored content size) in its parent's space.
    CCRect boundingBox();
    bool isTransformDirty() const { return m_bIsTransformDirty; }

    // ---- actions
    CCAction* runAction(CCAction* action);  // returns the action; null is a logged no-op
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // ---- timers
    // Every frame (interval 0) or every `interval` seconds; scheduling a selector that is already
    // scheduled only changes its interval.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, ccTime interval);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    // update(dt) every frame; lower priorities first.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();

protected:
    // Inserts keeping z order (after every child of the same or lower z).
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool doCleanup);
    // The children, each retained until the returned list is dropped (walks that may change them).
    std::vector<CCNode*> retainedChildren();
    static void releaseAll(std::vector<CCNode*>& nodes);
    void markTransformDirty() { m_bIsTransformDirty = true; }

    float m_fRotation;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_tPosition;
    CCPoint m_tAnchorPoint;
    CCPoint m_tAnchorPointInPoints;
    CCSize m_tContentSize;
    bool m_bIsVisible;
    bool m_bIsRelativeAnchorPoint;
    bool m_bIsRunning;
    bool m_bIsTransformDirty;
    CCNodeScaleMode m_eScaleMode;
    int m_nZOrder;
    int m_nTag;
    void* m_pUserData;
    CCNode* m_pParent;
    CCArray* m_pChildren;  // retained, in draw order
    CCAffineTransform m_tTransform;
};

// What conversions into a singular node's space give: far outside every rectangle, and still
// a value that converts to int.
extern const CCPoint kCCSingularPoint;

}  // namespace cocos2d
