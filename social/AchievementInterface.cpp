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

// The text of a context entry, or null when the context, the entry or its text is missing.
const char* contextText(SC_Context* context, const char* key) {
    if (!context) return nullptr;
    SC_String* text = nullptr;
    if (SC_Context_Get(context, key, &text) != SC_OK || !text) return nullptr;
    return SC_String_GetData(text);
}

const char* textOr(SC_String* text, const char* fallback) {
    const char* data = text ? SC_String_GetData(text) : nullptr;
    return data ? data : fallback;
}

AchievementInterface* bridge() { return AchievementInterface::instance(); }

// The completion callbacks of the screens' requests (main thread).
void profileCallback(void*, SC_Error_t status);
void loadUserContextCallback(void*, SC_Error_t status);
void updateUserContextCallback(void*, SC_Error_t) {}
void buddyListCallback(void*, SC_Error_t status);
void addBuddyCallback(void*, SC_Error_t status);
void leaderboardCallback(void*, SC_Error_t status);
void openChallengesCallback(void*, SC_Error_t status);
void challengeHistoryCallback(void*, SC_Error_t status);
void rejectChallengeCallback(void*, SC_Error_t status);
void acceptChallengeCallback(void*, SC_Error_t status);
void submitContestantScoreCallback(void*, SC_Error_t status);
void submitChallengeCallback(void*, SC_Error_t status);
}  // namespace

// The callbacks reach the handlers through friends-free thunks: the handlers are private, so the
// thunks live here and use a small forwarding struct.
struct AchievementInterfaceCallbacks {
    static void profile(SC_Error_t s) { bridge()->profileLoaded(s); }
    static void userContext(SC_Error_t s) { bridge()->userContextLoaded(s); }
    static void buddies(SC_Error_t s) { bridge()->buddyListLoaded(s); }
    static void buddyAdded(SC_Error_t s) { bridge()->buddyAdded(s); }
    static void leaderboard(SC_Error_t s) { bridge()->leaderboardLoaded(s); }
    static void open(SC_Error_t s) { bridge()->openChallengesLoaded(s); }
    static void history(SC_Error_t s) { bridge()->challengeHistoryLoaded(s); }
    static void rejected(SC_Error_t s) { bridge()->challengeRejected(s); }
    static void accepted(SC_Error_t s) { bridge()->challengeAccepted(s); }
    static void contestant(SC_Error_t s) { bridge()->contestantScoreSubmitted(s); }
    static void submitted(SC_Error_t s) { bridge()->challengeSubmitted(s); }
};

namespace {
void profileCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::profile(status); }
void loadUserContextCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::userContext(status); }
void buddyListCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::buddies(status); }
void addBuddyCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::buddyAdded(status); }
void leaderboardCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::leaderboard(status); }
void openChallengesCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::open(status); }
void challengeHistoryCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::history(status); }
void rejectChallengeCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::rejected(status); }
void acceptChallengeCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::accepted(status); }
void submitContestantScoreCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::contestant(status); }
void submitChallengeCallback(void*, SC_Error_t status) { AchievementInterfaceCallbacks::submitted(status); }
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

// ---- Requests of the online screens

template <class F>
void AchievementInterface::notifyObservers(F f) {
    // An observer may add or remove observers (open or close screens) while it is told.
    const std::vector<SocialObserver*> snapshot = observers;
    for (SocialObserver* observer : snapshot)
        if (std::find(observers.begin(), observers.end(), observer) != observers.end()) f(observer);
}

SC_User* AchievementInterface::getUser() {
    if (!client) return nullptr;
    return SC_Session_GetUser(SC_Client_GetSession(client));
}

bool AchievementInterface::renewUserController(void (*callback)(void*, SC_Error_t), void* cookie) {
    SC_UserController_Release(userController);  // a request still running is dropped
    userController = nullptr;
    if (!client || SC_Client_CreateUserController(client, &userController, callback, cookie) != SC_OK) {
        userController = nullptr;
        return false;
    }
    return true;
}

