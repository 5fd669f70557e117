// Shared set-up of the course-play tests: a temporary resource folder with a small sprite sheet,
// particle files and hazard pictures, fixture levels written by the tests, the recording audio
// backend, a headless engine and a running game scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "B2Compat.h"
#include "SimpleAudioEngine.h"
#include "cocos2d.h"
#include "engine_testing.h"

class BikeSprite;

namespace playtest {

std::string makeTempDir();
void removeTree(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);
// A w x h PNG filled with one colour (straight alpha).
void writePng(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b,
              unsigned char a = 255);

// The sheet, particle files and hazard pictures every hole needs, written into `resources`.
void writeCommonResources(const std::string& resources);

// A fixture hole: text of its three files and the number of foreground tiles to write.
struct FixtureLevel {
    std::string world = "World1";
    std::string level = "Level1";
    std::string dynamicText;
    std::string geometryText;
    std::string objectsText;  // written only when hasObjects
    bool hasObjects = false;
    int tiles = 2;
};

// A flat course 1024 wide: one ground piece from file y 400 down to 512 with a small cup at x 800
// (the flag stands in it), START and the given extra object lines.
FixtureLevel flatLevel(const std::string& startLine, const std::string& extraLines = "");
// Geometry text of one section holding the given polygons (file coordinates).
std::string geometryOf(const std::vector<std::vector<std::pair<float, float>>>& polygons);
void writeLevel(const std::string& resources, const FixtureLevel& level);

// Press Go twice like the heads-up display: the first tap arms the power arrow, the second fixes
// it; the power is (arrow rotation + 60) / 1.5.
void twoTapsOnGo(float arrowRotation);

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the level and loads it; true when loadLevel reports success.
    bool load(const FixtureLevel& level);
    // Loads and shows the hole in a running game scene (one frame stepped).
    void play(const FixtureLevel& level);
    // Skips the opening camera flight (the hole is paused until it ends).
    void skipFlight();
    // Frames of 1/60 s.
    void frames(int n);
    // The number of times an effect was played.
    int played(const std::string& effect) const;
    // Effects played, in order.
    std::vector<std::string> effects() const;
    // Log lines written since the test started.
    std::string logText() const;

    BikeSprite* ball();
    b2Body* ballBody();

    std::string dir;
    std::string resources;
    cocos2d::testing::EngineSession* session = nullptr;
    CocosDenshion::RecordingAudioBackend* audio = nullptr;
};

}  // namespace playtest
