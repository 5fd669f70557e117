// The award table, the award rules and the power-up prices.
#include <cstdlib>

#include "OnlineService.h"
#include "AwardRules.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "LevelListEntries.h"
#include "LevelPower.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

// The rows hold only string literals, so the lookups below can return the pointers directly;
// nobody has to free them and they stay valid for the whole run.
struct AwardRow {
    achievement number;
    const char* title;
    const char* picture;
    const char* description;
};

// Rows are found by number, so their order carries no meaning, but a number may appear only once
// because the first match wins. The rules and the two power mappings further down name awards by
// the same bare numbers, so a number changed here has to change there as well.
const AwardRow kAwards[] = {
    {1155542, "The Locksmith", "locksmith.png", "Unlock all courses."},
    {1155572, "Lunar Lander", "holeinonemoon.png", "Get a hole in one on the first hole in the moon base."},
    {1155582, "Funky Dry", "funkydry.png", "Score under par on Funky Town, without getting wet."},
    {1155592, "The Slew Sniper", "slewsniper.png", "Score under par on The Slew, without hitting a sand trap."},
    {1155602, "Parnage", "parnage.png", "Beat Dapper Dunes without getting a single bogey."},
    {1155612, "Thats a Bingo", "holeinone.png", "Get a hole in one."},
    {1155622, "Nothin but net", "nothingbutnet.png", "Get a hole in one without touching the green"},
    {1155632, "Eagle", "eagle.png", "Get an eagle."},
    {1155642, "500 Strokes", "500.png", "Reach a combined 500 shots."},
    {1155652, "That's a lot of club", "1000.png", "Take a combined 1000 shots."},
    {1155692, "Cool it Down", "AchievementCoolItOff.png", "Shoot a fireball into a water hazard."},
    {1155702, "The Trio", "AchievementTheTrio.png", "Bag 3 hole in one's in a row."},
    {1155712, "Thats unbelievable", "AchievementThatsAlotOfClub2.png", "Take a combined 2000 shots."},
    {1155722, " Wowza, Hardcore", "AchievementHardcore.png", "Take a combined 3000 shots."},
    {1155732, "The Impossible Shot", "AchievementImpossible.png", "Get a hole in one on the second hole in the Ice Flows."},
    {1155742, "Nil Score", "AchievementNil.png", "Score a zero on a hole."},
    {1155752, "Negative Score", "AchievementNegative.png", "Score a negative number on a hole."},
    {1155762, "Purple Passion", "AchievementPurplePassion.png", "Score a hole-in-one on hole 6 in Purple Haze."},
    {1155772, "Purple Zero", "AchievementPurpleZero.png", "Score a zero or less on hole 7 in Purple Haze."},
    {1155792, "Sticky Ball", "AchievementStickyBall.png", "Unlock the Sticky Ball."},
    {1155802, "Super Ball", "AchievementSuperBall.png", "Unlock the Super Ball."},
    {1155812, "Hazard Swap", "AchievementHazardSwap.png", "Unlock the Hazard Swap."},
    {1155822, "Ice Ball", "AchievementIceBall.png", "Unlock the Ice Ball."},
    {1155832, "Air Brakes", "AchievementAirBrakes.png", "Unlock the Air Brakes."},
    {1155842, "Nitro Ball", "AchievementNitro.png", "Get 30 achievements."},
    {1155922, "The Woodsman", "Woodsman.png", "Score a hole-in-one on hole 8 in The Woods."},
    {1155932, "6 In-A-Row", "7holein1.png", "Bag 6 hole in one's in a row."},
    {1155942, "2 Clean Balls", "CleanBalls.png", "Score under par on 2 courses without powerups."},
    {1155952, "Haunted Hazards", "HauntedHazard.png", "Score under par on Haunted Hills, without getting wet."},
    {1155962, "Haunted Drop-in", "HauntedDrop.png", "Score a hole-in-one on hole 7 in the Haunted hills."},
    {1155972, "All Aces", "9holein1.png", "Score all hole-in-one's in Parkland without powerups."},
    {1155982, "10 Clean Balls", "10CleanBalls.png", "Score under par on 10 courses without powerups."},
    {1155992, "The Long One", "LongPutt.png", "Sink a super long putt."},
    {1156002, "Look Up", "HeadUp.png", "Get a negative score on hole 3 in The Graveyard."},
    {1156012, "Iced Temple", "IcedTemple.png", "Freeze all the hazards on hole 3 in The Temple."},
    {1156022, "Parkland 2 Dry", "Parkland2Dry.png", "Score under par on Parkland 2, without getting wet."},
    {1156032, "Freeze, Bounce, Drop", "Parkland3.png", "Beat hole 9 in Parkland 2 in 3 strokes."},
    {1156042, "Tropical Slide", "Tropics1.png", "Score a hole-in-one on hole 4 in the Tropics."},
    {1156052, "Ride The Boundary", "KeyLime1.png", "Score a hole-in-one on hole 3 in Key Lime Links."},
};

