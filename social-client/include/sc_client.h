// The game's entry object: starts the platform layer (consent, event bridge, device information),
// reads the service settings, builds the request queue with its encrypted connection and the
// session, and hands out controllers.
//
// Service settings (see sc_settings.h): endpoint (must be an https URL), basic_user,
// basic_password, body_key (16 characters: the body key, also its IV), ca_file (optional: the
// only authorities trusted; the system's otherwise), award_prefix, and the optional limits of a
// transfer: transfer_deadline_ms (the whole transfer), reply_max_bytes (a whole reply) and
// reply_text_max_bytes (one string or number in it). Creation fails with SC_PLATFORM_ERROR when
// they are missing or invalid; no value is ever logged.
#pragma once

#include "sc_init_data.h"
#include "sc_request.h"
#include "sc_session.h"
#include "sc_types.h"

struct SC_ClientAttachment;
struct SC_Game;
struct SC_Server;

// Releases what an upper part of the library attached to a client.
typedef void (*SC_AttachmentRelease)(void* data);

typedef struct SC_Client {
    SC_Object header;
    SC_Session* session;
    SC_Server* server;
    PAL_Context* context;
    SC_String* currency;
    SC_String* language;   // or null
    SC_String* awardPrefix; // or null
    // Data upper parts keep on the client (the awards bundle, store and synchronizer, the score
    // formatter), made on first need and released when the client is destroyed.
    SC_ClientAttachment* attachments;
} SC_Client;
SC_DECLARE_TYPE(Client);

SC_Error_t SC_Client_New(SC_Client** client, SC_InitData* initData, const char* gameIdentifier, const char* gameSecret,
                         const char* gameVersion, const char* currency, const char* language);
// The same with the test-client header on every message.
SC_Error_t SC_Client_NewForTesting(SC_Client** client, SC_InitData* initData, const char* gameIdentifier,
                                   const char* gameSecret, const char* gameVersion, const char* currency,
                                   const char* language);

SC_Error_t SC_Client_CreateSessionController(SC_Client* client, SC_SessionController** controller,
                                             SC_CompletionCallback_t callback, void* cookie);
// No social-network controller exists: SC_NOT_SUPPORTED (kind below 3) or SC_INVALID_ARGUMENT.
SC_Error_t SC_Client_CreateSocialController(SC_Client* client, void** controller, int kind,
                                            SC_CompletionCallback_t callback);
SC_Session* SC_Client_GetSession(SC_Client* client);
SC_Game* SC_Client_GetGame(SC_Client* client); // the session's game (borrowed)
SC_Server* SC_Client_GetServer(SC_Client* client);
PAL_Context* SC_Client_GetContext(SC_Client* client);
SC_String* SC_Client_GetCurrency(SC_Client* client);
SC_String* SC_Client_GetLanguage(SC_Client* client);
SC_String* SC_Client_GetAwardPrefix(SC_Client* client);
// Keeps data of an upper part of the library on the client under key (a string constant of that
// part, e.g. "awards:shared"): release runs when the entry is replaced and when the client is
// destroyed. On a failure the data has been released. An attachment must not retain its client.
SC_Error_t SC_Client_Attach(SC_Client* client, const char* key, void* data, SC_AttachmentRelease release);
void* SC_Client_GetAttachment(SC_Client* client, const char* key); // borrowed; null when none
// The game's part of the handshake: "game": {"version", "id", "secret"}.
SC_Error_t SC_Client_HandshakeCallback(void* client, SC_JSONBuilder* builder);
SC_Client* SC_Client_Retain(SC_Client* client);
void SC_Client_Release(SC_Client* client);
