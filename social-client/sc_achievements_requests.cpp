// The two achievement requests: load a user's achievements, submit one achievement.
#include <string>

#include "sc_achievements_controller.h"
#include "sc_award_json_array.h"
#include "sc_session.h"
#include "sc_request_kit.h"

// Source name handed to the log macro in submitValidate.
static const char kSubmitSource[] = "sc_achievements_submit_request.c";

namespace {

// Builds the path both requests use. A game identifier of "abc" gives
// "/service/games/abc/achievements". The caller owns the new string, and a session without a game
// identifier gives SC_INVALID_STATE.
SC_Error_t achievementsChannel(SC_Session* session, SC_String** out) {
    SC_String* game = SC_Session_GetGameIdentifier(session);
    if (!game) return SC_INVALID_STATE;
    std::string channel = std::string("/service/games/") + SC_String_GetData(game) + "/achievements";
    return SC_String_New(out, channel.c_str());
}

// ---- Load ------------------------------------------------------------------------------------------

typedef struct SC_AchievementsLoadRequest {
    // Must stay the first member: loadRequest turns a pointer to the base straight into a pointer
    // to the whole request.
    SC_Request base;
    SC_Session* session;
    SC_AwardsBundle* bundle;
    SC_String* userIdentifier; // or null: the session user
    // Raw entries as they come in, possibly incomplete or for unknown awards. Only loadValidate
    // decides what moves on to the achievements list.
    SC_AchievementList* parsed;
    SC_AchievementList* achievements; // after a successful reply
    // Tells a reply with an empty list, which is valid, from one with no list at all.
    bool sawList;
} SC_AchievementsLoadRequest;

SC_AchievementsLoadRequest* loadRequest(void* r) { return static_cast<SC_AchievementsLoadRequest*>(r); }

// Also called by SC_AchievementsLoadRequest_New on a half-built request, so some of these members
// may still be null.
void loadDestroy(SC_AchievementsLoadRequest* r) {
    SC_Session_Release(r->session);
    SC_AwardsBundle_Release(r->bundle);
    SC_String_Release(r->userIdentifier);
    SC_AchievementList_Release(r->parsed);
    SC_AchievementList_Release(r->achievements);
    SC_Request_ImplDestroy(&r->base);
}

SC_Error_t loadChannel(SC_Request* r, SC_String** out) { return achievementsChannel(loadRequest(r)->session, out); }

// Writes {"achievement":{"achievable_list_id":...},"user_id":...}. Both values are looked up
// before the builder is touched, and after that the first failing step stops the rest and its
// error is returned.
SC_Error_t loadAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_AchievementsLoadRequest* r = loadRequest(base);
    const char* user = r->userIdentifier ? SC_String_GetData(r->userIdentifier) : SC_Session_GetUserIdentifier(r->session);
    SC_String* list = SC_AwardsBundle_GetIdentifier(r->bundle);
    if (!user || !list) return SC_INVALID_STATE; // nothing to ask for: send nothing
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "achievement");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(b, "achievable_list_id", list);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "user_id", user);
    return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
}

// The achievement joins the list before its fields are parsed, so an entry that breaks off halfway
// is still found by loadValidate, which checks parsedWhole.
SC_Error_t onElementAchievement(void* target, int, SC_JSONParser* parser) {
    SC_AchievementsLoadRequest* r = loadRequest(target);
    SC_Achievement* a = nullptr;
    SC_Error_t rc = SC_Achievement_NewForParsing(&a);
    if (rc != SC_OK) return rc;
    rc = SC_AchievementList_Append(r->parsed, a);
    // The list now keeps the object alive, which is why it can still be used on the next line. If
    // the append failed, this frees it and it is not touched again.
    SC_Achievement_Release(a);
    return rc == SC_OK ? SC_Achievement_StartParsing(a, parser, SC_FALSE) : rc;
}

// Each array element is an object that wraps the real data under an "achievement" key.
const SC_JSONField kElementFields[] = {
    {"achievement", 0, 0, SC_JSON_TYPE_CUSTOM, onElementAchievement},
    {nullptr, 0, 0, 0, nullptr},
};

// Called by the array reader for its elements. The binding is not kept here, so DELETE_ON_POP
// leaves its disposal to the parser.
SC_Error_t newElement(void* target, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, target, parser, kElementFields,
                                    SC_JSON_BINDING_STARTS_INSIDE | SC_JSON_BINDING_STRICT |
                                        SC_JSON_BINDING_DELETE_ON_POP);
}

