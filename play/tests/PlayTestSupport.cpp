/*
 * Builds a throwaway world for the course-play tests: a temporary folder of generated pictures,
 * particle files and level texts, and an engine that runs on it. PlayTest::SetUp() writes the
 * common resources, starts the engine session, points the engine at the folder and loads the
 * sprite sheet. A test then writes a FixtureLevel through load() or play() and moves the game on
 * with frames(), skipFlight() and twoTapsOnGo(). Results are read back from GameState, from the
 * recording audio backend and from the log text gathered by a sink. TearDown() takes this apart
 * again, with the folder removed last.
 */
#include "PlayTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "BikeSprite.h"
#include "CCSDLBackend.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"

using namespace cocos2d;

namespace playtest {

namespace {

// Guards g_log, which the log sink appends to while SetUp() clears it and logText() copies it.
std::mutex g_logMutex;
std::string g_log;

// One plain coloured rectangle of the sprite sheet, stored under the name the game asks for.
// Neither side may exceed 48, the cell size in writeCommonResources(): nothing checks it there,
// and a larger frame would run into its neighbours.
struct SheetFrame {
    std::string name;
    int w, h;
    unsigned char r, g, b;
};

// The position in this list decides the cell a frame gets, but the plist records that place by
// name, so entries can be added or moved freely while the sheet has room. There are 128 frames
// now, and the sheet holds 21 columns by 10 whole rows, so 210.
std::vector<SheetFrame> sheetFrames() {
    std::vector<SheetFrame> frames;
    frames.push_back({"Ball.png", 8, 8, 250, 250, 250});
    frames.push_back({"BallSticky.png", 8, 8, 250, 200, 40});
    frames.push_back({"BallSuper.png", 8, 8, 250, 80, 40});
    frames.push_back({"BallIce.png", 8, 8, 150, 220, 255});
    frames.push_back({"BallBrakes.png", 8, 8, 120, 120, 120});
    // The man and flag pictures are numbered from 1, while the digit and power pictures further
    // down start at 0.
    for (int i = 1; i <= 17; ++i) frames.push_back({"Man" + std::to_string(i) + ".png", 14, 34, 40, 60, 200});
    for (int i = 1; i <= 16; ++i) frames.push_back({"Flag" + std::to_string(i) + ".png", 14, 40, 230, 30, 30});
    frames.push_back({"Arrows.png", 40, 6, 255, 255, 0});
    frames.push_back({"bonusBG.png", 24, 24, 40, 200, 80});
    frames.push_back({"bonusBadBG.png", 24, 24, 200, 40, 80});
    for (int i = 0; i <= 9; ++i) {
        frames.push_back({"bonus" + std::to_string(i) + ".png", 8, 10, 255, 255, 255});
        frames.push_back({"bonusBad" + std::to_string(i) + ".png", 8, 10, 255, 255, 255});
    }
    // The heads-up display and the hole-finished dialog.
    for (const char* name : {"HudHole.png", "HudPar.png", "HudStrokes.png"}) frames.push_back({name, 40, 14, 240, 240, 240});
    for (int i = 0; i <= 9; ++i) frames.push_back({"Outline" + std::to_string(i) + ".png", 12, 16, 255, 255, 255});
    frames.push_back({"SmallDash.png", 8, 3, 255, 255, 255});
    frames.push_back({"LeftArrowButton.png", 40, 40, 200, 200, 60});
    frames.push_back({"RightArrowButton.png", 40, 40, 200, 200, 60});
    frames.push_back({"Go.png", 46, 46, 40, 200, 40});
    frames.push_back({"Stop.png", 46, 46, 200, 40, 40});
    frames.push_back({"Double.png", 46, 46, 40, 40, 200});
    frames.push_back({"GoButtonBackground.png", 46, 46, 20, 20, 20});
    for (const char* name : {"GoButtonArrow.png", "GoButtonArrowSticky.png", "GoButtonArrowSuper.png",
                             "GoButtonArrowIce.png", "GoButtonArrowBrakes.png"})
        frames.push_back({name, 6, 40, 255, 140, 0});
    frames.push_back({"NitroFull.png", 8, 16, 0, 220, 255});
    frames.push_back({"NitroEmpty.png", 8, 16, 60, 60, 60});
    frames.push_back({"PauseButton.png", 40, 40, 150, 150, 150});
    frames.push_back({"CenterButton.png", 40, 40, 150, 150, 220});
    frames.push_back({"ClubButton.png", 40, 40, 220, 150, 150});
    frames.push_back({"ClubBackground.png", 48, 48, 60, 40, 20});
    frames.push_back({"GetMore.png", 30, 12, 250, 220, 0});
    for (int i = 0; i <= 7; ++i) frames.push_back({"Power" + std::to_string(i) + ".png", 20, 20, 180, 80, 200});
    for (int i = 0; i <= 9; ++i) frames.push_back({"X" + std::to_string(i) + ".png", 8, 8, 255, 255, 255});
    frames.push_back({"Infinity.png", 10, 8, 255, 255, 255});
    frames.push_back({"HoleInOneText.png", 48, 16, 255, 220, 0});
    frames.push_back({"HoleCompleteText.png", 48, 16, 255, 255, 255});
    frames.push_back({"ContinueButton.png", 40, 20, 40, 160, 40});
    for (int i = 0; i <= 7; ++i) frames.push_back({"Power" + std::to_string(i) + "Large.png", 32, 32, 180, 80, 200});
    frames.push_back({"BuxSmall.png", 10, 10, 250, 200, 0});
    frames.push_back({"BuxBig.png", 24, 24, 250, 200, 0});
    frames.push_back({"Close.png", 20, 20, 200, 0, 0});
    frames.push_back({"WaterHazard.png", 40, 20, 30, 90, 220});
    frames.push_back({"OutOfBounds.png", 40, 20, 220, 90, 30});
    return frames;
}

// Gives a particle file in which just the particle count, the emission time and the particle life
// vary. A duration of -1 makes a cocos2d emitter run until it is stopped, which suits trails; a
// positive value such as 0.3 gives a burst that ends by itself. The texture is named without a
// folder, so particle.png must lie among the resources.
std::string particlePlist(int maxParticles, float duration, float life) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        << "<key>maxParticles</key><integer>" << maxParticles << "</integer>\n"
        << "<key>duration</key><real>" << duration << "</real>\n"
        << "<key>particleLifespan</key><real>" << life << "</real>\n"
        << "<key>particleLifespanVariance</key><real>0.1</real>\n"
        << "<key>emitterType</key><integer>0</integer>\n"
        << "<key>angle</key><real>90</real><key>angleVariance</key><real>30</real>\n"
        << "<key>speed</key><real>30</real><key>speedVariance</key><real>5</real>\n"
        << "<key>gravityx</key><real>0</real><key>gravityy</key><real>0</real>\n"
        << "<key>sourcePositionx</key><real>0</real><key>sourcePositiony</key><real>0</real>\n"
        << "<key>sourcePositionVariancex</key><real>2</real><key>sourcePositionVariancey</key><real>2</real>\n"
        << "<key>startParticleSize</key><real>6</real><key>startParticleSizeVariance</key><real>2</real>\n"
        << "<key>finishParticleSize</key><real>2</real>\n"
        << "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
        << "<key>startColorBlue</key><real>0.3</real><key>startColorAlpha</key><real>1</real>\n"
        << "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.2</real>"
        << "<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>0</real>\n"
        << "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer>\n"
        << "<key>textureFileName</key><string>particle.png</string>\n"
        << "</dict></plist>\n";
    return out.str();
}

}  // namespace

