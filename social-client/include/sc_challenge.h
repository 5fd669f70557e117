// Challenges: a one-to-one contest on the service. The contender posts a score with a stake, the
// contestant (a named user, or anyone for an open challenge) accepts and posts a score, and the
// service names the winner. The challenge controller creates, accepts, rejects, records a score
// and submits; the challenges controller loads the player's open challenges or history.
#pragma once

#include "sc_context.h"
#include "sc_json.h"
#include "sc_money.h"
#include "sc_object.h"
#include "sc_request.h"
#include "sc_score.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

enum {
    SC_CHALLENGE_STATE_ACCEPTED = 0,
    SC_CHALLENGE_STATE_ASSIGNED = 1,
    SC_CHALLENGE_STATE_CANCELLED = 2,
    SC_CHALLENGE_STATE_COMPLETE = 3,
    SC_CHALLENGE_STATE_CREATED = 4,
    SC_CHALLENGE_STATE_DONE = 5,
    SC_CHALLENGE_STATE_INVALID = 6,
    SC_CHALLENGE_STATE_INVITED = 7,
    SC_CHALLENGE_STATE_OPEN = 8,
    SC_CHALLENGE_STATE_REJECTED = 9,
};

// Parse marks: which users the reply being read gave as whole objects.
enum {
    SC_CHALLENGE_MARK_CONTENDER = 1,
    SC_CHALLENGE_MARK_CONTESTANT = 2,
};

typedef struct SC_Challenge {
    SC_Object header;
    SC_String* completedAt;
    SC_User* contender;
    SC_Score* contenderScore;
    int32_t contenderSkill; // 0x7FFFFFFF
    SC_User* contestant;
    SC_Score* contestantScore;
    int32_t contestantSkill; // 0x7FFFFFFF
    SC_Context* context;
    SC_String* createdAt;
    SC_String* gameId;
    SC_String* identifier; // null until submitted once
    int32_t level;         // -1: none
    SC_User* loser;
    int32_t mode;          // -1: none
    SC_Money* prize;
    SC_Money* stake;
    SC_User* winner;
    int32_t state;
    uint32_t parseMarks;
    uint8_t winnerRead; // the reply being read named a winner
} SC_Challenge;
SC_DECLARE_TYPE(Challenge);

// stake: retained, may be null.
SC_Error_t SC_Challenge_New(SC_Challenge** out, SC_Money* stake);
SC_Challenge* SC_Challenge_Retain(SC_Challenge* challenge);
void SC_Challenge_Release(SC_Challenge* challenge);

SC_User* SC_Challenge_GetContender(SC_Challenge* challenge);
SC_Score* SC_Challenge_GetContenderScore(SC_Challenge* challenge);
int32_t SC_Challenge_GetContenderSkill(SC_Challenge* challenge);
SC_User* SC_Challenge_GetContestant(SC_Challenge* challenge);
SC_Score* SC_Challenge_GetContestantScore(SC_Challenge* challenge);
int32_t SC_Challenge_GetContestantSkill(SC_Challenge* challenge);
SC_User* SC_Challenge_GetWinner(SC_Challenge* challenge);
SC_User* SC_Challenge_GetLoser(SC_Challenge* challenge);
SC_Money* SC_Challenge_GetStake(SC_Challenge* challenge);
SC_Money* SC_Challenge_GetPrize(SC_Challenge* challenge);
int32_t SC_Challenge_GetMode(SC_Challenge* challenge);
int32_t SC_Challenge_GetLevel(SC_Challenge* challenge);
SC_String* SC_Challenge_GetCreatedAt(SC_Challenge* challenge);
SC_String* SC_Challenge_GetCompletedAt(SC_Challenge* challenge);
SC_Context* SC_Challenge_GetContext(SC_Challenge* challenge);
SC_String* SC_Challenge_GetIdentifier(SC_Challenge* challenge);
int32_t SC_Challenge_GetState(SC_Challenge* challenge);

