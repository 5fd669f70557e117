/*
 * Makes a node that holds one texture and takes sprites as children. Both kinds of factory, from a
 * file and from a texture, end in initWithTexture, which refuses a null texture before it sets up
 * the base node. The texture is then kept through setTexture, which owns one reference to it.
 */
#include "CCSpriteBatchNode.h"

#include "CCLog.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

namespace cocos2d {

CCSpriteBatchNode::CCSpriteBatchNode() : m_pobTexture(nullptr), m_blendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} {}

CCSpriteBatchNode::~CCSpriteBatchNode() { CC_SAFE_RELEASE(m_pobTexture); }

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithFile(const char* fileImage) { return batchNodeWithFile(fileImage, 29); }

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithFile(const char* fileImage, unsigned int capacity) {
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    if (!batch->initWithFile(fileImage, capacity)) {
        // Nothing else holds the new object at this point, so a failed init deletes it directly
        // instead of leaving it to the autorelease pool.
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture) { return batchNodeWithTexture(texture, 29); }

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    CCTexture2D* texture = fileImage ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    if (!texture) {
        CCLog("CCSpriteBatchNode: cannot load %s", fileImage ? fileImage : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (!texture) {
        CCLog("CCSpriteBatchNode: no texture");
        return false;
    }
    if (!CCNode::init()) return false;
    setTexture(texture);
    return true;
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    // Null is ignored, so once the node has a texture it cannot go back to having none through
    // this call.
    if (!texture || texture == m_pobTexture) return;
    texture->retain();
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
#ifndef NDEBUG
    // A mismatch is only reported, in debug builds; the child is added below either way. Children
    // that are not sprites, or that have no texture yet, pass without a message.
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(child)) {
        if (sprite->getTexture() && sprite->getTexture() != m_pobTexture) {
            CCLog("CCSpriteBatchNode: child sprite %s uses another texture", sprite->getResourceName().c_str());
        }
    }
#endif
    CCNode::addChild(child, zOrder, tag);
}

}  // namespace cocos2d
