// User search: the users request (GET "/service[/games/<game>]/users") with its reply reader, and
// the users controller.
#include <climits>
#include <cstring>

#include "sc_client.h"
#include "sc_game.h"
#include "sc_session.h"
#include "sc_social_credentials.h"
#include "sc_users_controller.h"
#include "sc_request_kit.h"

namespace {

// Searches for users and pages through what is found. A public search builds a specification,
// startSearch replaces the running request and the old results, and these states follow the reply;
// onUsersCompleted then moves the list to the controller. [{"user":A}] goes through kStart,
// kInArray, kInWrapper, kInArray and kDone, while {"users_count":120} goes through kStart,
// kInObject, kAfterCount, kInObject and kDone. A game-buddies search takes the same road with its
// own channel and reader. The controller remembers the last search started, which the range calls
// repeat at another offset.
enum { kStart = 0, kInArray = 1, kInWrapper = 2, kInObject = 3, kAfterCount = 4, kDone = 5 };

// Holds the search as it was when started, so that a new limit or scope on the controller affects
// only later searches, and holds the reply until it is handed over.
typedef struct SC_UsersRequest {
    SC_Request base;
    SC_Session* session;
    uint8_t inGame;
    SC_SearchSpec* spec;
    int32_t limit;
    int state;
    // Stays null when the reply has a count instead of a list; the controller tells the two apart
    // by that.
    SC_UserList* users;
    int32_t usersCount;
    // Set once the reply has shown a part the reader knows, so that an empty object is refused.
    uint8_t memberSeen;
    // Kept per array element: a wrapper must hold exactly one user.
    uint8_t userInWrapper;
    // The game-buddies search: the user whose buddies are looked for, the game they play, and the
    // user the reply reads.
    SC_User* buddiesOf;
    SC_Game* game;
    SC_User* replyUser;
} SC_UsersRequest;

SC_UsersRequest* usersRequest(void* r) { return static_cast<SC_UsersRequest*>(r); }

void usersRequestDestroy(SC_UsersRequest* r) {
    SC_Session_Release(r->session);
    SC_SearchSpec_Release(r->spec);
    // Null after a successful search, because onUsersCompleted has taken the list by then.
    SC_UserList_Release(r->users);
    SC_User_Release(r->buddiesOf);
    SC_Game_Release(r->game);
    SC_User_Release(r->replyUser);
    SC_Request_ImplDestroy(&r->base);
}

// "/service/users/<user>/games/<game>/buddies": the identifiers are read when the message is
// written, so a search made before sign-in names the player the session found.
SC_Error_t gameBuddiesChannel(SC_UsersRequest* r, SC_String** out) {
    SC_String* user = SC_User_GetIdentifier(r->buddiesOf);
    SC_String* game = SC_Game_GetIdentifier(r->game);
    // Only the session's own user object may lack an identifier because nobody has signed in; for
    // another user it is a wrong argument.
    if (!user && r->buddiesOf == SC_Session_GetUser(r->session)) return SC_NOT_AUTHENTICATED;
    if (!user || !game || !SC_RequestKit_IsSafePathPart(SC_String_GetData(user)) ||
        !SC_RequestKit_IsSafePathPart(SC_String_GetData(game)))
        return SC_INVALID_ARGUMENT;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 100, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service/users/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, user);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/games/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/buddies");
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

SC_Error_t usersChannel(SC_Request* base, SC_String** out) {
    SC_UsersRequest* r = usersRequest(base);
    // buddiesOf is set only for game-buddies requests, so both method tables can share this
    // function.
    if (r->buddiesOf) return gameBuddiesChannel(r, out);
    SC_String* game = r->inGame ? SC_Session_GetGameIdentifier(r->session) : nullptr;
    // An in-game search without a game must fail here; leaving the game out of the path would turn
    // it into a global one.
    if (r->inGame && !game) return SC_INVALID_STATE;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 100, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service");
    if (rc == SC_OK && game) rc = SC_StringBuffer_Append(buffer, "/games/");
    if (rc == SC_OK && game) rc = SC_StringBuffer_AppendScString(buffer, game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/users");
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    SC_StringBuffer_Delete(buffer);
    return rc;
}

// A second page of 25 has the body
// {"search_list":{"name":N,"definition":{"search":S}},"limit":25,"offset":25}, where S is what the
// specification writes. The first two closes end "definition" and "search_list", so that "limit"
// lands in the outer object.
SC_Error_t usersAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_UsersRequest* r = usersRequest(base);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "search_list");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "name", SC_SearchSpec_GetSearchListName(r->spec));
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "definition");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "search");
    if (rc == SC_OK) rc = SC_SearchSpec_ToJson(r->spec, b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "limit", r->limit);
    // An offset of 0 is left out, so the first page carries just the limit.
    if (rc == SC_OK && SC_SearchSpec_GetOffset(r->spec) != 0)
        rc = SC_JSONBuilder_AddInt(b, "offset", SC_SearchSpec_GetOffset(r->spec));
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// Handles the brackets and braces of the reply. What a state does not expect leaves the switch and
// ends as SC_PARSE_ERROR; kAfterCount and kDone have no case and so accept none.
SC_Error_t onScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_UsersRequest* r = usersRequest(context);
    switch (r->state) {
    case kStart:
        if (event == SC_JSON_ARRAY_BEGIN) {
            // Made at the opening bracket, so that [] gives an empty list and not a null one,
            // which would read as over the limit.
            if (SC_UserList_New(&r->users, 10, 20) != SC_OK) {
                r->users = nullptr;
                return SC_OUT_OF_MEMORY;
            }
            r->memberSeen = 1;
            r->state = kInArray;
            return SC_OK;
        }
        if (event == SC_JSON_OBJECT_BEGIN) {
            r->state = kInObject;
            return SC_OK;
        }
        break;
    case kInArray:
        if (event == SC_JSON_OBJECT_BEGIN) {
            r->state = kInWrapper;
            // Cleared for each element, or the second one's "user" key would be refused as a
            // duplicate.
            r->userInWrapper = 0;
            return SC_OK;
        }
        if (event == SC_JSON_ARRAY_END) {
            r->state = kDone;
            // The reply ends with this bracket, so later events must go back to the delegate that
            // was there before.
            SC_JSONParser_PopDelegate(parser);
            return SC_OK;
        }
        break;
    case kInWrapper:
        // An element without a user, {}, is refused here.
        if (event == SC_JSON_OBJECT_END && r->userInWrapper) {
            r->state = kInArray;
            return SC_OK;
        }
        break;
    case kInObject:
        if (event == SC_JSON_OBJECT_END && r->memberSeen) {
            r->state = kDone;
            SC_JSONParser_PopDelegate(parser);
            return SC_OK;
        }
        break;
    }
    return SC_PARSE_ERROR;
}

