// Shared pieces of the engine core tests: a fixture with a fresh engine and nodes that record
// their life-cycle calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d.h"
#include "engine_testing.h"

namespace ct = cocos2d::testing;

// Every recorded call in order, e.g. "A.onEnter".
inline std::vector<std::string>& journal() {
    // A static inside an inline function gives one list to the whole test program, built at first
    // use.
    static std::vector<std::string> entries;
    return entries;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override { journal().clear(); }
    // Built before SetUp() and destroyed after TearDown(). Entries written while the engine goes
    // down therefore come after the last clear, and the next SetUp() drops them.
    ct::EngineSession session;
};

template <typename Base>
class Recording : public Base {
public:
    std::string name;
    void onEnter() override {
        // Entries are written before the base call, so a node's own entry stands ahead of those
        // its children write from inside that call.
        journal().push_back(name + ".onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        journal().push_back(name + ".didFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExit() override {
        journal().push_back(name + ".onExit");
        Base::onExit();
    }
    void cleanup() override {
        journal().push_back(name + ".cleanup");
        Base::cleanup();
    }
    // Runs before the base destructor, while the name still exists.
    ~Recording() override { journal().push_back(name + ".destroyed"); }
};

class RecScene : public Recording<cocos2d::CCScene> {
public:
    static RecScene* make(const std::string& n) {
        RecScene* s = new RecScene();
        s->name = n;
        s->init();
        s->autorelease();
        return s;
    }
};

class RecNode : public Recording<cocos2d::CCNode> {
public:
    static RecNode* make(const std::string& n) {
        RecNode* s = new RecNode();
        s->name = n;
        s->init();
        s->autorelease();
        return s;
    }
};

// Matches from the first character. Pass the dot as well, as in "a.", or longer names with the
// same beginning are picked up too.
inline std::vector<std::string> journalOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : journal()) {
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
}
