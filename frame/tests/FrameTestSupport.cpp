/*
 * Gives each test a clean engine, its own temporary folder and a recording audio backend, plus the
 * helpers that fill the folder and drive the game. SetUp resets the global state and then points
 * the resource path and the saved settings into the new folder; TearDown resets again and deletes
 * it. Fixture files are generated as text or drawn with SDL, so the tests need no real assets.
 * Time passes only when stepFrames draws frames on the director, and touches enter through the
 * view as platform events do. A test therefore calls makeView before it runs a scene or sends a
 * touch.
 */
#include "FrameTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>

#include "CCBaseReset.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "DataController.h"
#include "GameParameters.h"
#include "MusicController.h"

#include "engine_testing.h"
#include "CCActionManager.h"
#include "CCLabelBMFont.h"
#include "CCNode.h"
#include "CCScheduler.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace frametest {

std::string makeTempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would land in the file system's root.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/frametest-XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, which is why pattern is returned
    // and not the result pointer.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

// Creates missing parent folders, so a resource name may contain subfolders. Binary mode keeps the
// bytes as given, and an existing file is replaced.
void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal cannot break the
    // tear-down.
    std::filesystem::remove_all(path, ec);
}

namespace {
// Key and value go into the XML unescaped, so they must not contain characters such as < or &.
std::string str(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>\n";
}
std::string arr(const std::string& key, std::initializer_list<const char*> values) {
    std::string s = "<key>" + key + "</key><array>";
    for (const char* v : values) s += std::string("<string>") + v + "</string>";
    return s + "</array>\n";
}
// Nine holes whose pars add up to total (the last hole takes the rest).
std::string pars(const std::string& world, int total) {
    std::string s;
    // Rounds down, and hole 9 absorbs the remainder: a total of 30 gives eight holes of 3 and a
    // last one of 6, while 36 gives 4 for each hole.
    int each = total / 9;
    for (int n = 1; n <= 9; ++n)
        s += str(world + "/Level" + std::to_string(n) + "/Par", std::to_string(n < 9 ? each : total - 8 * each));
    return s;
}
}  // namespace

// Builds one flat dictionary: a hole's data sits under a path-like key such as World1/Level2/Par,
// not in nested dictionaries. Several entries are left out on purpose to cover missing data, so
// adding a course or a par here changes the totals other tests may expect.
std::string fixtureLevelsPlist() {
    std::string d;
    d += arr("LevelGroup0", {"World1", "World2", "World3"});
    d += arr("LevelGroup1", {"World11", "World13"});
    d += arr("LevelGroup2", {"World26", "World35"});
    d += arr("LevelGroup5", {"World40"});  // only the all-worlds walk sees groups past 2
    d += pars("World1", 30) + pars("World2", 30) + pars("World11", 27) + pars("World13", 36) + pars("World26", 27);
    // World3: holes 1 to 3 have par 3, 4, 5; the rest are missing (count as 0).
    d += str("World3/Level1/Par", "3") + str("World3/Level2/Par", "4") + str("World3/Level3/Par", "5");
    // Only the last hole has a par, so a walk that stops at the first missing hole would miss
    // these 4.
    d += str("World35/Level9/Par", "4");
    d += str("World1/Level2/LevelCap", "1");
    d += str("World1Name", "tvl_world1") + str("World2Name", "tvl_world2");
    d += str("World1Song", "World1Song.ogg");  // World2 has no song
    // The list skips 4, so a power's number is not its index: 5 stands at index 4. Only power 1
    // gets texts.
    d += arr("Powers", {"0", "1", "2", "3", "5", "6", "7"});
    d += str("Power1Name", "tvl_power1_name") + str("Power1Desc", "tvl_power1_desc") +
         str("Power1UnlockDesc", "tvl_power1_unlock");
    d += arr("Achievements", {"1155612", "1155632", "1155642", "1155742"});
    d += str("1155612", "25") + str("1155632", "15") + str("1155642", "50");  // 1155742: no reward entry
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + d + "</dict></plist>\n";
}

// Covers only some of the keys the level fixture refers to: tvl_power1_desc and tvl_power1_unlock
// have no entry here.
std::string fixtureStringsXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n"
           "<string name=\"tvl_world1\">Dapper Dunes</string>\n"
           "<string name=\"tvl_world2\">The Slew</string>\n"
           "<string name=\"tvl_power1_name\">Sticky Ball</string>\n"
           "<string name=\"tvl_swipe_to_scroll\">Swipe to scroll</string>\n"
           "</resources>\n";
}

