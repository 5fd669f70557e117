#include "AchievementInterface.h"

#include <algorithm>
#include <string>

#include "CCDirector.h"
#include "CCLog.h"
#include "CCUserDefault.h"
#include "NotificationNode.h"
#include "SocialObserver.h"
#include "sc_client.h"
#include "sc_settings.h"

using namespace cocos2d;

const int AchievementInterface::SAVE_PROFILE_REQUEST = 2;
const int AchievementInterface::SAVE_SCORE_REQUEST = 3;
const int AchievementInterface::SAVE_ACHIEVEMENT = 5;

namespace {
AchievementInterface* s_sharedState = nullptr;

std::string markKey(int award) { return "Ach" + std::to_string(award); }

struct AwardName {
    int award;
    const char* shortName;
};
const AwardName kAwardNames[] = {
    {1155542, "thelocksmith"},    {1155572, "lunarlander"},  {1155582, "funkydry"},
    {1155592, "marrowbysnipes"},  {1155602, "parnage"},      {1155612, "thatsabingo"},
    {1155622, "nothingbutnet"},   {1155632, "eagle"},        {1155642, "500swings"},
    {1155652, "1000swings"},      {1155692, "coolitoff"},    {1155702, "thetrio"},
    {1155712, "thatsalotofclubx2"}, {1155722, "hardcore"},   {1155732, "impossible"},
    {1155742, "nil"},             {1155752, "negativescore"}, {1155762, "purplepassion"},
    {1155772, "purplezero"},      {1155792, "stickyball"},   {1155802, "superball"},
    {1155812, "hazardswap"},      {1155822, "iceball"},      {1155832, "airbrakes"},
    {1155842, "nitroball"},       {1155922, "woodsman"},     {1155932, "6inarow"},
    {1155942, "2cleanballs"},     {1155952, "cleanhaunted"}, {1155962, "haunted7"},
    {1155972, "aces"},            {1155982, "10cleanballs"}, {1155992, "longputt"},
    {1156002, "graveyardneg"},    {1156012, "templefreeze"}, {1156022, "parklanddry"},
    {1156032, "3strokes"},        {1156042, "tropicsramp"},  {1156052, "limeramp"},
};

// The service settings this machine has: the defaults and the local file, or only the defaults
// when the local file is missing or unreadable (local is then false). Null when not even that.
SC_Settings* loadSettings(bool& local) {
    SC_Settings* settings = nullptr;
    local = SC_Settings_Load(&settings) == SC_OK;
    if (local) return settings;
    if (SC_Settings_LoadFiles(&settings, SC_Settings_DefaultsPath(), nullptr) == SC_OK) return settings;
    return nullptr;
}

bool hasValue(const char* value) { return value && value[0]; }
}  // namespace

AchievementInterface* AchievementInterface::instance() {
    if (!s_sharedState) s_sharedState = new AchievementInterface();
    return s_sharedState;
}

void AchievementInterface::destroyInstanceForTests() {
    delete s_sharedState;
    s_sharedState = nullptr;
}

AchievementInterface::AchievementInterface() : enabled(false), client(nullptr), initData() {
    bool local = false;
    SC_Settings* settings = loadSettings(local);
    if (settings) {
        const char* prefix = SC_Settings_Get(settings, "award_prefix");
        if (hasValue(prefix)) awardPrefix = prefix;
    }
    // A refusal stored by an earlier run keeps the service off for this run.
    bool rejected = CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", false);
    const char* gameId = settings ? SC_Settings_Get(settings, "game_id") : nullptr;
    const char* gameSecret = settings ? SC_Settings_Get(settings, "game_secret") : nullptr;
    if (!rejected) {
        if (local && hasValue(gameId) && hasValue(gameSecret)) {
            createClient();
        } else {
            // Not set up on this machine: off for this run, and asked again in the next one.
            CCLog("Online service not configured (settings file %s); playing offline.", SC_Settings_Path());
        }
    }
    SC_Settings_Free(settings);
}

void AchievementInterface::createClient() {
    SC_InitData_InitWithSizeAndVersion(&initData, sizeof initData, 0x100);
    // The settings are read again by the client itself; the game's identity comes from the same file.
    bool local = false;
    SC_Settings* settings = loadSettings(local);
    SC_Error_t rc = SC_Client_New(&client, &initData, SC_Settings_Get(settings, "game_id"),
                                  SC_Settings_Get(settings, "game_secret"), "1.0", "DBB", "en");
    SC_Settings_Free(settings);
    enabled = rc == SC_OK;
    if (!enabled) client = nullptr;
    // Reaches the file with the store's next flush.
    CCUserDefault::sharedUserDefault()->setBoolForKey("RejectedSocial", !enabled);
    if (!enabled) CCLog("Online service client not created (%d); playing offline.", static_cast<int>(rc));
}

AchievementInterface::~AchievementInterface() {
    // Only tests drop the bridge; the game keeps it (and the client) until the process ends.
    if (client) SC_Client_Release(client);
}

void AchievementInterface::socialCallback(void* cookie, SC_Error_t status) {
    if (!cookie) return;
    switch (*static_cast<const int*>(cookie)) {
    default:
        // The profile and score results belong to the request families of the client that the
        // bridge starts; the award store's completion needs no action.
        (void)status;
        break;
    }
}

bool AchievementInterface::HandleBPSEvent(bps_event_t* event) {
    if (!enabled || !event) return false;
    return SC_HandleBPSEvent(&initData, event) == 0;
}

bool AchievementInterface::isAchievementUnlocked(int award) {
    return CCUserDefault::sharedUserDefault()->getBoolForKey(markKey(award).c_str(), false);
}

void AchievementInterface::unlockAchievement(int award) {
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addAchievementNotification(award);
    // Recorded locally in both states: an award held is never granted (and paid) twice.
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setBoolForKey(markKey(award).c_str(), true);
    store->flush();
}

std::string AchievementInterface::getAchievementIdFromInt(int award) {
    if (awardPrefix.empty()) return std::string();
    for (const AwardName& entry : kAwardNames)
        if (entry.award == award) return awardPrefix + "." + entry.shortName;
    return std::string();
}

void AchievementInterface::saveScore(int, int) {}

void AchievementInterface::syncAchievementsAndLeaderboards() {}

void AchievementInterface::addObserver(SocialObserver* observer) { observers.push_back(observer); }

void AchievementInterface::removeObserver(SocialObserver* observer) {
    auto it = std::find(observers.begin(), observers.end(), observer);
    if (it != observers.end()) observers.erase(it);
}
