// One finger (or the pointer) from began to ended: the same object and id throughout.
#pragma once

#include "CCGeometry.h"
#include "CCObject.h"
#include "CCSet.h"

namespace cocos2d {

class CCTouch : public CCObject {
public:
    CCTouch() : m_nId(0) {}
    CCTouch(int id, float x, float y) : m_nId(id), m_point(x, y), m_prevPoint(x, y) {}

    // View points: design points with y down (CCDirector::convertToGL gives GL points).
    CCPoint locationInView() const { return m_point; }
    CCPoint locationInView(int /*viewId*/) const { return m_point; }
    CCPoint previousLocationInView() const { return m_prevPoint; }
    CCPoint previousLocationInView(int /*viewId*/) const { return m_prevPoint; }
    int getID() const { return m_nId; }
    int id() const { return m_nId; }

    // Moves the touch; the old location becomes the previous one.
    void setTouchInfo(int id, float x, float y) {
        m_nId = id;
        m_prevPoint = m_point;
        m_point = CCPoint(x, y);
    }

private:
    int m_nId;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

}  // namespace cocos2d
