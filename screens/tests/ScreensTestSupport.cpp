/*
 * Builds a small but complete resource folder for each menu test and provides the lookups the
 * tests share. SetUp() writes plain pictures, a generated sprite sheet, the level list, the
 * strings and a font, then loads them into the engine's caches and DataController. Only the sizes
 * of the pictures matter, as layout checks are worked out from them. The lookups read whatever
 * scene or transition is running at that moment, so a test must have shown a scene first.
 */
#include "ScreensTestSupport.h"

#include <cmath>
#include <filesystem>

#include "CCDirector.h"
#include "CCSpriteFrameCache.h"
#include "CCTransition.h"
#include "DataController.h"
#include "GameParameters.h"
#include "GameState.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace screenstest {

namespace {

// The name is only pointed to and not copied, so the string behind it must outlive the frame.
struct Frame {
    const char* name;
    int w, h;
};

// Every sheet frame the menus show, with a size of its own.
const Frame kFrames[] = {
    {"HowToButton.png", 200, 60},   {"AboutButton.png", 200, 60},     {"AchievementsButton.png", 200, 60},
    {"PlayButton.png", 200, 60},    {"VibrateButtonEnable.png", 50, 50}, {"VibrateButtonDisable.png", 50, 50},
    {"SoundButtonEnable.png", 50, 50}, {"SoundButtonDisable.png", 50, 50}, {"ButtonBack.png", 80, 60},
    {"ButtonPlay.png", 120, 80},    {"RankGold.png", 20, 20},         {"RankSilver.png", 20, 20},
    {"RankBronze.png", 20, 20},     {"BallAward.png", 16, 16},        {"CourseLockedText.png", 60, 20},
    {"LockIcon.png", 24, 24},       {"Slots.png", 60, 40},            {"UnlockNow.png", 140, 60},
    {"ButtonMinus.png", 50, 50},    {"ButtonPlus.png", 50, 50},       {"BuxBig.png", 40, 40},
    {"BuxSmall.png", 12, 12},       {"Loading.png", 300, 100},        {"World1Select.png", 400, 120},
    {"World2Select.png", 400, 120}, {"World3Select.png", 400, 120},   {"World11Select.png", 400, 120},
    {"World13Select.png", 400, 120}, {"ContinueButton.png", 160, 60},
    {"Bux50.png", 100, 100},        {"Bux150.png", 100, 100},         {"Bux500.png", 100, 100},
    {"Bux1500.png", 100, 100},      {"Bux5000.png", 100, 100},        {"Close.png", 60, 60},
};

// Writes a rectangle in the text form that sheet files use: rect(50, 50) gives {{0,0},{50,50}}.
// Each frame starts at the corner of the texture, so frames overlap, which does no harm while only
// their sizes are tested.
std::string rect(int w, int h) { return "{{0,0},{" + std::to_string(w) + "," + std::to_string(h) + "}}"; }

std::string sheetPlist() {
    std::vector<Frame> frames(std::begin(kFrames), std::end(kFrames));
    static std::vector<std::string> names;
    // The list is static and SetUp() runs for each test, so without this the names of earlier
    // calls would be added to the sheet again.
    names.clear();
    // Seven powers with two names each make fourteen entries; number 4 has no frames in this
    // sheet.
    for (int t : {0, 1, 2, 3, 5, 6, 7}) {
        names.push_back("Power" + std::to_string(t) + "Large.png");
        names.push_back("UnlockPower" + std::to_string(t) + ".png");
    }
    for (int n = 1; n <= 7; ++n) names.push_back("X" + std::to_string(n) + ".png");
    // The c_str() pointers are taken only now that the list is complete, because a push_back that
    // moves the strings could leave earlier pointers dangling. Names starting with P, such as
    // Power1Large.png, become 300 by 100; UnlockPower1.png and X1.png become 30 by 30.
    for (const std::string& n : names) frames.push_back({n.c_str(), n[0] == 'P' ? 300 : 30, n[0] == 'P' ? 100 : 30});
    std::string d;
    for (const Frame& f : frames) {
        // With no offset, no rotation and a source size equal to the frame, a sprite's content
        // size is exactly the size in the table.
        d += std::string("<key>") + f.name + "</key><dict><key>frame</key><string>" + rect(f.w, f.h) +
             "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
             "<key>sourceColorRect</key><string>" + rect(f.w, f.h) + "</string><key>sourceSize</key><string>{" +
             std::to_string(f.w) + "," + std::to_string(f.h) + "}</string></dict>";
    }
    // The texture named here is written by SetUp() from kFiles as 512 by 512, matching the size
    // given. The largest frame is 400 by 120 and fits inside it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + d +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
           "<string>MainSpriteSheet.png</string><key>size</key><string>{512,512}</string></dict></dict></plist>\n";
}

// Pictures that are loaded as files of their own, not as sheet frames. ButtonBack.png is in both
// tables with different sizes, 70 by 70 here and 80 by 60 in the sheet, so a button's size tells
// which one it uses.
const struct {
    const char* name;
    int w, h;
} kFiles[] = {
    {"HomeBg.png", 64, 40},          {"Rays.png", 32, 32},           {"MenuLevelBG.png", 128, 20},
    {"MenuLevel.png", 128, 20},      {"PellLogo.png", 300, 80},      {"CoursePackSelect.png", 200, 40},
    {"ButtonCoursePack1.png", 200, 200}, {"ButtonCoursePack2.png", 200, 200}, {"ButtonCoursePack3.png", 200, 200},
    {"WorldSelectBg1.png", 300, 600}, {"TourBottomRight.png", 200, 60}, {"CourseSelect.png", 200, 40},
    {"GameTypeText.png", 200, 40},   {"HoleSelectText.png", 200, 40}, {"ButtonPracticeTee.png", 200, 150},
    {"ButtonCampaign.png", 200, 150}, {"ButtonHoleBackground.png", 100, 80}, {"Golfbag.png", 200, 40},
    {"ButtonTeeOff.png", 150, 60},   {"InstructionsNew1.png", 400, 300}, {"InstructionsNew2.png", 400, 300},
    {"InstructionsNew3.png", 400, 300}, {"InstructionsNew4.png", 400, 300}, {"InstructionsNew5.png", 400, 300},
    {"ButtonBack.png", 70, 70},      {"ButtonNext.png", 70, 70},      {"Credits.png", 400, 300},
    {"AchievementsTitleText.png", 200, 40}, {"AchievementUnknown.png", 100, 100}, {"ButtonOk.png", 80, 40},
    {"ThumbSwipeBG.png", 100, 40},   {"ThumbSwipe.png", 30, 30},      {"MainSpriteSheet.png", 512, 512},
    {"CourseCompleteBg.png", 600, 300}, {"NewBest.png", 120, 60},   {"CourseCompleteUnlocked.png", 300, 50},
    {"button-createchallenge.png", 150, 60}, {"ButtonInstructions.png", 150, 50},
    {"ButtonPurchaseYes.png", 120, 50}, {"ButtonPurchaseCancel.png", 120, 50},
};

}  // namespace

