// The requests of the online screens and their completions (the bridge itself is in
// AchievementInterface.cpp).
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

namespace {

// The text of a context entry, or null when the context, the entry or its text is missing.
const char* contextText(SC_Context* context, const char* key) {
    // The text is handed back as a bare pointer and not copied here, so a caller that wants to
    // keep it past a change of the context must copy it.
    if (!context) return nullptr;
    SC_String* text = nullptr;
    if (SC_Context_Get(context, key, &text) != SC_OK || !text) return nullptr;
    return SC_String_GetData(text);
}

// Covers both ways a text can be missing, no string object and a string without data. With a
// non-null fallback the result can go straight into a std::string, which must not be built from
// null.
const char* textOr(SC_String* text, const char* fallback) {
    const char* data = text ? SC_String_GetData(text) : nullptr;
    return data ? data : fallback;
}

AchievementInterface* bridge() { return AchievementInterface::instance(); }

// The completion callbacks of the screens' requests (main thread).
void profileCallback(void*, SC_Error_t status);
void loadUserContextCallback(void*, SC_Error_t status);
// Nobody waits for the upload of the payout date, so its outcome is dropped here.
// getLastPayoutDate copes with a failed upload through the copy in the user defaults.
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
// The cookie is ignored because each request kind has its own function, which alone tells what has
// completed. saveProfile differs: it goes through socialCallback and is told apart by its cookie.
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

// ---- Requests of the online screens

template <class F>
void AchievementInterface::notifyObservers(F f) {
    // An observer may add or remove observers (open or close screens) while it is told.
    const std::vector<SocialObserver*> snapshot = observers;
    // The loop walks the copy, since adding or removing during a call would invalidate iterators
    // into the live list. The search before each call keeps a removed observer, possibly deleted
    // by then, from being called: with A and B listed, if A removes B, B is skipped. An observer
    // listed twice is told twice, and still twice if it removes only one of its entries on the
    // first call.
    for (SocialObserver* observer : snapshot)
        if (std::find(observers.begin(), observers.end(), observer) != observers.end()) f(observer);
}

SC_User* AchievementInterface::getUser() {
    if (!client) return nullptr;
    // The session keeps the player; no reference is taken for the caller.
    return SC_Session_GetUser(SC_Client_GetSession(client));
}

bool AchievementInterface::renewUserController(void (*callback)(void*, SC_Error_t), void* cookie) {
    // Objects held only by the old controller may go with it. A caller that passes one of them on
    // to the new controller must retain it before renewing, as submitCurrentChallenge does.
    SC_UserController_Release(userController);  // a request still running is dropped
    userController = nullptr;
    if (!client || SC_Client_CreateUserController(client, &userController, callback, cookie) != SC_OK) {
        // The completion handlers take a non-null slot as a usable controller, so the slot is
        // cleared again whatever the failed call left in it.
        userController = nullptr;
        return false;
    }
    return true;
}

// Accepting, rejecting, creating and both kinds of score submission share this slot. The
// controller stays in it after its request has completed, which is how the handlers still find the
// challenge through getCurrentChallenge.
bool AchievementInterface::renewChallengeController(void (*callback)(void*, SC_Error_t)) {
    SC_ChallengeController_Release(challengeController);
    challengeController = nullptr;
    if (!client || SC_Client_CreateChallengeController(client, &challengeController, callback, nullptr) != SC_OK) {
        challengeController = nullptr;
        return false;
    }
    return true;
}

// The callback given here decides whether the list is later told as open challenges or as history,
// because both handlers read it from the same slot. A screen that wants both lists has to start
// the second load after the first has arrived.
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
    // SC_OK means only that the request has started and that the callback will bring the result,
    // so the handler is called from here just for the other codes. Those are SC_INVALID_STATE when
    // no controller could be made, or the client's own refusal. The other requests below follow
    // the same pattern.
    SC_Error_t rc = renewUserController(profileCallback, nullptr) ? SC_UserController_RequestUser(userController)
                                                                  : SC_INVALID_STATE;
    if (rc != SC_OK) profileLoaded(rc);
}

