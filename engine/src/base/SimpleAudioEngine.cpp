/*
 * Routes music and effect calls through one lazily created engine to a single audio backend, which
 * the engine owns. Each path goes to the backend twice, as given and as resolved by CCFileUtils,
 * and volumes are clamped to 0..1 first. The backend is chosen once, when the engine is built, so
 * changing the factory ends the current engine and takes effect on the next sharedEngine() call.
 * The recording backend plays nothing: it logs calls, checks that files exist and keeps simple
 * state for inspection.
 */
#include "SimpleAudioEngine.h"

#include "CCFileUtils.h"
#include "CCLog.h"

using cocos2d::CCFileUtils;
using cocos2d::CCLog;

namespace CocosDenshion {

namespace {

SimpleAudioEngine* g_engine = nullptr;

// The function object is allocated once and never deleted, so it can still be used while static
// objects are being destroyed at exit.
std::function<AudioBackend*()>& backendFactory() {
    static std::function<AudioBackend*()>* f = new std::function<AudioBackend*()>();
    return *f;
}

// Tries the installed factory, then the mixer, then falls back to silence. The result is never
// null, which is why the engine's forwarding methods use m_backend without a check.
AudioBackend* makeBackend() {
    if (backendFactory()) {
        AudioBackend* b = backendFactory()();
        if (b) return b;
    }
    AudioBackend* mixer = createMixerAudioBackend();
    if (mixer) return mixer;
    CCLog("SimpleAudioEngine: no audio device, sound is off");
    return new SilentAudioBackend();
}

float clampVolume(float v) {
    // The test is negated because NaN fails every comparison; "v < 0" would let it through. So
    // -0.2 and NaN give 0, and 1.7 gives 1.
    if (!(v >= 0.0f)) return 0.0f;  // also NaN
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

// ---- recording backend -------------------------------------------------------------------------

AudioCall& RecordingAudioBackend::record(const char* op, const std::string& path, const std::string& resolved,
                                         bool loop) {
    AudioCall c;
    c.operation = op;
    c.path = path;
    c.resolved = resolved;
    c.loop = loop;
    // A snapshot of the effects volume at the time of the call, so later volume changes don't
    // alter earlier entries.
    c.effectsVolume = m_effectsVolume;
    // Calls that carry no path pass an empty resolved string and are therefore logged with found
    // set to false.
    c.found = !resolved.empty() && CCFileUtils::fileExists(resolved.c_str());
    m_calls.push_back(c);
    // The reference points into the vector and may dangle after the next record(); callers use it
    // at once, to read found or set value.
    return m_calls.back();
}

void RecordingAudioBackend::preloadBackgroundMusic(const std::string& path, const std::string& resolved) {
    if (!record("preloadBackgroundMusic", path, resolved, false).found)
        CCLog("SimpleAudioEngine: cannot load music %s", resolved.c_str());
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& path, const std::string& resolved, bool loop) {
    if (!record("playBackgroundMusic", path, resolved, loop).found) {
        CCLog("SimpleAudioEngine: cannot load music %s", resolved.c_str());
        // Returning here leaves the music state as it was, so a track started earlier still counts
        // as playing.
        return;
    }
    m_musicPlaying = true;
    m_music = resolved;
}

void RecordingAudioBackend::stopBackgroundMusic(bool releaseData) {
    // The flag is stored in the numeric value field: 1 for release, 0 for keep.
    record("stopBackgroundMusic", "", "", false).value = releaseData ? 1.0f : 0.0f;
    m_musicPlaying = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", "", "", false);
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", "", "", false);
}

void RecordingAudioBackend::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume", "", "", false).value = volume;
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    // Set before record(), so that this entry's effectsVolume snapshot already shows the new
    // volume.
    m_effectsVolume = volume;
    record("setEffectsVolume", "", "", false).value = volume;
}

void RecordingAudioBackend::preloadEffect(const std::string& path, const std::string& resolved) {
    if (!record("preloadEffect", path, resolved, false).found)
        CCLog("SimpleAudioEngine: cannot load effect %s", resolved.c_str());
}

unsigned int RecordingAudioBackend::playEffect(const std::string& path, const std::string& resolved, bool loop) {
    if (!record("playEffect", path, resolved, loop).found) {
        CCLog("SimpleAudioEngine: cannot load effect %s", resolved.c_str());
        // 0 means nothing was started; a failed play uses up no id.
        return 0;
    }
    return ++m_nextId;
}

void RecordingAudioBackend::stopEffect(unsigned int id) {
    // A float holds integers exactly only up to 16777216, so larger ids would be logged rounded.
    record("stopEffect", "", "", false).value = static_cast<float>(id);
}

void RecordingAudioBackend::unloadEffect(const std::string& path, const std::string& resolved) {
    record("unloadEffect", path, resolved, false);
}

std::vector<AudioCall> RecordingAudioBackend::callsOf(const std::string& operation) const {
    std::vector<AudioCall> out;
    for (const AudioCall& c : m_calls)
        if (c.operation == operation) out.push_back(c);
    return out;
}

// ---- engine ------------------------------------------------------------------------------------

SimpleAudioEngine::SimpleAudioEngine() : m_backend(makeBackend()) {}

SimpleAudioEngine::~SimpleAudioEngine() {
    delete m_backend;
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!g_engine) g_engine = new SimpleAudioEngine();
    return g_engine;
}

// Clears the global pointer before teardown, then stops the music while the backend still exists.
// Does nothing when no engine was created. Pointers to the engine or its backend are invalid
// afterwards.
void SimpleAudioEngine::end() {
    SimpleAudioEngine* e = g_engine;
    g_engine = nullptr;
    if (e) {
        e->m_backend->stopBackgroundMusic(true);
        delete e;
    }
}

std::string SimpleAudioEngine::resolve(const char* path) {
    // Building a std::string from a null pointer is undefined, so null becomes an empty path, here
    // and in the callers.
    return CCFileUtils::fullPath(path ? path : "");
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* path) {
    m_backend->preloadBackgroundMusic(path ? path : "", resolve(path));
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    m_backend->playBackgroundMusic(path ? path : "", resolve(path), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    m_backend->stopBackgroundMusic(releaseData);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    m_backend->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    m_backend->resumeBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return m_backend->isBackgroundMusicPlaying();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped value is both kept and forwarded, so the engine and the backend hold the same
    // volume.
    m_musicVolume = clampVolume(volume);
    m_backend->setBackgroundMusicVolume(m_musicVolume);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

unsigned int SimpleAudioEngine::playEffect(const char* path, bool loop) {
    return m_backend->playEffect(path ? path : "", resolve(path), loop);
}

void SimpleAudioEngine::stopEffect(unsigned int id) {
    m_backend->stopEffect(id);
}

void SimpleAudioEngine::preloadEffect(const char* path) {
    m_backend->preloadEffect(path ? path : "", resolve(path));
}

void SimpleAudioEngine::unloadEffect(const char* path) {
    m_backend->unloadEffect(path ? path : "", resolve(path));
}

// The factory is set first, which ends any current engine; sharedEngine() then builds a new one
// from it. That order makes the static_cast valid. The engine owns the returned backend, so the
// pointer lasts only until end() or the next factory change.
RecordingAudioBackend* SimpleAudioEngine::installRecordingBackend() {
    setBackendFactory([] { return new RecordingAudioBackend(); });
    return static_cast<RecordingAudioBackend*>(sharedEngine()->backend());
}

void SimpleAudioEngine::setBackendFactory(std::function<AudioBackend*()> factory) {
    end();
    backendFactory() = std::move(factory);
}

void SimpleAudioEngine::resetForTests() {
    // A null factory leaves the std::function empty, so makeBackend() goes back to the mixer or
    // silence.
    setBackendFactory(nullptr);
}

}  // namespace CocosDenshion
