// Money: an amount of the service's coins in a currency.
#pragma once

#include "sc_json.h"
#include "sc_object.h"

typedef struct SC_Money {
    SC_Object header;
    int32_t amount;
    SC_String* currency; // retained; "SLD" when created without one
} SC_Money;
SC_DECLARE_TYPE(Money);

// currency: retained, or null for the default currency.
SC_Error_t SC_Money_New(SC_Money** out, int32_t amount, SC_String* currency);
SC_Money* SC_Money_Retain(SC_Money* money);
void SC_Money_Release(SC_Money* money);
int32_t SC_Money_GetAmount(SC_Money* money);
SC_String* SC_Money_GetCurrency(SC_Money* money);
// Copies the text; null clears the currency (such a money is written in the default currency).
SC_Error_t SC_Money_SetCurrency(SC_Money* money, const char* text);
// 0 for the same object; otherwise negative, 0 or positive as a's amount is below, equal to or
// above b's (the difference, held within the 32-bit range). Currencies are not compared.
int32_t SC_Money_Compare(SC_Money* a, SC_Money* b);
// New strings "SLD" owned by the caller, or null.
SC_String* SC_Money_ApplicationCurrency();
SC_String* SC_Money_DefaultCurrency();
// The next JSON object fills the money: "currency" and "amount" are both required.
SC_Error_t SC_Money_StartParsing(SC_Money* money, SC_JSONParser* parser);
// {"amount": n, "currency": text}
SC_Error_t SC_Money_ToJson(SC_Money* money, SC_JSONBuilder* builder);

struct SC_Client;
// A money of the amount in the client's currency.
SC_Error_t SC_Client_CreateMoney(SC_Client* client, SC_Money** out, int32_t amount);
