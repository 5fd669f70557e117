/*
 * Copies a container's opacity onto its children through one shared helper. The value replaces
 * each child's own opacity instead of scaling it.
 */
#include "FadingNode.h"

#include "CCArray.h"
#include "CCProtocols.h"

using namespace cocos2d;

void setOpacityOfChildren(CCNode* node, GLubyte o) {
    CCArray* children = node ? node->getChildren() : nullptr;
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i) {
        CCObject* child = children->objectAtIndex(i);
        if (!child) break;
        // Children without an opacity are passed over. The call is virtual, so a FadingSprite
        // child hands the value on to its own children.
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setOpacity(o);
    }
}

FadingNode* FadingNode::node() {
    FadingNode* n = new FadingNode();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

void FadingNode::setOpacity(GLubyte o) { setOpacityOfChildren(this, o); }

void FadingSprite::setOpacity(GLubyte o) {
    CCSprite::setOpacity(o);
    setOpacityOfChildren(this, o);
}
