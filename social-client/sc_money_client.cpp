// Money values handed out by the client and the session.
#include "sc_client.h"
#include "sc_money.h"
#include "sc_session.h"

SC_Error_t SC_Client_CreateMoney(SC_Client* client, SC_Money** out, int32_t amount) {
    if (!client || !out) return SC_INVALID_ARGUMENT;
    return SC_Money_New(out, amount, SC_Client_GetCurrency(client));
}

SC_Error_t SC_Money_NewChallengeStakes(SC_Session* session, SC_MoneyList** out) {
    if (!session || !out) return SC_INVALID_ARGUMENT;
    SC_MoneyList* list = nullptr;
    if (SC_MoneyList_New(&list, 6, 1) != SC_OK) return SC_OUT_OF_MEMORY;
    const int32_t* amounts = nullptr;
    unsigned int count = SC_Session_GetChallengeStakes(session, &amounts);
    SC_SessionUser* player = SC_Session_GetUser(session);
    SC_String* currency = nullptr;
    SC_Error_t rc = SC_OK;
    if (player && player->balanceCurrency && SC_String_New(&currency, player->balanceCurrency) != SC_OK)
        rc = SC_OUT_OF_MEMORY;
    for (unsigned int i = 0; i < count && rc == SC_OK; ++i) {
        SC_Money* money = nullptr;
        rc = SC_Money_New(&money, amounts[i], currency);
        if (rc == SC_OK) rc = SC_MoneyList_Append(list, money);
        SC_Money_Release(money);
    }
    SC_String_Release(currency);
    if (rc != SC_OK) {
        SC_MoneyList_Release(list);
        return rc;
    }
    *out = list;
    return SC_OK;
}
