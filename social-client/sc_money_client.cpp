// Money values handed out by the client.
#include "sc_client.h"
#include "sc_money.h"

SC_Error_t SC_Client_CreateMoney(SC_Client* client, SC_Money** out, int32_t amount) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_Money_New(out, amount, SC_Client_GetCurrency(client));
}
