// Audio engine: path resolution, the recording backend, missing files, the mixer backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine_base.h"
#include "temp_dir.h"

using namespace cocos2d;
using namespace CocosDenshion;

namespace {

class EngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCLogSetQuiet(true);
        CCFileUtils::setResourcePath(dir.path().c_str());
    }
    void TearDown() override {
        CCResetEngineBaseForTests();
        CCLogSetQuiet(false);
    }
    SimpleAudioEngine* audio() { return SimpleAudioEngine::sharedEngine(); }
    TempDir dir;
};

// A short silent 16-bit mono WAV file.
std::string wavBytes() {
    const uint32_t samples = 441, rate = 44100;
    std::string w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    w += "RIFF";
    u32(36 + samples * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(samples * 2);
    w.append(samples * 2, '\0');
    return w;
}

}  // namespace

TEST_F(EngineAudioTest, RecordingBackendSeesEveryCallInOrder) {
    RecordingAudioBackend* rec = SimpleAudioEngine::installRecordingBackend();
    ASSERT_EQ(rec, audio()->backend());
    std::string root = dir.path();
    dir.write("ButtonSound.ogg", "x");
    dir.write("Achievement.ogg", "x");
    dir.write("music/Song1.ogg", "x");
    std::string full = CCFileUtils::fullPathFromRelativePath("Achievement.ogg");

    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
    audio()->preloadEffect(full.c_str());
    unsigned int id = audio()->playEffect("ButtonSound.ogg");
    EXPECT_NE(id, 0u);
    audio()->setEffectsVolume(0.0f);
    audio()->playEffect(full.c_str(), true);
    audio()->setEffectsVolume(7.0f);  // clamped
    audio()->playBackgroundMusic("music/Song1.ogg");
    audio()->stopBackgroundMusic();
    audio()->stopEffect(id);

    struct Want {
        const char* op;
        std::string path;
        std::string resolved;
        bool loop;
        float volume;
    } want[] = {
        {"preloadEffect", full, full, false, 1.0f},
        {"playEffect", "ButtonSound.ogg", root + "/ButtonSound.ogg", false, 1.0f},
        {"setEffectsVolume", "", "", false, 0.0f},
        {"playEffect", full, full, true, 0.0f},
        {"setEffectsVolume", "", "", false, 1.0f},
        {"playBackgroundMusic", "music/Song1.ogg", root + "/music/Song1.ogg", true, 1.0f},
        {"stopBackgroundMusic", "", "", false, 1.0f},
        {"stopEffect", "", "", false, 1.0f},
    };
    ASSERT_EQ(rec->calls().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const AudioCall& c = rec->calls()[i];
        EXPECT_EQ(c.operation, want[i].op) << i;
        EXPECT_EQ(c.path, want[i].path) << i;
        EXPECT_EQ(c.resolved, want[i].resolved) << i;
        EXPECT_EQ(c.loop, want[i].loop) << i;
        EXPECT_FLOAT_EQ(c.effectsVolume, want[i].volume) << i;
    }
    EXPECT_EQ(rec->callsOf("stopEffect")[0].value, static_cast<float>(id));
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

TEST_F(EngineAudioTest, MissingFileIsALoggedNoOp) {
    RecordingAudioBackend* rec = SimpleAudioEngine::installRecordingBackend();
    CCLogCapture log;
    EXPECT_EQ(audio()->playEffect("Nope.ogg"), 0u);
    audio()->playBackgroundMusic("NoSong.ogg");
    audio()->playEffect(nullptr);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    ASSERT_EQ(rec->calls().size(), 3u);
    EXPECT_FALSE(rec->calls()[0].found);
    EXPECT_EQ(log.count(), 3u);
    EXPECT_TRUE(log.contains("Nope.ogg"));
    EXPECT_TRUE(log.contains("NoSong.ogg"));
}

TEST_F(EngineAudioTest, EndDropsBackendAndNextEngineStartsFresh) {
    SimpleAudioEngine::installRecordingBackend();
    audio()->setEffectsVolume(0.5f);
    SimpleAudioEngine::end();
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
    auto* rec = dynamic_cast<RecordingAudioBackend*>(audio()->backend());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->calls().empty());
}

TEST_F(EngineAudioTest, MixerBackendPlaysAndSkipsBadFiles) {
    // The default backend: the mixer on the dummy device, or silent when no device opens.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SimpleAudioEngine::resetForTests();
    dir.write("click.wav", wavBytes());
    dir.write("broken.ogg", "not a sound file");
    CCLogCapture log;
    audio()->preloadEffect("click.wav");
    unsigned int id = audio()->playEffect("click.wav");
    audio()->setEffectsVolume(0.5f);
    EXPECT_EQ(audio()->playEffect("broken.ogg"), 0u);
    EXPECT_EQ(audio()->playEffect("missing.ogg"), 0u);
    audio()->playBackgroundMusic("missing-song.ogg");
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->stopEffect(id);
    audio()->unloadEffect("click.wav");
    const char* driver = getenv("SDL_AUDIODRIVER");
    if (driver && std::string(driver) == "dummy") {
        // The dummy device always opens, so this is the mixer.
        EXPECT_EQ(dynamic_cast<SilentAudioBackend*>(audio()->backend()), nullptr);
    }
    if (dynamic_cast<SilentAudioBackend*>(audio()->backend()) == nullptr) {
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(log.contains("broken.ogg"));
        EXPECT_TRUE(log.contains("missing.ogg"));
        EXPECT_TRUE(log.contains("missing-song.ogg"));
    }
    SimpleAudioEngine::end();
}
