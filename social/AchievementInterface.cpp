// The bridge itself: creation and the service switch, platform events, awards and the
// leaderboard score, and the observers. The online screens' requests are in
// AchievementInterfaceRequests.cpp.
#include "AchievementInterface.h"

#include <algorithm>
#include <string>

#include "CCDirector.h"
#include "CCLog.h"
#include "CCString.h"
#include "CCUserDefault.h"
#include "ChallengeLedger.h"
#include "DataController.h"
#include "CurrencyController.h"
#include "SCLeaderboardState.h"
#include "SocialObserver.h"
#include "netstatus.h"
#include "sc_achievements_controller.h"
#include "sc_challenge.h"
#include "sc_client.h"
#include "sc_context.h"
#include "sc_money.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_settings.h"
#include "sc_user.h"
#include "sc_user_controller.h"

using namespace cocos2d;

const int AchievementInterface::SAVE_PROFILE_REQUEST = 2;
const int AchievementInterface::SAVE_SCORE_REQUEST = 3;
const int AchievementInterface::SAVE_ACHIEVEMENT = 5;

namespace {
AchievementInterface* s_sharedState = nullptr;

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

AchievementInterface::AchievementInterface()
    : enabled(false), client(nullptr), initData(), achievementsController(nullptr), scoreController(nullptr), pendingScore(nullptr),
      userController(nullptr), scoresController(nullptr), challengeController(nullptr), challengesController(nullptr) {
    bool local = false;
    SC_Settings* settings = loadSettings(local);
    if (settings) {
        const char* prefix = SC_Settings_Get(settings, "award_prefix");
        if (hasValue(prefix)) awardPrefix = prefix;
    }
    // A service on this machine needs no other network: the network check counts it as there.
    platform::setServiceEndpoint(local ? SC_Settings_Get(settings, "endpoint") : nullptr);
    // A refusal stored by an earlier run keeps the service off for this run.
    bool rejected = CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", false);
    const char* gameId = settings ? SC_Settings_Get(settings, "game_id") : nullptr;
    const char* gameSecret = settings ? SC_Settings_Get(settings, "game_secret") : nullptr;
    if (!rejected) {
        if (local && hasValue(gameId) && hasValue(gameSecret)) {
            createClient(gameId, gameSecret);
        } else {
            // Not set up on this machine: off for this run, and asked again in the next one.
            CCLog("Online service not configured (settings file %s); playing offline.", SC_Settings_Path());
        }
    }
    SC_Settings_Free(settings);
}

void AchievementInterface::createClient(const char* gameId, const char* gameSecret) {
    SC_InitData_InitWithSizeAndVersion(&initData, sizeof initData, 0x100);
    // Asks the player's consent while none is recorded, and waits for the answer.
    SC_Error_t rc = SC_Client_New(&client, &initData, gameId, gameSecret, "1.0", "DBB", "en");
    enabled = rc == SC_OK;
    if (!enabled) client = nullptr;
    // Only the player's own decline is stored as a refusal (it reaches the file with the store's
    // next flush). Any other failure (a consent dialog that could not be shown, the platform, the
    // settings, the device) keeps the service off for this run only: the next start tries again.
    if (enabled || rc == SC_EULA_REJECTED) CCUserDefault::sharedUserDefault()->setBoolForKey("RejectedSocial", !enabled);
    if (!enabled) {
        if (rc == SC_EULA_REJECTED)
            CCLog("Online service terms declined; playing offline.");
        else
            CCLog("Online service off for this run: the client could not be created (%d); the next start tries again.",
                  static_cast<int>(rc));
        return;
    }
    // Without a usable awards bundle the awards stay local (the marks); the service stays on.
    SC_Error_t awards = SC_Client_CreateAchievementsController(client, &achievementsController, socialCallback,
                                                              const_cast<int*>(&SAVE_ACHIEVEMENT));
    if (awards != SC_OK) {
        achievementsController = nullptr;
        CCLog("Online awards not available (%d).", static_cast<int>(awards));
    }
    // An idle user controller; the first user request replaces it.
    SC_UserController_Release(userController);
    userController = nullptr;
    if (SC_Client_CreateUserController(client, &userController, socialCallback, const_cast<int*>(&SAVE_PROFILE_REQUEST)) !=
        SC_OK)
        userController = nullptr;
}

AchievementInterface::~AchievementInterface() {
    // Only tests drop the bridge; the game keeps it (and the client) until the process ends.
    SC_UserController_Release(userController);
    SC_ScoresController_Release(scoresController);
    SC_ChallengeController_Release(challengeController);
    SC_ChallengesController_Release(challengesController);
    SC_ScoreController_Release(scoreController);
    if (pendingScore) SC_Score_Release(pendingScore);
    SC_AchievementsController_Release(achievementsController);
    if (client) SC_Client_Release(client);
}

void AchievementInterface::socialCallback(void* cookie, SC_Error_t status) {
    if (!cookie) return;
    AchievementInterface* bridge = s_sharedState;
    switch (*static_cast<const int*>(cookie)) {
    case 3:  // SAVE_SCORE_REQUEST: done, whatever the outcome
        if (bridge && bridge->pendingScore) {
            SC_Score_Release(bridge->pendingScore);
            bridge->pendingScore = nullptr;
        }
        break;
    case 2:  // SAVE_PROFILE_REQUEST
        if (bridge) bridge->profileSaved(status);
        break;
    default:
        // The award store's completion needs no action.
        break;
    }
    (void)status;
}

bool AchievementInterface::HandleBPSEvent(bps_event_t* event) {
    if (!enabled || !event) return false;
    return SC_HandleBPSEvent(&initData, event) == 0;
}

bool AchievementInterface::isAchievementUnlocked(int award) {
    bool local = hasLocalMark(award);
    if (!enabled || !achievementsController) return local;
    SC_Bool achieved = 0;
    SC_AchievementsController_IsAchievedForAwardIdentifier(achievementsController, getAchievementIdFromInt(award).c_str(),
                                                           &achieved);
    return achieved == 1 ? true : local;
}

void AchievementInterface::unlockAchievement(int award) {
    showAwardBanner(award);
    if (enabled && achievementsController) {
        SC_Bool changed = 0;
        SC_AchievementsController_SetAchievedValueForAwardIdentifier(achievementsController,
                                                                     getAchievementIdFromInt(award).c_str(), &changed);
    }
    // Recorded locally in both states: an award held is never granted (and paid) twice.
    setLocalMark(award);
}

std::string AchievementInterface::getAchievementIdFromInt(int award) {
    if (awardPrefix.empty()) return std::string();
    for (const AwardName& entry : kAwardNames)
        if (entry.award == award) return awardPrefix + "." + entry.shortName;
    return std::string();
}

void AchievementInterface::saveScore(int world, int) {
    if (!enabled) return;
    SC_ScoreController_Release(scoreController);  // a submission still running is dropped, never calls back
    scoreController = nullptr;
    if (pendingScore) {  // and so is its score
        SC_Score_Release(pendingScore);
        pendingScore = nullptr;
    }
    int pack = DataController::getWorldPackNumberForWorld(world);
    if (pack < 0) return;  // a course in no pack has no leaderboard
    CCString* packName = new CCString(("LevelGroup" + std::to_string(pack)).c_str());
    int tour = DataController::getTotalScoreForWorldPack(packName);
    packName->release();

    if (SC_Score_New(&pendingScore) != SC_OK) {
        pendingScore = nullptr;
        return;
    }
    SC_Score_SetResult(pendingScore, static_cast<double>(tour));
    SC_Score_SetMode(pendingScore, pack);
    SC_Score_SetLevel(pendingScore, world);
    SC_Error_t rc = SC_Client_CreateScoreController(client, &scoreController, socialCallback,
                                                    const_cast<int*>(&SAVE_SCORE_REQUEST));
    if (rc == SC_OK) rc = SC_ScoreController_SubmitScore(scoreController, pendingScore);
    if (rc != SC_OK) {
        CCLog("Leaderboard score not sent (%d).", static_cast<int>(rc));
        SC_Score_Release(pendingScore);
        pendingScore = nullptr;
    }
}

void AchievementInterface::syncAchievementsAndLeaderboards() {
    if (!enabled || !achievementsController) return;
    // An award granted while a synchronisation ran was refused by the store (busy) and is only
    // marked locally: put it into the store now, so the service receives it too.
    for (const AwardName& entry : kAwardNames) {
        if (!hasLocalMark(entry.award)) continue;
        std::string identifier = getAchievementIdFromInt(entry.award);
        SC_Bool achieved = 0;
        if (SC_AchievementsController_IsAchievedForAwardIdentifier(achievementsController, identifier.c_str(), &achieved) !=
                SC_OK ||
            achieved)
            continue;
        SC_Bool changed = 0;
        SC_AchievementsController_SetAchievedValueForAwardIdentifier(achievementsController, identifier.c_str(), &changed);
    }
    if (SC_AchievementsController_ShouldSynchronizeAchievements(achievementsController))
        SC_AchievementsController_SynchronizeAchievements(achievementsController);
}

void AchievementInterface::addObserver(SocialObserver* observer) { observers.push_back(observer); }

void AchievementInterface::removeObserver(SocialObserver* observer) {
    auto it = std::find(observers.begin(), observers.end(), observer);
    if (it != observers.end()) observers.erase(it);
}