bool AchievementInterface::renewChallengeController(void (*callback)(void*, SC_Error_t)) {
    SC_ChallengeController_Release(challengeController);
    challengeController = nullptr;
    if (!client || SC_Client_CreateChallengeController(client, &challengeController, callback, nullptr) != SC_OK) {
        challengeController = nullptr;
        return false;
    }
    return true;
}

bool AchievementInterface::renewChallengesController(void (*callback)(void*, SC_Error_t)) {
    SC_ChallengesController_Release(challengesController);
    challengesController = nullptr;
    if (!client || SC_Client_CreateChallengesController(client, &challengesController, callback, nullptr) != SC_OK) {
        challengesController = nullptr;
        return false;
    }
    return true;
}

void AchievementInterface::loadProfile() {
    SC_Error_t rc = renewUserController(profileCallback, nullptr) ? SC_UserController_RequestUser(userController)
                                                                  : SC_INVALID_STATE;
    if (rc != SC_OK) profileLoaded(rc);
}

void AchievementInterface::profileLoaded(SC_Error_t) {
    SC_User* user = userController ? SC_UserController_GetUser(userController) : getUser();
    std::string login = textOr(user ? SC_User_GetLogin(user) : nullptr, "");
    std::string email = textOr(user ? SC_User_GetEmail(user) : nullptr, "");
    notifyObservers([&](SocialObserver* o) { o->loadedProfile(login.c_str(), email.c_str()); });
}

void AchievementInterface::saveProfile(const char* login, const char* email, const char*) {
    SC_Error_t rc = SC_INVALID_STATE;
    SC_User* user = getUser();
    if (user && renewUserController(socialCallback, const_cast<int*>(&SAVE_PROFILE_REQUEST))) {
        SC_User_SetLogin(user, login ? login : "");
        SC_User_SetEmail(user, email ? email : "");
        rc = SC_UserController_UpdateUser(userController);
    }
    if (rc != SC_OK) profileSaved(rc);
}

void AchievementInterface::profileSaved(SC_Error_t status) {
    // Read once: an observer may start another user request, which replaces the controller.
    SC_UserValidationError errors = userController ? SC_UserController_GetValidationErrors(userController) : 0;
    notifyObservers([&](SocialObserver* o) { o->savedProfile(static_cast<unsigned>(status), errors); });
}

void AchievementInterface::loadUserContext() {
    SC_Error_t rc = renewUserController(loadUserContextCallback, nullptr)
                        ? SC_UserController_RequestUserContext(userController)
                        : SC_INVALID_STATE;
    if (rc != SC_OK) userContextLoaded(rc);
}

void AchievementInterface::userContextLoaded(SC_Error_t status) {
    if (status != SC_OK) return;  // a failed load tells nobody
    notifyObservers([](SocialObserver* o) { o->loadedUserContext(); });
}

namespace {
const char* kLocalPayoutKey = "LastPayoutDate";

// Year, month, day, hour, minute, second of a service time text; false when it is none.
bool parseDate(const char* text, int fields[6]) {
    return text && sscanf(text, "%d-%d-%dT%d:%d:%d", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
                          &fields[5]) == 6;
}
// Whether a is a later time than b (an unreadable text is the oldest).
bool isLater(const char* a, const char* b) {
    int fa[6] = {}, fb[6] = {};
    bool okA = parseDate(a, fa), okB = parseDate(b, fb);
    if (!okA) return false;
    if (!okB) return true;
    for (int i = 0; i < 6; ++i)
        if (fa[i] != fb[i]) return fa[i] > fb[i];
    return false;
}
}  // namespace

const char* AchievementInterface::getLastPayoutDate() {
    SC_User* user = getUser();
    const char* service = user ? contextText(SC_User_GetContext(user), "last_payout_date") : nullptr;
    // The local copy covers an upload that is running, was dropped or failed (the client holds no
    // context meanwhile) and a service that lost the date: the later of the two counts.
    localPayoutDate = CCUserDefault::sharedUserDefault()->getStringForKey(kLocalPayoutKey, "");
    const char* local = localPayoutDate.empty() ? nullptr : localPayoutDate.c_str();
    if (!service) return local;
    return isLater(local, service) ? local : service;
}