// Notes that the list was present before reading it, so an empty array still counts as a list. The
// request itself is passed on as the target for the elements.
SC_Error_t onAchievements(void* target, int, SC_JSONParser* parser) {
    SC_AchievementsLoadRequest* r = loadRequest(target);
    r->sawList = true;
    return SC_ObjectArrayReader_Push(parser, newElement, target);
}

const SC_JSONField kLoadDataFields[] = {
    {"achievements", 0, 0, SC_JSON_TYPE_CUSTOM, onAchievements},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t loadParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kLoadDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Turns the parsed entries into the public result. The new list is built aside and swapped in only
// when every entry has passed, so a bad reply leaves the earlier achievements as they were.
SC_Error_t loadValidate(SC_Request* base) {
    SC_AchievementsLoadRequest* r = loadRequest(base);
    if (base->extStatus != 200) return SC_UNEXPECTED_STATUS;
    if (!r->sawList) return SC_INVALID_RESPONSE;
    SC_AchievementList* list = nullptr;
    SC_Error_t rc = SC_AchievementList_New(&list, 10, 10);
    if (rc != SC_OK) return rc;
    unsigned int n = SC_AchievementList_GetAchievementsCount(r->parsed);
    for (unsigned int i = 0; rc == SC_OK && i < n; ++i) {
        SC_Achievement* a = SC_AchievementList_GetAchievement(r->parsed, i);
        // One incomplete or invalid entry fails the whole reply, while a valid entry without an
        // award is merely skipped. Three valid entries, one of them for an unknown award, give a
        // list of two.
        if (!a->parsedWhole || SC_Achievement_Validate(a, r->bundle) != SC_OK) rc = SC_INVALID_RESPONSE;
        else if (a->award) rc = SC_AchievementList_Append(list, a); // awards we do not hold are dropped
    }
    if (rc != SC_OK) {
        SC_AchievementList_Release(list);
        return rc;
    }
    // Releases the result of an earlier validation, if there was one, before the new list takes
    // its place.
    SC_AchievementList_Release(r->achievements);
    r->achievements = list;
    return SC_OK;
}

// The entries are positional and must follow the order of SC_Request_vmt. This request goes out as
// a GET, yet it still has a body from loadAppendData.
const SC_Request_vmt kLoadVmt = {
    {SC_DESTROY_ENTRY(loadDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodGet, loadChannel, loadAppendData,
    loadParseData, loadValidate,
};
SC_TypeInfo kLoadTypeInfo = {"SC_AchievementsLoadRequest", nullptr, nullptr};

// ---- Submit ----------------------------------------------------------------------------------------

typedef struct SC_AchievementsSubmitRequest {
    // Must stay first, for the same reason as in the load request: submitRequest casts the base
    // pointer.
    SC_Request base;
    SC_Session* session;
    // The caller's own object, retained and not copied, so takeReply changes what the caller sees.
    SC_Achievement* achievement;
    SC_Achievement* reply; // what the service sent back
} SC_AchievementsSubmitRequest;

SC_AchievementsSubmitRequest* submitRequest(void* r) { return static_cast<SC_AchievementsSubmitRequest*>(r); }

void submitDestroy(SC_AchievementsSubmitRequest* r) {
    SC_Session_Release(r->session);
    SC_Achievement_Release(r->achievement);
    SC_Achievement_Release(r->reply);
    SC_Request_ImplDestroy(&r->base);
}

SC_Error_t submitChannel(SC_Request* r, SC_String** out) { return achievementsChannel(submitRequest(r)->session, out); }

// Wraps the achievement's own JSON in an object under "achievement", the same key the reply is
// read from.
SC_Error_t submitAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "achievement");
    if (rc == SC_OK) rc = SC_Achievement_ToJson(submitRequest(base)->achievement, b, SC_FALSE);
    return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
}

// If the key appears more than once, the last one wins. The old reply is released and the pointer
// cleared first, so a failed allocation cannot leave a dangling pointer for submitDestroy.
SC_Error_t onReplyAchievement(void* target, int, SC_JSONParser* parser) {
    SC_AchievementsSubmitRequest* r = submitRequest(target);
    SC_Achievement_Release(r->reply);
    r->reply = nullptr;
    SC_Error_t rc = SC_Achievement_NewForParsing(&r->reply);
    return rc == SC_OK ? SC_Achievement_StartParsing(r->reply, parser, SC_FALSE) : rc;
}

const SC_JSONField kSubmitDataFields[] = {
    {"achievement", 0, 0, SC_JSON_TYPE_CUSTOM, onReplyAchievement},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t submitParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kSubmitDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// The service's copy names the achievement (identifiers) but never lowers what the player holds.
SC_Error_t takeReply(SC_Achievement* a, SC_Achievement* reply) {
    // A missing or incomplete reply is not an error: the submission was accepted by its status,
    // and the local achievement just stays as it is.
    if (!reply || !reply->parsedWhole) return SC_OK;
    SC_Error_t rc = SC_OK;
    if (reply->identifier) rc = SC_Achievement_SetIdentifier(a, SC_String_GetData(reply->identifier));
    if (rc == SC_OK && reply->userIdentifier) {
        SC_String_Release(a->userIdentifier);
        a->userIdentifier = SC_String_Retain(reply->userIdentifier);
    }
    // The value moves only upwards, and only to a counter value the award allows. With 5 held, a
    // valid reply of 8 gives 8, while a reply of 3 or 5 changes neither the value nor the date.
    if (rc == SC_OK && a->award && reply->value > a->value && SC_Award_IsValidCounterValue(a->award, reply->value)) {
        a->value = reply->value;
        if (reply->date) rc = SC_Achievement_SetDate(a, SC_String_GetData(reply->date));
    }
    return rc;
}

// Accepts both 200 and 201. The status is checked first, so a rejected submission never alters the
// achievement.
SC_Error_t submitValidate(SC_Request* base) {
    SC_AchievementsSubmitRequest* r = submitRequest(base);
    if (base->extStatus != 200 && base->extStatus != 201) {
        PAL_LOG_ERROR(kSubmitSource, "AchievementsSubmitRequest: Request status is neither 200 nor 201");
        return SC_UNEXPECTED_STATUS;
    }
    return takeReply(r->achievement, r->reply);
}

const SC_Request_vmt kSubmitVmt = {
    {SC_DESTROY_ENTRY(submitDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodPost, submitChannel,
    submitAppendData, submitParseData, submitValidate,
};
SC_TypeInfo kSubmitTypeInfo = {"SC_AchievementsSubmitRequest", nullptr, nullptr};

} // namespace

// A null user identifier means the session user, who is looked up only when the body is written.
// The identifier is copied into a string of the request's own.
SC_Error_t SC_AchievementsLoadRequest_New(SC_Request** out, SC_Session* session, SC_AwardsBundle* bundle,
                                          const char* userIdentifier, SC_RequestCallback_t callback, void* context) {
    if (!out || !session || !bundle) return SC_INVALID_ARGUMENT;
    auto* r = static_cast<SC_AchievementsLoadRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_AchievementsLoadRequest), &kLoadVmt, &kLoadTypeInfo, callback, context, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->session = SC_Session_Retain(session);
    r->bundle = SC_AwardsBundle_Retain(bundle);
    SC_Error_t rc = SC_AchievementList_New(&r->parsed, 10, 10);
    if (rc == SC_OK && userIdentifier) rc = SC_String_New(&r->userIdentifier, userIdentifier);
    // The request is not yet published through out, so it is destroyed directly and the caller's
    // pointer stays unchanged.
    if (rc != SC_OK) {
        loadDestroy(r);
        return rc;
    }
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}

// Null until loadValidate has accepted a reply. The list belongs to the request, so a caller must
// retain it to keep it beyond the request's life. The request must be one made by
// SC_AchievementsLoadRequest_New, as the cast is unchecked.
SC_AchievementList* SC_AchievementsLoadRequest_GetAchievements(SC_Request* request) {
    return request ? loadRequest(request)->achievements : nullptr;
}

// Nothing can fail once the request is allocated, since the session and achievement are only
// retained, so no cleanup path is needed here.
SC_Error_t SC_AchievementsSubmitRequest_New(SC_Request** out, SC_Session* session, SC_Achievement* achievement,
                                            SC_RequestCallback_t callback, void* context) {
    if (!out || !session || !achievement) return SC_INVALID_ARGUMENT;
    auto* r = static_cast<SC_AchievementsSubmitRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_AchievementsSubmitRequest), &kSubmitVmt, &kSubmitTypeInfo, callback, context, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->session = SC_Session_Retain(session);
    r->achievement = SC_Achievement_Retain(achievement);
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}
