// Retaining set of objects (touch sets), iterated in insertion order.
#pragma once

#include <vector>

#include "CCObject.h"

namespace cocos2d {

class CCSet : public CCObject {
public:
    typedef std::vector<CCObject*>::iterator iterator;
    typedef std::vector<CCObject*>::const_iterator const_iterator;

    CCSet() {}
    CCSet(const CCSet& other);
    ~CCSet() override;

    static CCSet* set();  // autoreleased, empty

    unsigned int count() const { return static_cast<unsigned int>(m_set.size()); }
    void addObject(CCObject* object);  // retains; an object already present or null is ignored
    void removeObject(CCObject* object);
    void removeAllObjects();
    bool containsObject(const CCObject* object) const;
    CCObject* anyObject() const;  // the first added, null when empty

    CCSet* copy() const;         // owned by the caller
    CCSet* mutableCopy() const { return copy(); }
    CCObject* copyWithZone(CCZone*) override { return copy(); }

    iterator begin() { return m_set.begin(); }
    iterator end() { return m_set.end(); }
    const_iterator begin() const { return m_set.begin(); }
    const_iterator end() const { return m_set.end(); }

private:
    std::vector<CCObject*> m_set;
};

typedef CCSet::iterator CCSetIterator;

// Opaque event passed along with touches.
class CCEvent : public CCObject {};

}  // namespace cocos2d
