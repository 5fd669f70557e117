/*
 * Keeps a list of distinct objects, compared by pointer, and holds one reference to each from
 * addObject() until removal or destruction. Lookups scan the vector, so their cost grows with its
 * size.
 */
#include "CCSet.h"

#include <algorithm>

#include "CCLog.h"

namespace cocos2d {

CCSet::CCSet(const CCSet& other) : CCObject() {
    for (CCObject* o : other.m_set) addObject(o);
}

CCSet::~CCSet() {
    removeAllObjects();
}

CCSet* CCSet::set() {
    CCSet* s = new CCSet();
    s->autorelease();
    return s;
}

void CCSet::addObject(CCObject* object) {
    if (!object) {
        CCLog("CCSet: addObject with null ignored");
        return;
    }
    if (containsObject(object)) return;
    object->retain();
    m_set.push_back(object);
}

void CCSet::removeObject(CCObject* object) {
    auto it = std::find(m_set.begin(), m_set.end(), object);
    if (it == m_set.end()) return;
    // Erased before the release, because the release may destroy the object and run code that uses
    // this set.
    m_set.erase(it);
    object->release();
}

void CCSet::removeAllObjects() {
    std::vector<CCObject*> old;
    // Swapped out first, so destructors triggered below already see an empty set.
    old.swap(m_set);
    for (CCObject* o : old) o->release();
}

bool CCSet::containsObject(const CCObject* object) const {
    return std::find(m_set.begin(), m_set.end(), object) != m_set.end();
}

CCObject* CCSet::anyObject() const {
    return m_set.empty() ? nullptr : m_set.front();
}

// The caller owns the returned set and must release it, unlike the autoreleased one from set().
CCSet* CCSet::copy() const {
    return new CCSet(*this);
}

}  // namespace cocos2d