// Scans the table from the top. A null text and a number without a row both give null, which each
// lookup turns into its own fallback value.
const AwardRow* rowFor(CCString* number) {
    if (!number) return nullptr;
    int n = number->toInt();
    for (const AwardRow& row : kAwards)
        if (row.number == n) return &row;
    return nullptr;
}

// Holds the single reference that new creates, so the array outlives the autorelease pool.
CCArray* awardList = nullptr;  // the level list's "Achievements", cached on first use

}  // namespace

// Gives up that one reference and clears the pointer, so the next getAchievementList reads the
// level list again.
void resetAwardListForTests() {
    if (awardList) awardList->release();
    awardList = nullptr;
}

// ---------------------------------------------------------------- pure rules

namespace AwardRules {

// The rules are tested independently, so one hole can earn several awards, returned in the order
// tested. Example: World3, Level1 with s = 1, par 3 and the green untouched gives 1155572,
// 1155612, 1155632 (1 + 2 equals par) and 1155622. The eagle needs exactly two under par, so 1 on
// a par 4 does not earn it. Awards already held are returned too; unlockAchievement filters them.
std::vector<achievement> afterHole(int s, const std::string& level, const std::string& world, int par,
                                   bool touchedGreen) {
    std::vector<achievement> out;
    // A hole is identified by world and level together, since level names such as "Level7" recur
    // in several worlds.
    auto on = [&](const char* w, const char* l) { return world == w && level == l; };
    // 1
    if (s == 1) {
        if (on("World11", "Level2")) out.push_back(1155732);
        if (on("World13", "Level6")) out.push_back(1155762);
    } else if (s == 0) {
        out.push_back(1155742);
        if (on("World13", "Level7")) out.push_back(1155772);
    } else if (s < 0) {
        out.push_back(1155752);
        if (on("World13", "Level7")) out.push_back(1155772);
    }
    // 2
    if (s <= 1) {
        // A zero or negative score earns these too, unlike the awards for World11 Level2 and
        // World13 Level6 above, which need exactly one stroke.
        if (on("World26", "Level8")) out.push_back(1155922);
        if (on("World34", "Level7")) out.push_back(1155962);
    }
    // 3
    if (s < 0 && on("World28", "Level3")) out.push_back(1156002);
    if (s <= 3 && on("World35", "Level9")) out.push_back(1156032);
    // 4
    if (s <= 1) {
        if (on("World30", "Level4")) out.push_back(1156042);
        if (on("World31", "Level3")) out.push_back(1156052);
    }
    // 5
    if (s == 1) {
        if (on("World3", "Level1")) out.push_back(1155572);
        out.push_back(1155612);
    }
    // 6
    if (s + 2 == par) out.push_back(1155632);
    // 7
    if (s <= 1 && !touchedGreen) out.push_back(1155622);
    return out;
}

// Returns every milestone reached so far, not just the newest: 499 gives nothing, 1000 gives
// 1155642 and 1155652.
std::vector<achievement> strokeTotal(int t) {
    static const struct { int threshold; achievement award; } kThresholds[] = {
        {500, 1155642}, {1000, 1155652}, {2000, 1155712}, {3000, 1155722}};
    std::vector<achievement> out;
    for (const auto& th : kThresholds) {
        // Stopping at the first threshold not reached is right only while the rows are in
        // ascending order.
        if (t < th.threshold) break;
        out.push_back(th.award);
    }
    return out;
}

// The "no power" answer is -1 because 0 is a real kind, powerMulligan.
int powerUnlockedBy(achievement a) {
    switch (a) {
        case 1155792: return powerSticky;
        case 1155802: return powerSuper;
        case 1155812: return powerHazardSwap;
        case 1155822: return powerIce;
        case 1155832: return powerAirBrakes;
        case 1155842: return powerNitro;
        default: return -1;
    }
}

}  // namespace AwardRules

// ---------------------------------------------------------------- table lookups

const char* DataController::getAchievementDescriptionForAchievement(CCString* number) {
    const AwardRow* row = rowFor(number);
    return row ? row->title : "";
}

// An unknown number still gets a picture name, the generic one, so the caller has a file to load.
const char* DataController::getAchievementImageForAchievement(CCString* number) {
    const AwardRow* row = rowFor(number);
    return row ? row->picture : "Achievement.png";
}

