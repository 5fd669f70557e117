// Untyped retaining array of CCObject*.
#pragma once

#include <climits>
#include <vector>

#include "CCObject.h"

namespace cocos2d {

#define CC_INVALID_INDEX 0xffffffffu

// Retains every element it holds and releases them when removed or when the array dies.
// Removing an element releases it after the array has been updated, so an element's destructor
// may look at the array. Out-of-range indexes and null objects are logged no-ops (objectAtIndex
// gives null).
class CCArray : public CCObject {
public:
    CCArray();
    explicit CCArray(unsigned int capacity);
    ~CCArray() override;

    static CCArray* array();                              // autoreleased, empty
    static CCArray* arrayWithCapacity(unsigned int capacity);  // autoreleased
    static CCArray* arrayWithObject(CCObject* object);    // autoreleased
    static CCArray* arrayWithArray(CCArray* other);       // autoreleased shallow copy
    static CCArray* create() { return array(); }
    static CCArray* createWithCapacity(unsigned int capacity) { return arrayWithCapacity(capacity); }

    bool init() { return initWithCapacity(1); }
    bool initWithCapacity(unsigned int capacity);
    bool initWithArray(CCArray* other);

    unsigned int count() const { return static_cast<unsigned int>(m_data.size()); }
    unsigned int capacity() const { return static_cast<unsigned int>(m_data.capacity()); }
    unsigned int indexOfObject(const CCObject* object) const;  // CC_INVALID_INDEX when absent
    CCObject* objectAtIndex(unsigned int index) const;
    CCObject* lastObject() const;
    bool containsObject(const CCObject* object) const;
    bool isEqualToArray(const CCArray* other) const;

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* other);
    void insertObject(CCObject* object, unsigned int index);
    void replaceObjectAtIndex(unsigned int index, CCObject* object);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void removeLastObject();
    void removeObject(CCObject* object);  // the first occurrence
    void removeObjectAtIndex(unsigned int index);
    void removeObjectsInArray(CCArray* other);
    void removeAllObjects();
    void fastRemoveObjectAtIndex(unsigned int index) { removeObjectAtIndex(index); }
    void reverseObjects();

    // Shallow copy: a new array (owned by the caller, retain count 1) holding the same elements.
    CCObject* copyWithZone(CCZone* zone) override;
    CCArray* copy() { return static_cast<CCArray*>(copyWithZone(nullptr)); }

    typedef std::vector<CCObject*>::iterator iterator;
    typedef std::vector<CCObject*>::const_iterator const_iterator;
    iterator begin() { return m_data.begin(); }
    iterator end() { return m_data.end(); }
    const_iterator begin() const { return m_data.begin(); }
    const_iterator end() const { return m_data.end(); }


private:
    std::vector<CCObject*> m_data;
};

// for each element of a CCArray (which may be null): CCARRAY_FOREACH(array, object) { ... }
// The array must not change inside the loop; walk a copy when it may.
#define CCARRAY_FOREACH(__array__, __object__)                                                  \
    if ((__array__) && (__array__)->count() > 0)                                                \
        for (unsigned int __idx__##__object__ = 0;                                              \
             __idx__##__object__ < (__array__)->count() &&                                      \
             (((__object__) = (__array__)->objectAtIndex(__idx__##__object__)) != nullptr);     \
             ++__idx__##__object__)

}  // namespace cocos2d