SC_Error_t onKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_UsersRequest* r = usersRequest(context);
    if (r->state == kInWrapper) {
        if (std::strcmp(key, "user") != 0 || r->userInWrapper) return SC_PARSE_ERROR;
        SC_User* user = nullptr;
        if (SC_User_New(&user) != SC_OK) return SC_OUT_OF_MEMORY;
        // Appended before it is read: the list's reference keeps the user alive for the parser
        // once the local one is released. If reading fails midway, the partly read user stays in
        // the request's list and goes when the request does.
        SC_Error_t rc = SC_UserList_Append(r->users, user);
        SC_User_Release(user);
        if (rc != SC_OK) return rc;
        r->userInWrapper = 1;
        return SC_User_StartParsing(user, parser);
    }
    if (r->state == kInObject) {
        // The number itself arrives in onInteger, hence a state that waits for it.
        if (std::strcmp(key, "users_count") == 0) {
            r->memberSeen = 1;
            r->state = kAfterCount;
            return SC_OK;
        }
        if (std::strcmp(key, "error") == 0) {
            r->memberSeen = 1;
            // The state stays kInObject, so after the error has been read the closing brace is
            // still accepted.
            return SC_Request_ParseErrorObject(r, 0, parser);
        }
        return SC_OK; // passed over; its value is refused
    }
    return SC_PARSE_ERROR;
}

SC_Error_t onInteger(SC_JSONParser*, void* context, int32_t value) {
    SC_UsersRequest* r = usersRequest(context);
    // An integer is accepted only right after "users_count"; anywhere else it breaks the reply.
    if (r->state != kAfterCount) return SC_PARSE_ERROR;
    r->usersCount = value;
    r->state = kInObject;
    return SC_OK;
}

const SC_JSONParserDelegate kUsersDelegate = {onScope, onKey, nullptr, nullptr, onInteger, nullptr, nullptr, nullptr};

SC_Error_t usersParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_UsersRequest* r = usersRequest(base);
    r->state = kStart;
    return SC_JSONParser_PushDelegate(parser, &kUsersDelegate, r);
}

