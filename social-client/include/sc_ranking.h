// Rankings: the rank of a user or of a score in a leaderboard, with the leaderboard's number of
// entries. The filters are those of the scores controller.
#pragma once

#include "sc_request.h"
#include "sc_score.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

typedef struct SC_RankingController {
    SC_RequestController base;
    int32_t ranking;
    int32_t total;
    SC_Score* score; // the score being ranked, or after completion the score of the reply
    SC_User* user;   // while a user ranking runs
    int32_t searchList; // 0-2
    int32_t mode;
    SC_User* buddiesUser;
    SC_String* country;
    int32_t timeInterval; // 0-3
    uint8_t predefined;   // 1: the predefined search list, 0: the search definition
} SC_RankingController;
SC_DECLARE_TYPE(RankingController);

SC_Error_t SC_RankingController_New(SC_RankingController** out, SC_Session* session,
                                    SC_CompletionCallback_t callback, void* cookie);
SC_RankingController* SC_RankingController_Retain(SC_RankingController* controller);
void SC_RankingController_Release(SC_RankingController* controller);
// Cancels the running request and clears ranking, total, score and user.
SC_Error_t SC_RankingController_Cancel(SC_RankingController* controller);
SC_Error_t SC_RankingController_SetSearchList(SC_RankingController* controller, int32_t list); // 0-2
void SC_RankingController_SetMode(SC_RankingController* controller, int32_t mode);
// Each of these switches to the search definition for good.
SC_Error_t SC_RankingController_SetTimeInterval(SC_RankingController* controller, int32_t interval);
SC_Error_t SC_RankingController_SetBuddyhoodOnly(SC_RankingController* controller, SC_User* user);
SC_Error_t SC_RankingController_SetCountry(SC_RankingController* controller, const char* country);
SC_Error_t SC_RankingController_RequestRankingForUser(SC_RankingController* controller, SC_User* user);
SC_Error_t SC_RankingController_RequestRankingForUserInGameMode(SC_RankingController* controller, SC_User* user,
                                                                int32_t mode);
SC_Error_t SC_RankingController_RequestRankingForScore(SC_RankingController* controller, SC_Score* score);
int32_t SC_RankingController_GetRanking(SC_RankingController* controller);
int32_t SC_RankingController_GetTotal(SC_RankingController* controller);
SC_Score* SC_RankingController_GetScore(SC_RankingController* controller);
int32_t SC_RankingController_GetSearchList(SC_RankingController* controller);

SC_Error_t SC_Client_CreateRankingController(SC_Client* client, SC_RankingController** out,
                                             SC_CompletionCallback_t callback, void* cookie);
