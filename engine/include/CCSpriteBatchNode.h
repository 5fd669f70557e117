// A group of sprites on one texture (the main sprite sheet). It draws its children as a plain
// node does: at its place, in z and insertion order; children may have children of their own and
// the node may stay empty. A child sprite on another texture is drawn all the same (and logged in
// debug builds).
#pragma once

#include "CCNode.h"
#include "ccTypes.h"

namespace cocos2d {

class CCTexture2D;

class CCSpriteBatchNode : public CCNode {
public:
    CCSpriteBatchNode();
    virtual ~CCSpriteBatchNode();

    static CCSpriteBatchNode* batchNodeWithFile(const char* fileImage);
    static CCSpriteBatchNode* batchNodeWithFile(const char* fileImage, unsigned int capacity);
    static CCSpriteBatchNode* batchNodeWithTexture(CCTexture2D* texture);
    static CCSpriteBatchNode* batchNodeWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    CCTexture2D* getTexture() { return m_pobTexture; }
    void setTexture(CCTexture2D* texture);
    ccBlendFunc getBlendFunc() { return m_blendFunc; }
    void setBlendFunc(ccBlendFunc blend) { m_blendFunc = blend; }

    using CCNode::addChild;
    void addChild(CCNode* child, int zOrder, int tag) override;

private:
    CCTexture2D* m_pobTexture;
    ccBlendFunc m_blendFunc;
};

}  // namespace cocos2d