// The game-buddies reply: {"user": U with its "buddies"} or {"error": E}; the buddies become the
// found users.
SC_Error_t onGameBuddiesScope(SC_JSONParser* parser, void* context, int event, int) {
    SC_UsersRequest* r = usersRequest(context);
    // Just two scope events are accepted here: the outer object's begin and its end.
    if (r->state == kStart && event == SC_JSON_OBJECT_BEGIN) {
        r->state = kInObject;
        return SC_OK;
    }
    if (r->state != kInObject || event != SC_JSON_OBJECT_END || !r->memberSeen) return SC_PARSE_ERROR;
    r->state = kDone;
    SC_JSONParser_PopDelegate(parser);
    // A reply with only an error has no user. The list then stays null, and usersValidate decides
    // by the status.
    if (!r->replyUser) return SC_OK;
    SC_UserList* buddies = SC_User_GetBuddyUsers(r->replyUser);
    if (SC_UserList_New(&r->users, 10, 20) != SC_OK) {
        r->users = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    // A user without buddies gives an empty list, not a null one. The list holds its own
    // references, so the buddies outlive the reply user released below.
    for (unsigned i = 0; buddies && i < SC_UserList_GetUsersCount(buddies); ++i) {
        SC_Error_t rc = SC_UserList_Append(r->users, SC_UserList_GetUser(buddies, i));
        if (rc != SC_OK) return rc;
    }
    SC_User_Release(r->replyUser);
    r->replyUser = nullptr;
    return SC_OK;
}

SC_Error_t onGameBuddiesKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_UsersRequest* r = usersRequest(context);
    if (r->state != kInObject) return SC_PARSE_ERROR;
    // A second "user" falls through to SC_PARSE_ERROR, which also keeps the first one from being
    // overwritten and leaked.
    if (std::strcmp(key, "user") == 0 && !r->replyUser) {
        r->memberSeen = 1;
        if (SC_User_New(&r->replyUser) != SC_OK) {
            r->replyUser = nullptr;
            return SC_OUT_OF_MEMORY;
        }
        return SC_User_StartParsing(r->replyUser, parser);
    }
    if (std::strcmp(key, "error") == 0) {
        r->memberSeen = 1;
        return SC_Request_ParseErrorObject(r, 0, parser);
    }
    return SC_PARSE_ERROR;
}

const SC_JSONParserDelegate kGameBuddiesDelegate = {onGameBuddiesScope, onGameBuddiesKey, nullptr, nullptr,
                                                    nullptr,            nullptr,          nullptr, nullptr};

SC_Error_t gameBuddiesParseData(SC_Request* base, SC_JSONParser* parser) {
    SC_UsersRequest* r = usersRequest(base);
    r->state = kStart;
    return SC_JSONParser_PushDelegate(parser, &kGameBuddiesDelegate, r);
}

SC_Error_t usersValidate(SC_Request* base) { return base->extStatus == 200 ? SC_OK : SC_UNEXPECTED_STATUS; }

