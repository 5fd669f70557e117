// User search: finds users by login, e-mail or social network, recommended buddies and the buddies
// who play a game. The reply is a list of users or, when more match than the search limit, only
// their number.
#pragma once

#include "sc_request.h"
#include "sc_search.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Game;
struct SC_Session;

typedef struct SC_UsersController {
    SC_RequestController base;
    SC_UserList* users;
    int32_t usersCount;
    int32_t searchLimit;      // 25
    uint8_t searchesGlobal;   // 1; 0 restricts searches to this game
    int32_t loginOperator;    // 1 exact match, any other value prefix match
    SC_SearchSpec* lastSpec;
    SC_User* lastBuddiesOf; // the last search was of this user's buddies playing lastGame (retained)
    SC_Game* lastGame;
} SC_UsersController;
SC_DECLARE_TYPE(UsersController);

SC_Error_t SC_UsersController_New(SC_UsersController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie);
SC_UsersController* SC_UsersController_Retain(SC_UsersController* controller);
void SC_UsersController_Release(SC_UsersController* controller);
SC_Error_t SC_UsersController_Cancel(SC_UsersController* controller);
SC_Error_t SC_UsersController_SetSearchLimit(SC_UsersController* controller, int32_t limit); // at least 1
int32_t SC_UsersController_GetSearchLimit(SC_UsersController* controller);
SC_Error_t SC_UsersController_SetLoginSearchOperator(SC_UsersController* controller, int32_t op);
int32_t SC_UsersController_GetLoginSearchOperator(SC_UsersController* controller);
SC_Error_t SC_UsersController_SetSearchesGlobal(SC_UsersController* controller, SC_Bool global);
SC_Bool SC_UsersController_GetSearchesGlobal(SC_UsersController* controller);

SC_Error_t SC_UsersController_SearchByLogin(SC_UsersController* controller, const char* login);
SC_Error_t SC_UsersController_SearchByEmail(SC_UsersController* controller, const char* email);
SC_Error_t SC_UsersController_SearchBySocialProvider(SC_UsersController* controller, int network);
SC_Error_t SC_UsersController_RequestRecommendedBuddies(SC_UsersController* controller);
// The user's buddies who play the game (GET "/service/users/<user>/games/<game>/buddies"); the
// reply's buddies become the found users.
SC_Error_t SC_UsersController_RequestBuddiesPlayingGame(SC_UsersController* controller, SC_User* user, SC_Game* game);
SC_Error_t SC_UsersController_SearchByLocalAddressBook(SC_UsersController* controller); // SC_NOT_SUPPORTED
// The last search again, one page (its length, or the search limit without one) on or back.
SC_Error_t SC_UsersController_LoadNextRange(SC_UsersController* controller);
SC_Error_t SC_UsersController_LoadPrevRange(SC_UsersController* controller);

SC_UserList* SC_UsersController_GetUsers(SC_UsersController* controller);
int32_t SC_UsersController_GetUsersCount(SC_UsersController* controller);
SC_Bool SC_UsersController_IsOverLimit(SC_UsersController* controller);

SC_Error_t SC_Client_CreateUsersController(SC_Client* client, SC_UsersController** out,
                                           SC_CompletionCallback_t callback, void* cookie);
