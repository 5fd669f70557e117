// The session's current challenge and the client's challenge factories.
#include "sc_challenge.h"
#include "sc_client.h"
#include "sc_session.h"
#include "sc_user.h"

// One current challenge per living session. An entry whose session nobody else holds any more is
// dropped. The session's shared player (SC_User_GetSessionUser) keeps a reference of its own,
// which goes once this one has gone.
namespace {
struct CurrentChallengeEntry {
    SC_Session* session;     // retained
    SC_Challenge* challenge; // retained
};
CurrentChallengeEntry gEntries[8];

void dropUnused() {
    for (CurrentChallengeEntry& e : gEntries) {
        if (!e.session) continue;
        uint32_t registries = SC_User_GetSessionUser(e.session) ? 2 : 1;
        if (SC_Object_GetRetainCount(e.session) <= registries) {
            SC_Challenge* challenge = e.challenge;
            SC_Session* session = e.session;
            e = CurrentChallengeEntry{nullptr, nullptr};
            SC_Challenge_Release(challenge);
            SC_Session_Release(session);
        }
    }
}
} // namespace

SC_Challenge* SC_Session_GetChallenge(SC_Session* session) {
    if (!session) return nullptr;
    dropUnused();
    for (CurrentChallengeEntry& e : gEntries)
        if (e.session == session) return e.challenge;
    return nullptr;
}

SC_Error_t SC_Session_SetChallenge(SC_Session* session, SC_Challenge* challenge) {
    if (!session) return SC_INVALID_ARGUMENT;
    dropUnused();
    CurrentChallengeEntry* slot = nullptr;
    for (CurrentChallengeEntry& e : gEntries) {
        if (e.session == session) {
            slot = &e;
            break;
        }
        if (!e.session && !slot) slot = &e;
    }
    if (!slot) return SC_LIMIT_REACHED;
    SC_Challenge* old = slot->challenge;
    if (!slot->session) slot->session = SC_Session_Retain(session);
    slot->challenge = SC_Challenge_Retain(challenge);
    SC_Challenge_Release(old);
    return SC_OK;
}

SC_Error_t SC_Client_CreateChallengeController(SC_Client* client, SC_ChallengeController** out,
                                               SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ChallengeController_New(out, SC_Client_GetSession(client), callback, cookie);
}

SC_Error_t SC_Client_CreateChallengesController(SC_Client* client, SC_ChallengesController** out,
                                                SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_ChallengesController_New(out, SC_Client_GetSession(client), callback, cookie);
}
