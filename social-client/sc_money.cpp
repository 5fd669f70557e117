// Money: amount and currency, with its reading table and writer.
#include <climits>

#include "sc_money.h"

// Holds an amount together with a currency string and moves both in and out of JSON. A money
// created without a currency gets this default at once, while one whose currency is cleared later
// keeps null and falls back to the default only when written. Parsing fills an existing object
// through a field table whose setter uses the same SetCurrency as other callers. Amounts are plain
// 32-bit integers, and comparing them does not look at the currency.
static const char kDefaultCurrency[] = "SLD";

static void SC_Money_Destroy(SC_Money* self) {
    SC_String_Release(self->currency);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Money, SC_Money_Destroy, SC_Object_ImplDescribe);

// Makes a new string on each call. The caller owns it and must release it; null means it could not
// be created.
SC_String* SC_Money_DefaultCurrency() {
    SC_String* text = nullptr;
    return SC_String_New(&text, kDefaultCurrency) == SC_OK ? text : nullptr;
}
SC_String* SC_Money_ApplicationCurrency() { return SC_Money_DefaultCurrency(); }

// A given currency is shared by adding a reference, not copied. A null one is replaced by a fresh
// default string, which this money then owns.
SC_Error_t SC_Money_New(SC_Money** out, int32_t amount, SC_String* currency) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Money*>(SC_Object_Alloc(sizeof(SC_Money)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Money);
    self->amount = amount;
    if (currency) {
        self->currency = SC_String_Retain(currency);
    } else {
        self->currency = SC_Money_DefaultCurrency();
        if (!self->currency) {
            // Freed directly, skipping SC_Money_Destroy, since there is no currency to release.
            SC_Object_ImplDestroy(self);
            return SC_OUT_OF_MEMORY;
        }
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Money* SC_Money_Retain(SC_Money* money) { return static_cast<SC_Money*>(SC_Object_Retain(money)); }
void SC_Money_Release(SC_Money* money) { SC_Object_Release(money); }

int32_t SC_Money_GetAmount(SC_Money* money) {
    SC_PARAM_CHECK(money != NULL);
    return money->amount;
}
// Returns a borrowed pointer. Null can mean a null money or one whose currency was cleared.
SC_String* SC_Money_GetCurrency(SC_Money* money) { return money ? money->currency : nullptr; }

// Puts a new string in place instead of editing the old one, so other holders of a shared currency
// see no change. The old one is released only after the copy succeeded; a null text clears the
// field.
SC_Error_t SC_Money_SetCurrency(SC_Money* money, const char* text) {
    if (!money) return SC_INVALID_ARGUMENT;
    SC_String* copy = nullptr;
    if (text && SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(money->currency);
    money->currency = copy;
    return SC_OK;
}

// Returns the clamped difference, not just -1, 0 or 1: 700 against 500 gives 200. Two null
// pointers count as equal because identity is tested before the null checks.
int32_t SC_Money_Compare(SC_Money* a, SC_Money* b) {
    if (a == b) return 0;
    SC_PARAM_CHECK(a != NULL);
    SC_PARAM_CHECK(b != NULL);
    // The difference of two 32-bit amounts can leave the 32-bit range: keep its sign.
    int64_t difference = int64_t(a->amount) - int64_t(b->amount);
    // For example, 2000000000 against -2000000000 differs by 4000000000 and returns 2147483647. A
    // plain cast could turn that into a negative number and reverse the order.
    if (difference > INT32_MAX) return INT32_MAX;
    if (difference < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(difference);
}

namespace {
enum { kCurrency = 0, kAmount = 1 };

// The field number decides how value is read: as an int32_t for the amount, as a C string
// otherwise. The types in objectFields must therefore agree with these casts.
SC_Error_t setValue(void* target, int field, const void* value) {
    auto* money = static_cast<SC_Money*>(target);
    if (field == kAmount) {
        money->amount = *static_cast<const int32_t*>(value);
        return SC_OK;
    }
    return SC_Money_SetCurrency(money, static_cast<const char*>(value));
}

// Both members are marked mandatory. The null name ends the table.
const SC_JSONField objectFields[] = {
    {"currency", kCurrency, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"amount", kAmount, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setValue},
    {nullptr, 0, 0, 0, nullptr},
};
} // namespace

SC_Error_t SC_Money_StartParsing(SC_Money* money, SC_JSONParser* parser) {
    if (!money || !parser) return SC_INVALID_ARGUMENT;
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, money, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// An amount of 500 with a cleared currency gives {"amount": 500, "currency": "SLD"}; the object
// itself keeps its null currency.
SC_Error_t SC_Money_ToJson(SC_Money* money, SC_JSONBuilder* builder) {
    if (!money || !builder) return SC_INVALID_ARGUMENT;
    SC_Error_t error = SC_JSONBuilder_StartObject(builder);
    if (error == SC_OK) error = SC_JSONBuilder_AddInt(builder, "amount", money->amount);
    // A money whose currency was cleared is written in the default currency.
    if (error == SC_OK)
        error = money->currency ? SC_JSONBuilder_AddScString(builder, "currency", money->currency)
                                : SC_JSONBuilder_AddString(builder, "currency", kDefaultCurrency);
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
    return error;
}
