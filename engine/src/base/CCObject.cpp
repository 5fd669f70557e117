#include "CCObject.h"

#include "CCAutoreleasePool.h"
#include "CCLog.h"

namespace cocos2d {

namespace {
// Plain counter: constant-initialised, so a static CCObject built before main is safe.
unsigned int g_nextObjectId = 0;
}  // namespace

CCObject::CCObject() : m_uID(++g_nextObjectId), m_uReference(1), m_uAutoReleaseCount(0) {}

CCObject::CCObject(const CCObject&) : CCObject() {}

CCObject::~CCObject() {
    // Only an object still waiting in a pool (deleted by hand or released too often) touches the
    // pool manager; a static object that is never autoreleased never does.
    if (m_uAutoReleaseCount > 0) {
        CCPoolManager::sharedPoolManager()->removeObject(this);
    }
}

void CCObject::retain() {
    ++m_uReference;
}

void CCObject::release() {
    if (m_uReference == 0) {
        CCLog("CCObject: release of an object that has no reference left");
        return;
    }
    --m_uReference;
    if (m_uReference == 0) {
        delete this;
    }
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copyWithZone(CCZone*) {
    return nullptr;
}

bool CCObject::isEqual(const CCObject* object) {
    return this == object;
}

}  // namespace cocos2d
