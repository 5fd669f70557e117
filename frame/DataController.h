// The game's data: display class, level list and course progression, saved progress and
// settings, and the award table with its rules. Static members only.
#pragma once

#include <string>

#include "CCArray.h"
#include "CCMutableDictionary.h"
#include "CCString.h"

// An award number (1155542 and up).
typedef int achievement;

class IChallengeCompleter;

// The score passed when a challenge course is forfeited or abandoned (all 32 bits set).
const long CHALLENGE_FORFEIT_SCORE = 4294967295L;

class DataController {
public:
    // ---- Display class (set once at start-up) ----
    static void setHighRes(bool highRes);
    static bool isHighRes();
    static void setAbsoluteScaleFactor(float factor);
    static float getAbsoluteScaleFactor();
    // Stores path; a non-empty path that does not end in "/" gets one appended.
    static void setResourcePath(const char* path);
    static const char* getResourcePath();  // valid until the next set

    // ---- Level list ----
    typedef cocos2d::CCMutableDictionary<std::string, cocos2d::CCObject*> LevelDictionary;
    // Loads "Levels.plist" (through the resource path) and keeps it for the run. A missing or
    // unreadable file leaves an empty list (logged).
    static void initLevels();
    static LevelDictionary* getLevelInfo();

    // Worlds of "LevelGroup0" to "LevelGroup9", group by group (a missing group is skipped).
    static cocos2d::CCArray* getAllWorlds();
    static int getNumberOfWorlds();
    static cocos2d::CCArray* getAllWorldsUnlocked();
    static int getNumberOfWorldsUnlocked();
    // Next and previous world within its pack (groups 0 to 2); empty at the ends and for a world
    // in no pack.
    static cocos2d::CCString* getNextWorld(cocos2d::CCString* world);
    static cocos2d::CCString* getPreviousWorld(cocos2d::CCString* world);
    // Name of the pack ("LevelGroup0" to "LevelGroup2") that lists world; empty when none does.
    static cocos2d::CCString* getLevelPackForWorld(cocos2d::CCString* world);
    static cocos2d::CCString* getWorldPackForWorld(cocos2d::CCString* world);
    // Pack number 0 to 2 of "World" + n; -1 when no pack lists it.
    static int getWorldPackNumberForWorld(int worldNumber);

    // Holes.
    static int getTotalParForWorld(cocos2d::CCString* world);
    static int getTotalParForWorldAfterLevel(cocos2d::CCString* world, cocos2d::CCString* level);
    static cocos2d::CCString* getParForLevelAndWorld(cocos2d::CCString* level, cocos2d::CCString* world);
    static bool doesHaveCapForLevel(const char* level, const char* world);

    // Names and music.
    static cocos2d::CCString* getNameForWorldString(cocos2d::CCString* world);
    static cocos2d::CCString* getNameForWorld(int worldNumber);
    // "Home": the full path of the theme; otherwise the world's "Song" entry, or null.
    static cocos2d::CCString* getMusicFileForWorld(cocos2d::CCString* world);

    // Power-up catalogue.
    static int getNumberOfPowers();
    static int getPowerAtIndex(int index);  // 0 outside the list
    static cocos2d::CCArray* getUnlockedPowerupsList();
    static cocos2d::CCString* getPowerName(int type);
    static cocos2d::CCString* getPowerDescription(int type);
    static cocos2d::CCString* getPowerUnlockDesc(int type);

    // Progress.
    static cocos2d::CCString* getScoreForWorld(cocos2d::CCString* world);
    // Stores score when it is better than the stored total (or none is stored); reports the course
    // to the service bridge either way. Does not flush.
    static bool saveScoreForWorld(int score, cocos2d::CCString* world);
    static bool isWorldUnlocked(cocos2d::CCString* world);
    // Over the pack's worlds with a stored total: sum of (total - total par).
    static int getTotalScoreForWorldPack(cocos2d::CCString* pack);

