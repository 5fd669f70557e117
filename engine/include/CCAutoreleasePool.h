// Autorelease pools.
//
// CCObject::autorelease() puts the object into the innermost pool. The director drains it once
// per frame after drawing by calling
//     cocos2d::CCPoolManager::sharedPoolManager()->pop();
// which releases every pending object of the innermost pool (the outermost pool stays in place,
// so the call can be made every frame). Objects autoreleased while a pool drains (for example from
// a destructor) are released in the same drain.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace cocos2d {

class CCObject;

class CCAutoreleasePool {
public:
    void addObject(CCObject* object);
    void removeObject(CCObject* object);  // drops every pending entry of the object, no release
    void clear();                         // releases every pending object
    size_t count() const { return m_objects.size(); }
    bool contains(const CCObject* object) const;

private:
    std::deque<CCObject*> m_objects;
};

class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();
    static CCPoolManager* getInstance() { return sharedPoolManager(); }
    // Drains every pool and destroys the manager (tests; the next call recreates it).
    static void purgePoolManager();

    void push();  // opens a nested pool
    void pop();   // drains the innermost pool; removes it unless it is the outermost
    void finalize();  // drains every pool

    void addObject(CCObject* object);
    void removeObject(CCObject* object);
    // Pending autoreleases in the innermost pool.
    size_t pendingCount() const;
    size_t poolDepth() const { return m_pools.size(); }

private:
    CCPoolManager();
    ~CCPoolManager();
    CCAutoreleasePool* current();
    std::vector<CCAutoreleasePool*> m_pools;
};

}  // namespace cocos2d
