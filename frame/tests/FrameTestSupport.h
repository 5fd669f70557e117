// Shared set-up of the frame's tests: a temporary resource folder and user-defaults file, small
// fixture files, the recording audio backend, and a clean engine between tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SimpleAudioEngine.h"

namespace frametest {

// A fresh temporary folder (removed by the fixture).
std::string makeTempDir();
void writeFile(const std::string& path, const std::string& contents);
void removeTree(const std::string& path);

// A level list of three small packs with every key the game reads:
//  LevelGroup0 = World1, World2, World3 (par 30 each: 3 x 9 holes + ...), LevelGroup1 = World11,
//  World13, LevelGroup2 = World26, World35.
std::string fixtureLevelsPlist();
std::string fixtureStringsXml();

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops the in-memory store and reads the file again (the next run).
    void reloadStore();
    // Writes a file into the resource folder.
    void writeResource(const std::string& name, const std::string& contents);

    std::string dir;        // the test's temporary folder
    std::string resources;  // dir + "/Resources"
    CocosDenshion::RecordingAudioBackend* audio = nullptr;
};

}  // namespace frametest
