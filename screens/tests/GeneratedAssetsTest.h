// Fixture of the tests that run the screens on the game's generated assets: a fresh engine on
// the build's resource folder, saved data in a temporary folder, recording audio, the level list
// and the main sheet loaded, and every log line kept (quietly) for the test to read. Skipped
// while the assets are not built.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCSpriteFrameCache.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "GameState.h"
#include "SimpleAudioEngine.h"
#include "engine_testing.h"

namespace screenstest {

class GeneratedAssetsTest : public ::testing::Test {
protected:
    explicit GeneratedAssetsTest(std::string resourcesDir) : resources(std::move(resourcesDir)) {}

    void SetUp() override {
        using namespace cocos2d;
        if (!std::filesystem::exists(resources + "/Levels.plist")) GTEST_SKIP() << "the generated assets are not built";
        char pattern[] = "/tmp/generated-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        session = new cocos2d::testing::EngineSession();
        CCFileUtils::setResourcePath(resources.c_str());
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCUserDefault::sharedUserDefault()->reload();
        CocosDenshion::SimpleAudioEngine::installRecordingBackend();
        DataController::resetForTests();
        DataController::initLevels();
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet-hd.plist");
        GameState::instance();
        clearLog();
        CCLogSetSink([](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex());
            logStore() += line + "\n";
        });
        CCLogSetQuiet(true);
    }
    void TearDown() override {
        if (!session) return;
        cocos2d::CCLogSetSink(nullptr);
        cocos2d::CCLogSetQuiet(false);
        GameState::instance()->shutdown();
        DataController::resetForTests();
        delete session;
        session = nullptr;
        std::filesystem::remove_all(dir);
    }
    static std::string logText() {
        std::lock_guard<std::mutex> lock(logMutex());
        return logStore();
    }
    static void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex());
        logStore().clear();
    }

    std::string resources, dir;
    cocos2d::testing::EngineSession* session = nullptr;

private:
    static std::mutex& logMutex() {
        static std::mutex m;
        return m;
    }
    static std::string& logStore() {
        static std::string s;
        return s;
    }
};

}  // namespace screenstest