SC_Bool SC_Challenge_IsAccepted(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsAssigned(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsCancelled(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsComplete(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsCreated(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsDone(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsInvalid(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsInvited(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsOpen(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsRejected(SC_Challenge* challenge);
SC_Bool SC_Challenge_IsWinner(SC_Challenge* challenge, SC_User* user);
// True before the first submission; otherwise when the challenge is open or assigned, the user is
// not its contender and, when it names a contestant, the user is that contestant.
SC_Bool SC_Challenge_IsPlayableForUser(SC_Challenge* challenge, SC_User* user);

SC_Error_t SC_Challenge_SetContender(SC_Challenge* challenge, SC_User* user);
SC_Error_t SC_Challenge_SetContestant(SC_Challenge* challenge, SC_User* user);
SC_Error_t SC_Challenge_SetContenderScore(SC_Challenge* challenge, SC_Score* score);
SC_Error_t SC_Challenge_SetContestantScore(SC_Challenge* challenge, SC_Score* score);
SC_Error_t SC_Challenge_SetMode(SC_Challenge* challenge, int32_t mode);
SC_Error_t SC_Challenge_SetLevel(SC_Challenge* challenge, int32_t level);
SC_Error_t SC_Challenge_SetContext(SC_Challenge* challenge, SC_Context* context); // both required

// The score's owner takes the contender's side (state open) or else the contestant's (state
// complete); SC_INVALID_ARGUMENT when both sides belong to others.
SC_Error_t SC_Challenge_SetChallengeResult(SC_Challenge* challenge, SC_Score* score);
// The user becomes the contestant; the state accepted or rejected.
SC_Error_t SC_Challenge_UserWantsToAccept(SC_Challenge* challenge, SC_User* user, SC_Bool accept);

// The wire text of a state ("<<invalid challenge state>>" outside the table), and the state of a
// text (invalid for an unknown one).
const char* SC_Challenge_StateText(int32_t state);
int32_t SC_Challenge_StateFromText(const char* text);

SC_Error_t SC_Challenge_StartParsing(SC_Challenge* challenge, SC_JSONParser* parser);
// SC_INVALID_STATE for a challenge whose contender has no identifier.
SC_Error_t SC_Challenge_ToJson(SC_Challenge* challenge, SC_JSONBuilder* builder);

// ---- Challenge controller ------------------------------------------------------------------------

typedef struct SC_ChallengeController {
    SC_RequestController base;
    SC_Challenge* challenge; // retained
} SC_ChallengeController;
SC_DECLARE_TYPE(ChallengeController);

SC_Error_t SC_ChallengeController_New(SC_ChallengeController** out, SC_Session* session,
                                      SC_CompletionCallback_t callback, void* cookie);
SC_ChallengeController* SC_ChallengeController_Retain(SC_ChallengeController* controller);
void SC_ChallengeController_Release(SC_ChallengeController* controller);
SC_Error_t SC_ChallengeController_Cancel(SC_ChallengeController* controller);
SC_Challenge* SC_ChallengeController_GetChallenge(SC_ChallengeController* controller);
SC_Error_t SC_ChallengeController_SetChallenge(SC_ChallengeController* controller, SC_Challenge* challenge);
// Local only: the challenge is sent by the first SubmitChallengeScore.
SC_Error_t SC_ChallengeController_CreateChallenge(SC_ChallengeController* controller, SC_Money* stake,
                                                  SC_User* contestant, int32_t mode, int32_t level);
SC_Error_t SC_ChallengeController_AcceptChallenge(SC_ChallengeController* controller);
SC_Error_t SC_ChallengeController_RejectChallenge(SC_ChallengeController* controller);
SC_Error_t SC_ChallengeController_SubmitChallengeScore(SC_ChallengeController* controller, SC_Score* score);
SC_Error_t SC_ChallengeController_SubmitChallenge(SC_ChallengeController* controller);

// ---- Challenges controller -----------------------------------------------------------------------

enum { SC_CHALLENGES_LIST_OPEN = 0, SC_CHALLENGES_LIST_HISTORY = 1 };

typedef struct SC_ChallengesController {
    SC_RequestController base;
    SC_ChallengeList* challenges; // of the last successful load
    int32_t mode;                 // -1: no mode filter
} SC_ChallengesController;
SC_DECLARE_TYPE(ChallengesController);

SC_Error_t SC_ChallengesController_New(SC_ChallengesController** out, SC_Session* session,
                                       SC_CompletionCallback_t callback, void* cookie);
SC_ChallengesController* SC_ChallengesController_Retain(SC_ChallengesController* controller);
void SC_ChallengesController_Release(SC_ChallengesController* controller);
void SC_ChallengesController_Cancel(SC_ChallengesController* controller);
SC_Error_t SC_ChallengesController_SetMode(SC_ChallengesController* controller, int32_t mode);
int32_t SC_ChallengesController_GetMode(SC_ChallengesController* controller);
SC_Error_t SC_ChallengesController_LoadOpenChallenges(SC_ChallengesController* controller);
SC_Error_t SC_ChallengesController_LoadChallengeHistory(SC_ChallengesController* controller);
SC_ChallengeList* SC_ChallengesController_GetChallenges(SC_ChallengesController* controller);

// ---- Client hooks ----------------------------------------------------------------------------------

// A new challenge of the session's player (the contender) with the stake, the contestant when
// given, the mode and the level. No stake (or a negative one): SC_INVALID_ARGUMENT; a session not
// signed in: SC_NOT_AUTHENTICATED; a stake above the player's balance: SC_BALANCE_TOO_LOW. The
// caller owns the challenge.
SC_Error_t SC_Challenge_NewForSession(SC_Session* session, SC_Money* stake, SC_User* contestant, int32_t mode,
                                      int32_t level, SC_Challenge** out);
// The same for the client's session.
SC_Error_t SC_Client_CreateChallenge(SC_Client* client, SC_Money* stake, SC_User* contestant, int32_t mode,
                                     int32_t level, SC_Challenge** out);

SC_Error_t SC_Client_CreateChallengeController(SC_Client* client, SC_ChallengeController** out,
                                               SC_CompletionCallback_t callback, void* cookie);
SC_Error_t SC_Client_CreateChallengesController(SC_Client* client, SC_ChallengesController** out,
                                                SC_CompletionCallback_t callback, void* cookie);