void AchievementInterface::setLastPayoutDate(const char* date) {
    SC_User* user = getUser();
    if (!user || !date) return;
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setStringForKey(kLocalPayoutKey, date);
    store->flush();
    SC_Context* context = SC_User_GetContext(user);
    if (!context) {
        // A player whose context never came gets one, so the date is kept at all.
        SC_Context* made = nullptr;
        if (SC_Context_New(&made) != SC_OK) return;
        SC_User_SetContext(user, made);
        SC_Context_Release(made);
        context = SC_User_GetContext(user);
        if (!context) return;
    }
    SC_String* text = nullptr;
    if (SC_String_New(&text, date) != SC_OK) return;
    SC_Context_Put(context, "last_payout_date", text);
    SC_String_Release(text);
    if (renewUserController(updateUserContextCallback, nullptr)) SC_UserController_UpdateUserContext(userController);
}

void AchievementInterface::loadBuddyList() {
    SC_Error_t rc = renewUserController(buddyListCallback, nullptr) ? SC_UserController_RequestBuddies(userController)
                                                                    : SC_INVALID_STATE;
    if (rc != SC_OK) buddyListLoaded(rc);
}

void AchievementInterface::buddyListLoaded(SC_Error_t status) {
    SC_UserList* list = nullptr;
    if (status == SC_OK && userController) {
        SC_User* user = SC_UserController_GetUser(userController);
        list = user ? SC_User_GetBuddyUsers(user) : nullptr;
    }
    if (list) SC_UserList_Retain(list);  // kept alive while the observers look at it
    notifyObservers([&](SocialObserver* o) { o->loadedBuddyList(list); });
    if (list) SC_UserList_Release(list);
}

void AchievementInterface::addBuddy(SC_User* user) {
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (user && renewUserController(addBuddyCallback, nullptr)) {
        rc = SC_UserController_SetUser(userController, user);  // the controller keeps the user
        if (rc == SC_OK) rc = SC_UserController_AddAsBuddy(userController);
    }
    if (rc != SC_OK) buddyAdded(rc);
}

void AchievementInterface::buddyAdded(SC_Error_t status) {
    // The user held by the controller, not the caller's pointer, which may be gone by now.
    SC_User* user = status == SC_OK && userController ? SC_UserController_GetUser(userController) : nullptr;
    if (user) SC_User_Retain(user);
    notifyObservers([&](SocialObserver* o) { o->addedBuddy(user); });
    if (user) SC_User_Release(user);
}

void AchievementInterface::showLeaderboards(SCLeaderboardState state) {
    SC_ScoresController_Release(scoresController);
    scoresController = nullptr;
    SC_Error_t rc = SC_INVALID_STATE;
    if (client && SC_Client_CreateScoresController(client, &scoresController, leaderboardCallback, nullptr) == SC_OK) {
        SC_ScoresController_SetSearchList(scoresController, state.searchList);
        if (state.buddiesOnly) SC_ScoresController_SetBuddyhoodOnly(scoresController, getUser());
        SC_ScoresController_SetMode(scoresController, static_cast<int32_t>(state.mode));
        rc = SC_ScoresController_LoadRange(scoresController, state.rangeStart, state.rangeLength);
    } else {
        scoresController = nullptr;
    }
    if (rc != SC_OK) leaderboardLoaded(rc);
}

void AchievementInterface::leaderboardLoaded(SC_Error_t status) {
    SC_ScoreList* scores = status == SC_OK && scoresController ? SC_ScoresController_GetScores(scoresController) : nullptr;
    if (scores) SC_ScoreList_Retain(scores);
    notifyObservers([&](SocialObserver* o) { o->loadedLeaderboard(scores, static_cast<unsigned>(status)); });
    if (scores) SC_ScoreList_Release(scores);
}

