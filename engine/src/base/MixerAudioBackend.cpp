// The SDL mixer backend: effects as cached chunks (by resolved path), music as one stream.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "CCLog.h"
#include "SimpleAudioEngine.h"

using cocos2d::CCLog;

namespace CocosDenshion {

namespace {

int mixerVolume(float v) {
    int m = static_cast<int>(v * MIX_MAX_VOLUME + 0.5f);
    return m < 0 ? 0 : (m > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : m);
}

class MixerAudioBackend : public AudioBackend {
public:
    ~MixerAudioBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (m_music) Mix_FreeMusic(m_music);
        for (auto& kv : m_chunks) Mix_FreeChunk(kv.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void preloadBackgroundMusic(const std::string&, const std::string& resolved) override { loadMusic(resolved); }

    void playBackgroundMusic(const std::string&, const std::string& resolved, bool loop) override {
        if (!loadMusic(resolved)) return;
        Mix_VolumeMusic(mixerVolume(m_musicVolume));
        if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0)
            CCLog("SimpleAudioEngine: cannot play music %s: %s", resolved.c_str(), Mix_GetError());
    }

    void stopBackgroundMusic(bool releaseData) override {
        Mix_HaltMusic();
        if (releaseData && m_music) {
            Mix_FreeMusic(m_music);
            m_music = nullptr;
            m_musicPath.clear();
        }
    }

    void pauseBackgroundMusic() override { Mix_PauseMusic(); }
    void resumeBackgroundMusic() override { Mix_ResumeMusic(); }
    bool isBackgroundMusicPlaying() override { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

    void setBackgroundMusicVolume(float volume) override {
        m_musicVolume = volume;
        Mix_VolumeMusic(mixerVolume(volume));
    }

    void setEffectsVolume(float volume) override {
        m_effectsVolume = volume;
        Mix_Volume(-1, mixerVolume(volume));
    }

    void preloadEffect(const std::string&, const std::string& resolved) override { chunk(resolved); }

    unsigned int playEffect(const std::string&, const std::string& resolved, bool loop) override {
        Mix_Chunk* c = chunk(resolved);
        if (!c) return 0;
        dropFinishedEffects();
        const int channel = channelForNewEffect();
        if (channel < 0) {
            CCLog("SimpleAudioEngine: no channel to play effect %s", resolved.c_str());
            return 0;
        }
        // The volume is set before the channel starts, so not even the first samples play louder.
        Mix_Volume(channel, mixerVolume(m_effectsVolume));
        if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
            CCLog("SimpleAudioEngine: cannot play effect %s: %s", resolved.c_str(), Mix_GetError());
            return 0;
        }
        unsigned int id = ++m_nextId;
        m_channels[id] = channel;
        m_channelOwner[channel] = id;
        return id;
    }

    size_t effectsInTable() const override { return m_channels.size(); }
    int channelCount() const override { return Mix_AllocateChannels(-1); }

    void stopEffect(unsigned int id) override {
        auto it = m_channels.find(id);
        if (it == m_channels.end()) return;
        // The channel may play a later effect by now; stop it only while it still plays this one.
        auto owner = m_channelOwner.find(it->second);
        if (owner != m_channelOwner.end() && owner->second == id) {
            Mix_HaltChannel(it->second);
            m_channelOwner.erase(owner);
        }
        m_channels.erase(it);
    }

    void unloadEffect(const std::string&, const std::string& resolved) override {
        auto it = m_chunks.find(resolved);
        if (it == m_chunks.end()) return;
        Mix_HaltChannel(-1);  // a chunk must not be freed while a channel plays it
        Mix_FreeChunk(it->second);
        m_chunks.erase(it);
        m_channels.clear();
        m_channelOwner.clear();
    }

private:
    // Ids of effects that have played out (or whose channel went to a later effect) leave the table.
    void dropFinishedEffects() {
        for (auto it = m_channels.begin(); it != m_channels.end();) {
            const int channel = it->second;
            auto owner = m_channelOwner.find(channel);
            const bool ours = owner != m_channelOwner.end() && owner->second == it->first;
            if (ours && Mix_Playing(channel)) {
                ++it;
                continue;
            }
            if (ours) m_channelOwner.erase(owner);
            it = m_channels.erase(it);
        }
    }

    // A free channel; when all are busy, a few more up to kMaxChannels; then the channel of the
    // oldest effect still playing, which gives way.
    int channelForNewEffect() {
        int count = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < count; ++ch) {
            if (!Mix_Playing(ch)) return ch;
        }
        if (count < kMaxChannels) {
            const int grown = std::min(count + 8, kMaxChannels);
            Mix_AllocateChannels(grown);
            if (Mix_AllocateChannels(-1) > count) return count;
        }
        if (m_channels.empty()) return count > 0 ? 0 : -1;
        // Ids only grow: the smallest id still in the table is the oldest effect.
        auto oldest = m_channels.begin();
        const int channel = oldest->second;
        Mix_HaltChannel(channel);
        m_channelOwner.erase(channel);
        m_channels.erase(oldest);
        return channel;
    }

    static constexpr int kMaxChannels = 32;

    Mix_Chunk* chunk(const std::string& resolved) {
        auto it = m_chunks.find(resolved);
        if (it != m_chunks.end()) return it->second;
        Mix_Chunk* c = resolved.empty() ? nullptr : Mix_LoadWAV(resolved.c_str());
        if (!c) {
            CCLog("SimpleAudioEngine: cannot load effect %s", resolved.c_str());
            return nullptr;
        }
        m_chunks[resolved] = c;
        return c;
    }

    bool loadMusic(const std::string& resolved) {
        if (m_music && m_musicPath == resolved) return true;
        Mix_Music* m = resolved.empty() ? nullptr : Mix_LoadMUS(resolved.c_str());
        if (!m) {
            CCLog("SimpleAudioEngine: cannot load music %s", resolved.c_str());
            return false;
        }
        Mix_HaltMusic();
        if (m_music) Mix_FreeMusic(m_music);
        m_music = m;
        m_musicPath = resolved;
        return true;
    }

    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<unsigned int, int> m_channels;     // effect id -> channel
    std::map<int, unsigned int> m_channelOwner; // channel -> the last effect id started on it
    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
    unsigned int m_nextId = 0;
};

}  // namespace

AudioBackend* createMixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        CCLog("SimpleAudioEngine: audio unavailable: %s", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        CCLog("SimpleAudioEngine: cannot open the audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    return new MixerAudioBackend();
}

}  // namespace CocosDenshion