const SC_Request_vmt kUsersRequestVmt = {
    {SC_DESTROY_ENTRY(usersRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, usersChannel,
    usersAppendData, usersParseData, usersValidate,
};
SC_TypeInfo kUsersRequestTypeInfo = {"SC_UsersRequest", nullptr, nullptr};

// The same request type as with kUsersRequestVmt; only the reply reader differs, because here the
// found users come inside one user.
const SC_Request_vmt kGameBuddiesRequestVmt = {
    {SC_DESTROY_ENTRY(usersRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, usersChannel,
    usersAppendData, gameBuddiesParseData, usersValidate,
};
SC_TypeInfo kGameBuddiesRequestTypeInfo = {"SC_UserGameBuddiesRequest", nullptr, nullptr};

// List and count go together, or SC_UsersController_GetUsersCount would show the count of an
// earlier search once the list is gone.
void dropResults(SC_UsersController* c) {
    SC_UserList_Release(c->users);
    c->users = nullptr;
    c->usersCount = 0;
}

void onUsersCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_UsersController*>(context);
    SC_UsersRequest* r = usersRequest(c->base.request);
    dropResults(c);
    // A failed search leaves no partly read list behind.
    if (status == SC_OK && r) {
        c->users = r->users;
        // The list changes owner without a retain. Clearing the pointer keeps usersRequestDestroy
        // from releasing what the controller now holds.
        r->users = nullptr;
        c->usersCount = r->usersCount;
    }
    // Called last, so that the getters already give the new results when the status is passed on.
    SC_RequestKit_Complete(&c->base, status);
}

// A game-buddies search names its user and game; any other search neither.
SC_Error_t startSearch(SC_UsersController* c, SC_SearchSpec* spec, SC_User* buddiesOf = nullptr,
                       SC_Game* game = nullptr) {
    bool gameBuddies = buddiesOf != nullptr;
    auto* r = static_cast<SC_UsersRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_UsersRequest), gameBuddies ? &kGameBuddiesRequestVmt : &kUsersRequestVmt,
        gameBuddies ? &kGameBuddiesRequestTypeInfo : &kUsersRequestTypeInfo, onUsersCompleted, c,
        SC_REQUEST_FLAG_HAS_DATA));
    // Nothing in the controller has changed yet, so running out of memory leaves the running
    // search and its results as they were.
    if (!r) return SC_OUT_OF_MEMORY;
    r->session = SC_Session_Retain(c->base.session);
    r->buddiesOf = SC_User_Retain(buddiesOf);
    r->game = SC_Game_Retain(game);
    // The game-buddies channel names its game itself.
    r->inGame = c->searchesGlobal || gameBuddies ? 0 : 1;
    r->spec = SC_SearchSpec_Retain(spec);
    r->limit = c->searchLimit;
    SC_Object_CreationHook(r);
    // The request before goes first, and its results with it, so the getters do not show the old
    // list while the new search runs.
    SC_RequestController_ReleaseRequest(&c->base);
    dropResults(c);
    SC_Error_t rc = SC_RequestController_StartRequest(&c->base, &r->base);
    SC_Request_Release(&r->base);
    // Remembered only once the search has started. The range calls pass lastSpec itself, and then
    // there is nothing to exchange.
    if (rc == SC_OK && c->lastSpec != spec) {
        SC_SearchSpec_Retain(spec);
        SC_SearchSpec_Release(c->lastSpec);
        c->lastSpec = spec;
    }
    if (rc == SC_OK && (c->lastBuddiesOf != buddiesOf || c->lastGame != game)) { // paging repeats this search
        // User and game are exchanged as a pair, and to null for an ordinary search; otherwise the
        // next range call would repeat the old game-buddies search.
        SC_User_Retain(buddiesOf);
        SC_User_Release(c->lastBuddiesOf);
        c->lastBuddiesOf = buddiesOf;
        SC_Game_Retain(game);
        SC_Game_Release(c->lastGame);
        c->lastGame = game;
    }
    return rc;
}

// A new specification ordered by login; in-game searches are limited to players of this game.
SC_Error_t newSpec(SC_UsersController* c, const char* listName, SC_User* reference, SC_SearchSpec** out) {
    SC_SearchOrder* order = nullptr;
    SC_Error_t rc = SC_SearchOrder_New(&order, "login", SC_SEARCH_ORDER_ASCENDING);
    if (rc != SC_OK) return rc;
    rc = SC_SearchSpec_New(out, order, 0, 0, listName, reference);
    // Released whether or not the specification was made; the local reference is not needed after
    // this.
    SC_SearchOrder_Release(order);
    if (rc != SC_OK) return rc;
    if (!c->searchesGlobal) {
        SC_String* game = SC_Session_GetGameIdentifier(c->base.session);
        rc = game ? SC_SearchSpec_AddCondition(*out, "skills_game_id", SC_SEARCH_OPERATOR_EQUALS, SC_String_GetData(game))
                  : SC_INVALID_STATE;
        if (rc != SC_OK) {
            // The pointer is cleared as well as released, because search releases it again after a
            // failure.
            SC_SearchSpec_Release(*out);
            *out = nullptr;
        }
    }
    return rc;
}

// Runs one search from specification to start. A null field adds no condition to those from
// newSpec. The local reference is released at the end; the request and lastSpec have their own.
SC_Error_t search(SC_UsersController* c, const char* listName, SC_User* reference, const char* field, int32_t op,
                  const char* value) {
    SC_SearchSpec* spec = nullptr;
    SC_Error_t rc = newSpec(c, listName, reference, &spec);
    if (rc == SC_OK && field) rc = SC_SearchSpec_AddCondition(spec, field, op, value);
    if (rc == SC_OK) rc = startSearch(c, spec);
    SC_SearchSpec_Release(spec);
    return rc;
}

} // namespace

