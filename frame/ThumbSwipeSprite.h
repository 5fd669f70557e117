// The animated hint that a list can be scrolled: a rounded background, a short text and a thumb
// that rocks back and forth. Lists fade it with its opacity.
#pragma once

#include "CCNode.h"

class ThumbSwipeSprite : public cocos2d::CCNode {
public:
    // Builds the hint; callers create it with new, autorelease it and add it to their layer.
    ThumbSwipeSprite();
    ~ThumbSwipeSprite() override;

    // Stores o, gives it to every direct child that takes an opacity, then shows the text
    // exactly when show-text is set.
    void setOpacity(GLubyte o);
    GLubyte getOpacity() const;
    // Takes effect at the next setOpacity.
    void setShowText(bool show);

    cocos2d::CCNode* getLabel() const { return label; }

private:
    cocos2d::CCNode* label;  // one of the children
    bool showText;
    GLubyte opacity;
};
