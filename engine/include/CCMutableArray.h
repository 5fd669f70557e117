// Typed retaining array: CCMutableArray<CCSprite*> and the like (T is a pointer to a CCObject kind).
#pragma once

#include <algorithm>
#include <vector>

#include "CCLog.h"
#include "CCObject.h"

namespace cocos2d {

// Retains what it holds; the remove calls release the element (after the array has been updated)
// unless bDeleteObject is false. Null objects and out-of-range indexes are logged no-ops
// (getObjectAtIndex gives null).
template <class T = CCObject*>
class CCMutableArray : public CCObject {
public:
    typedef std::vector<T> CCObjectArray;
    typedef typename CCObjectArray::iterator CCMutableArrayIterator;
    typedef typename CCObjectArray::reverse_iterator CCMutableArrayRevIterator;
    typedef typename CCObjectArray::iterator iterator;
    typedef typename CCObjectArray::const_iterator const_iterator;

    // Capacity only reserves storage; the array still starts with count 0.
    explicit CCMutableArray(unsigned int capacity = 0) { m_array.reserve(capacity); }
    ~CCMutableArray() override { removeAllObjects(); }

    // Autoreleased copy of another array (same elements, retained again).
    static CCMutableArray<T>* arrayWithArray(CCMutableArray<T>* other) {
        // The other array's count is just a size hint, so a null source gives an empty array
        // rather than null.
        CCMutableArray<T>* a = new CCMutableArray<T>(other ? other->count() : 0);
        a->addObjectsFromArray(other);
        // Hands the creator's reference to the pool; a caller that keeps the array past the pool's
        // drain must retain it.
        a->autorelease();
        return a;
    }
    static CCMutableArray<T>* array() {
        CCMutableArray<T>* a = new CCMutableArray<T>();
        a->autorelease();
        return a;
    }

    unsigned int count() const { return static_cast<unsigned int>(m_array.size()); }
    // Compares pointers, not isEqual(), so an equal but distinct object is not found.
    bool containsObject(T object) const { return std::find(m_array.begin(), m_array.end(), object) != m_array.end(); }
    T getObjectAtIndex(unsigned int index) const {
        if (index >= m_array.size()) {
            CCLog("CCMutableArray: index %u out of range (count %u)", index, count());
            return nullptr;
        }
        return m_array[index];
    }
    T objectAtIndex(unsigned int index) const { return getObjectAtIndex(index); }
    // An empty array gives null here without a log line.
    T getLastObject() const { return m_array.empty() ? nullptr : m_array.back(); }
    // Gives the first match, or 0xffffffff when absent; getObjectAtIndex() rejects that value as
    // out of range.
    unsigned int getIndexOfObject(T object) const {
        auto it = std::find(m_array.begin(), m_array.end(), object);
        return it == m_array.end() ? 0xffffffffu : static_cast<unsigned int>(it - m_array.begin());
    }

    void addObject(T object) {
        if (!object) {
            CCLog("CCMutableArray: addObject with null ignored");
            return;
        }
        // Duplicates are allowed, and each occurrence takes its own reference.
        object->retain();
        m_array.push_back(object);
    }
    void addObjectsFromArray(CCMutableArray<T>* other) {
        if (!other || other == this) {
            if (other == this) {
                // Appending to the vector being walked could reallocate it and invalidate the
                // loop, so a snapshot is walked: [a, b] becomes [a, b, a, b].
                std::vector<T> copy = m_array;
                for (T o : copy) addObject(o);
            }
            return;
        }
        for (T o : other->m_array) addObject(o);
    }
    void insertObjectAtIndex(T object, unsigned int index) {
        if (!object) {
            CCLog("CCMutableArray: insertObjectAtIndex with null ignored");
            return;
        }
        // An index past the end appends instead of being refused: with 3 elements, index 7 becomes
        // 3.
        if (index > m_array.size()) index = count();
        object->retain();
        m_array.insert(m_array.begin() + index, object);
    }
    void replaceObjectAtIndex(unsigned int index, T object, bool bDeleteObject = true) {
        if (!object || index >= m_array.size()) {
            CCLog("CCMutableArray: replaceObjectAtIndex %u ignored", index);
            return;
        }
        // Retaining before the release below keeps an object alive when it replaces itself: its
        // count goes 1, 2, 1 instead of reaching zero.
        object->retain();
        T old = m_array[index];
        m_array[index] = object;
        // With bDeleteObject false, the array's reference to the old element passes to the caller,
        // who must release it.
        if (bDeleteObject) old->release();
    }
    void removeLastObject(bool bDeleteObject = true) {
        if (m_array.empty()) return;
        T old = m_array.back();
        m_array.pop_back();
        if (bDeleteObject) old->release();
    }
    // Removes the first occurrence.
    void removeObject(T object, bool bDeleteObject = true) {
        // Only one occurrence goes, with one reference: removing a from [a, b, a] leaves [b, a].
        auto it = std::find(m_array.begin(), m_array.end(), object);
        if (it == m_array.end()) return;
        m_array.erase(it);
        if (bDeleteObject) object->release();
    }
    void removeObjectsInArray(CCMutableArray<T>* other) {
        if (!other) return;
        // The snapshot keeps the walk valid when other is this array, or when a release changes
        // other. Each entry removes one occurrence, so [a, a, b] minus [a] leaves [a, b].
        std::vector<T> copy = other->m_array;
        for (T o : copy) removeObject(o);
    }
    void removeObjectAtIndex(unsigned int index, bool bDeleteObject = true) {
        if (index >= m_array.size()) {
            CCLog("CCMutableArray: removeObjectAtIndex %u out of range (count %u)", index, count());
            return;
        }
        // Must be read before the erase, which shifts later elements down: removing index 1 of [a,
        // b, c] puts c at index 1.
        T old = m_array[index];
        m_array.erase(m_array.begin() + index);
        if (bDeleteObject) old->release();
    }
    void removeAllObjects(bool bDeleteObject = true) {
        // Emptying the member first means a destructor run by the releases sees an empty array,
        // and anything it adds stays in the array, untouched by this loop.
        std::vector<T> old;
        old.swap(m_array);
        if (bDeleteObject)
            for (T o : old) o->release();
    }

    // Shallow copy owned by the caller (retain count 1).
    CCMutableArray<T>* copy() {
        CCMutableArray<T>* a = new CCMutableArray<T>(count());
        a->addObjectsFromArray(this);
        return a;
    }
    CCObject* copyWithZone(CCZone*) override { return copy(); }

    // These are plain vector iterators: adding or removing elements can invalidate them, and
    // assigning through one bypasses retain and release.
    iterator begin() { return m_array.begin(); }
    iterator end() { return m_array.end(); }
    const_iterator begin() const { return m_array.begin(); }
    const_iterator end() const { return m_array.end(); }
    CCMutableArrayRevIterator rbegin() { return m_array.rbegin(); }
    CCMutableArrayRevIterator rend() { return m_array.rend(); }

private:
    // Each slot stands for one reference held by the array.
    CCObjectArray m_array;
};

}  // namespace cocos2d