static void SC_UsersController_Destroy(SC_UsersController* self) {
    dropResults(self);
    SC_SearchSpec_Release(self->lastSpec);
    SC_User_Release(self->lastBuddiesOf);
    SC_Game_Release(self->lastGame);
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_UsersController_Describe(SC_UsersController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(UsersController, SC_UsersController_Destroy, SC_UsersController_Describe);

SC_Error_t SC_UsersController_New(SC_UsersController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_UsersController*>(SC_Object_Alloc(sizeof(SC_UsersController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, UsersController);
    // Until the setters say otherwise, searches are global and ask for 25 users a page.
    self->searchLimit = 25;
    self->searchesGlobal = 1;
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_UsersController* SC_UsersController_Retain(SC_UsersController* c) {
    return static_cast<SC_UsersController*>(SC_Object_Retain(c));
}
void SC_UsersController_Release(SC_UsersController* c) { SC_Object_Release(c); }

// Forgets the last search along with its results, so the range calls return SC_INVALID_ARGUMENT
// until another search has started.
SC_Error_t SC_UsersController_Cancel(SC_UsersController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_RequestController_ReleaseRequest(&c->base);
    dropResults(c);
    SC_SearchSpec_Release(c->lastSpec);
    c->lastSpec = nullptr;
    SC_User_Release(c->lastBuddiesOf);
    c->lastBuddiesOf = nullptr;
    SC_Game_Release(c->lastGame);
    c->lastGame = nullptr;
    return SC_OK;
}

SC_Error_t SC_UsersController_SetSearchLimit(SC_UsersController* c, int32_t limit) {
    // At least 1, because pageOf falls back on this value and with 0 the next range would stay
    // where it is.
    if (!c || limit < 1) return SC_INVALID_ARGUMENT;
    c->searchLimit = limit;
    return SC_OK;
}
int32_t SC_UsersController_GetSearchLimit(SC_UsersController* c) { return c->searchLimit; }
// The number is stored unchecked; SC_UsersController_SearchByLogin treats 1 on its own and other
// values alike.
SC_Error_t SC_UsersController_SetLoginSearchOperator(SC_UsersController* c, int32_t op) {
    if (!c) return SC_INVALID_ARGUMENT;
    c->loginOperator = op;
    return SC_OK;
}
int32_t SC_UsersController_GetLoginSearchOperator(SC_UsersController* c) { return c->loginOperator; }
SC_Error_t SC_UsersController_SetSearchesGlobal(SC_UsersController* c, SC_Bool global) {
    if (!c) return SC_INVALID_ARGUMENT;
    // An in-game search needs the game for its condition and its channel. Refusing here leaves the
    // scope as it was.
    if (!global && !SC_Session_GetGameIdentifier(c->base.session)) return SC_INVALID_STATE;
    c->searchesGlobal = global ? 1 : 0;
    return SC_OK;
}
SC_Bool SC_UsersController_GetSearchesGlobal(SC_UsersController* c) { return c->searchesGlobal ? SC_TRUE : SC_FALSE; }

SC_Error_t SC_UsersController_SearchByLogin(SC_UsersController* c, const char* login) {
    if (!c || !login) return SC_INVALID_ARGUMENT;
    // An operator of 1 sends SC_SEARCH_OPERATOR_NONE; with another value the service is asked for
    // logins beginning with the text.
    return search(c, "UserLoginSearch", nullptr, "login",
                  c->loginOperator == 1 ? SC_SEARCH_OPERATOR_NONE : SC_SEARCH_OPERATOR_BEGINS_WITH, login);
}

SC_Error_t SC_UsersController_SearchByEmail(SC_UsersController* c, const char* email) {
    if (!c || !email) return SC_INVALID_ARGUMENT;
    return search(c, "UserEMailSearch", nullptr, "email", SC_SEARCH_OPERATOR_NONE, email);
}

SC_Error_t SC_UsersController_SearchBySocialProvider(SC_UsersController* c, int network) {
    // The network goes from 0 to SC_SOCIAL_NETWORK_COUNT - 1 and is checked before it is used to
    // find the provider's identifier.
    if (!c || network < 0 || network >= SC_SOCIAL_NETWORK_COUNT) return SC_INVALID_ARGUMENT;
    return search(c, "#user_social_provider_search", SC_Session_GetUser(c->base.session), "social_provider_id",
                  SC_SEARCH_OPERATOR_NONE, SC_SocialNetwork_GetIdentifier(network));
}

SC_Error_t SC_UsersController_RequestRecommendedBuddies(SC_UsersController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    // With no field given, the list name and the reference user define the search, apart from the
    // game condition newSpec adds for in-game searches.
    return search(c, "#recommended_buddies", SC_Session_GetUser(c->base.session), nullptr, 0, nullptr);
}

SC_Error_t SC_UsersController_RequestBuddiesPlayingGame(SC_UsersController* c, SC_User* user, SC_Game* game) {
    if (!c || !user || !game) return SC_INVALID_ARGUMENT;
    SC_SearchSpec* spec = nullptr;
    SC_SearchOrder* order = nullptr;
    // Built here and not through newSpec, which for an in-game controller would add a condition on
    // the session's game, while this search is about the game passed in.
    SC_Error_t rc = SC_SearchOrder_New(&order, "login", SC_SEARCH_ORDER_ASCENDING);
    if (rc == SC_OK) rc = SC_SearchSpec_New(&spec, order, 0, 0, "UserGameBuddiesSearch", user);
    SC_SearchOrder_Release(order);
    // Passing a user is what makes startSearch choose the game-buddies table and reader.
    if (rc == SC_OK) rc = startSearch(c, spec, user, game);
    SC_SearchSpec_Release(spec);
    return rc;
}

SC_Error_t SC_UsersController_SearchByLocalAddressBook(SC_UsersController*) { return SC_NOT_SUPPORTED; }

// The searches set no length: a page is then the search limit, so that paging moves on.
static int32_t pageOf(SC_UsersController* c) {
    // With a length of 0 and a limit of 25, successive ranges begin at 0, 25 and 50.
    int32_t length = SC_SearchSpec_GetLength(c->lastSpec);
    return length > 0 ? length : c->searchLimit;
}

SC_Error_t SC_UsersController_LoadNextRange(SC_UsersController* c) {
    if (!c || !c->lastSpec) return SC_INVALID_ARGUMENT;
    int32_t offset = SC_SearchSpec_GetOffset(c->lastSpec);
    int32_t page = pageOf(c);
    // Tested by subtraction, since offset + page could overflow, which is undefined for signed
    // integers. With a page of 25 the highest offset still accepted is 2147483622.
    if (offset > INT32_MAX - page) return SC_OUT_OF_RANGE;
    SC_SearchSpec_SetOffset(c->lastSpec, offset + page);
    // A reference of its own, so the specification outlives a release of lastSpec during the call.
    SC_SearchSpec* spec = SC_SearchSpec_Retain(c->lastSpec);
    SC_Error_t rc = startSearch(c, spec, c->lastBuddiesOf, c->lastGame);
    SC_SearchSpec_Release(spec);
    return rc;
}

SC_Error_t SC_UsersController_LoadPrevRange(SC_UsersController* c) {
    if (!c || !c->lastSpec) return SC_INVALID_ARGUMENT;
    int32_t offset = SC_SearchSpec_GetOffset(c->lastSpec);
    int32_t page = pageOf(c);
    // Stops at 0: with pages of 25, offset 50 becomes 25 and offset 10 becomes 0. From 0 the first
    // page is asked for again.
    SC_SearchSpec_SetOffset(c->lastSpec, offset > page ? offset - page : 0);
    SC_SearchSpec* spec = SC_SearchSpec_Retain(c->lastSpec);
    SC_Error_t rc = startSearch(c, spec, c->lastBuddiesOf, c->lastGame);
    SC_SearchSpec_Release(spec);
    return rc;
}

SC_UserList* SC_UsersController_GetUsers(SC_UsersController* c) {
    SC_PARAM_CHECK(c != NULL);
    // Borrowed, and released by the next search, a cancel or the end of the controller; a caller
    // that needs it longer must retain it.
    return c->users;
}
// With a list this is the number of users on the page held. Otherwise it is the count sent in
// place of a list, 120 for {"users_count":120}.
int32_t SC_UsersController_GetUsersCount(SC_UsersController* c) {
    if (!c) return 0;
    return c->users ? static_cast<int32_t>(SC_UserList_GetUsersCount(c->users)) : c->usersCount;
}
// True whenever no list is held, so it speaks of the limit only after a search has completed with
// SC_OK.
SC_Bool SC_UsersController_IsOverLimit(SC_UsersController* c) {
    if (!c) return SC_FALSE;
    return c->users ? SC_FALSE : SC_TRUE;
}

SC_Error_t SC_Client_CreateUsersController(SC_Client* client, SC_UsersController** out,
                                           SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_UsersController_New(out, SC_Client_GetSession(client), callback, cookie);
}