void ScreensTest::SetUp() {
    // The base class goes first because the lines below write into its resource folder.
    frametest::FrameTest::SetUp();
    makeView();
    for (const auto& f : kFiles) frametest::writePng(resources + "/" + f.name, f.w, f.h);
    // The power-up announcements: every picture of one size, so stacked layers line up.
    for (int t = 1; t <= 7; ++t) {
        // Announcements and instructions differ in size, 500 by 300 against 700 by 400, so a test
        // can tell them apart.
        frametest::writePng(resources + "/Power" + std::to_string(t) + "ScreenUnlocked.png", 500, 300);
        frametest::writePng(resources + "/Power" + std::to_string(t) + "ScreenInstructions.png", 700, 400);
    }
    writeResource("MainSpriteSheet.plist", sheetPlist());
    writeResource("Levels.plist", frametest::fixtureLevelsPlist());
    writeResource("strings.xml", frametest::fixtureStringsXml());
    setBMFFontName(frametest::writeFixtureFont(resources).c_str());
    // The sheet's picture and plist must both be on disk by now, since this call reads the plist
    // and needs the texture it names.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    // Reads the Levels.plist written above. The award list used below comes from it, so this
    // cannot move further down.
    DataController::initLevels();
    // The award pictures of the fixture's awards.
    CCArray* awards = DataController::getAchievementList();
    // A missing award list is accepted and simply writes no pictures.
    for (unsigned i = 0; awards && i < awards->count(); ++i)
        frametest::writePng(resources + "/" +
                                DataController::getAchievementImageForAchievement(
                                    static_cast<CCString*>(awards->objectAtIndex(i))),
                            100, 100);
    GameState::instance();
}

void ScreensTest::TearDown() {
    // Shut down before the base class clears up, the reverse of the order in SetUp().
    GameState::instance()->shutdown();
    frametest::FrameTest::TearDown();
}

// The first button found with the tag wins. Null means there is none, and tests rely on that to
// show that a button is absent.
MenuItemSprite* ScreensTest::button(int tag) {
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (b->getTag() == tag) return b;
    return nullptr;
}

MenuItemSprite* ScreensTest::buttonAt(float x, float y) {
    // The coordinates are floats that may come out of layout sums, so they are compared with a
    // tolerance and not for equality.
    for (MenuItemSprite* b : ct::findNodesOfClass<MenuItemSprite>(ct::runningScene()))
        if (std::abs(b->getPosition().x - x) < 0.01f && std::abs(b->getPosition().y - y) < 0.01f) return b;
    return nullptr;
}

void ScreensTest::tapAndStep(CCNode* node) {
    // A missing node is recorded as a failure and the function returns, so the test continues
    // instead of crashing in the tap.
    EXPECT_NE(node, nullptr);
    if (!node) return;
    ct::tap(node);
    frametest::stepFrames(1);
}

CCScene* ScreensTest::fadeTarget() {
    // The cast also gives null for a transition of another kind, so only a real fade passes. Call
    // this while the fade is still running, within half a second of the tap.
    auto* fade = dynamic_cast<CCTransitionFade*>(ct::runningTransition());
    EXPECT_NE(fade, nullptr) << "no fade runs";
    if (!fade) return nullptr;
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    return fade->getInScene();
}

std::vector<std::string> ScreensTest::effects() const {
    std::vector<std::string> out;
    // Only the file name is kept, so tests need not know the folder: a path ending in
    // /ButtonSound.ogg becomes ButtonSound.ogg. The list covers the calls since the audio record
    // was last cleared.
    for (const auto& call : audio->callsOf("playEffect")) out.push_back(std::filesystem::path(call.path).filename());
    return out;
}

}  // namespace screenstest
