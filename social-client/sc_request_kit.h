// Pieces every request and controller of the service families shares: making a request object,
// finishing a controller's set-up, the common operation table entries and the channel-part check.
#pragma once

#include "sc_request.h"

#include <cstddef>

// Allocates a request object of `size` bytes (its first member an SC_Request), sets its type and
// initialises the request part. Null when out of memory. The caller fills in its own fields and
// then calls SC_Object_CreationHook.
void* SC_RequestKit_NewRequest(size_t size, const SC_Request_vmt* vmt, SC_TypeInfo* typeInfo,
                               SC_RequestCallback_t callback, void* context, unsigned int flags);

// Ends a controller's New after its type and own fields are set: initialises the controller base
// and runs the creation hook. On a failure the base's parts are freed and the result returned.
SC_Error_t SC_RequestKit_InitController(void* controller, SC_RequestController* base, SC_Session* session,
                                        SC_CompletionCallback_t callback, void* cookie);

// Operation table entries.
int SC_RequestKit_MethodGet(SC_Request* request);
int SC_RequestKit_MethodPost(SC_Request* request);
SC_Error_t SC_RequestKit_NoData(SC_Request* request, SC_JSONBuilder* builder);
// Accepts the reply's ext status 200 or 201.
SC_Error_t SC_RequestKit_ValidateOkOrCreated(SC_Request* request);

// True for a non-empty identifier that may stand as one part of a channel: no "..", no '/',
// no control characters.
bool SC_RequestKit_IsSafePathPart(const char* text);

// Reading a reply's data that is either a list of wrapped items, [{"<item>": {...}}, ...], or an
// error object, {"error": {...}}. The request keeps the reading state (an int starting at
// SC_LIST_READ_START) and its scope and key handlers pass on to these with its own reader.
enum {
    SC_LIST_READ_START = 0,
    SC_LIST_READ_IN_ARRAY = 1,
    SC_LIST_READ_IN_WRAPPER = 2,
    SC_LIST_READ_IN_ERROR = 3,
    SC_LIST_READ_DONE = 4
};

typedef struct SC_RequestKit_ListReader {
    const char* source;  // log source
    const char* family;  // names the family in the log lines ("Games")
    const char* itemKey; // the wrapper's key ("game")
    SC_Error_t (*listBegin)(void* request);                           // at "[": null, nothing to make
    SC_Error_t (*itemBegin)(void* request, SC_JSONParser* parser);     // at the item key: starts reading it
    SC_Error_t (*wrapperEnd)(void* request);                          // after a wrapper: null, nothing to do
} SC_RequestKit_ListReader;

SC_Error_t SC_RequestKit_ListScope(const SC_RequestKit_ListReader* reader, int* state, void* request,
                                   SC_JSONParser* parser, int event);
SC_Error_t SC_RequestKit_ListKey(const SC_RequestKit_ListReader* reader, int* state, void* request,
                                 SC_JSONParser* parser, const char* key);

// The channel "/service/games/<game><suffix>".
SC_Error_t SC_RequestKit_GameChannel(SC_String** out, SC_String* game, const char* suffix);

// The "search_list" member of a scores or rankings request: a search definition over a time
// interval, optionally the buddyhood of a user and a country. A buddyhood asked for (buddyhood
// true) whose user has no identifier is refused with SC_INVALID_ARGUMENT.
SC_Error_t SC_RequestKit_AddSearchDefinition(SC_JSONBuilder* b, const char* timeInterval, bool buddyhood,
                                             SC_String* buddyId, SC_String* country);

// Ends a controller's request: drops it and calls the controller's callback with the status; the
// controller is kept alive over the callback (the game may release it there).
void SC_RequestKit_Complete(SC_RequestController* controller, SC_Error_t status);

// Puts a copy of text (or null) in *slot, releasing what was there; on a failure *slot is left
// as it was and the failure returned.
SC_Error_t SC_RequestKit_ReplaceString(SC_String** slot, const char* text);

// The predefined search lists of the scores and rankings requests, list 0 to 2 (the caller checks
// the range).
const char* SC_RequestKit_SearchListId(int32_t list);
// The "time_interval" text of a time interval: 1 "twentyfour_hour", 2 "seven_day", 3 "thirty_day",
// anything else "global".
const char* SC_RequestKit_TimeIntervalText(int32_t interval);
