// The background music against the recording audio backend.
#include <string>
#include <vector>

#include "DataController.h"
#include "FrameTestSupport.h"
#include "MusicController.h"

using namespace cocos2d;

namespace {

// Drives MusicController and checks which starts and stops reach the recording audio backend. The
// controller keeps the current song, a playing mark and a paused mark, and the tests show how
// these decide whether a request starts, stops or ignores a song. The fixture list supplies a song
// for World1 and none for World2, while the theme serves "Home". Each test makes some calls and
// then takes the recorded operations, which also empties the record.
class MusicTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        writeResource("Levels.plist", frametest::fixtureLevelsPlist());
        DataController::initLevels();
        theme = resources + "/PellTheme.ogg";
        song = "World1Song.ogg";
    }
    // The music calls so far as "play <path>" / "stop", then forgets them.
    std::vector<std::string> take() {
        // A song started without looping gets the suffix " once", so an expected plain "play"
        // entry also demands that the song loops.
        std::vector<std::string> out;
        for (const auto& c : audio->calls()) {
            if (c.operation == "playBackgroundMusic") out.push_back("play " + c.path + (c.loop ? "" : " once"));
            if (c.operation == "stopBackgroundMusic") out.push_back("stop");
        }
        // Emptying the record means the next take covers only later calls.
        audio->clear();
        return out;
    }
    static void play(const char* world) { MusicController::playBackgroundMusicForWorld(CCString::stringWithCString(world)); }
    std::string theme, song;
};

// The expected lists stand in extra parentheses in the tests, because the macro would split its
// arguments at the commas inside the braces.
typedef std::vector<std::string> Calls;

TEST_F(MusicTest, HomeTwiceStartsTheThemeOnce) {
    play("Home");
    play("Home");
    EXPECT_EQ(take(), (Calls{"play " + theme}));
    EXPECT_TRUE(MusicController::getIsCurrentlyPlaying());
    EXPECT_FALSE(MusicController::getIsPaused());
}

TEST_F(MusicTest, CourseSongReplacesThemeAndMissingSongStops) {
    play("Home");
    play("World1");
    play("World2");  // no song entry
    // A new song takes over without a stop in between. Only a course without a song causes a stop,
    // and it also clears the current song.
    EXPECT_EQ(take(), (Calls{"play " + theme, "play " + song, "stop"}));
    EXPECT_STREQ(MusicController::getCurrentMusic(), "");
    EXPECT_FALSE(MusicController::getIsCurrentlyPlaying());
    play("World1");  // a song again after the silence
    EXPECT_EQ(take(), (Calls{"play " + song}));
}

// Stopping keeps the song as the current one. Asking for "Home" again therefore finds the same
// file and starts nothing, and it takes startBackgroundMusic to bring the sound back.
TEST_F(MusicTest, StopThenSameWorldStaysStoppedUntilStart) {
    play("Home");
    MusicController::stopBackgroundMusic();
    EXPECT_TRUE(MusicController::getIsPaused());
    EXPECT_FALSE(MusicController::getIsCurrentlyPlaying());
    play("Home");  // same file: not restarted, but no longer marked paused
    EXPECT_FALSE(MusicController::getIsPaused());
    EXPECT_EQ(take(), (Calls{"play " + theme, "stop"}));
    MusicController::startBackgroundMusic();  // not paused, not playing: plays
    EXPECT_EQ(take(), (Calls{"play " + theme}));
    MusicController::startBackgroundMusic();  // already playing: nothing
    EXPECT_EQ(take(), Calls{});
}

// Unlike the case above, the paused mark is still set when the start comes, and the song plays
// again all the same.
TEST_F(MusicTest, BackgroundAndForegroundRestartTheSong) {
    play("World1");
    MusicController::stopBackgroundMusic();
    MusicController::startBackgroundMusic();
    EXPECT_EQ(take(), (Calls{"play " + song, "stop", "play " + song}));
    EXPECT_TRUE(MusicController::getIsCurrentlyPlaying());
    EXPECT_FALSE(MusicController::getIsPaused());
}

// Forgetting the current song makes the next request for it count as a change, so it starts
// without a call to startBackgroundMusic.
TEST_F(MusicTest, ResetCurrentSongLetsTheSameWorldStartAgain) {
    play("Home");
    MusicController::stopBackgroundMusic();
    MusicController::resetCurrentSong();
    play("Home");
    EXPECT_EQ(take(), (Calls{"play " + theme, "stop", "play " + theme}));
}

TEST_F(MusicTest, StartBeforeAnySongPlaysNothing) {
    MusicController::startBackgroundMusic();
    EXPECT_EQ(take(), Calls{});
    EXPECT_STREQ(MusicController::getCurrentMusic(), "");
}

TEST_F(MusicTest, MusicPreferenceOff) {
    play("Home");
    MusicController::stopBackgroundMusic();
    DataController::setDoesWantMusic(false);
    // Throws away the theme's start and stop, so the checks below see only what happens with the
    // preference off.
    take();
    play("World1");  // nothing changes but the paused mark
    EXPECT_EQ(take(), Calls{});
    EXPECT_STREQ(MusicController::getCurrentMusic(), theme.c_str());
    EXPECT_FALSE(MusicController::getIsCurrentlyPlaying());
    EXPECT_FALSE(MusicController::getIsPaused());
    MusicController::stopBackgroundMusic();
    MusicController::startBackgroundMusic();  // preference off: stays silent
    // A stop is passed on to the backend even when nothing is playing.
    EXPECT_EQ(take(), (Calls{"stop"}));
}

}  // namespace