    // ---- Saved settings and progress flags ----
    static bool doesWantSound();
    static bool doesWantMusic();
    static bool doesWantVibrate();
    static void setDoesWantSound(bool on);
    static void setDoesWantMusic(bool on);
    static void setDoesWantVibrate(bool on);
    static bool hasHitSand();
    static bool hasHitWater();
    static bool hasUsedPowerup();
    static void hitSand();
    static void hitWater();
    static void usePowerup();
    static void resetAchievementStorage();
    static bool isPowerUnlocked(int type);
    static void setPowerUnlocked(int type, bool unlocked);
    static bool hasPassedTip(int tip);
    static void setHasPassedTip(int tip, bool passed);
    static bool isWorldPassedWithoutPower(cocos2d::CCString* world);
    static void setWorldPassedWithoutPower(cocos2d::CCString* world, bool passed);
    static bool isEggUnlocked(int egg);
    static void setEggUnlocked(int egg, bool unlocked);

    // ---- Awards ----
    static const char* getAchievementDescriptionForAchievement(cocos2d::CCString* number);
    static const char* getAchievementImageForAchievement(cocos2d::CCString* number);
    static const char* getAchievementLongDescriptionForAchievement(cocos2d::CCString* number);
    static cocos2d::CCArray* getAchievementList();
    static bool isAchievementUnlocked(const char* number);
    static int getNumberOfAchievementsUnlocked();
    static int getBuxValueForAchievement(const char* number);
    // Grants a when it is not yet held (sound, Ruvu Zir, banner and record); true when granted
    // now. The power-up linked to a is unlocked either way.
    static bool unlockAchievement(achievement a);
    static void checkForUnlockedPowers(achievement a);
    // One more stroke into the stored total, then the stroke-total awards.
    static void stroke();
    static void checkAfterLevelAchievements(int strokes, std::string level, std::string world,
                                            bool touchedGreen);
    static int getCostOfPowerup(int type);
    static achievement getAchIdFromPower(int type);

    // ---- Course selection and the start of a hole ----
    // The chosen pack ("LevelGroup0"), course ("World12") and hole ("Level1"): each setter keeps
    // its own copy of the text (the previous one is released); the getters return the held copy
    // (owned here) or null before the first set.
    static void setToLevelPack(cocos2d::CCString* pack);
    static void setToWorld(cocos2d::CCString* world);
    static void setToLevel(cocos2d::CCString* level);
    static cocos2d::CCString* getToLevelPack();
    static cocos2d::CCString* getToWorld();
    static cocos2d::CCString* getToLevel();
    // A new autoreleased array of the courses listed under the chosen pack (empty when the level
    // list has no such pack or none is chosen).
    static cocos2d::CCArray* getCurrentLevelPack();
    static void setPracticeMode(bool practice);
    static bool isPracticeMode();
    // Challenge mode lasts while a completer is set (not retained); null leaves it.
    static void setChallengeCompleter(IChallengeCompleter* completer);
    static IChallengeCompleter* getChallengeCompleter();
    static bool isChallengeMode();
    // The completer's answer; false outside challenge mode.
    static bool isPlayerContender();
    // The completer gets the course, then the score as it stands (signed); challenge mode ends.
    // Outside challenge mode (the round was ended already) nothing happens.
    static void challengeComplete(long score, cocos2d::CCString* world);
    // A new autoreleased "World32".
    static cocos2d::CCString* getCurrentWorldSelection();
    // Chooses hole and course and shows the loading card at once (no transition); the card then
    // calls playLevel.
    static void loadLevel(cocos2d::CCString* level, cocos2d::CCString* world);
    // Starts the chosen course at the chosen hole: no holes in one yet, the course's music, then
    // loadLevel.
    static void loadSetLevels();
    // Builds the chosen hole and fades to its scene (0.5 s through black). A hole that cannot be
    // built returns to the home screen with a message box instead.
    static void playLevel();

    // Test support: forget the level list, the cached award list and the display class.
    static void resetForTests();

private:
    DataController() = delete;
};
