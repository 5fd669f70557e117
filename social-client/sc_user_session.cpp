// The session's player as a user object.
#include "sc_session.h"
#include "sc_user.h"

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
