// Containers whose opacity reaches their direct children (one level deep), so that a list row
// made of a picture and its labels fades as one.
#pragma once

#include "CCNode.h"
#include "CCSprite.h"

class FadingNode : public cocos2d::CCNode {
public:
    static FadingNode* node();
    // Every direct child that takes an opacity gets o, in child order. The node has none itself.
    virtual void setOpacity(GLubyte o);
};

class FadingSprite : public cocos2d::CCSprite {
public:
    // The sprite's own opacity first (as the engine sprite sets it), then every direct child
    // that takes an opacity.
    void setOpacity(GLubyte o) override;
};

// Sets o on every direct child of node that takes an opacity, stopping at an empty entry.
void setOpacityOfChildren(cocos2d::CCNode* node, GLubyte o);