void AchievementInterface::profileLoaded(SC_Error_t) {
    // The status is not looked at: after a failure the texts the user object holds at that moment
    // are told. Without a controller the session's player is used, and without a player both texts
    // are empty.
    SC_User* user = userController ? SC_UserController_GetUser(userController) : getUser();
    // Copied into strings of our own, because the first observer may start another user request
    // and so release the controller while later observers still have to be told.
    std::string login = textOr(user ? SC_User_GetLogin(user) : nullptr, "");
    std::string email = textOr(user ? SC_User_GetEmail(user) : nullptr, "");
    notifyObservers([&](SocialObserver* o) { o->loadedProfile(login.c_str(), email.c_str()); });
}

void AchievementInterface::saveProfile(const char* login, const char* email, const char*) {
    SC_Error_t rc = SC_INVALID_STATE;
    SC_User* user = getUser();
    // The controller is renewed before the player is touched, so a failure here leaves login and
    // e-mail as they were. The cookie is the address of the constant, not its value; the cast only
    // fits it to the void pointer.
    if (user && renewUserController(socialCallback, const_cast<int*>(&SAVE_PROFILE_REQUEST))) {
        SC_User_SetLogin(user, login ? login : "");
        SC_User_SetEmail(user, email ? email : "");
        // If the client refuses the update, the player object already carries the new texts; they
        // are not put back.
        rc = SC_UserController_UpdateUser(userController);
    }
    if (rc != SC_OK) profileSaved(rc);
}

void AchievementInterface::profileSaved(SC_Error_t status) {
    // Read once: an observer may start another user request, which replaces the controller.
    SC_UserValidationError errors = userController ? SC_UserController_GetValidationErrors(userController) : 0;
    // The bits are 0 when there is no controller, so an observer has to look at the status as
    // well: 0 bits alone do not mean that the profile was saved.
    notifyObservers([&](SocialObserver* o) { o->savedProfile(static_cast<unsigned>(status), errors); });
}

void AchievementInterface::loadUserContext() {
    SC_Error_t rc = renewUserController(loadUserContextCallback, nullptr)
                        ? SC_UserController_RequestUserContext(userController)
                        : SC_INVALID_STATE;
    // A refused start takes the same way as a failed load and ends silently in the handler. A
    // screen waiting for loadedUserContext therefore needs its own way to stop waiting.
    if (rc != SC_OK) userContextLoaded(rc);
}

void AchievementInterface::userContextLoaded(SC_Error_t status) {
    if (status != SC_OK) return;  // a failed load tells nobody
    notifyObservers([](SocialObserver* o) { o->loadedUserContext(); });
}

namespace {
// Shared by getLastPayoutDate and setLastPayoutDate; with another key, dates already stored on the
// device would no longer be found.
const char* kLocalPayoutKey = "LastPayoutDate";

// Year, month, day, hour, minute, second of a service time text; false when it is none.
bool parseDate(const char* text, int fields[6]) {
    // "2013-05-07T18:30:00Z" fills all six fields and is accepted, as whatever follows the seconds
    // is not looked at, a time zone included. "2013-05-07" fills three and is refused, leaving the
    // array partly written, so the fields count only when the result is true. Ranges are not
    // checked.
    return text && sscanf(text, "%d-%d-%dT%d:%d:%d", &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
                          &fields[5]) == 6;
}
// Whether a is a later time than b (an unreadable text is the oldest).
bool isLater(const char* a, const char* b) {
    int fa[6] = {}, fb[6] = {};
    bool okA = parseDate(a, fa), okB = parseDate(b, fb);
    // Tested before b, so two unreadable texts give false and getLastPayoutDate then stays with
    // the service's text.
    if (!okA) return false;
    if (!okB) return true;
    // The fields run from year to second, so the first difference decides. For 2013-05-07T10:00:00
    // against 2013-05-06T23:59:59 the days 7 and 6 settle it and the hours are never compared.
    // Comparing numbers also puts day 10 after day 9 when the text has no leading zero.
    for (int i = 0; i < 6; ++i)
        if (fa[i] != fb[i]) return fa[i] > fb[i];
    // Equal times are not later, so the service's text is preferred on a tie.
    return false;
}
}  // namespace