const char* DataController::getAchievementLongDescriptionForAchievement(CCString* number) {
    const AwardRow* row = rowFor(number);
    return row ? row->description : "";
}

// The level list has to be loaded before the first call, because whatever that call finds, even
// nothing, is kept for later calls.
CCArray* DataController::getAchievementList() {
    if (!awardList) {
        awardList = new CCArray(50);
        for (CCString* number : levellist::texts("Achievements")) awardList->addObject(number);
    }
    // Callers get their own autoreleased array, so adding or removing entries does not disturb the
    // cached one. The texts inside are shared with it and should not be altered.
    CCArray* copy = CCArray::arrayWithCapacity(50);
    copy->addObjectsFromArray(awardList);
    return copy;
}

// A null number is read as an empty text, which atoi turns into 0.
bool DataController::isAchievementUnlocked(const char* number) {
    return OnlineService::current()->isAchievementUnlocked(std::atoi(number ? number : ""));
}

// Counts over the level list's "Achievements", not over kAwards, so an unlocked award missing from
// that list is not counted.
int DataController::getNumberOfAchievementsUnlocked() {
    int n = 0;
    CCArray* list = getAchievementList();
    for (unsigned i = 0; i < list->count(); ++i)
        if (isAchievementUnlocked(static_cast<CCString*>(list->objectAtIndex(i))->getCString())) ++n;
    return n;
}

// The award number, written as text, is itself the key in the level list. An award without a text
// entry there is worth 10.
int DataController::getBuxValueForAchievement(const char* number) {
    CCString* value = levellist::text(number ? number : "");
    return value ? value->toInt() : 10;
}

// ---------------------------------------------------------------- granting

bool DataController::unlockAchievement(achievement a) {
    bool granted = false;
    OnlineService* service = OnlineService::current();
    // This test has to come before the payment and the unlock, as it is what keeps an award from
    // being paid twice.
    if (!service->isAchievementUnlocked(a)) {
        std::string path(CCFileUtils::fullPathFromRelativePath("Achievement.ogg"));
        CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(path.c_str(), false);
        CurrencyController::credit(getBuxValueForAchievement(std::to_string(a).c_str()));
        service->unlockAchievement(a);
        granted = true;
    }
    // Runs for awards already held as well, so a repeated call sets the matching power to unlocked
    // again.
    checkForUnlockedPowers(a);
    return granted;
}

void DataController::checkForUnlockedPowers(achievement a) {
    int type = AwardRules::powerUnlockedBy(a);
    // Awards that carry no power come back as -1 and stop here.
    if (type >= 0) setPowerUnlocked(type, true);
}

// Adds one to the stored total and flushes it before the awards are looked at. From 500 strokes
// on, every further stroke asks again for the milestones already passed; stroke 501 asks for
// 1155642 once more, and unlockAchievement finds it held.
void DataController::stroke() {
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    int total = store->getIntegerForKey("TotalStrokes", 0) + 1;
    store->setIntegerForKey("TotalStrokes", total);
    store->flush();
    for (achievement a : AwardRules::strokeTotal(total)) unlockAchievement(a);
}

void DataController::checkAfterLevelAchievements(int strokes, std::string level, std::string world,
                                                 bool touchedGreen) {
    CCString levelText(level), worldText(world);
    // The rules take par as a plain number and do no lookups of their own, so it is fetched here
    // for the hole just played.
    int par = getParForLevelAndWorld(&levelText, &worldText)->toInt();
    for (achievement a : AwardRules::afterHole(strokes, level, world, par, touchedGreen)) unlockAchievement(a);
}

// The cases are powerType values. Kinds without a case of their own, such as powerMulligan (0) and
// powerAirBrakes (7), cost 100.
int DataController::getCostOfPowerup(int type) {
    switch (type) {
        case 1: return 40;
        case 2: return 150;
        case 3: return 80;
        case 5: return 200;
        case 6: return 60;
        default: return 100;
    }
}

// Reverses AwardRules::powerUnlockedBy for kinds 1, 2, 3, 5, 6 and 7, so the two switches must be
// changed together. Every other value, 0 included, yields the Sticky Ball's number, so the result
// alone does not prove that the kind has an award.
achievement DataController::getAchIdFromPower(int type) {
    switch (type) {
        case 1: return 1155792;
        case 2: return 1155802;
        case 3: return 1155812;
        case 4: return 1155792;
        case 5: return 1155842;
        case 6: return 1155822;
        case 7: return 1155832;
        default: return 1155792;
    }
}