// Returns an empty string when the folder cannot be made, after recording a test failure;
// removeTree() ignores such a path.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "playtest-XXXXXX").string();
    // mkdtemp() replaces the XXXXXX in place, so it needs a writable buffer that ends in a zero
    // byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr);
    return made ? std::string(made) : std::string();
}

void removeTree(const std::string& path) {
    // The error code overload keeps a failed removal from throwing out of TearDown().
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps the \r\n line ends of the level texts just as they were built.
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

void writePng(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b,
              unsigned char a) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // RGBA32 means the bytes lie in the order R, G, B, A whatever the byte order of the machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // A fatal assertion leaves this helper but not the test that called it, which goes on without
    // the picture.
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, a));
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << path;
    SDL_FreeSurface(surface);
}

namespace {

// A foreground tile: transparent sky above file y 400, ground below (with the cup left open).
void writeTile(const std::string& path, int column) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // SDL_FillRect() stores the pixel value without blending. That is why a fill with alpha 0
    // makes the sky clear here, and why the same fill can later cut the cup out of soil already
    // painted.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    SDL_Rect soil{0, 400, 512, 112};
    SDL_FillRect(surface, &soil, SDL_MapRGBA(surface->format, 120, 80, 40, 255));
    // Painted after the soil, so that its top 8 rows become grass.
    SDL_Rect grass{0, 400, 512, 8};
    SDL_FillRect(surface, &grass, SDL_MapRGBA(surface->format, 60, 170, 60, 255));
    if (column == 1) {
        // Tile 1 starts at course x 512, so the cup centred on x 800 begins at 800 - 512 - 10 =
        // 278 in the tile and ends at 298. On the course that is x 790 to 810 and y 400 to 410,
        // the same notch that flatLevel() puts into the ground polygon; change both together or
        // the picture and the ground will disagree.
        SDL_Rect cup{800 - 512 - 10, 400, 20, 10};
        SDL_FillRect(surface, &cup, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    }
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << path;
    SDL_FreeSurface(surface);
}

}  // namespace

