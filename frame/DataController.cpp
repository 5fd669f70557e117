// Display class, level list and course progression, saved settings and progress flags.
#include "DataController.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OnlineService.h"
#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCMutableArray.h"
#include "CCUserDefault.h"
#include "LevelListEntries.h"
#include "Locale.h"

using namespace cocos2d;

namespace {

bool myHighRes = false;
float myAbsoluteScaleFactor = 1.0f;
std::string myResourcePath;

// Holds one reference of its own, taken in initLevels. While it is null, each level-list lookup
// finds nothing instead of failing.
DataController::LevelDictionary* levelInfo = nullptr;

CCUserDefault* store() { return CCUserDefault::sharedUserDefault(); }

// Turns a null string into empty text, so the functions below can build keys from their arguments
// without checking them first.
std::string text(CCString* s) { return s ? s->m_sString : std::string(); }

using levellist::entry;
using levellist::texts;
CCString* stringEntry(const std::string& key) { return levellist::text(key); }

// A group missing from the list comes back as an empty vector, so loops over it simply do nothing.
std::vector<CCString*> group(int n) { return texts("LevelGroup" + std::to_string(n)); }

// The string is autoreleased; a caller that wants to keep it beyond the current pool must retain
// it.
CCString* newText(const std::string& s) { return CCString::stringWithString(s); }

std::string format(const char* fmt, int n) {
    // snprintf cuts off text that does not fit. The short prefixes used here plus one int stay
    // well below 64 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// The localised text of a level-list entry that names a strings key; the entry's own key when
// the list lacks it, so that no null reaches the lookup.
CCString* localisedEntry(const std::string& key) {
    CCString* value = stringEntry(key);
    return Locale::instance()->getString(value ? value->getCString() : key.c_str());
}

}  // namespace

// ---------------------------------------------------------------- level-list entries

CCObject* levellist::entry(const std::string& key) { return levelInfo ? levelInfo->objectForKey(key) : nullptr; }

// Gives null both for a missing key and for an entry that is not a string.
CCString* levellist::text(const std::string& key) { return dynamic_cast<CCString*>(entry(key)); }

// Accepts either array class and skips elements that are not strings, so a position in the result
// can differ from the position in the list. The pointers are borrowed from the level list and must
// not be released or kept past a reload.
std::vector<CCString*> levellist::texts(const std::string& key) {
    std::vector<CCString*> out;
    CCObject* value = entry(key);
    if (CCArray* array = dynamic_cast<CCArray*>(value)) {
        for (unsigned i = 0; i < array->count(); ++i)
            if (CCString* s = dynamic_cast<CCString*>(array->objectAtIndex(i))) out.push_back(s);
    } else if (auto* typed = dynamic_cast<CCMutableArray<CCObject*>*>(value)) {
        for (unsigned i = 0; i < typed->count(); ++i)
            if (CCString* s = dynamic_cast<CCString*>(typed->getObjectAtIndex(i))) out.push_back(s);
    }
    return out;
}

// ---------------------------------------------------------------- display class

void DataController::setHighRes(bool highRes) { myHighRes = highRes; }
bool DataController::isHighRes() { return myHighRes; }
void DataController::setAbsoluteScaleFactor(float factor) { myAbsoluteScaleFactor = factor; }
float DataController::getAbsoluteScaleFactor() { return myAbsoluteScaleFactor; }

void DataController::setResourcePath(const char* path) {
    // "art" becomes "art/", while null and "" both stay empty, so that an empty path does not turn
    // into the root "/".
    myResourcePath = path ? path : "";
    if (!myResourcePath.empty() && myResourcePath.back() != '/') myResourcePath += '/';
}

const char* DataController::getResourcePath() { return myResourcePath.c_str(); }

// ---------------------------------------------------------------- level list

void DataController::initLevels() {
    LevelDictionary* loaded = CCFileUtils::dictionaryWithContentsOfFile("Levels.plist");
    if (!loaded) {
        CCLog("DataController: Levels.plist could not be read; the level list is empty");
        loaded = LevelDictionary::dictionary();
    }
    // The own reference keeps the list alive after the autorelease pool drains. It is taken before
    // the old list is released, so the order would hold even if both were the same object.
    loaded->retain();
    if (levelInfo) levelInfo->release();
    levelInfo = loaded;
}

DataController::LevelDictionary* DataController::getLevelInfo() { return levelInfo; }

// Covers groups 0 to 9, whereas the pack and neighbour lookups below search only 0 to 2. A world
// listed only in a later group is counted here but stays locked. One listed twice is counted
// twice.
CCArray* DataController::getAllWorlds() {
    CCArray* worlds = CCArray::arrayWithCapacity(30);
    for (int g = 0; g <= 9; ++g)
        for (CCString* w : group(g)) worlds->addObject(w);
    return worlds;
}

int DataController::getNumberOfWorlds() { return static_cast<int>(getAllWorlds()->count()); }

CCArray* DataController::getAllWorldsUnlocked() {
    CCArray* worlds = CCArray::arrayWithCapacity(30);
    for (int g = 0; g <= 9; ++g)
        for (CCString* w : group(g))
            if (isWorldUnlocked(w)) worlds->addObject(w);
    return worlds;
}

int DataController::getNumberOfWorldsUnlocked() { return static_cast<int>(getAllWorldsUnlocked()->count()); }

// In a pack of World1, World2 and World3, the world after World2 is World3, and World3 gets empty
// text. Packs are not chained: the last world of one does not lead to the first of the next.
CCString* DataController::getNextWorld(CCString* world) {
    std::string name = text(world);
    for (int g = 0; g <= 2; ++g) {
        std::vector<CCString*> worlds = group(g);
        // Writing i + 1 < size() keeps the last world out and is also correct for an empty group,
        // where size() - 1 would wrap round.
        for (size_t i = 0; i + 1 < worlds.size(); ++i)
            if (worlds[i]->m_sString == name) return newText(worlds[i + 1]->m_sString);
    }
    return newText("");
}

CCString* DataController::getPreviousWorld(CCString* world) {
    std::string name = text(world);
    for (int g = 0; g <= 2; ++g) {
        std::vector<CCString*> worlds = group(g);
        // The first match ends the search. Empty text means either first in its pack or not
        // listed, so a caller that must tell these apart has to check the pack too, as
        // isWorldUnlocked does.
        for (size_t i = 0; i < worlds.size(); ++i)
            if (worlds[i]->m_sString == name) return newText(i == 0 ? "" : worlds[i - 1]->m_sString);
    }
    return newText("");
}

CCString* DataController::getLevelPackForWorld(CCString* world) {
    std::string name = text(world);
    for (int g = 0; g <= 2; ++g)
        for (CCString* w : group(g))
            if (w->m_sString == name) return newText("LevelGroup" + std::to_string(g));
    return newText("");
}

CCString* DataController::getWorldPackForWorld(CCString* world) { return getLevelPackForWorld(world); }

int DataController::getWorldPackNumberForWorld(int worldNumber) {
    CCString* world = newText(format("World%d", worldNumber));
    std::string pack = getLevelPackForWorld(world)->m_sString;
    // A world that no pack lists has no pack number.
    if (pack.size() <= 10) return -1;
    // "LevelGroup" is 10 characters long, so "LevelGroup2" leaves "2" to convert.
    return std::atoi(pack.c_str() + 10);
}

// Sums the entries "World3/Level1/Par" to "World3/Level9/Par" for World3; a hole without a par
// adds 0.
int DataController::getTotalParForWorld(CCString* world) {
    int total = 0;
    for (int n = 1; n <= 9; ++n) {
        CCString* par = stringEntry(text(world) + format("/Level%d/Par", n));
        if (par) total += par->toInt();
    }
    return total;
}

int DataController::getTotalParForWorldAfterLevel(CCString* world, CCString* level) {
    std::string l = text(level);
    // The number follows the five letters of "Level": "Level4" sums holes 1 to 4, and "Level12"
    // stops at 9. A null or shorter name gives k = 0 and so a total of 0.
    int k = l.size() > 5 ? std::atoi(l.c_str() + 5) : 0;
    int total = 0;
    // A missing par counts as 0.
    for (int n = 1; n <= k && n <= 9; ++n) {
        CCString* par = stringEntry(text(world) + format("/Level%d/Par", n));
        if (par) total += par->toInt();
    }
    return total;
}

CCString* DataController::getParForLevelAndWorld(CCString* level, CCString* world) {
    CCString* par = stringEntry(text(world) + "/" + text(level) + "/Par");
    // The result may be the level list's own string, so callers must not change or release it.
    return par ? par : newText("0");
}

bool DataController::doesHaveCapForLevel(const char* level, const char* world) {
    std::string key = std::string(world ? world : "") + "/" + (level ? level : "") + "/" + "LevelCap";
    // Only the presence of the entry counts; its value is not read.
    return entry(key) != nullptr;
}

// Two lookups: the level list's "World3Name" entry gives a strings key, and Locale turns that key
// into the displayed text.
CCString* DataController::getNameForWorldString(CCString* world) { return localisedEntry(text(world) + "Name"); }

CCString* DataController::getNameForWorld(int worldNumber) {
    return localisedEntry(format("World%d", worldNumber) + "Name");
}

CCString* DataController::getMusicFileForWorld(CCString* world) {
    if (text(world) == "Home") return newText(std::string(CCFileUtils::fullPathFromRelativePath("PellTheme.ogg")));
    // Null when the world has no song entry, so callers need to check.
    return stringEntry(text(world) + "Song");
}

int DataController::getNumberOfPowers() { return static_cast<int>(texts("Powers").size()); }

// The index is a position in the "Powers" list, while the result is the power's type, which the
// name and unlock functions take.
int DataController::getPowerAtIndex(int index) {
    std::vector<CCString*> powers = texts("Powers");
    if (index < 0 || index >= static_cast<int>(powers.size())) return 0;
    return powers[index]->toInt();
}

CCArray* DataController::getUnlockedPowerupsList() {
    CCArray* list = CCArray::arrayWithCapacity(10);
    // An entry whose number is 0 or less is listed too, because isPowerUnlocked reports it as
    // unlocked.
    for (CCString* p : texts("Powers"))
        if (isPowerUnlocked(p->toInt())) list->addObject(p);
    return list;
}

CCString* DataController::getPowerName(int type) { return localisedEntry(format("Power%d", type) + "Name"); }
CCString* DataController::getPowerDescription(int type) { return localisedEntry(format("Power%d", type) + "Desc"); }
CCString* DataController::getPowerUnlockDesc(int type) { return localisedEntry(format("Power%d", type) + "UnlockDesc"); }

// Read as text although it is saved as an integer, because empty text can then mean "no total yet"
// and remain distinct from a stored "0".
CCString* DataController::getScoreForWorld(CCString* world) {
    return newText(store()->getStringForKey((text(world) + "Score").c_str(), std::string()));
}

bool DataController::saveScoreForWorld(int score, CCString* world) {
    std::string key = text(world) + "Score";
    // No stored entry is "no total"; a stored 0 is a total like any other and is kept against a
    // worse one, so the course after it stays open.
    std::string stored = store()->getStringForKey(key.c_str(), std::string());
    // Lower is better: with "30" stored, 28 replaces it, while 30 or 31 leaves it alone and
    // returns false.
    bool better = stored.empty() || std::atoi(stored.c_str()) > score;
    if (better) store()->setIntegerForKey(key.c_str(), score);
    std::string name = text(world);
    // "World12" gives course 12; a name of five characters or fewer gives 0.
    int course = name.size() > 5 ? std::atoi(name.c_str() + 5) : 0;
    OnlineService::current()->saveScore(course, score);
    return better;
}

bool DataController::isWorldUnlocked(CCString* world) {
    // A world that no pack lists is not one of our courses: it stays closed.
    if (getLevelPackForWorld(world)->isEmpty()) return false;
    CCString* previous = getPreviousWorld(world);
    // The world is known to be in a pack at this point, so an empty previous world can only mean
    // it comes first, and the first course is open.
    if (previous->isEmpty()) return true;
    CCString* score = getScoreForWorld(previous);
    if (score->isEmpty()) return false;
    // The previous course must have been finished at par or better: with a total par of 27, a
    // stored 27 opens this world and 28 does not.
    return getTotalParForWorld(previous) >= score->toInt();
}

// Totals of 30 and 25 on two courses of par 27 give 3 - 2 = 1, so a negative result means under
// par. The argument is the pack's key in the level list, such as "LevelGroup0".
int DataController::getTotalScoreForWorldPack(CCString* pack) {
    int total = 0;
    for (CCString* w : texts(text(pack))) {
        CCString* score = getScoreForWorld(w);
        if (!score->isEmpty()) total += score->toInt() - getTotalParForWorld(w);
    }
    return total;
}

// ---------------------------------------------------------------- settings and flags

namespace {
// A preference never stored reads as on.
bool preference(const char* key) {
    // Looking for stored text first tells "not stored" from a stored false, which getBoolForKey
    // with a default of false would report alike.
    if (store()->getStringForKey(key, std::string()).empty()) return true;
    return store()->getBoolForKey(key, false);
}
// Flushes on every call, so a changed setting or unlock does not wait for a later write.
void setFlushed(const std::string& key, bool value) {
    store()->setBoolForKey(key.c_str(), value);
    store()->flush();
}
bool flag(const std::string& key) { return store()->getBoolForKey(key.c_str(), false); }
}  // namespace

bool DataController::doesWantSound() { return preference("PrefSound"); }
bool DataController::doesWantMusic() { return preference("PrefMusic"); }
bool DataController::doesWantVibrate() { return preference("PrefVibrate"); }
void DataController::setDoesWantSound(bool on) { setFlushed("PrefSound", on); }
void DataController::setDoesWantMusic(bool on) { setFlushed("PrefMusic", on); }
void DataController::setDoesWantVibrate(bool on) { setFlushed("PrefVibrate", on); }

bool DataController::hasHitSand() { return flag("hasHitSand"); }
bool DataController::hasHitWater() { return flag("hasHitWater"); }
bool DataController::hasUsedPowerup() { return flag("hasUsedPowerup"); }
// Unlike usePowerup, this and hitWater set their flag without flushing; the store's next flush
// covers them.
void DataController::hitSand() { store()->setBoolForKey("hasHitSand", true); }
void DataController::hitWater() { store()->setBoolForKey("hasHitWater", true); }
void DataController::usePowerup() { setFlushed("hasUsedPowerup", true); }

// Clears just these three flags, without a flush. Unlocked powers, eggs, tips and course totals
// keep their values.
void DataController::resetAchievementStorage() {
    store()->setBoolForKey("hasHitWater", false);
    store()->setBoolForKey("hasHitSand", false);
    store()->setBoolForKey("hasUsedPowerup", false);
}

bool DataController::isPowerUnlocked(int type) {
    // Types of 0 and below need no unlocking and do not reach the store. That includes the 0
    // getPowerAtIndex returns outside the list.
    if (type <= 0) return true;
    return flag(format("Power%i", type));
}
// The key "Power3" lives in the user-defaults store, apart from the level list's "Power3Name" and
// "Power3Desc". Changing the format here would lose sight of unlocks already saved.
void DataController::setPowerUnlocked(int type, bool unlocked) { setFlushed(format("Power%i", type), unlocked); }

bool DataController::hasPassedTip(int tip) { return flag(format("TipNum%d", tip)); }
void DataController::setHasPassedTip(int tip, bool passed) { setFlushed(format("TipNum%d", tip), passed); }

// The world's name is part of the key, as in "WorldNoPower" followed by "World3", so each course
// has a flag of its own.
bool DataController::isWorldPassedWithoutPower(CCString* world) { return flag("WorldNoPower" + text(world)); }
void DataController::setWorldPassedWithoutPower(CCString* world, bool passed) {
    setFlushed("WorldNoPower" + text(world), passed);
}

bool DataController::isEggUnlocked(int egg) { return flag(format("Egg%i", egg)); }
void DataController::setEggUnlocked(int egg, bool unlocked) { setFlushed(format("Egg%i", egg), unlocked); }

// ---------------------------------------------------------------- tests

void resetAwardListForTests();  // DataControllerAwards.cpp
void resetCourseSelectionForTests();  // CourseSelection.cpp

// Resets what is held in memory. The scores, settings and flags above live in the user-defaults
// store and are not cleared here, so a test relying on them has to set them itself.
void DataController::resetForTests() {
    if (levelInfo) levelInfo->release();
    // Set to null after the release so that later lookups find no list and a second reset does not
    // release it again.
    levelInfo = nullptr;
    myHighRes = false;
    myAbsoluteScaleFactor = 1.0f;
    myResourcePath.clear();
    resetAwardListForTests();
    resetCourseSelectionForTests();
}