const char* AchievementInterface::getLastPayoutDate() {
    SC_User* user = getUser();
    const char* service = user ? contextText(SC_User_GetContext(user), "last_payout_date") : nullptr;
    // The local copy covers an upload that is running, was dropped or failed (the client holds no
    // context meanwhile) and a service that lost the date: the later of the two counts.
    localPayoutDate = CCUserDefault::sharedUserDefault()->getStringForKey(kLocalPayoutKey, "");
    // The text is held in a member, not a local variable, because the returned pointer may point
    // into it after this method has ended. The next call overwrites it.
    const char* local = localPayoutDate.empty() ? nullptr : localPayoutDate.c_str();
    // With only one source there is nothing to compare, so the local text is returned without
    // being parsed.
    if (!service) return local;
    // An unreadable local text loses to the service's, and an unreadable service text loses to a
    // readable local one.
    return isLater(local, service) ? local : service;
}

void AchievementInterface::setLastPayoutDate(const char* date) {
    SC_User* user = getUser();
    // Without a player nothing is stored, not even the local copy.
    if (!user || !date) return;
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setStringForKey(kLocalPayoutKey, date);
    // Written and flushed before the steps that can fail, so the early returns below still leave
    // the date in the user defaults for getLastPayoutDate.
    store->flush();
    SC_Context* context = SC_User_GetContext(user);
    if (!context) {
        // A player whose context never came gets one, so the date is kept at all.
        SC_Context* made = nullptr;
        if (SC_Context_New(&made) != SC_OK) return;
        SC_User_SetContext(user, made);
        SC_Context_Release(made);
        // Fetched again from the player because our own reference to the new context has just been
        // given up; from here on only the one the player holds is used.
        context = SC_User_GetContext(user);
        if (!context) return;
    }
    SC_String* text = nullptr;
    if (SC_String_New(&text, date) != SC_OK) return;
    // The entry must be in the context before the upload below is started, since the upload is for
    // the player's context as a whole.
    SC_Context_Put(context, "last_payout_date", text);
    SC_String_Release(text);
    // This takes the user slot: a profile or buddy load still running is dropped and its observers
    // hear nothing. A refusal stays silent, and the local copy then carries the date.
    if (renewUserController(updateUserContextCallback, nullptr)) SC_UserController_UpdateUserContext(userController);
}

void AchievementInterface::loadBuddyList() {
    SC_Error_t rc = renewUserController(buddyListCallback, nullptr) ? SC_UserController_RequestBuddies(userController)
                                                                    : SC_INVALID_STATE;
    if (rc != SC_OK) buddyListLoaded(rc);
}

void AchievementInterface::buddyListLoaded(SC_Error_t status) {
    SC_UserList* list = nullptr;
    // The buddies are read from the controller's user. A successful request can still give null
    // when there is no user or no list, so observers must test the list and not assume success.
    if (status == SC_OK && userController) {
        SC_User* user = SC_UserController_GetUser(userController);
        list = user ? SC_User_GetBuddyUsers(user) : nullptr;
    }
    if (list) SC_UserList_Retain(list);  // kept alive while the observers look at it
    notifyObservers([&](SocialObserver* o) { o->loadedBuddyList(list); });
    // Our reference ends once the last observer has been told; one that wants to keep the list
    // needs a reference of its own.
    if (list) SC_UserList_Release(list);
}

void AchievementInterface::addBuddy(SC_User* user) {
    // Stays in force when the user is null or no controller can be made, so both cases are told as
    // a failed request with a null user.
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
    // An observer that answers with another user request replaces the controller, and the user
    // could go with it; this reference keeps it for the observers still to be told.
    if (user) SC_User_Retain(user);
    notifyObservers([&](SocialObserver* o) { o->addedBuddy(user); });
    if (user) SC_User_Release(user);
}

void AchievementInterface::showLeaderboards(SCLeaderboardState state) {
    SC_ScoresController_Release(scoresController);
    scoresController = nullptr;
    SC_Error_t rc = SC_INVALID_STATE;
    if (client && SC_Client_CreateScoresController(client, &scoresController, leaderboardCallback, nullptr) == SC_OK) {
        // List, buddy filter and mode have to be set before LoadRange, which starts the load with
        // them. Their results are not checked; LoadRange alone decides whether the request counts
        // as started.
        SC_ScoresController_SetSearchList(scoresController, state.searchList);
        if (state.buddiesOnly) SC_ScoresController_SetBuddyhoodOnly(scoresController, getUser());
        SC_ScoresController_SetMode(scoresController, static_cast<int32_t>(state.mode));
        rc = SC_ScoresController_LoadRange(scoresController, state.rangeStart, state.rangeLength);
    } else {
        scoresController = nullptr;
    }
    // When LoadRange refuses, the controller remains in the slot, but the failed status keeps the
    // handler from reading scores out of it.
    if (rc != SC_OK) leaderboardLoaded(rc);
}