void writeCommonResources(const std::string& resources) {
    // Sprite sheet: 48 x 48 cells, one frame each.
    std::vector<SheetFrame> frames = sheetFrames();
    // 21 cells of 48 take 1008 of the 1024 pixels in a row. A 22nd column would be cut off at the
    // right edge.
    const int cell = 48, columns = 21, width = 1024, height = 512;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(sheet, nullptr);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0, 0, 0, 0));
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const SheetFrame& f = frames[i];
        // Cells fill row by row. Frame 25, Flag4.png, goes to column 25 % 21 = 4 and row 25 / 21 =
        // 1, so its corner is at (192, 48).
        int x = static_cast<int>(i % columns) * cell;
        int y = static_cast<int>(i / columns) * cell;
        SDL_Rect rect{x, y, f.w, f.h};
        SDL_FillRect(sheet, &rect, SDL_MapRGBA(sheet->format, f.r, f.g, f.b, 255));
        // The frame is neither trimmed nor rotated: the offset is zero and the source size equals
        // the frame size, so the sprite gets exactly w by h as its content size.
        plist << "<key>" << f.name << "</key><dict>"
              << "<key>frame</key><string>{{" << x << "," << y << "},{" << f.w << "," << f.h << "}}</string>"
              << "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              << "<key>sourceColorRect</key><string>{{0,0},{" << f.w << "," << f.h << "}}</string>"
              << "<key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string></dict>\n";
    }
    plist << "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
          << "<key>textureFileName</key><string>MainSpriteSheet.png</string>"
          << "<key>size</key><string>{" << width << "," << height << "}</string></dict>\n</dict></plist>\n";
    // IMG_SavePNG() does not make folders, and this is the first file written into the resources,
    // so the folder has to exist before it.
    std::filesystem::create_directories(resources);
    EXPECT_EQ(IMG_SavePNG(sheet, (resources + "/MainSpriteSheet.png").c_str()), 0);
    SDL_FreeSurface(sheet);
    writeFile(resources + "/MainSpriteSheet.plist", plist.str());

    writePng(resources + "/particle.png", 8, 8, 255, 255, 255);
    for (const char* trail : {"sticky.plist", "supershot.plist", "nitro.plist", "ice.plist", "brakes.plist",
                              "fullstrength.plist", "torch.plist"}) {
        // Trails use the endless duration; the bursts below stop emitting after 0.3.
        writeFile(resources + "/" + trail, particlePlist(60, -1, 0.6f));
    }
    for (const char* burst : {"nitroburst.plist", "incup.plist"}) writeFile(resources + "/" + burst, particlePlist(30, 0.3f, 0.4f));
    writeFile(resources + "/ice-flow.plist", particlePlist(40, 0.3f, 0.5f));
    // Menu buttons and the tip's pictures (image files).
    for (const char* image : {"TipBG.png", "ButtonContinue.png", "ButtonMainMenu.png", "ButtonCancel.png",
                              "ButtonRestart.png", "PracticeText.png", "ButtonHoleSelect.png", "ButtonReplayHole.png",
                              "button-forfeit.png", "ButtonPurchaseCancel.png", "TipContentPower.png",
                              "TipContentSticky.png", "TipLastPowerup.png"})
        writePng(resources + "/" + image, 120, 40, 90, 90, 140);
    writePng(resources + "/Water.png", 256, 64, 40, 90, 220, 200);
    writePng(resources + "/WaterDark.png", 256, 64, 20, 40, 120, 200);
    writePng(resources + "/Sand.png", 256, 64, 230, 200, 120);
    writePng(resources + "/Ice.png", 256, 64, 200, 240, 255);
}

