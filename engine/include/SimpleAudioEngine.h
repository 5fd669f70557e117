// Sound effects and background music.
//
// Names resolve through CCFileUtils: a full path stays as it is, a bare name becomes resource
// path + "/" + name. A file that cannot be loaded is a logged no-op (playEffect gives 0).
// The engine plays through a backend: the mixer (OGG effects and music) when an audio device
// opens, a silent one when none can, or one a test installs (the recording backend).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace CocosDenshion {

// What the engine hands to the device side. `path` is the name as the caller passed it,
// `resolved` the file that is read.
class AudioBackend {
public:
    virtual ~AudioBackend() {}
    virtual void preloadBackgroundMusic(const std::string& path, const std::string& resolved) = 0;
    virtual void playBackgroundMusic(const std::string& path, const std::string& resolved, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1
    virtual void setEffectsVolume(float volume) = 0;          // 0..1
    virtual void preloadEffect(const std::string& path, const std::string& resolved) = 0;
    // An id for stopEffect, 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, const std::string& resolved, bool loop) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void unloadEffect(const std::string& path, const std::string& resolved) = 0;
    // Inspection: effect ids still known to stopEffect, and the mixing channels in use.
    virtual size_t effectsInTable() const { return 0; }
    virtual int channelCount() const { return 0; }
};

// Plays nothing (no audio device).
class SilentAudioBackend : public AudioBackend {
public:
    void preloadBackgroundMusic(const std::string&, const std::string&) override {}
    void playBackgroundMusic(const std::string&, const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() override { return false; }
    void setBackgroundMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
    void preloadEffect(const std::string&, const std::string&) override {}
    unsigned int playEffect(const std::string&, const std::string&, bool) override { return 0; }
    void stopEffect(unsigned int) override {}
    void unloadEffect(const std::string&, const std::string&) override {}
};

// One recorded call.
struct AudioCall {
    std::string operation;  // "playEffect", "preloadEffect", "stopEffect", "unloadEffect",
                            // "preloadBackgroundMusic", "playBackgroundMusic", "stopBackgroundMusic",
                            // "pauseBackgroundMusic", "resumeBackgroundMusic", "setEffectsVolume",
                            // "setBackgroundMusicVolume"
    std::string path;       // as passed ("" for calls without a path)
    std::string resolved;   // as resolved
    bool loop = false;
    float effectsVolume = 1.0f;  // in force for the call (the new one for setEffectsVolume)
    float value = 0.0f;          // the volume of a set...Volume call, the id of stopEffect
    bool found = false;          // the resolved file exists (a missing one is logged, not played)
};

// Records every call in order (tests). Effects whose file is missing are recorded with
// found = false, logged, and give id 0.
class RecordingAudioBackend : public AudioBackend {
public:
    void preloadBackgroundMusic(const std::string& path, const std::string& resolved) override;
    void playBackgroundMusic(const std::string& path, const std::string& resolved, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override { return m_musicPlaying; }
    void setBackgroundMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& path, const std::string& resolved) override;
    unsigned int playEffect(const std::string& path, const std::string& resolved, bool loop) override;
    void stopEffect(unsigned int id) override;
    void unloadEffect(const std::string& path, const std::string& resolved) override;

    const std::vector<AudioCall>& calls() const { return m_calls; }
    // The recorded calls of one operation, in order.
    std::vector<AudioCall> callsOf(const std::string& operation) const;
    void clear() { m_calls.clear(); }
    const std::string& currentMusic() const { return m_music; }

private:
    AudioCall& record(const char* op, const std::string& path, const std::string& resolved, bool loop);
    std::vector<AudioCall> m_calls;
    float m_effectsVolume = 1.0f;
    bool m_musicPlaying = false;
    std::string m_music;
    unsigned int m_nextId = 0;
};

// The mixer backend, or null when no audio device can be opened.
AudioBackend* createMixerAudioBackend();

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* sharedEngine();
    // Stops everything and frees the engine with its backend (the next sharedEngine() starts anew).
    static void end();

    void setResource(const char*) {}

    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop = true);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1

    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);  // clamped to 0..1; 1 at start
    unsigned int playEffect(const char* path, bool loop = false);
    void stopEffect(unsigned int id);
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    AudioBackend* backend() const { return m_backend; }

    // Tests.
    // Ends the engine and makes the next one use a new recording backend, which is returned
    // (owned by the engine; valid until end()).
    static RecordingAudioBackend* installRecordingBackend();
    // Ends the engine; later engines get their backend from the factory (null: the default,
    // mixer or silent).
    static void setBackendFactory(std::function<AudioBackend*()> factory);
    // Ends the engine and restores the default factory.
    static void resetForTests();

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    static std::string resolve(const char* path);

    AudioBackend* m_backend;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

}  // namespace CocosDenshion
