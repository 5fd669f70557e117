// Scores: one result of a user in a mode and level; the controller that submits one and the
// controller that loads one range of a leaderboard.
#pragma once

#include "sc_context.h"
#include "sc_json.h"
#include "sc_object.h"
#include "sc_request.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

typedef struct SC_Score {
    SC_Object header;
    SC_String* deviceId;
    SC_String* identifier;
    int32_t level; // -1: none
    double minorResult;
    int32_t mode;
    double result;
    int32_t rank; // -1: unknown
    SC_User* owner;
    SC_Context* context;
} SC_Score;
SC_DECLARE_TYPE(Score);

SC_Error_t SC_Score_New(SC_Score** out);
SC_Score* SC_Score_Retain(SC_Score* score);
void SC_Score_Release(SC_Score* score);
SC_Error_t SC_Score_SetResult(SC_Score* score, double result);
SC_Error_t SC_Score_SetMinorResult(SC_Score* score, double minorResult);
SC_Error_t SC_Score_SetMode(SC_Score* score, int32_t mode);
SC_Error_t SC_Score_SetLevel(SC_Score* score, int32_t level);
SC_Error_t SC_Score_SetRank(SC_Score* score, int32_t rank);
SC_Error_t SC_Score_SetUser(SC_Score* score, SC_User* user);              // user required
SC_Error_t SC_Score_SetContext(SC_Score* score, SC_Context* context);     // both required
SC_Error_t SC_Score_SetDeviceId(SC_Score* score, SC_String* deviceId);    // null clears
double SC_Score_GetResult(SC_Score* score);
double SC_Score_GetMinorResult(SC_Score* score);
int32_t SC_Score_GetMode(SC_Score* score);
int32_t SC_Score_GetLevel(SC_Score* score);
int32_t SC_Score_GetRank(SC_Score* score);
SC_User* SC_Score_GetUser(SC_Score* score);
SC_Context* SC_Score_GetContext(SC_Score* score);
SC_String* SC_Score_GetIdentifier(SC_Score* score);
SC_String* SC_Score_GetDeviceId(SC_Score* score);
SC_String* SC_Score_GetUpdatedAt(SC_Score* score); // always null
// The context is created on first use.
SC_Error_t SC_Score_SetContextString(SC_Score* score, const char* key, SC_String* string);
// SC_KEY_NOT_FOUND when the score has no context.
SC_Error_t SC_Score_GetContextString(SC_Score* score, const char* key, SC_String** string);
SC_Error_t SC_Score_StartParsing(SC_Score* score, SC_JSONParser* parser);
SC_Error_t SC_Score_ToJson(SC_Score* score, SC_JSONBuilder* builder);

// ---- Submitting a score ------------------------------------------------------------------------

typedef struct SC_ScoreController {
    SC_RequestController base;
    SC_Score* score; // retained
} SC_ScoreController;
SC_DECLARE_TYPE(ScoreController);

SC_Error_t SC_ScoreController_New(SC_ScoreController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie);
SC_ScoreController* SC_ScoreController_Retain(SC_ScoreController* controller);
void SC_ScoreController_Release(SC_ScoreController* controller);
void SC_ScoreController_Cancel(SC_ScoreController* controller);
SC_Score* SC_ScoreController_GetScore(SC_ScoreController* controller);
// Sends the score as the session user's from the session's device; on success the score holds
// what the service answered (its identifier among others).
SC_Error_t SC_ScoreController_SubmitScore(SC_ScoreController* controller, SC_Score* score);

// ---- Loading a leaderboard range ---------------------------------------------------------------

enum {
    SC_SCORES_TIME_INTERVAL_ALL = 0,
    SC_SCORES_TIME_INTERVAL_24_HOURS = 1,
    SC_SCORES_TIME_INTERVAL_7_DAYS = 2,
    SC_SCORES_TIME_INTERVAL_30_DAYS = 3,
};

struct SC_RankingController;

