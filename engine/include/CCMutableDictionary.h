// Retaining dictionary with keys kept in insertion order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CCLog.h"
#include "CCObject.h"

namespace cocos2d {

// CCMutableDictionary<std::string, CCObject*> and other key/value kinds (V is a pointer to a
// CCObject kind, K is ordered with <).
//  - setObject(value, key) retains the value; a key already present gets the new value (the old
//    one is released) and keeps its place in the order.
//  - objectForKey gives null when the key is absent.
//  - allKeys() and begin()/end() follow insertion order.
// Values are released after the dictionary has been updated, so a destructor may look at it.
template <class K = std::string, class V = CCObject*>
class CCMutableDictionary : public CCObject {
public:
    typedef std::pair<K, V> Entry;
    typedef typename std::vector<Entry>::const_iterator const_iterator;
    typedef typename std::vector<Entry>::const_iterator iterator;

    CCMutableDictionary() {}
    ~CCMutableDictionary() override { removeAllObjects(); }

    static CCMutableDictionary<K, V>* dictionary() {
        CCMutableDictionary<K, V>* d = new CCMutableDictionary<K, V>();
        d->autorelease();
        return d;
    }
    // Autoreleased shallow copy.
    static CCMutableDictionary<K, V>* dictionaryWithDictionary(CCMutableDictionary<K, V>* other) {
        CCMutableDictionary<K, V>* d = new CCMutableDictionary<K, V>();
        if (other)
            for (const Entry& e : other->m_entries) d->setObject(e.second, e.first);
        d->autorelease();
        return d;
    }

    unsigned int count() const { return static_cast<unsigned int>(m_entries.size()); }
    V objectForKey(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : m_entries[it->second].second;
    }
    bool containsKey(const K& key) const { return m_index.count(key) != 0; }

    std::vector<K> allKeys() const {
        std::vector<K> keys;
        keys.reserve(m_entries.size());
        for (const Entry& e : m_entries) keys.push_back(e.first);
        return keys;
    }
    std::vector<K> allKeysForObject(V object) const {
        std::vector<K> keys;
        for (const Entry& e : m_entries)
            if (e.second == object) keys.push_back(e.first);
        return keys;
    }

    // Returns false (and changes nothing) for a null value.
    bool setObject(V object, const K& key) {
        if (!object) {
            CCLog("CCMutableDictionary: setObject with null ignored");
            return false;
        }
        object->retain();
        auto it = m_index.find(key);
        if (it == m_index.end()) {
            m_index.emplace(key, m_entries.size());
            m_entries.emplace_back(key, object);
            return true;
        }
        V old = m_entries[it->second].second;
        m_entries[it->second].second = object;
        old->release();
        return true;
    }
    void removeObjectForKey(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return;
        size_t pos = it->second;
        V old = m_entries[pos].second;
        m_index.erase(it);
        m_entries.erase(m_entries.begin() + pos);
        for (auto& ix : m_index)
            if (ix.second > pos) --ix.second;
        old->release();
    }
    void removeAllObjects() {
        std::vector<Entry> old;
        old.swap(m_entries);
        m_index.clear();
        for (Entry& e : old) e.second->release();
    }

    // Shallow copy owned by the caller (retain count 1).
    CCMutableDictionary<K, V>* copy() {
        CCMutableDictionary<K, V>* d = new CCMutableDictionary<K, V>();
        for (const Entry& e : m_entries) d->setObject(e.second, e.first);
        return d;
    }
    CCObject* copyWithZone(CCZone*) override { return copy(); }

    // Entries (key, value) in insertion order. Do not change the dictionary while walking it.
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    std::map<K, size_t> m_index;
};

}  // namespace cocos2d
