// Shared set-up of the frame's tests: a temporary resource folder and user-defaults file, small
// fixture files, the recording audio backend, and a clean engine between tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CCEGLView.h"
#include "CCLabelBMFont.h"
#include "CCScene.h"
#include "CCTouchDelegateProtocol.h"
#include "SimpleAudioEngine.h"

namespace frametest {

// A fresh temporary folder (removed by the fixture).
std::string makeTempDir();
void writeFile(const std::string& path, const std::string& contents);
void removeTree(const std::string& path);

// A level list of three small packs with every key the game reads: LevelGroup0 = World1, World2,
// World3 (total par 30, 30 and 12), LevelGroup1 = World11, World13, LevelGroup2 = World26, World35,
// and LevelGroup5 = World40 (in no pack).
std::string fixtureLevelsPlist();
std::string fixtureStringsXml();

// A w x h PNG of one colour.
void writePng(const std::string& path, int w, int h);

// A one-glyph bitmap font "fixture.fnt" (page "fixture_0.png") in folder; returns its name.
std::string writeFixtureFont(const std::string& folder);

// The first direct child of node that is a bitmap-font label; null when there is none.
cocos2d::CCLabelBMFont* labelIn(cocos2d::CCNode* node);

// Frames of the director with a fixed time step (no waiting).
void stepFrames(int n, float dt = 1.0f / 60);
// Steps of 1/60 s until `seconds` have passed.
void runFor(float seconds);
// A touch at a design point given with y up (as the game lays out), id 0 unless given.
void touch(cocos2d::ccTouchPhase phase, float x, float y, int id = 0);
void tap(float x, float y);

// A targeted touch handler that claims every touch it is offered and counts the begins; put at
// a priority to see which touches the handlers above it let through.
class TouchProbe : public cocos2d::CCObject, public cocos2d::CCTargetedTouchDelegate {
public:
    bool ccTouchBegan(cocos2d::CCTouch*, cocos2d::CCEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops the in-memory store and reads the file again (the next run).
    void reloadStore();
    // Writes a file into the resource folder.
    void writeResource(const std::string& name, const std::string& contents);

    // A 1024 x 600 view without a window, installed as the director's view.
    cocos2d::CCEGLView* makeView();
    // A new empty scene run by the director (one frame stepped so it is running).
    cocos2d::CCScene* runEmptyScene();

    std::string dir;        // the test's temporary folder
    std::string resources;  // dir + "/Resources"
    CocosDenshion::RecordingAudioBackend* audio = nullptr;
};

}  // namespace frametest