void writePng(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // ASSERT_NE leaves only this function, not the calling test, and it compiles only because the
    // function returns void.
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 120, 40, 255));
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << path;
    SDL_FreeSurface(surface);
}

// Describes just two characters, A (65) with an advance of 12 and the space (32) with 8, so "A A"
// advances 32 in all. The result is the bare file name, so folder must be the one resources are
// looked up in.
std::string writeFixtureFont(const std::string& folder) {
    writeFile(folder + "/fixture.fnt",
              "info face=\"fixture\" size=32\n"
              "common lineHeight=32 base=26 scaleW=64 scaleH=64 pages=1\n"
              "page id=0 file=\"fixture_0.png\"\n"
              "chars count=2\n"
              "char id=65 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=0\n"
              "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n");
    writePng(folder + "/fixture_0.png", 64, 64);
    return "fixture.fnt";
}

// Looks at direct children only and returns the first label in child order. A null node, a node
// without children and one without a label all give null.
CCLabelBMFont* labelIn(CCNode* node) {
    CCArray* children = node ? node->getChildren() : nullptr;
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (auto* label = dynamic_cast<CCLabelBMFont*>(children->objectAtIndex(i))) return label;
    return nullptr;
}

// The only place where these helpers advance the game: each round draws one frame and moves time
// on by dt.
void stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) CCDirector::sharedDirector()->drawScene(dt);
}

void runFor(float seconds) {
    // Rounds to the nearest frame at 60 per second: 0.5 s is 30 frames, and anything under half a
    // frame steps none.
    int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    stepFrames(frames);
}

void touch(ccTouchPhase phase, float x, float y, int id) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    ASSERT_NE(view, nullptr);
    // Callers give y upwards from the bottom, the view takes it downwards from the top: y 100
    // becomes 500. The 600 is the height used in makeView and must change with it.
    float yDown = 600.0f - y;
    view->handleTouches(phase, 1, &id, &x, &yDown);
}

// Begin and end follow each other with no frame between, so changes that wait for the next frame
// are still pending when the touch ends.
void tap(float x, float y) {
    touch(kCCTouchPhaseBegan, x, y);
    touch(kCCTouchPhaseEnded, x, y);
}

CCEGLView* FrameTest::makeView() {
    CCEGLView* view = new CCEGLView();
    EXPECT_TRUE(view->Create(1024, 600));
    CCDirector::sharedDirector()->setOpenGLView(view);
    return view;
}

CCScene* FrameTest::runEmptyScene() {
    CCScene* scene = CCScene::node();
    CCDirector::sharedDirector()->runWithScene(scene);
    // The director takes up a new scene when it draws, so one frame is stepped before the caller
    // adds anything to it.
    stepFrames(1);
    return scene;
}

namespace {
// Every engine singleton back to its start.
void resetEngine() { cocos2d::testing::resetEngine(); }
}  // namespace

// The resets come first, so that nothing from an earlier test survives into the new folder. A
// fixture that overrides this must call it before writing resources or making a view.
void FrameTest::SetUp() {
    resetEngine();
    DataController::resetForTests();
    MusicController::resetForTests();
    resetGameParametersForTests();
    dir = makeTempDir();
    resources = dir + "/Resources";
    std::filesystem::create_directories(resources);
    CCFileUtils::setResourcePath(resources.c_str());
    CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
    // Reloads after the path has changed; the new folder holds no settings file yet, so the test
    // starts with an empty store.
    CCUserDefault::sharedUserDefault()->reload();
    // The recording backend goes in before the shared audio engine is fetched, and audio keeps it
    // so tests can look up the calls made.
    audio = CocosDenshion::SimpleAudioEngine::installRecordingBackend();
    CocosDenshion::SimpleAudioEngine::sharedEngine();
}

// The game's controllers are reset before the engine beneath them, and the folder goes last, once
// nothing should be using its files. An overriding fixture drops its own objects first and then
// calls this.
void FrameTest::TearDown() {
    DataController::resetForTests();
    MusicController::resetForTests();
    resetEngine();
    removeTree(dir);
}

// Reads the settings again from their file, so a test can check what was really saved and not just
// what is held in memory.
void FrameTest::reloadStore() { CCUserDefault::sharedUserDefault()->reload(); }

void FrameTest::writeResource(const std::string& name, const std::string& contents) {
    writeFile(resources + "/" + name, contents);
}

}  // namespace frametest