void AchievementInterface::loadOpenChallenges() {
    SC_Error_t rc = renewChallengesController(openChallengesCallback)
                        ? SC_ChallengesController_LoadOpenChallenges(challengesController)
                        : SC_INVALID_STATE;
    if (rc != SC_OK) openChallengesLoaded(rc);
}

void AchievementInterface::loadChallengeHistory() {
    SC_Error_t rc = renewChallengesController(challengeHistoryCallback)
                        ? SC_ChallengesController_LoadChallengeHistory(challengesController)
                        : SC_INVALID_STATE;
    if (rc != SC_OK) challengeHistoryLoaded(rc);
}

void AchievementInterface::openChallengesLoaded(SC_Error_t status) {
    SC_ChallengeList* list =
        status == SC_OK && challengesController ? SC_ChallengesController_GetChallenges(challengesController) : nullptr;
    if (list) SC_ChallengeList_Retain(list);
    notifyObservers([&](SocialObserver* o) { o->loadedOpenChallenges(list); });
    if (list) SC_ChallengeList_Release(list);
}

void AchievementInterface::challengeHistoryLoaded(SC_Error_t status) {
    SC_ChallengeList* list =
        status == SC_OK && challengesController ? SC_ChallengesController_GetChallenges(challengesController) : nullptr;
    if (list) SC_ChallengeList_Retain(list);
    notifyObservers([&](SocialObserver* o) { o->loadedChallengeHistory(list); });
    if (list) SC_ChallengeList_Release(list);
}

SC_Challenge* AchievementInterface::getCurrentChallenge() {
    return challengeController ? SC_ChallengeController_GetChallenge(challengeController) : nullptr;
}

int AchievementInterface::wagerOf(SC_Challenge* challenge) { return ChallengeLedger::wagerOf(challenge); }

namespace {
bool hasWager(SC_Challenge* challenge) { return ChallengeLedger::wagerOf(challenge) > 0; }
}  // namespace

bool AchievementInterface::rejectChallenge(SC_Challenge* challenge) {
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (challenge && renewChallengeController(rejectChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, challenge);
        if (rc == SC_OK) rc = SC_ChallengeController_RejectChallenge(challengeController);
    }
    if (rc != SC_OK) {
        challengeRejected(rc);
        return false;
    }
    return true;
}

void AchievementInterface::challengeRejected(SC_Error_t status) {
    SC_Challenge* challenge = status == SC_OK ? getCurrentChallenge() : nullptr;
    if (challenge) SC_Challenge_Retain(challenge);
    notifyObservers([&](SocialObserver* o) { o->rejectedChallenge(challenge); });
    if (challenge) SC_Challenge_Release(challenge);
}

bool AchievementInterface::acceptChallenge(SC_Challenge* challenge) {
    if (hasWager(challenge) && CurrencyController::getBalance() < wagerOf(challenge)) return false;
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (challenge && renewChallengeController(acceptChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, challenge);
        if (rc == SC_OK) rc = SC_ChallengeController_AcceptChallenge(challengeController);
    }
    // A refused start (an own or closed challenge, a full queue) is told at once as a failure.
    if (rc != SC_OK) challengeAccepted(rc);
    return true;
}

void AchievementInterface::challengeAccepted(SC_Error_t status) {
    SC_Challenge* challenge = status == SC_OK ? getCurrentChallenge() : nullptr;
    if (challenge && hasWager(challenge)) CurrencyController::debit(wagerOf(challenge));  // a refusal is ignored
    if (challenge) SC_Challenge_Retain(challenge);
    notifyObservers([&](SocialObserver* o) { o->acceptedChallenge(challenge); });
    if (challenge) SC_Challenge_Release(challenge);
}

