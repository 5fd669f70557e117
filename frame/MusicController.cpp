/*
 * Keeps one looping song going through the audio engine. The methods share three variables: the
 * current file, which turns a repeated request for the same song into no new start, and the
 * playing and paused marks, which tell startBackgroundMusic whether the song has to be started
 * again after a stop.
 */
#include "MusicController.h"

#include "DataController.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;
using CocosDenshion::SimpleAudioEngine;

namespace {
CCString* currentMusic = nullptr;  // own reference; empty text: no song is current
bool isCurrentlyPlaying = false;
bool isPaused = false;

void setCurrent(const std::string& file) {
    // The new string is built before the old one is released, so file may refer to the text of the
    // current song.
    CCString* next = new CCString(file);
    if (currentMusic) currentMusic->release();
    currentMusic = next;
}
}  // namespace

void MusicController::playBackgroundMusicForWorld(CCString* world) {
    // With music switched off the current song and the playing mark stay as they are; only the
    // paused mark is cleared.
    if (DataController::doesWantMusic()) {
        CCString* file = DataController::getMusicFileForWorld(world);
        if (!file) {
            setCurrent("");
            SimpleAudioEngine::sharedEngine()->stopBackgroundMusic();
            isCurrentlyPlaying = false;
        } else if (!currentMusic || currentMusic->m_sString != file->m_sString) {
            std::string path = file->m_sString;
            setCurrent(path);
            SimpleAudioEngine::sharedEngine()->playBackgroundMusic(path.c_str(), true);
            isCurrentlyPlaying = true;
        }
    }
    isPaused = false;
}

void MusicController::stopBackgroundMusic() {
    SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(false);
    isPaused = true;
    isCurrentlyPlaying = false;
}

void MusicController::startBackgroundMusic() {
    // Makes currentMusic non-null, which the dereferences below rely on.
    if (!currentMusic) resetCurrentSong();
    if (!DataController::doesWantMusic()) return;
    if (isPaused) {
        if (!currentMusic->isEmpty())
            SimpleAudioEngine::sharedEngine()->playBackgroundMusic(currentMusic->getCString(), true);
        isPaused = false;
        isCurrentlyPlaying = true;
        return;
    }
    if (currentMusic->isEmpty()) return;
    // Reached without the paused mark, for example when a play request made while music was off
    // cleared it after a stop.
    if (!isCurrentlyPlaying) {
        SimpleAudioEngine::sharedEngine()->playBackgroundMusic(currentMusic->getCString(), true);
        isCurrentlyPlaying = true;
    }
}

// Touches neither the engine nor the marks, so a song that is sounding plays on.
void MusicController::resetCurrentSong() { setCurrent(""); }

const char* MusicController::getCurrentMusic() { return currentMusic ? currentMusic->getCString() : nullptr; }
bool MusicController::getIsCurrentlyPlaying() { return isCurrentlyPlaying; }
bool MusicController::getIsPaused() { return isPaused; }

void MusicController::resetForTests() {
    if (currentMusic) currentMusic->release();
    currentMusic = nullptr;
    isCurrentlyPlaying = false;
    isPaused = false;
}
