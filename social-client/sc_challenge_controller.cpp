// The challenge controller with its submit request (POST "/service/games/<game>/challenges") and
// update request (PUT ".../challenges/<challenge>").
#include <cstring>

#include "sc_challenge.h"
#include "sc_session.h"
#include "sc_request_kit.h"

namespace {

// Sends the controller's challenge to the service and reads the reply back into the same challenge
// object. A public call checks its rules, changes the challenge and goes through submit, which
// builds a request, makes the challenge the session's current one and starts the request. The
// request kit then calls the functions in kSubmitRequestVmt for method, path and body, and
// onSubmitCompleted at the end. Accept and reject change the challenge before sending, so the old
// state and contestant travel with the request and are put back if it fails.
typedef struct SC_ChallengeSubmitRequest {
    SC_Request base;
    SC_Session* session;     // retained
    SC_String* game;         // the session game, retained
    SC_Challenge* challenge; // retained
    uint8_t update;          // PUT for a challenge the service knows
    // What accept and reject changed, put back when the service refuses.
    uint8_t restoreOnFailure;
    // This and previousContestant mean something only when restoreOnFailure is set.
    int32_t previousState;
    // Holds its own reference, since accepting replaces the contestant in the challenge. Null when
    // there was no contestant.
    SC_User* previousContestant;
} SC_ChallengeSubmitRequest;

// The cast relies on base being the first member of the struct, so base must stay first.
SC_ChallengeSubmitRequest* submitRequest(void* r) { return static_cast<SC_ChallengeSubmitRequest*>(r); }

// Releases what the request retained, then lets the base clean up last.
void submitRequestDestroy(SC_ChallengeSubmitRequest* r) {
    SC_Session_Release(r->session);
    SC_String_Release(r->game);
    SC_Challenge_Release(r->challenge);
    SC_User_Release(r->previousContestant);
    SC_Request_ImplDestroy(&r->base);
}

int submitMethod(SC_Request* base) { return submitRequest(base)->update ? SC_REQUEST_METHOD_PUT : SC_REQUEST_METHOD_POST; }

// Builds the path. For game "g1" a new challenge gives "/service/games/g1/challenges", and an
// update of challenge "c7" adds "/c7". The caller owns the string in out.
SC_Error_t submitChannel(SC_Request* base, SC_String** out) {
    SC_ChallengeSubmitRequest* r = submitRequest(base);
    SC_String* id = SC_Challenge_GetIdentifier(r->challenge);
    // Identifiers go into the path as they are, without escaping, so they are checked first. The
    // session may also have no game at all.
    if (!r->game || !SC_RequestKit_IsSafePathPart(SC_String_GetData(r->game))) return SC_INVALID_STATE;
    if (r->update && (!id || !SC_RequestKit_IsSafePathPart(SC_String_GetData(id)))) return SC_INVALID_ARGUMENT;
    SC_StringBuffer* buffer = nullptr;
    SC_Error_t rc = SC_StringBuffer_New(&buffer, 120, 50);
    if (rc != SC_OK) return rc;
    rc = SC_StringBuffer_Append(buffer, "/service/games/");
    if (rc == SC_OK) rc = SC_StringBuffer_AppendScString(buffer, r->game);
    if (rc == SC_OK) rc = SC_StringBuffer_Append(buffer, "/challenges");
    if (rc == SC_OK && r->update) rc = SC_StringBuffer_Append(buffer, "/");
    if (rc == SC_OK && r->update) rc = SC_StringBuffer_AppendScString(buffer, id);
    if (rc == SC_OK) rc = SC_String_New(out, SC_StringBuffer_CharPtr(buffer));
    // Reached after a failed append as well, so the buffer is freed on each path once it exists.
    SC_StringBuffer_Delete(buffer);
    return rc;
}

// The request user's own score gets its owner and device before it is written.
void completeOwnScore(SC_User* user, SC_Score* score) {
    if (!score) return;
    if (!SC_Score_GetUser(score)) SC_Score_SetUser(score, user);
    if (SC_String* device = SC_User_GetDeviceId(user)) SC_Score_SetDeviceId(score, device);
}

// Wraps the challenge as {"challenge": {...}}. The score of the session's user is completed first,
// because SC_Challenge_ToJson writes whatever the score holds at that moment.
SC_Error_t submitAppendData(SC_Request* base, SC_JSONBuilder* b) {
    SC_ChallengeSubmitRequest* r = submitRequest(base);
    SC_Challenge* c = r->challenge;
    SC_User* me = SC_Session_GetUser(r->session);
    if (!me) return SC_NOT_AUTHENTICATED;
    if (c->contender && SC_User_Equals(c->contender, me)) completeOwnScore(me, c->contenderScore);
    else if (c->contestant && SC_User_Equals(c->contestant, me)) completeOwnScore(me, c->contestantScore);
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "challenge");
    if (rc == SC_OK) rc = SC_Challenge_ToJson(c, b);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// The reply fills the challenge that was sent, so a caller holding it sees the new identifier and
// state without fetching another object.
SC_Error_t readChallenge(void* target, int, SC_JSONParser* parser) {
    return SC_Challenge_StartParsing(submitRequest(target)->challenge, parser);
}

// Neither entry is mandatory, so a reply may carry just a challenge or just an error object.
const SC_JSONField kSubmitDataFields[] = {
    {"challenge", 0, 0, SC_JSON_TYPE_CUSTOM, readChallenge},
    {"error", 1, 0, SC_JSON_TYPE_CUSTOM, SC_Request_ParseErrorObject},
    {nullptr, 0, 0, 0, nullptr},
};

SC_Error_t submitParseData(SC_Request* r, SC_JSONParser* parser) {
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, r, parser, kSubmitDataFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Shared by submit and update; submitMethod and submitChannel tell them apart through the update
// flag.
const SC_Request_vmt kSubmitRequestVmt = {
    {SC_DESTROY_ENTRY(submitRequestDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl, SC_Request_StartParsingResponseImpl, submitMethod, submitChannel, submitAppendData,
    submitParseData, SC_RequestKit_ValidateOkOrCreated,
};
SC_TypeInfo kSubmitRequestTypeInfo = {"SC_ChallengeSubmitRequest", nullptr, nullptr};
SC_TypeInfo kUpdateRequestTypeInfo = {"SC_ChallengeUpdateRequest", nullptr, nullptr};

// Puts the challenge back before SC_RequestKit_Complete passes the status on, so code that runs
// from there already sees the former state and contestant.
void onSubmitCompleted(void* context, SC_Error_t status) {
    auto* c = static_cast<SC_ChallengeController*>(context);
    SC_ChallengeSubmitRequest* r = submitRequest(c->base.request);
    if (status != SC_OK && r && r->restoreOnFailure) {
        // The service did not take the accept or reject: the challenge is as it was.
        r->challenge->state = r->previousState;
        // A null previousContestant clears the field, which is right for an open challenge that
        // had no contestant.
        SC_Challenge_SetContestant(r->challenge, r->previousContestant);
    }
    SC_RequestKit_Complete(&c->base, status);
}

SC_Error_t newSubmitRequest(SC_Request** out, SC_ChallengeController* c) {
    SC_Session* session = c->base.session;
    // An identifier shows that the service knows the challenge. The choice is made once and
    // stored, because the reply to a first submit sets the identifier and a later check would then
    // give another method and path.
    bool update = SC_Challenge_GetIdentifier(c->challenge) != nullptr;
    auto* r = static_cast<SC_ChallengeSubmitRequest*>(SC_RequestKit_NewRequest(
        sizeof(SC_ChallengeSubmitRequest), &kSubmitRequestVmt, update ? &kUpdateRequestTypeInfo : &kSubmitRequestTypeInfo,
        onSubmitCompleted, c, SC_REQUEST_FLAG_HAS_DATA));
    if (!r) return SC_OUT_OF_MEMORY;
    r->update = update;
    r->session = SC_Session_Retain(session);
    // Session, game and challenge are retained, so the request still has them if the controller
    // moves on to another challenge.
    r->game = SC_String_Retain(SC_Session_GetGameIdentifier(session));
    r->challenge = SC_Challenge_Retain(c->challenge);
    SC_Object_CreationHook(r);
    *out = &r->base;
    return SC_OK;
}

// Common way out for each send. The last two arguments count only when restore is true; plain
// submits pass 0 and null.
SC_Error_t submit(SC_ChallengeController* c, bool restore, int32_t previousState, SC_User* previousContestant) {
    if (!c->challenge) return SC_NO_CHALLENGE;
    SC_Request* request = nullptr;
    SC_Error_t rc = newSubmitRequest(&request, c);
    if (rc != SC_OK) return rc;
    // The undo data must be in the request before it is started, because onSubmitCompleted reads
    // it from there.
    if (restore) {
        SC_ChallengeSubmitRequest* r = submitRequest(request);
        r->restoreOnFailure = 1;
        r->previousState = previousState;
        r->previousContestant = SC_User_Retain(previousContestant);
    }
    SC_Session_SetChallenge(c->base.session, c->challenge);
    rc = SC_RequestController_StartRequest(&c->base, request);
    // Drops the reference from newSubmitRequest whether or not the start succeeded.
    SC_Request_Release(request);
    return rc;
}

SC_User* sessionUser(SC_ChallengeController* c) { return SC_Session_GetUser(c->base.session); }

// Sends the session user's accept or reject; a failure to send gives the challenge back its
// state and contestant.
SC_Error_t answer(SC_ChallengeController* c, SC_User* me, SC_Bool accept) {
    SC_Challenge* challenge = c->challenge;
    int32_t previousState = challenge->state;
    // Retained before the change: SC_Challenge_UserWantsToAccept releases the challenge's
    // reference to the old contestant, which could be the last one.
    SC_User* previousContestant = SC_User_Retain(challenge->contestant);
    // Must come before submit, since the body is written from the challenge itself and has to
    // carry the new state.
    SC_Challenge_UserWantsToAccept(challenge, me, accept);
    SC_Error_t rc = submit(c, true, previousState, previousContestant);
    // Covers errors returned by submit at once. Errors that come later, with the reply, are undone
    // in onSubmitCompleted from the copy in the request.
    if (rc != SC_OK) {
        challenge->state = previousState;
        SC_Challenge_SetContestant(challenge, previousContestant);
    }
    SC_User_Release(previousContestant);
    return rc;
}

} // namespace

static void SC_ChallengeController_Destroy(SC_ChallengeController* self) {
    // The request goes first because its completion function gets this controller as context and
    // uses its base.
    SC_RequestController_ReleaseRequest(&self->base);
    SC_Challenge_Release(self->challenge);
    self->challenge = nullptr;
    SC_RequestController_ImplDestroy(&self->base);
}
static int SC_ChallengeController_Describe(SC_ChallengeController* self, char* buffer, size_t size) {
    return SC_RequestController_Describe(&self->base, buffer, size);
}
SC_DEFINE_TYPE(ChallengeController, SC_ChallengeController_Destroy, SC_ChallengeController_Describe);

SC_Error_t SC_ChallengeController_New(SC_ChallengeController** out, SC_Session* session,
                                      SC_CompletionCallback_t callback, void* cookie) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_ChallengeController*>(SC_Object_Alloc(sizeof(SC_ChallengeController)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ChallengeController);
    SC_Error_t rc = SC_RequestKit_InitController(self, &self->base, session, callback, cookie);
    // *out stays untouched when the setup fails.
    if (rc == SC_OK) *out = self;
    return rc;
}

SC_ChallengeController* SC_ChallengeController_Retain(SC_ChallengeController* c) {
    return static_cast<SC_ChallengeController*>(SC_Object_Retain(c));
}
void SC_ChallengeController_Release(SC_ChallengeController* c) { SC_Object_Release(c); }

// Lets go of the request but keeps the challenge, so it can be submitted again.
SC_Error_t SC_ChallengeController_Cancel(SC_ChallengeController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_RequestController_ReleaseRequest(&c->base);
    return SC_OK;
}

SC_Challenge* SC_ChallengeController_GetChallenge(SC_ChallengeController* c) { return c ? c->challenge : nullptr; }

// Also makes the challenge the session's current one, so controller and session agree. Null is
// refused; a set challenge can only be replaced.
SC_Error_t SC_ChallengeController_SetChallenge(SC_ChallengeController* c, SC_Challenge* challenge) {
    if (!c || !challenge) return SC_INVALID_ARGUMENT;
    // Retain comes before release because the same challenge may be set again.
    SC_Challenge_Retain(challenge);
    SC_Challenge_Release(c->challenge);
    c->challenge = challenge;
    return SC_Session_SetChallenge(c->base.session, challenge);
}

// If the new challenge is refused, for example for a stake above the balance, the controller keeps
// the one it had.
SC_Error_t SC_ChallengeController_CreateChallenge(SC_ChallengeController* c, SC_Money* stake, SC_User* contestant,
                                                  int32_t mode, int32_t level) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_Challenge* challenge = nullptr;
    SC_Error_t rc = SC_Challenge_NewForSession(c->base.session, stake, contestant, mode, level, &challenge);
    if (rc != SC_OK) return rc;
    rc = SC_ChallengeController_SetChallenge(c, challenge);
    // The controller took its own reference in SC_ChallengeController_SetChallenge; this gives
    // back the one from creation.
    SC_Challenge_Release(challenge);
    return rc;
}

SC_Error_t SC_ChallengeController_AcceptChallenge(SC_ChallengeController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_Challenge* challenge = c->challenge;
    if (!challenge) return SC_NO_CHALLENGE;
    SC_User* me = sessionUser(c);
    if (!me) return SC_NOT_AUTHENTICATED;
    SC_Money* stake = SC_Challenge_GetStake(challenge);
    // The stake is checked before playability: with a stake of 500 and a balance of 300 the answer
    // is SC_BALANCE_TOO_LOW even if the challenge is not playable. A missing or zero stake skips
    // the balance.
    if (stake && SC_Money_GetAmount(stake) > 0 && SC_Money_GetAmount(SC_User_GetBalance(me)) < SC_Money_GetAmount(stake))
        return SC_BALANCE_TOO_LOW;
    if (!SC_Challenge_IsPlayableForUser(challenge, me)) return SC_CHALLENGE_NOT_PLAYABLE;
    return answer(c, me, SC_TRUE);
}

SC_Error_t SC_ChallengeController_RejectChallenge(SC_ChallengeController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    SC_Challenge* challenge = c->challenge;
    if (!challenge) return SC_NO_CHALLENGE;
    SC_User* me = sessionUser(c);
    // Only a challenge assigned to this very user can be rejected; an open one cannot. A missing
    // session user gives the same error, where accept returns SC_NOT_AUTHENTICATED.
    if (!me || challenge->state != SC_CHALLENGE_STATE_ASSIGNED || !challenge->contestant ||
        !SC_User_Equals(challenge->contestant, me))
        return SC_CHALLENGE_NOT_REJECTABLE;
    return answer(c, me, SC_FALSE);
}

SC_Error_t SC_ChallengeController_SubmitChallengeScore(SC_ChallengeController* c, SC_Score* score) {
    if (!c || !score) return SC_INVALID_ARGUMENT;
    SC_Challenge* challenge = c->challenge;
    if (!challenge) return SC_NO_CHALLENGE;
    // Tested before anything is changed, so a score of the wrong mode leaves score and challenge
    // as they were.
    if (SC_Challenge_GetMode(challenge) != SC_Score_GetMode(score)) return SC_CHALLENGE_MODE_MISMATCH;
    SC_User* me = sessionUser(c);
    if (!me) return SC_NOT_AUTHENTICATED;
    SC_User* owner = SC_Score_GetUser(score);
    // A score without an owner becomes the session user's. SC_Challenge_SetChallengeResult needs
    // the owner to pick the side and refuses a score without one.
    if (!owner) SC_Score_SetUser(score, me);
    else if (!SC_User_Equals(owner, me)) return SC_INVALID_ARGUMENT;
    // Fills in the device only when the score has none and the user has one; a device already on
    // the score stays.
    if (!SC_Score_GetDeviceId(score) && SC_User_GetDeviceId(me)) SC_Score_SetDeviceId(score, SC_User_GetDeviceId(me));
    // Fails when both places belong to other players, and then nothing is sent.
    SC_Error_t rc = SC_Challenge_SetChallengeResult(challenge, score);
    if (rc != SC_OK) return rc;
    return submit(c, false, 0, nullptr);
}

// Sends the challenge as it stands: a POST while it has no identifier, a PUT afterwards. A missing
// challenge is reported by submit as SC_NO_CHALLENGE.
SC_Error_t SC_ChallengeController_SubmitChallenge(SC_ChallengeController* c) {
    if (!c) return SC_INVALID_ARGUMENT;
    return submit(c, false, 0, nullptr);
}