void AchievementInterface::submitContestantScoreForChallenge(SC_Score* score, SC_Challenge* challenge) {
    // Kept until the service confirms it: a failure, a time-out or a lost reply leaves it to be
    // sent again from the challenge hub.
    if (score && challenge)
        ChallengeLedger::keepUnsentScore(ChallengeLedger::idOf(challenge), static_cast<long>(SC_Score_GetResult(score)));
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (score && challenge && renewChallengeController(submitContestantScoreCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, challenge);
        if (rc == SC_OK) rc = SC_ChallengeController_SubmitChallengeScore(challengeController, score);
    }
    if (rc != SC_OK) contestantScoreSubmitted(rc);
}

void AchievementInterface::contestantScoreSubmitted(SC_Error_t status) {
    SC_Challenge* challenge = getCurrentChallenge();
    bool ok = status == SC_OK;
    if (ok && challenge) {
        // Confirmed: the score is in, and a win is paid once (recorded before the credit). An
        // unconfirmed score waits for the hub, which pays a win the service recorded meanwhile.
        std::string id = ChallengeLedger::idOf(challenge);
        ChallengeLedger::dropUnsentScore(id);
        SC_User* me = getUser();
        // Null-safe: a challenge without a winner (a tie) is not won.
        if (me && SC_Challenge_IsWinner(challenge, me) && hasWager(challenge) && !ChallengeLedger::isSettled(id)) {
            ChallengeLedger::markSettled(id);
            CurrencyController::credit(2 * wagerOf(challenge));
        } else if (SC_Challenge_IsComplete(challenge)) {
            ChallengeLedger::markSettled(id);  // lost or tied: nothing more to pay
        }
    }
    notifyObservers([&](SocialObserver* o) { o->submittedContestantScore(ok); });
}

bool AchievementInterface::createChallenge(unsigned long wager, SC_User* contestant, unsigned mode, unsigned level) {
    if (static_cast<long long>(wager) > static_cast<long long>(CurrencyController::getBalance())) return false;
    if (!client) return false;
    // The service's own stake is nothing: the wager lives in the challenge's context.
    SC_Money* money = nullptr;
    if (SC_Client_CreateMoney(client, &money, 0) != SC_OK) return false;
    char text[32];
    snprintf(text, sizeof text, "%lul", wager);  // the digits and a letter l, as stored challenges have it
    SC_String* wagerText = nullptr;
    SC_Context* context = nullptr;
    bool ok = SC_String_New(&wagerText, text) == SC_OK && SC_Context_New(&context) == SC_OK &&
              SC_Context_Put(context, "wager", wagerText) == SC_OK;
    if (ok) {
        ok = renewChallengeController(socialCallback);
        if (ok) {
            SC_ChallengeController_CreateChallenge(challengeController, money, contestant, static_cast<int32_t>(mode),
                                                   static_cast<int32_t>(level));
            // Refused by the client (not signed in): no challenge, and so no context is set.
            SC_Challenge* challenge = SC_ChallengeController_GetChallenge(challengeController);
            ok = challenge && SC_Challenge_SetContext(challenge, context) == SC_OK;
        }
    }
    if (wagerText) SC_String_Release(wagerText);
    if (context) SC_Context_Release(context);
    SC_Money_Release(money);
    return ok;
}

void AchievementInterface::submitCurrentChallenge(SC_Score* score) {
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    SC_Challenge* current = client ? SC_Session_GetChallenge(SC_Client_GetSession(client)) : nullptr;
    if (current) SC_Challenge_Retain(current);  // the old controller may hold the only reference
    if (score && current && renewChallengeController(submitChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, current);
        if (rc == SC_OK) rc = SC_ChallengeController_SubmitChallengeScore(challengeController, score);
    }
    if (current) SC_Challenge_Release(current);
    if (rc != SC_OK) challengeSubmitted(rc);
}

void AchievementInterface::challengeSubmitted(SC_Error_t status) {
    bool ok = status == SC_OK;
    notifyObservers([&](SocialObserver* o) { o->submittedChallenge(ok); });
}
