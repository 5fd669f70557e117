// The root of a screen. Its content size is the window; its position is its lower-left corner
// and it scales and rotates about its centre.
#pragma once

#include "CCNode.h"

namespace cocos2d {

class CCScene : public CCNode {
public:
    CCScene();
    static CCScene* node();  // autoreleased
    bool init() override;
    void onEnter() override;
    // True once the scene has been entered (the director cleans up such a scene when it leaves
    // the stack; one that never ran is only released).
    bool hasEverRun() const { return m_bHasEverRun; }

protected:
    bool m_bHasEverRun = false;
};

}  // namespace cocos2d
