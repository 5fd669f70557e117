// The session's player as a user object.
#include "sc_session.h"
#include "sc_user.h"

// Gives the session's player as an SC_User, either as a new object or as one shared per session.
// SC_User_NewFromSession hands its caller the reference and writes *out only on success.
// SC_User_GetSessionUser keeps its users in gEntries, returns them without adding a reference, and
// rewrites one when the session's player has another identifier. Without a player identifier the
// first fails, while the second returns the user as it is.
SC_Error_t SC_User_NewFromSession(SC_User** out, SC_Session* session) {
    if (!out || !session) return SC_INVALID_ARGUMENT;
    SC_SessionUser* player = SC_Session_GetUser(session);
    if (!player || !player->identifier) return SC_NOT_AUTHENTICATED;
    SC_User* user = nullptr;
    SC_Error_t error = SC_User_New(&user);
    if (error == SC_OK) error = SC_User_SetIdentifier(user, player->identifier);
    if (error == SC_OK && player->login) error = SC_User_SetLogin(user, player->login);
    if (error == SC_OK && player->deviceId) error = SC_User_SetDeviceId(user, player->deviceId);
    if (error == SC_OK && player->hasBalance) {
        SC_String* currency = nullptr;
        // A missing currency is no error: the amount is then made with a null currency.
        if (player->balanceCurrency && SC_String_New(&currency, player->balanceCurrency) != SC_OK)
            error = SC_OUT_OF_MEMORY;
        SC_Money* balance = nullptr;
        if (error == SC_OK) error = SC_Money_New(&balance, player->balanceAmount, currency);
        SC_String_Release(currency);
        if (error == SC_OK) SC_User_SetBalance(user, balance);
        SC_Money_Release(balance);
    }
    if (error != SC_OK) {
        SC_User_Release(user);
        return error;
    }
    *out = user;
    return SC_OK;
}

// One user per living session. An entry whose session nobody else holds any more is dropped.
namespace {
struct SessionUserEntry {
    SC_Session* session; // retained
    SC_User* user;       // retained
};
SessionUserEntry gEntries[8];

void dropUnused() {
    for (SessionUserEntry& e : gEntries) {
        // A count of 1 is the table's own reference.
        if (e.session && SC_Object_GetRetainCount(e.session) <= 1) {
            SC_User_Release(e.user);
            SC_Session_Release(e.session);
            e = SessionUserEntry{nullptr, nullptr};
        }
    }
}

void refresh(SC_User* user, SC_Session* session) {
    SC_SessionUser* player = SC_Session_GetUser(session);
    if (!player || !player->identifier) return;
    SC_String* id = SC_User_GetIdentifier(user);
    // While the identifier stays the same, nothing in the user is rewritten.
    if (id && PAL_StrCmp(SC_String_GetData(id), player->identifier) == 0) return;
    SC_User* fresh = nullptr;
    // The new player's data is gathered before the user is touched, so a failure here leaves it
    // unchanged.
    if (SC_User_NewFromSession(&fresh, session) != SC_OK) return;
    SC_User_SetIdentifier(user, player->identifier);
    SC_User_SetLogin(user, player->login);
    SC_User_SetDeviceId(user, player->deviceId);
    if (fresh->balance) SC_User_SetBalance(user, fresh->balance);
    SC_User_Release(fresh);
}
} // namespace

SC_User* SC_User_GetSessionUser(SC_Session* session) {
    if (!session) return nullptr;
    dropUnused();
    SessionUserEntry* freeEntry = nullptr;
    for (SessionUserEntry& e : gEntries) {
        if (e.session == session) {
            refresh(e.user, session);
            return e.user;
        }
        if (!e.session && !freeEntry) freeEntry = &e;
    }
    // With eight living sessions in the table, a ninth gets null.
    if (!freeEntry) return nullptr;
    SC_User* user = nullptr;
    if (SC_User_New(&user) != SC_OK) return nullptr;
    freeEntry->session = SC_Session_Retain(session);
    freeEntry->user = user;
    // Without a player yet the user stays bare, and a later call fills it in.
    refresh(user, session);
    return user;
}
