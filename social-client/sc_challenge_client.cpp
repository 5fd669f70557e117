// The client's challenge factories: a new challenge of the session's player, and the challenge
// controllers.
#include "sc_challenge.h"
#include "sc_client.h"
#include "sc_session.h"
#include "sc_user.h"

// Builds a new challenge with the session's user as contender, and creates the challenge
// controllers for a client's session. The client functions check their own pointers, fetch the
// session and pass the rest on. The money and login rules sit in SC_Challenge_NewForSession, which
// the challenge controller calls as well, so both ways of creating a challenge obey the same
// rules. Nothing is sent to the service here.
SC_Error_t SC_Challenge_NewForSession(SC_Session* session, SC_Money* stake, SC_User* contestant, int32_t mode,
                                      int32_t level, SC_Challenge** out) {
    if (!session || !stake || !out) return SC_INVALID_ARGUMENT;
    // A negative stake would pay the contender.
    if (SC_Money_GetAmount(stake) < 0) return SC_INVALID_ARGUMENT;
    if (SC_Session_GetState(session) != SC_SESSION_AUTHENTICATED) return SC_NOT_AUTHENTICATED;
    SC_User* me = SC_Session_GetUser(session);
    // Amounts are compared as numbers: a zero stake is always covered, a negative balance covers
    // no other stake.
    int32_t amount = SC_Money_GetAmount(stake);
    // With a balance of 300, a stake of 500 is refused and a stake of 300 passes.
    if (amount > 0 && amount > SC_Money_GetAmount(SC_User_GetBalance(me))) return SC_BALANCE_TOO_LOW;
    SC_Challenge* challenge = nullptr;
    SC_Error_t rc = SC_Challenge_New(&challenge, stake);
    if (rc != SC_OK) return rc;
    // The results of the setters are not checked because they fail only for a null challenge,
    // which is ruled out here.
    SC_Challenge_SetContender(challenge, me);
    if (contestant) SC_Challenge_SetContestant(challenge, contestant);
    SC_Challenge_SetMode(challenge, mode);
    SC_Challenge_SetLevel(challenge, level);
    *out = challenge;
    return SC_OK;
}

// Null stake and out are caught by SC_Challenge_NewForSession, so only the client needs a check
// here.
SC_Error_t SC_Client_CreateChallenge(SC_Client* client, SC_Money* stake, SC_User* contestant, int32_t mode,
                                     int32_t level, SC_Challenge** out) {
    if (!client) return SC_INVALID_ARGUMENT;
    return SC_Challenge_NewForSession(SC_Client_GetSession(client), stake, contestant, mode, level, out);
}

SC_Error_t SC_Client_CreateChallengeController(SC_Client* client, SC_ChallengeController** out,
                                               SC_CompletionCallback_t callback, void* cookie) {
    // Both pointers are checked before the session is fetched from the client.
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ChallengeController_New(out, SC_Client_GetSession(client), callback, cookie);
}

SC_Error_t SC_Client_CreateChallengesController(SC_Client* client, SC_ChallengesController** out,
                                                SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ChallengesController_New(out, SC_Client_GetSession(client), callback, cookie);
}