typedef struct SC_ScoresController {
    SC_RequestController base;
    SC_ScoreList* scores;
    int32_t rangeOffset;
    int32_t rangeLength;
    int32_t mode;       // -1: no mode filter
    int32_t searchList; // 0-2
    uint8_t hasNext;
    uint8_t hasPrevious;
    SC_User* buddiesUser;
    SC_String* country;
    int32_t timeInterval;
    uint8_t predefined; // 1: the predefined search list, 0: the search definition
    SC_Score* localScore;
    SC_RankingController* rankingController; // while a centred load asks for the rank
} SC_ScoresController;
SC_DECLARE_TYPE(ScoresController);

SC_Error_t SC_ScoresController_New(SC_ScoresController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                   void* cookie);
SC_ScoresController* SC_ScoresController_Retain(SC_ScoresController* controller);
void SC_ScoresController_Release(SC_ScoresController* controller);
void SC_ScoresController_Cancel(SC_ScoresController* controller);
SC_Error_t SC_ScoresController_SetMode(SC_ScoresController* controller, int32_t mode);
SC_Error_t SC_ScoresController_SetSearchList(SC_ScoresController* controller, int32_t list);
// Each of these switches to the search definition for good.
SC_Error_t SC_ScoresController_SetBuddyhoodOnly(SC_ScoresController* controller, SC_User* user);
SC_Error_t SC_ScoresController_SetTimeInterval(SC_ScoresController* controller, int32_t interval);
SC_Error_t SC_ScoresController_SetCountry(SC_ScoresController* controller, const char* country);
// offset is 0-based; the range asks for one row more to learn whether a next range exists.
SC_Error_t SC_ScoresController_LoadRange(SC_ScoresController* controller, int32_t offset, int32_t length);
SC_Error_t SC_ScoresController_LoadRangeAtRank(SC_ScoresController* controller, int32_t rank, int32_t length);
SC_Error_t SC_ScoresController_LoadNextRange(SC_ScoresController* controller);     // SC_OUT_OF_RANGE without one
SC_Error_t SC_ScoresController_LoadPreviousRange(SC_ScoresController* controller); // SC_OUT_OF_RANGE without one
SC_Bool SC_ScoresController_HasNextRange(SC_ScoresController* controller);
SC_Bool SC_ScoresController_HasPreviousRange(SC_ScoresController* controller);
// Centred loads: the rank of the score (which becomes the local score, merged in at that rank) or
// of the user is asked for first, in the controller's mode on the default leaderboard; then the
// range of that length around it is loaded. The callback comes once, with the ranking's failure
// or when the range has loaded.
SC_Error_t SC_ScoresController_LoadRangeForScore(SC_ScoresController* controller, SC_Score* score, int32_t length);
SC_Error_t SC_ScoresController_LoadRangeForUser(SC_ScoresController* controller, SC_User* user, int32_t length);
SC_Error_t SC_ScoresController_LoadRangeForScoreResult(SC_ScoresController* controller); // SC_NOT_SUPPORTED
SC_ScoreList* SC_ScoresController_GetScores(SC_ScoresController* controller);
int32_t SC_ScoresController_GetRangeOffset(SC_ScoresController* controller);
int32_t SC_ScoresController_GetRangeLength(SC_ScoresController* controller);
int32_t SC_ScoresController_GetMode(SC_ScoresController* controller);
int32_t SC_ScoresController_GetSearchList(SC_ScoresController* controller);

// A new score (for the game to fill and submit).
SC_Error_t SC_Client_CreateScore(SC_Client* client, SC_Score** out);
// The client's factories of these controllers.
SC_Error_t SC_Client_CreateScoreController(SC_Client* client, SC_ScoreController** out,
                                           SC_CompletionCallback_t callback, void* cookie);
SC_Error_t SC_Client_CreateScoresController(SC_Client* client, SC_ScoresController** out,
                                            SC_CompletionCallback_t callback, void* cookie);
