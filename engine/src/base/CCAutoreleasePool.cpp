/*
 * Defers releases by holding objects in a stack of pools until a pool is cleared. New entries go
 * to the innermost pool, and clearing gives up one reference per entry. Every object also counts
 * its pending entries, and the pools must keep that count in step as entries come and go. The
 * shared manager is created on first use and drained before it is deleted.
 */
#include "CCAutoreleasePool.h"

#include <algorithm>

#include "CCObject.h"

namespace cocos2d {

// Doesn't retain: the entry takes charge of a reference that already exists. An object may be
// entered several times and is then released once for each entry.
void CCAutoreleasePool::addObject(CCObject* object) {
    m_objects.push_back(object);
    ++object->m_uAutoReleaseCount;
}

// Drops every entry for the object without releasing it. The min keeps the unsigned counter from
// wrapping below zero.
void CCAutoreleasePool::removeObject(CCObject* object) {
    auto it = std::remove(m_objects.begin(), m_objects.end(), object);
    size_t removed = static_cast<size_t>(m_objects.end() - it);
    m_objects.erase(it, m_objects.end());
    object->m_uAutoReleaseCount -= static_cast<unsigned int>(std::min<size_t>(removed, object->m_uAutoReleaseCount));
}

bool CCAutoreleasePool::contains(const CCObject* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CCAutoreleasePool::clear() {
    // In order of autorelease. Entries stay in the deque until their turn, so a destructor that
    // removes another pending object from the pool (see ~CCObject) is seen here; objects
    // autoreleased during the drain are released by it too.
    while (!m_objects.empty()) {
        CCObject* object = m_objects.front();
        m_objects.pop_front();
        // The counter must be lowered before the release, which may delete the object.
        if (object->m_uAutoReleaseCount > 0) --object->m_uAutoReleaseCount;
        object->release();
    }
}

namespace {
CCPoolManager* g_poolManager = nullptr;
}

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (!g_poolManager) g_poolManager = new CCPoolManager();
    return g_poolManager;
}

void CCPoolManager::purgePoolManager() {
    if (!g_poolManager) return;
    // Drains while the global pointer is still set, so destructors asking for the shared manager
    // get this one instead of creating another.
    g_poolManager->finalize();
    CCPoolManager* m = g_poolManager;
    g_poolManager = nullptr;
    delete m;
}

CCPoolManager::CCPoolManager() {
    m_pools.push_back(new CCAutoreleasePool());
}

CCPoolManager::~CCPoolManager() {
    for (CCAutoreleasePool* p : m_pools) delete p;
}

CCAutoreleasePool* CCPoolManager::current() {
    if (m_pools.empty()) m_pools.push_back(new CCAutoreleasePool());
    return m_pools.back();
}

void CCPoolManager::push() {
    m_pools.push_back(new CCAutoreleasePool());
}

void CCPoolManager::pop() {
    CCAutoreleasePool* pool = current();
    pool->clear();
    // The outermost pool is emptied but kept. The comparison with back() covers a destructor that
    // pushed a new pool during the drain.
    if (m_pools.size() > 1 && m_pools.back() == pool) {
        m_pools.pop_back();
        delete pool;
    }
}

void CCPoolManager::finalize() {
    // Innermost first; repeat while destructors keep autoreleasing.
    bool again = true;
    while (again) {
        again = false;
        for (size_t i = m_pools.size(); i-- > 0;) {
            if (m_pools[i]->count() > 0) {
                m_pools[i]->clear();
                again = true;
            }
        }
    }
}

void CCPoolManager::addObject(CCObject* object) {
    current()->addObject(object);
}

// The entries may sit in an outer pool, so the whole stack is searched.
void CCPoolManager::removeObject(CCObject* object) {
    for (CCAutoreleasePool* p : m_pools) p->removeObject(object);
}

// Counts the innermost pool only.
size_t CCPoolManager::pendingCount() const {
    return m_pools.empty() ? 0 : m_pools.back()->count();
}

}  // namespace cocos2d