void AchievementInterface::leaderboardLoaded(SC_Error_t status) {
    SC_ScoreList* scores = status == SC_OK && scoresController ? SC_ScoresController_GetScores(scoresController) : nullptr;
    if (scores) SC_ScoreList_Retain(scores);
    // A null list can come with a good status too, so the status tells an observer about the
    // request and the pointer whether there are scores to show.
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
    // Open challenges and history share one slot, so an observer that starts the other load from
    // inside this call releases the controller. The reference keeps this list alive until all have
    // been told.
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
    // Also answers after the request has completed, and for a challenge just made by
    // createChallenge. The pointer is not retained, so it should not be kept across the next
    // challenge request.
    return challengeController ? SC_ChallengeController_GetChallenge(challengeController) : nullptr;
}

int AchievementInterface::wagerOf(SC_Challenge* challenge) { return ChallengeLedger::wagerOf(challenge); }

namespace {
// A wager of zero or less counts as none: no balance check, no debit and no credit.
bool hasWager(SC_Challenge* challenge) { return ChallengeLedger::wagerOf(challenge) > 0; }
}  // namespace

bool AchievementInterface::rejectChallenge(SC_Challenge* challenge) {
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (challenge && renewChallengeController(rejectChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, challenge);
        // The controller acts on the challenge it has been given, so SetChallenge must succeed
        // first; its error is passed on as the reason when it does not.
        if (rc == SC_OK) rc = SC_ChallengeController_RejectChallenge(challengeController);
    }
    if (rc != SC_OK) {
        challengeRejected(rc);
        return false;
    }
    return true;
}

void AchievementInterface::challengeRejected(SC_Error_t status) {
    // Taken from the controller, not from the pointer the caller once passed, which may no longer
    // be valid when the reply arrives.
    SC_Challenge* challenge = status == SC_OK ? getCurrentChallenge() : nullptr;
    if (challenge) SC_Challenge_Retain(challenge);
    notifyObservers([&](SocialObserver* o) { o->rejectedChallenge(challenge); });
    if (challenge) SC_Challenge_Release(challenge);
}

bool AchievementInterface::acceptChallenge(SC_Challenge* challenge) {
    // With a wager of 500, a balance of 300 stops here and no observer is told, while a balance of
    // exactly 500 goes on. Nothing is reserved: the purse is touched only in challengeAccepted, so
    // a refused or failed accept costs nothing.
    if (hasWager(challenge) && CurrencyController::getBalance() < wagerOf(challenge)) return false;
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    if (challenge && renewChallengeController(acceptChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, challenge);
        if (rc == SC_OK) rc = SC_ChallengeController_AcceptChallenge(challengeController);
    }
    // A refused start (an own or closed challenge, a full queue) is told at once as a failure.
    if (rc != SC_OK) challengeAccepted(rc);
    // Unlike rejectChallenge, true does not mean that the request was started, only that
    // acceptedChallenge follows or has been told already. A null challenge gives true as well,
    // with a null result.
    return true;
}

void AchievementInterface::challengeAccepted(SC_Error_t status) {
    SC_Challenge* challenge = status == SC_OK ? getCurrentChallenge() : nullptr;
    // Taken before the observers are told, so a screen that redraws the balance in
    // acceptedChallenge shows the reduced one.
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
    // Told with ok false, which skips the ledger part of the handler and so leaves the score
    // stored above for another try.
    if (rc != SC_OK) contestantScoreSubmitted(rc);
}

