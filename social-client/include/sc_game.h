// Games: a game on the service, and the controller that loads lists of games (all games or a
// user's games, from a named list, optionally only those playable on this device).
#pragma once

#include "sc_json.h"
#include "sc_object.h"
#include "sc_request.h"
#include "sc_user.h"

struct SC_Client;
struct SC_Session;

typedef struct SC_Game {
    SC_Object header;
    SC_String* identifier;
    SC_String* secret;
    SC_String* name;
    SC_String* imageUrl;
    SC_String* characteristic;
    SC_String* publisherName;
    SC_String* version;
    SC_String* downloadUrl;
    SC_String* scoreFormatter; // configuration text
    SC_String* description;
    int32_t modeCount;
    SC_String* state;
} SC_Game;
SC_DECLARE_TYPE(Game);

// Copies the three texts (each may be null).
SC_Error_t SC_Game_New(SC_Game** out, const char* identifier, const char* secret, const char* version);
SC_Error_t SC_Game_NewWithoutParameters(SC_Game** out);
SC_Game* SC_Game_Retain(SC_Game* game);
void SC_Game_Release(SC_Game* game);
SC_String* SC_Game_GetIdentifier(SC_Game* game);
SC_String* SC_Game_GetName(SC_Game* game);
SC_String* SC_Game_GetImageUrl(SC_Game* game);
SC_String* SC_Game_GetCharacteristic(SC_Game* game);
SC_String* SC_Game_GetPublisherName(SC_Game* game);
SC_String* SC_Game_GetVersion(SC_Game* game);
SC_String* SC_Game_GetDownloadUrl(SC_Game* game);
SC_String* SC_Game_GetDescription(SC_Game* game);
int32_t SC_Game_GetModeCount(SC_Game* game);
SC_String* SC_Game_GetSecret(SC_Game* game);
SC_String* SC_Game_GetScoreFormatter(SC_Game* game);
SC_String* SC_Game_GetState(SC_Game* game);
SC_Error_t SC_Game_StartParsing(SC_Game* game, SC_JSONParser* parser);

// Named lists.
enum {
    SC_GAMES_LIST_NONE = 0,
    SC_GAMES_LIST_BUDDIES = 1,  // "#buddy_games"
    SC_GAMES_LIST_FEATURED = 2, // "#featured_games"
    SC_GAMES_LIST_POPULAR = 3,  // "#popular_games"
    SC_GAMES_LIST_NEW = 4,      // "#new_games"
};

typedef struct SC_GamesController {
    SC_RequestController base;
    SC_GamesList* games; // of the last successful load
    int32_t rangeLength; // 25
    int32_t rangeStart;
    uint8_t deviceOnly;  // 1
    uint8_t hasNext;
    uint8_t hasPrevious;
    SC_User* user;       // of the last load (null: all games)
    int32_t kind;        // 0 all games, 1 a user's games
    int32_t list;
} SC_GamesController;
SC_DECLARE_TYPE(GamesController);

SC_Error_t SC_GamesController_New(SC_GamesController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie);
SC_GamesController* SC_GamesController_Retain(SC_GamesController* controller);
void SC_GamesController_Release(SC_GamesController* controller);
void SC_GamesController_Cancel(SC_GamesController* controller);
// start >= 0, length >= 1 and a list 0-4, else SC_INVALID_ARGUMENT.
SC_Error_t SC_GamesController_LoadGames(SC_GamesController* controller, int32_t list, int32_t start, int32_t length,
                                        SC_Bool deviceOnly);
// user null: the session user.
SC_Error_t SC_GamesController_LoadUserGames(SC_GamesController* controller, int32_t list, SC_User* user,
                                            int32_t start, int32_t length, SC_Bool deviceOnly);
SC_Error_t SC_GamesController_LoadNextRange(SC_GamesController* controller);     // SC_OUT_OF_RANGE without one
SC_Error_t SC_GamesController_LoadPreviousRange(SC_GamesController* controller); // SC_OUT_OF_RANGE without one
SC_Bool SC_GamesController_HasNextRange(SC_GamesController* controller);
SC_Bool SC_GamesController_HasPreviousRange(SC_GamesController* controller);
SC_GamesList* SC_GamesController_GetGames(SC_GamesController* controller);
int32_t SC_GamesController_GetRangeStart(SC_GamesController* controller);
int32_t SC_GamesController_GetRangeLength(SC_GamesController* controller);

SC_Error_t SC_Client_CreateGamesController(SC_Client* client, SC_GamesController** out,
                                           SC_CompletionCallback_t callback, void* cookie);
