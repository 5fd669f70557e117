// One looping background song: the theme on the menus, each course's own song while it is played.
#pragma once

#include "CCString.h"

class MusicController {
public:
    // Plays the music of world ("Home" for the menus) unless it is already the current song.
    static void playBackgroundMusicForWorld(cocos2d::CCString* world);
    // Stops the music (its data stays loaded) and marks it paused.
    static void stopBackgroundMusic();
    // Restarts the current song after a stop (the return to the foreground).
    static void startBackgroundMusic();
    // Forgets the current song so that the next play request starts even the same file.
    static void resetCurrentSong();

    // Read-only views of the state, for tests and diagnostics.
    static const char* getCurrentMusic();  // null before the first song
    static bool getIsCurrentlyPlaying();
    static bool getIsPaused();
    static void resetForTests();

private:
    MusicController() = delete;
};
