// Audio engine: path resolution, the recording backend, missing files, the mixer backend.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine_base.h"
#include "temp_dir.h"

using namespace cocos2d;
using namespace CocosDenshion;

namespace {

// Each test gets a fresh fixture and so its own temporary folder, which serves as the resource
// path. Tests write the files they need there, and relative names resolve against it.
class EngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCLogSetQuiet(true);
        CCFileUtils::setResourcePath(dir.path().c_str());
    }
    void TearDown() override {
        // Runs while dir still exists, since members are destroyed only after TearDown.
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
    // Writes the lowest byte first, as WAV requires, whatever the machine's byte order: 441
    // becomes B9 01 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>(v >> (8 * i))); };
    w += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus 882
    // bytes of samples makes 918.
    u32(36 + samples * 2);
    w += "WAVEfmt ";
    u32(16);
    // Format 1 is plain PCM, followed by one channel, the rate, the bytes per second, 2 bytes per
    // sample frame and 16 bits per sample.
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

// A loud 16-bit mono square wave of `samples` samples at 44.1 kHz.
std::string toneBytes(uint32_t samples) {
    std::string w = wavBytes();
    const uint32_t rate = 44100;
    // Keeps only the 44-byte header of the silent file; the sizes at offsets 4 and 40 are then
    // patched to fit the new sample count.
    w.resize(44);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) w[at + i] = static_cast<char>(v >> (8 * i)); };
    put32(4, 36 + samples * 2);
    put32(24, rate);
    put32(28, rate * 2);
    put32(40, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        // The sign flips every 50 samples, so a full wave takes 100 samples, which is 441 Hz at
        // this rate.
        const int16_t v = (i / 50) % 2 ? 20000 : -20000;
        w.push_back(static_cast<char>(v & 0xff));
        w.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    return w;
}

// The mixer on SDL's dummy device, whose thread mixes in real time.
bool startMixerOnDummyDevice() {
    // Replaces a driver already set in the environment. It has to come before the reset, so that
    // the backend created by the next sharedEngine call opens under it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SimpleAudioEngine::resetForTests();
    // True when the backend is neither the silent nor the recording one, so the tests that need
    // real channels can stop early otherwise.
    return dynamic_cast<SilentAudioBackend*>(SimpleAudioEngine::sharedEngine()->backend()) == nullptr &&
           dynamic_cast<RecordingAudioBackend*>(SimpleAudioEngine::sharedEngine()->backend()) == nullptr;
}

// Polls every 10 ms and asks once more after the time is up, so a maxMs of 0 still tests the
// condition once.
template <typename Predicate>
bool waitFor(Predicate done, int maxMs) {
    for (int waited = 0; waited < maxMs; waited += 10) {
        if (done()) return true;
        SDL_Delay(10);
    }
    return done();
}

// Written by the mixer's audio thread and read by the test thread, hence atomic.
std::atomic<int> g_peak{0};

// Post-mix callback: it sees the final mix of all channels. len is in bytes, so there are len / 2
// samples of 16 bits.
void recordPeak(void*, Uint8* stream, int len) {
    const int16_t* samples = reinterpret_cast<const int16_t*>(stream);
    int peak = g_peak.load();
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
    for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    g_peak.store(peak);
}

}  // namespace

TEST_F(EngineAudioTest, RecordingBackendSeesEveryCallInOrder) {
    // Installed before the first call, so the list of calls starts empty and can be compared from
    // index 0.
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

    // One row per call. path is the text as passed and resolved the full path; volume is the
    // effects volume in force once the call was made, so the looping effect shows 0 and the call
    // clamped from 7 shows 1.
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
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(rec->calls().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const AudioCall& c = rec->calls()[i];
        EXPECT_EQ(c.operation, want[i].op) << i;
        EXPECT_EQ(c.path, want[i].path) << i;
        EXPECT_EQ(c.resolved, want[i].resolved) << i;
        EXPECT_EQ(c.loop, want[i].loop) << i;
        EXPECT_FLOAT_EQ(c.effectsVolume, want[i].volume) << i;
    }
    // The recorder keeps the stopped id in the numeric value field, as a float.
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
    // Failed lookups are recorded too, the null name included, and each one logs a single message.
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
    // The volume of 0.5 is gone with the old engine.
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
    // Fetched again, because end dropped the earlier backend. The new one is still a recorder, but
    // with an empty list.
    auto* rec = dynamic_cast<RecordingAudioBackend*>(audio()->backend());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->calls().empty());
}