// Writes the points in the order given, one per line, so {790, 400} becomes "{790,400}".
// Everything goes into section 0, and an empty list still gives a well-formed section without
// segments.
std::string geometryOf(const std::vector<std::vector<std::pair<float, float>>>& polygons) {
    std::ostringstream out;
    out << "--total-sections:1\r\n--section 0\r\n";
    for (const auto& polygon : polygons) {
        out << "--segment:\r\n";
        for (const auto& p : polygon) out << "{" << p.first << "," << p.second << "}\r\n";
        out << "--end-segment:\r\n";
    }
    out << "--end-section 0\r\n";
    return out.str();
}

FixtureLevel flatLevel(const std::string& startLine, const std::string& extraLines) {
    FixtureLevel level;
    // The extra lines are appended as they are, so a caller passing several must put the line
    // breaks between them. The flag's y of 408 lies inside the cup, which spans 400 to 410.
    level.dynamicText = "WIDTH{1024}\r\n" + startLine + "\r\nFLAG{800,408}\r\n" + extraLines;
    // The outline follows the surface from left to right, dips 10 down between x 790 and 810 for
    // the cup, then closes along the bottom at y 512. The width of 1024 matches the two 512-wide
    // tiles a FixtureLevel has by default.
    level.geometryText = geometryOf({{{0, 400}, {790, 400}, {790, 410}, {810, 410}, {810, 400}, {1024, 400},
                                      {1024, 512}, {0, 512}}});
    return level;
}

// With the default names the files land in World1/Level1/ as Level1-dynamic.level and
// Level1.level. The objects file is left out unless hasObjects is set, so a test can also cover a
// hole without one.
void writeLevel(const std::string& resources, const FixtureLevel& level) {
    std::string folder = resources + "/" + level.world + "/" + level.level + "/";
    writeFile(folder + level.level + "-dynamic.level", level.dynamicText);
    writeFile(folder + level.level + ".level", level.geometryText);
    if (level.hasObjects) writeFile(folder + level.level + "-objects.level", level.objectsText);
    // The odd-numbered tiles get the cup opening, so with the default two it is foreground-1.png.
    for (int n = 0; n < level.tiles; ++n) writeTile(folder + "images/foreground-" + std::to_string(n) + ".png", n % 2);
}

// Calls fire() directly instead of touching the display, so a test can pick the exact power. A
// rotation of -60 gives 0, 0 gives 40 and 90 gives 100.
void twoTapsOnGo(float arrowRotation) {
    GameState* state = GameState::instance();
    BikeSprite* ball = state->getBikeSprite();
    ASSERT_NE(ball, nullptr);
    // Checked first so that a shot at the wrong moment fails here with a clear message and not
    // later as a ball that did not move.
    ASSERT_TRUE(state->bikeCanHit(ball)) << "the ball may not be struck now";
    ASSERT_FALSE(state->getIsPaused());
    // First tap: the arrow starts swinging. Second tap: its rotation gives the power.
    cocos2d::testing::stepFrame();
    state->fire((arrowRotation + 60.0f) / 1.5f, state->getManSprite(), ball->getShotAngle());
}