void AchievementInterface::contestantScoreSubmitted(SC_Error_t status) {
    // Not retained, so it is used only before the observers are told; one of them may renew the
    // slot and release it.
    SC_Challenge* challenge = getCurrentChallenge();
    bool ok = status == SC_OK;
    if (ok && challenge) {
        // Confirmed: the score is in, and a win is paid once (recorded before the credit). An
        // unconfirmed score waits for the hub, which pays a win the service recorded meanwhile.
        std::string id = ChallengeLedger::idOf(challenge);
        // Dropped only after a confirmation. Doing so on a failure would lose the score that the
        // hub is to send again.
        ChallengeLedger::dropUnsentScore(id);
        SC_User* me = getUser();
        // Null-safe: a challenge without a winner (a tie) is not won.
        if (me && SC_Challenge_IsWinner(challenge, me) && hasWager(challenge) && !ChallengeLedger::isSettled(id)) {
            // With the mark set first, a run that ends between these two lines leaves the win
            // unpaid; the other order could pay it twice.
            ChallengeLedger::markSettled(id);
            // The accept took the wager once, so paying it twice returns the stake and adds the
            // win: with a wager of 200 the purse goes down by 200, then up by 400, a gain of 200.
            CurrencyController::credit(2 * wagerOf(challenge));
        } else if (SC_Challenge_IsComplete(challenge)) {
            // A win without a wager, or one settled before, also ends here and is marked without
            // payment. A challenge that is not yet complete stays unmarked, so that a later win
            // can still be paid.
            ChallengeLedger::markSettled(id);  // lost or tied: nothing more to pay
        }
    }
    notifyObservers([&](SocialObserver* o) { o->submittedContestantScore(ok); });
}

bool AchievementInterface::createChallenge(unsigned long wager, SC_User* contestant, unsigned mode, unsigned level) {
    // Both sides are widened to a signed type. Compared as unsigned long, a balance of -1 would
    // turn into a huge number and let each wager pass. The wager is only checked here, not
    // debited.
    if (static_cast<long long>(wager) > static_cast<long long>(CurrencyController::getBalance())) return false;
    if (!client) return false;
    // The service's own stake is nothing: the wager lives in the challenge's context.
    SC_Money* money = nullptr;
    // Made before the other objects, so this early return has nothing to release.
    if (SC_Client_CreateMoney(client, &money, 0) != SC_OK) return false;
    char text[32];
    // A wager of 250 is stored as "250l". The longest 64-bit value has 20 digits, so with the
    // letter and the end mark 22 of the 32 characters are used.
    snprintf(text, sizeof text, "%lul", wager);  // the digits and a letter l, as stored challenges have it
    SC_String* wagerText = nullptr;
    SC_Context* context = nullptr;
    // The chain stops at the first failure. Both pointers start as null, so the releases at the
    // end skip what was never made.
    bool ok = SC_String_New(&wagerText, text) == SC_OK && SC_Context_New(&context) == SC_OK &&
              SC_Context_Put(context, "wager", wagerText) == SC_OK;
    if (ok) {
        ok = renewChallengeController(socialCallback);
        if (ok) {
            // The result is not read. The controller is new, so a challenge found in it can only
            // come from this call, and finding none means that the client refused.
            SC_ChallengeController_CreateChallenge(challengeController, money, contestant, static_cast<int32_t>(mode),
                                                   static_cast<int32_t>(level));
            // Refused by the client (not signed in): no challenge, and so no context is set.
            SC_Challenge* challenge = SC_ChallengeController_GetChallenge(challengeController);
            ok = challenge && SC_Challenge_SetContext(challenge, context) == SC_OK;
        }
    }
    // Reached on success and failure alike, giving back just the references taken in this method.
    // The challenge itself stays with the controller in the slot until the next challenge request.
    if (wagerText) SC_String_Release(wagerText);
    if (context) SC_Context_Release(context);
    SC_Money_Release(money);
    return ok;
}

void AchievementInterface::submitCurrentChallenge(SC_Score* score) {
    SC_Error_t rc = SC_INVALID_ARGUMENT;
    // The session's challenge is sent, not the one in the slot, which may belong to another
    // request.
    SC_Challenge* current = client ? SC_Session_GetChallenge(SC_Client_GetSession(client)) : nullptr;
    if (current) SC_Challenge_Retain(current);  // the old controller may hold the only reference
    if (score && current && renewChallengeController(submitChallengeCallback)) {
        rc = SC_ChallengeController_SetChallenge(challengeController, current);
        if (rc == SC_OK) rc = SC_ChallengeController_SubmitChallengeScore(challengeController, score);
    }
    // Can be released before a refusal is told, because challengeSubmitted works from the status
    // alone and never touches the challenge.
    if (current) SC_Challenge_Release(current);
    if (rc != SC_OK) challengeSubmitted(rc);
}

void AchievementInterface::challengeSubmitted(SC_Error_t status) {
    bool ok = status == SC_OK;
    // Only a flag is passed, so there is no object to keep alive here. False covers a missing
    // score or challenge, a refused start and a failed request alike.
    notifyObservers([&](SocialObserver* o) { o->submittedChallenge(ok); });
}
