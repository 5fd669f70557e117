// Reference-counted base object and the callback (selector) types.
#pragma once

#include "ccTypes.h"

namespace cocos2d {

class CCNode;
class CCEvent;

// Placeholder passed to copyWithZone; carries nothing.
class CCZone {
public:
    explicit CCZone(class CCObject* object = nullptr) : m_pCopyObject(object) {}
    class CCObject* m_pCopyObject;
};

// Base of every engine object. Starts with one reference owned by the creator.
//  - retain() adds one, release() drops one and deletes the object at zero.
//  - autorelease() hands one reference to the current autorelease pool, which the director
//    drains once per frame after drawing (CCPoolManager::sharedPoolManager()->pop()).
// The constructor and destructor touch no engine singleton unless the object was autoreleased,
// so a CCObject may be a static built before main and destroyed after the engine is gone
// (as long as such an object is never autoreleased).
class CCObject {
public:
    CCObject();
    // A copy is a new object: one reference, not autoreleased, its own id.
    CCObject(const CCObject&);
    CCObject& operator=(const CCObject&) { return *this; }
    virtual ~CCObject();

    void retain();
    void release();
    CCObject* autorelease();
    unsigned int retainCount() const { return m_uReference; }
    bool isSingleReference() const { return m_uReference == 1; }

    // Pending autorelease references (owned by pools).
    unsigned int autoreleaseCount() const { return m_uAutoReleaseCount; }

    virtual CCObject* copyWithZone(CCZone* zone);  // default: null (no copy)
    virtual bool isEqual(const CCObject* object);  // default: identity
    virtual void update(ccTime dt) {}

    // A unique, increasing id given at construction (useful for debugging only).
    unsigned int m_uID;

protected:
    unsigned int m_uReference;
    unsigned int m_uAutoReleaseCount;

    friend class CCAutoreleasePool;
};

// Callback types. A derived class's member function is cast to these with the macros below.
typedef void (CCObject::*SEL_SCHEDULE)(ccTime);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (static_cast<cocos2d::SEL_SCHEDULE>(&_SELECTOR))
#define callfunc_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFunc>(&_SELECTOR))
#define callfuncN_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFuncN>(&_SELECTOR))
#define callfuncND_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFuncND>(&_SELECTOR))
#define callfuncO_selector(_SELECTOR) (static_cast<cocos2d::SEL_CallFuncO>(&_SELECTOR))
#define menu_selector(_SELECTOR) (static_cast<cocos2d::SEL_MenuHandler>(&_SELECTOR))

// Helpers for retained members.
#define CC_SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while (0)
#define CC_SAFE_RELEASE(p) do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_RETAIN(p) do { if (p) { (p)->retain(); } } while (0)
#define CC_BREAK_IF(cond) if (cond) break

}  // namespace cocos2d