// ---------------------------------------------------------------------------------------------

void PlayTest::SetUp() {
    {
        // The log outlives a single test because it is a file-level variable, so it is emptied
        // before the new sink can add to it.
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.clear();
    }
    CCLogSetSink([](const std::string& message) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log += message;
        g_log += "\n";
    });
    CCLogSetQuiet(true);
    dir = makeTempDir();
    resources = dir + "/Resources";
    writeCommonResources(resources);
    session = new cocos2d::testing::EngineSession();
    // Keeps saved settings inside the temporary folder, so tests neither read nor change real ones
    // and do not see what an earlier test stored.
    CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
    CCFileUtils::setResourcePath(resources.c_str());
    audio = CocosDenshion::SimpleAudioEngine::installRecordingBackend();
    // The sheet is given by its bare name, so the resource path has to be set before this call.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    GameState::instance();
}

void PlayTest::TearDown() {
    // The game state is shut down while the engine session still exists. The sink stays in place
    // until both are gone, so messages logged during the shutdown are still caught and not
    // printed.
    GameState::instance()->shutdown();
    delete session;
    session = nullptr;
    CCLogSetSink(nullptr);
    CCLogSetQuiet(false);
    removeTree(dir);
}

bool PlayTest::load(const FixtureLevel& level) {
    writeLevel(resources, level);
    // The level name comes before the world name in loadLevel(). Both strings live on the stack
    // and end with this function.
    CCString levelName(level.level);
    CCString worldName(level.world);
    return GameState::instance()->loadLevel(&levelName, &worldName);
}

void PlayTest::play(const FixtureLevel& level) {
    // On failure the message carries the log so far, which is the quickest way to see why a level
    // was refused.
    ASSERT_TRUE(load(level)) << logText();
    GameScene* scene = GameScene::node();
    ASSERT_NE(scene, nullptr);
    CCDirector::sharedDirector()->runWithScene(scene);
    // A frame of zero length brings the scene up without moving the game clock.
    cocos2d::testing::stepFrame(0);
}

// The flight is played through, not cut short: the engine runs until getCanAdjust() turns true,
// and the test fails if the limit of 6 is reached first.
void PlayTest::skipFlight() {
    bool done = cocos2d::testing::runUntil([] { return GameState::instance()->getCanAdjust(); }, 6.0f);
    ASSERT_TRUE(done) << "the opening camera flight did not end";
    EXPECT_FALSE(GameState::instance()->getIsPaused());
}

void PlayTest::frames(int n) {
    for (int i = 0; i < n; ++i) cocos2d::testing::stepFrame();
}

std::vector<std::string> PlayTest::effects() const {
    std::vector<std::string> out;
    for (const CocosDenshion::AudioCall& call : audio->callsOf("playEffect")) out.push_back(call.path);
    return out;
}

int PlayTest::played(const std::string& effect) const {
    int n = 0;
    for (const std::string& e : effects()) {
        // Accepts the bare name or a path ending in a slash and the name. For "hit.wav",
        // "sfx/hit.wav" counts but "bighit.wav" does not. The length test must come first: with
        // equal lengths the subtraction would wrap below zero and compare() would throw.
        if (e == effect || (e.size() > effect.size() && e.compare(e.size() - effect.size() - 1, std::string::npos,
                                                                  "/" + effect) == 0))
            ++n;
    }
    return n;
}

// Returns a copy made under the lock, so the caller can read it while logging goes on.
std::string PlayTest::logText() const {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_log;
}

BikeSprite* PlayTest::ball() { return GameState::instance()->getBikeSprite(); }

// Null when there is no ball, so a test can check for that without a crash.
b2Body* PlayTest::ballBody() { return ball() ? ball()->getb2body() : nullptr; }

}  // namespace playtest
