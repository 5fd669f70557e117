// Social credentials: a user's access data for one social network, and the networks' names.
#pragma once

#include "sc_json.h"
#include "sc_object.h"

enum {
    SC_SOCIAL_NETWORK_FACEBOOK = 0,
    SC_SOCIAL_NETWORK_TWITTER = 1,
    SC_SOCIAL_NETWORK_MYSPACE = 2,
    SC_SOCIAL_NETWORK_COUNT = 3,
};

typedef struct SC_SocialCredentials {
    SC_Object header;
    SC_String* token;
    SC_String* tokenSecret;
    SC_String* uid;
    uint8_t fromServer;
} SC_SocialCredentials;
SC_DECLARE_TYPE(SocialCredentials);

SC_Error_t SC_SocialCredentials_New(SC_SocialCredentials** out);
SC_SocialCredentials* SC_SocialCredentials_Retain(SC_SocialCredentials* credentials);
void SC_SocialCredentials_Release(SC_SocialCredentials* credentials);
// Each retains the given string (null clears) and releases the old one.
void SC_SocialCredentials_SetToken(SC_SocialCredentials* credentials, SC_String* token);
void SC_SocialCredentials_SetTokenSecret(SC_SocialCredentials* credentials, SC_String* tokenSecret);
void SC_SocialCredentials_SetUid(SC_SocialCredentials* credentials, SC_String* uid);
SC_String* SC_SocialCredentials_GetToken(SC_SocialCredentials* credentials);
SC_String* SC_SocialCredentials_GetTokenSecret(SC_SocialCredentials* credentials);
SC_String* SC_SocialCredentials_GetUid(SC_SocialCredentials* credentials);
void SC_SocialCredentials_Reset(SC_SocialCredentials* credentials);
void SC_SocialCredentials_MarkAsReceivedFromServer(SC_SocialCredentials* credentials);
SC_Bool SC_SocialCredentials_IsFromServer(SC_SocialCredentials* credentials);
// Resets, then the next JSON object ("uid", "token", "token_secret") fills the credentials.
SC_Error_t SC_SocialCredentials_StartParsing(SC_SocialCredentials* credentials, SC_JSONParser* parser);
// {"token", "token_secret", "uid"}, each only when set.
SC_Error_t SC_SocialCredentials_ToJson(SC_SocialCredentials* credentials, SC_JSONBuilder* builder);

// "com.facebook.v1", "com.twitter.v1", "com.myspace.v1"; "<invalid social provider>" otherwise.
const char* SC_SocialNetwork_GetIdentifier(int network);
// "facebook", "twitter", "myspace"; null otherwise.
const char* SC_SocialNetwork_GetName(int network);
