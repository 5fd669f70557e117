/*
 * Keeps an ordered list of object pointers in which every slot owns one reference, so an object
 * added twice is retained twice. Methods that add a pointer retain it, and those that drop one
 * take it out of the vector before releasing it, because the release may run a destructor that
 * looks at this array again. Null objects and bad indexes are mostly logged and ignored instead of
 * being treated as fatal. The static creators return autoreleased arrays, which callers must
 * retain to keep.
 */
#include "CCArray.h"

#include <algorithm>

#include "CCLog.h"

namespace cocos2d {

CCArray::CCArray() {}

// Reserves memory only; the count stays 0.
CCArray::CCArray(unsigned int capacity) {
    m_data.reserve(capacity);
}

CCArray::~CCArray() {
    removeAllObjects();
}

CCArray* CCArray::array() {
    CCArray* a = new CCArray();
    a->autorelease();
    return a;
}

CCArray* CCArray::arrayWithCapacity(unsigned int capacity) {
    CCArray* a = new CCArray(capacity);
    a->autorelease();
    return a;
}

// A null object gives an empty array, since addObject ignores it.
CCArray* CCArray::arrayWithObject(CCObject* object) {
    CCArray* a = new CCArray(1);
    a->addObject(object);
    a->autorelease();
    return a;
}

CCArray* CCArray::arrayWithArray(CCArray* other) {
    CCArray* a = new CCArray();
    a->initWithArray(other);
    a->autorelease();
    return a;
}

bool CCArray::initWithCapacity(unsigned int capacity) {
    removeAllObjects();
    m_data.reserve(capacity);
    return true;
}

bool CCArray::initWithArray(CCArray* other) {
    removeAllObjects();
    if (other) {
        m_data.reserve(other->count());
        for (CCObject* o : other->m_data) addObject(o);
    }
    return true;
}

// Compares addresses, not contents, and finds the first match by a linear scan.
unsigned int CCArray::indexOfObject(const CCObject* object) const {
    auto it = std::find(m_data.begin(), m_data.end(), object);
    return it == m_data.end() ? CC_INVALID_INDEX : static_cast<unsigned int>(it - m_data.begin());
}

// The returned pointer is not retained for the caller, so removing the object from the array may
// destroy it.
CCObject* CCArray::objectAtIndex(unsigned int index) const {
    if (index >= m_data.size()) {
        CCLog("CCArray: index %u out of range (count %u)", index, count());
        return nullptr;
    }
    return m_data[index];
}

CCObject* CCArray::lastObject() const {
    return m_data.empty() ? nullptr : m_data.back();
}

bool CCArray::containsObject(const CCObject* object) const {
    return indexOfObject(object) != CC_INVALID_INDEX;
}

// Equal means the same pointers in the same order; two distinct objects with equal contents don't
// match.
bool CCArray::isEqualToArray(const CCArray* other) const {
    return other && other->m_data == m_data;
}

void CCArray::addObject(CCObject* object) {
    if (!object) {
        CCLog("CCArray: addObject with null ignored");
        return;
    }
    object->retain();
    m_data.push_back(object);
}

void CCArray::addObjectsFromArray(CCArray* other) {
    if (!other) return;
    std::vector<CCObject*> copy = other->m_data;  // other may be this array
    for (CCObject* o : copy) addObject(o);
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    if (!object) {
        CCLog("CCArray: insertObject with null ignored");
        return;
    }
    // An index equal to the count is valid and appends. With three objects, index 7 is logged and
    // becomes 3.
    if (index > m_data.size()) {
        CCLog("CCArray: insert index %u out of range (count %u), appended", index, count());
        index = count();
    }
    object->retain();
    m_data.insert(m_data.begin() + index, object);
}

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* object) {
    if (!object || index >= m_data.size()) {
        CCLog("CCArray: replaceObjectAtIndex %u ignored", index);
        return;
    }
    // Retaining before releasing matters when the new object is the old one: if this slot held its
    // last reference, the reverse order would destroy it.
    object->retain();
    CCObject* old = m_data[index];
    m_data[index] = object;
    old->release();
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
    if (index1 >= m_data.size() || index2 >= m_data.size()) {
        CCLog("CCArray: exchange %u and %u out of range (count %u)", index1, index2, count());
        return;
    }
    // Both objects stay in the array, so no reference count changes.
    std::swap(m_data[index1], m_data[index2]);
}

void CCArray::removeLastObject() {
    if (m_data.empty()) return;
    CCObject* old = m_data.back();
    m_data.pop_back();
    old->release();
}

// Removes the first occurrence only; an absent object is passed over without a log entry.
void CCArray::removeObject(CCObject* object) {
    unsigned int index = indexOfObject(object);
    if (index != CC_INVALID_INDEX) removeObjectAtIndex(index);
}

void CCArray::removeObjectAtIndex(unsigned int index) {
    if (index >= m_data.size()) {
        CCLog("CCArray: removeObjectAtIndex %u out of range (count %u)", index, count());
        return;
    }
    CCObject* old = m_data[index];
    m_data.erase(m_data.begin() + index);
    old->release();
}

void CCArray::removeObjectsInArray(CCArray* other) {
    if (!other) return;
    // The copy keeps the loop valid when other is this array. Each entry removes one occurrence,
    // so taking [A] from [A, A, B] leaves [A, B].
    std::vector<CCObject*> copy = other->m_data;
    for (CCObject* o : copy) removeObject(o);
}

void CCArray::removeAllObjects() {
    // Swapping first means destructors run by the releases see an empty array, and anything they
    // add to it is kept.
    std::vector<CCObject*> old;
    old.swap(m_data);
    for (CCObject* o : old) o->release();
}

void CCArray::reverseObjects() {
    std::reverse(m_data.begin(), m_data.end());
}

// Makes a shallow copy: the objects are shared and retained again. The caller owns the new array,
// which is not autoreleased.
CCObject* CCArray::copyWithZone(CCZone*) {
    CCArray* a = new CCArray();
    a->initWithArray(this);
    return a;
}

}  // namespace cocos2d