TEST_F(EngineAudioTest, MixerBackendPlaysAndSkipsBadFiles) {
    // The default backend: the mixer on the dummy device, or silent when no device opens.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The engine is reset after the variable is set, so its backend is chosen under that driver; a
    // driver already in the environment is kept.
    SimpleAudioEngine::resetForTests();
    dir.write("click.wav", wavBytes());
    dir.write("broken.ogg", "not a sound file");
    CCLogCapture log;
    audio()->preloadEffect("click.wav");
    unsigned int id = audio()->playEffect("click.wav");
    audio()->setEffectsVolume(0.5f);
    // This file exists but cannot be decoded, while the next one is not found at all; both give
    // the id 0.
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
    // A silent backend is allowed when another driver was set and its device did not open, so ids
    // and messages are checked only for the mixer.
    if (dynamic_cast<SilentAudioBackend*>(audio()->backend()) == nullptr) {
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(log.contains("broken.ogg"));
        EXPECT_TRUE(log.contains("missing.ogg"));
        EXPECT_TRUE(log.contains("missing-song.ogg"));
    }
    SimpleAudioEngine::end();
}

TEST_F(EngineAudioTest, MixerChannelsAreBoundedAndTheOldestEffectGivesWay) {
    ASSERT_TRUE(startMixerOnDummyDevice());
    // One second of sound, looped below, so no effect ends by itself while channels are counted.
    dir.write("long.wav", toneBytes(44100));
    dir.write("short.wav", wavBytes());
    std::vector<unsigned int> ids;
    // With at most 32 channels, at least 28 of these 60 have to give way.
    for (int i = 0; i < 60; ++i) ids.push_back(audio()->playEffect("long.wav", true));
    AudioBackend* mixer = audio()->backend();
    for (unsigned int id : ids) EXPECT_NE(id, 0u) << "every effect gets a channel";
    EXPECT_LE(mixer->channelCount(), 32);
    EXPECT_GE(mixer->channelCount(), 16);
    // An effect that gave way must also leave the table, or it would hold more entries than there
    // are channels.
    EXPECT_EQ(mixer->effectsInTable(), static_cast<size_t>(mixer->channelCount()));
    const int playing = Mix_Playing(-1);
    EXPECT_EQ(playing, mixer->channelCount());
    // The first effects gave way: stopping them stops none of the newer ones.
    for (int i = 0; i < 10; ++i) audio()->stopEffect(ids[i]);
    // The ten ids stopped above are among the at least 28 that lost their channel, so the count
    // must not change.
    EXPECT_EQ(Mix_Playing(-1), playing);
    for (unsigned int id : ids) audio()->stopEffect(id);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(mixer->effectsInTable(), 0u);

    // Effects that played out leave the table of ids.
    for (int i = 0; i < 5; ++i) audio()->playEffect("short.wav");
    // Each of these lasts 10 ms; the dummy device plays in real time, so the test waits for them
    // to finish.
    ASSERT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }, 3000));
    audio()->playEffect("short.wav");
    // Only the new effect remains: the finished ones are out of the table by the time another is
    // played.
    EXPECT_EQ(mixer->effectsInTable(), 1u);
    SimpleAudioEngine::end();
}

TEST_F(EngineAudioTest, WithEffectsOffNothingIsHeardEvenOnNewChannels) {
    ASSERT_TRUE(startMixerOnDummyDevice());
    dir.write("tone.wav", toneBytes(22050));
    // Cleared before the callback is installed, so no write from the audio thread can be lost.
    g_peak = 0;
    Mix_SetPostMix(recordPeak, nullptr);
    audio()->setEffectsVolume(0.0f);
    for (int i = 0; i < 40; ++i) audio()->playEffect("tone.wav");  // more than the first channels
    // Long enough for the device to mix several buffers, yet shorter than the 500 ms tone, so the
    // effects are still running.
    SDL_Delay(250);
    EXPECT_EQ(g_peak.load(), 0) << "an effect started at full volume before its volume was set";
    // The probe hears an effect at a volume.
    audio()->setEffectsVolume(1.0f);
    audio()->playEffect("tone.wav");
    // Shows that the probe works, since silence above would also pass with a dead callback. The
    // limit of 1000 lies far below the tone's 20000.
    EXPECT_TRUE(waitFor([] { return g_peak.load() > 1000; }, 2000));
    // The callback is removed before the engine shuts the mixer down.
    Mix_SetPostMix(nullptr, nullptr);
    SimpleAudioEngine::end();
}
