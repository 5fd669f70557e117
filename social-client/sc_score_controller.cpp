// Submitting a score: the score request (POST "/service/games/<game>/scores") and its controller.
#include "sc_client.h"
#include "sc_score.h"
#include "sc_session.h"
#include "sc_request_kit.h"

namespace {

// Sends a score to the service and reads the reply back into the same score object. SubmitScore
// drops any earlier request, keeps the score and starts a new request that holds its own
// references to session and score. The request's table entries then supply the channel, stamp
// player and device on the score, write it, and check the reply. Completion comes back through
// onScoreCompleted, which ends the request on the controller and reports the status to the game.
typedef struct SC_ScoreRequest {
    SC_Request base;
    SC_Session* session;
    SC_Score* score;
} SC_ScoreRequest;

SC_ScoreRequest* scoreRequest(void* r) { return static_cast<SC_ScoreRequest*>(r); }

// The request's own references go first, since SC_Request_ImplDestroy ends the object they are
// stored in.
void scoreRequestDestroy(SC_ScoreRequest* r) {
    SC_Session_Release(r->session);
    SC_Score_Release(r->score);
    SC_Request_ImplDestroy(&r->base);
}

SC_Error_t scoreChannel(SC_Request* base, SC_String** out) {
    SC_String* game = SC_Session_GetGameIdentifier(scoreRequest(base)->session);
    // A session without a game identifier has no channel to post to, so the request fails before
    // anything is built.
    if (!game) return SC_INVALID_STATE;
    return SC_RequestKit_GameChannel(out, game, "/scores");
}

SC_Error_t scoreAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_ScoreRequest* r = scoreRequest(base);
    // The score goes out as the session player's, made on this device, whatever it said before.
    SC_User* owner = SC_Session_GetUser(r->session);
    // Checked before the score is touched: without an identified player the game's object keeps
    // its user and device id.
    if (!SC_User_GetIdentifier(owner)) return SC_NOT_AUTHENTICATED;
    SC_Score_SetUser(r->score, owner);
    SC_Score_SetDeviceId(r->score, SC_Device_GetIdentifier(SC_Session_GetDevice(r->session)));
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "score");
    if (rc == SC_OK) rc = SC_Score_ToJson(r->score, b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

SC_Error_t readScore(void* target, int, SC_JSONParser* parser) {
    // The target is the request, and its score is the very object the game submitted, so the id
    // given by the service shows up there.
    return SC_Score_StartParsing(scoreRequest(target)->score, parser);
}

// Both members are optional because a reply carries either the score or an error object.
const SC_JSONField kScoreDataFields[] = {
    {"score", 0, 0, SC_JSON_TYPE_CUSTOM, readScore},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t scoreParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kScoreDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Stricter than SC_RequestKit_ValidateOkOrCreated: a 200 is refused here, since a submitted score
// must have been created.
SC_Error_t scoreValidate(SC_Request* base) { return base->extStatus == 201 ? SC_OK : SC_UNEXPECTED_STATUS; }

// The entries are matched by position, so their order must follow SC_Request_vmt.
const SC_Request_vmt kScoreRequestVmt = {
    {SC_DESTROY_ENTRY(scoreRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, SC_RequestKit_MethodPost, scoreChannel,
    scoreAppendData, scoreParseData, scoreValidate,
};
SC_TypeInfo kScoreRequestTypeInfo = {"SC_ScoreRequest", nullptr, nullptr};

void onScoreCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_ScoreController*>(context);
    SC_RequestKit_Complete(&c->base, status);
}

// The controller goes in as a plain context pointer without a retain, while session and score are
// retained. The creation hook comes last, once the request's own fields are set. The caller
// receives the reference in *out and has to release it.
SC_Error_t newScoreRequest(SC_Request** out, SC_Session* session, SC_Score* score, SC_ScoreController* c) {
    auto* r = static_cast<SC_ScoreRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_ScoreRequest), &kScoreRequestVmt, &kScoreRequestTypeInfo, onScoreCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->session = SC_Session_Retain(session);
    r->score = SC_Score_Retain(score);
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}

} // namespace

static void SC_ScoreController_Destroy(SC_ScoreController* self) {
    SC_Score_Release(self->score);
    self->score = nullptr;
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_ScoreController_Describe(SC_ScoreController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(ScoreController, SC_ScoreController_Destroy, SC_ScoreController_Describe);

SC_Error_t SC_ScoreController_New(SC_ScoreController** out, SC_Session* session, SC_CompletionCallback_t callback,
                                  void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_ScoreController*>(SC_Object_Alloc(sizeof(SC_ScoreController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ScoreController);
    // This call also runs the creation hook, which is why none follows here. *out is written only
    // on success.
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_ScoreController* SC_ScoreController_Retain(SC_ScoreController* c) {
    return static_cast<SC_ScoreController*>(SC_Object_Retain(c));
}
void SC_ScoreController_Release(SC_ScoreController* c) { SC_Object_Release(c); }

// Dropping the score here does not take it from a request that is still referenced elsewhere, as
// that holds its own reference. The controller can be used for another submit afterwards.
void SC_ScoreController_Cancel(SC_ScoreController* c) {
    if (!c) return;
    SC_RequestController_ReleaseRequest(&c->base);
    SC_Score_Release(c->score);
    c->score = nullptr;
}

// Not retained for the caller; the score stays available after completion until the next submit or
// cancel.
SC_Score* SC_ScoreController_GetScore(SC_ScoreController* c) { return c ? c->score : nullptr; }

SC_Error_t SC_ScoreController_SubmitScore(SC_ScoreController* c, SC_Score* score) {
    if (!c || !score) return SC_INVALID_ARGUMENT;
    // One controller carries one request at a time, so a second submit replaces the first instead
    // of queueing behind it.
    SC_ScoreController_Cancel(c);
    c->score = SC_Score_Retain(score);
    SC_Request* request = nullptr;
    SC_Error_t rc = newScoreRequest(&request, c->base.session, score, c);
    if (rc != SC_OK) return rc;
    rc = SC_RequestController_StartRequest(&c->base, request);
    // Gives back the reference from newScoreRequest whether or not the start worked; from here on
    // the request lives by the references others took.
    SC_Request_Release(request);
    return rc;
}

SC_Error_t SC_Client_CreateScoreController(SC_Client* client, SC_ScoreController** out,
                                           SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ScoreController_New(out, SC_Client_GetSession(client), callback, cookie);
}

SC_Error_t SC_Client_CreateScore(SC_Client* client, SC_Score** out) {
    // The client is only checked; the new score is not tied to it.
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_Score_New(out);
}
