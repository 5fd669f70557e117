// Social credentials and the social network table.
#include "sc_social_credentials.h"

static void SC_SocialCredentials_Destroy(SC_SocialCredentials* self) {
    SC_SocialCredentials_Reset(self);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(SocialCredentials, SC_SocialCredentials_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_SocialCredentials_New(SC_SocialCredentials** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_SocialCredentials*>(SC_Object_Alloc(sizeof(SC_SocialCredentials)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, SocialCredentials);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_SocialCredentials* SC_SocialCredentials_Retain(SC_SocialCredentials* credentials) {
    return static_cast<SC_SocialCredentials*>(SC_Object_Retain(credentials));
}
void SC_SocialCredentials_Release(SC_SocialCredentials* credentials) { SC_Object_Release(credentials); }

// Retains before releasing, so storing the string a field already holds can't destroy it when that
// field has the last reference. Null clears the field. The setters and Reset all go through here.
static void replace(SC_String** field, SC_String* value) {
    SC_String_Retain(value);
    SC_String_Release(*field);
    *field = value;
}

void SC_SocialCredentials_SetToken(SC_SocialCredentials* c, SC_String* token) {
    SC_PARAM_CHECK(c != NULL);
    replace(&c->token, token);
}
void SC_SocialCredentials_SetTokenSecret(SC_SocialCredentials* c, SC_String* tokenSecret) {
    SC_PARAM_CHECK(c != NULL);
    replace(&c->tokenSecret, tokenSecret);
}
void SC_SocialCredentials_SetUid(SC_SocialCredentials* c, SC_String* uid) {
    SC_PARAM_CHECK(c != NULL);
    replace(&c->uid, uid);
}
SC_String* SC_SocialCredentials_GetToken(SC_SocialCredentials* c) { return c ? c->token : nullptr; }
SC_String* SC_SocialCredentials_GetTokenSecret(SC_SocialCredentials* c) { return c ? c->tokenSecret : nullptr; }
SC_String* SC_SocialCredentials_GetUid(SC_SocialCredentials* c) { return c ? c->uid : nullptr; }

// Clears the three strings only. fromServer keeps its value, so an object reused after a reset
// still answers SC_SocialCredentials_IsFromServer as before.
void SC_SocialCredentials_Reset(SC_SocialCredentials* c) {
    SC_PARAM_CHECK(c != NULL);
    replace(&c->token, nullptr);
    replace(&c->tokenSecret, nullptr);
    replace(&c->uid, nullptr);
}
void SC_SocialCredentials_MarkAsReceivedFromServer(SC_SocialCredentials* c) {
    SC_PARAM_CHECK(c != NULL);
    c->fromServer = 1;
}
SC_Bool SC_SocialCredentials_IsFromServer(SC_SocialCredentials* c) {
    SC_PARAM_CHECK(c != NULL);
    return c->fromServer ? SC_TRUE : SC_FALSE;
}

namespace {
enum { kUid = 0, kToken = 1, kTokenSecret = 2 };

// Stores one parsed string in the slot picked by the field number from objectFields. The old
// string is released only after the new one exists, so a failure keeps it. Any failure to build
// the string is reported as SC_OUT_OF_MEMORY. The slot takes over the new reference, so no retain
// is needed.
SC_Error_t setText(void* target, int field, const void* value) {
    auto* c = static_cast<SC_SocialCredentials*>(target);
    SC_String* copy = nullptr;
    if (SC_String_New(&copy, static_cast<const char*>(value)) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String** slot = field == kUid ? &c->uid : field == kToken ? &c->token : &c->tokenSecret;
    SC_String_Release(*slot);
    *slot = copy;
    return SC_OK;
}

// None of the keys is mandatory; a missing one leaves its field null.
const SC_JSONField objectFields[] = {
    {"uid", kUid, 0, SC_JSON_TYPE_STRING, setText},
    {"token", kToken, 0, SC_JSON_TYPE_STRING, setText},
    {"token_secret", kTokenSecret, 0, SC_JSON_TYPE_STRING, setText},
    {nullptr, 0, 0, 0, nullptr},
};

// Both tables are indexed by the network number and must keep the same order: 1 gives
// "com.twitter.v1" here and "twitter" below.
const char* const kIdentifiers[SC_SOCIAL_NETWORK_COUNT] = {"com.facebook.v1", "com.twitter.v1", "com.myspace.v1"};
const char* const kNames[SC_SOCIAL_NETWORK_COUNT] = {"facebook", "twitter", "myspace"};
} // namespace

SC_Error_t SC_SocialCredentials_StartParsing(SC_SocialCredentials* c, SC_JSONParser* parser) {
    if (!c || !parser) return SC_INVALID_ARGUMENT;
    // The reset comes before parsing, so a key missing from the new object can't leave a value
    // from the previous one behind.
    SC_SocialCredentials_Reset(c);
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, c, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// Writes only the fields that are set, so credentials with none of them give an empty object. An
// error stops the writing and leaves the object unclosed.
SC_Error_t SC_SocialCredentials_ToJson(SC_SocialCredentials* c, SC_JSONBuilder* builder) {
    if (!c || !builder) return SC_INVALID_ARGUMENT;
    SC_Error_t error = SC_JSONBuilder_StartObject(builder);
    if (error == SC_OK && c->token) error = SC_JSONBuilder_AddScString(builder, "token", c->token);
    if (error == SC_OK && c->tokenSecret) error = SC_JSONBuilder_AddScString(builder, "token_secret", c->tokenSecret);
    if (error == SC_OK && c->uid) error = SC_JSONBuilder_AddScString(builder, "uid", c->uid);
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
    return error;
}

const char* SC_SocialNetwork_GetIdentifier(int network) {
    // A number out of range gives a readable placeholder, never null, so a caller can't detect it
    // with a null test. SC_SocialNetwork_GetName returns null in the same case.
    if (network < 0 || network >= SC_SOCIAL_NETWORK_COUNT) return "<invalid social provider>";
    return kIdentifiers[network];
}
const char* SC_SocialNetwork_GetName(int network) {
    if (network < 0 || network >= SC_SOCIAL_NETWORK_COUNT) return nullptr;
    return kNames[network];
}
