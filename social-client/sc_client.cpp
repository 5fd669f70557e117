/*
 * Creates the client from the game's arguments and the service settings, and owns what hangs on
 * it: platform context, server, session and a few texts. Creation checks the settings, opens the
 * platform, then builds server, game and session, and links the server back to the client only
 * when all of that has worked. A failure after allocation is undone by the normal destroy
 * function. The handshake callback writes the game's identity for the server, and upper parts can
 * attach data by key, which is released before the session and server go.
 */
#include "sc_client.h"

#include "sc_game.h"
#include "sc_server.h"
#include "sc_settings.h"

#include <openssl/crypto.h>

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static const char* kSource = "sc_client.c";

// What an upper part keeps on the client, newest first.
struct SC_ClientAttachment {
    // Only the pointer is stored, so the key must live as long as the attachment; a string literal
    // does.
    const char* key;
    void* data;
    // May be null; the data is then left alone when the attachment goes.
    SC_AttachmentRelease release;
    SC_ClientAttachment* next;
};

// newClient also calls this for a half-built client, so it has to cope with fields that were not
// reached yet.
static void SC_Client_Destroy(SC_Client* client) {
    // The upper parts' data first: it may still cancel requests of the server.
    while (SC_ClientAttachment* a = client->attachments) {
        // The entry is unlinked before its release function runs, so a lookup from inside that
        // function no longer finds it.
        client->attachments = a->next;
        if (a->release) a->release(a->data);
        PAL_Free(a);
    }
    SC_String_Release(client->language);
    SC_String_Release(client->currency);
    SC_String_Release(client->awardPrefix);
    SC_Session_Release(client->session);
    SC_Server_Delete(client->server); // deletes the connection, stops and joins the I/O thread
    // The server was created with this context and its I/O thread may use it until joined, so the
    // context is closed after the server is gone.
    PAL_Close(client->context);
    SC_Object_ImplDestroy(client);
}
SC_DEFINE_TYPE(Client, SC_Client_Destroy, SC_Object_ImplDescribePrivate);

namespace {

// One or more digits, a full stop, one or more digits.
bool validVersion(const char* version) {
    // "1.0" and "10.25" pass. "1", "1." and ".5" lack a part, and "1.2.3" fails at the end because
    // the second run of digits stops at a full stop.
    const char* p = version;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return *p == '\0';
}

// Only settings is freed here. The texts come from it and are usable while this struct lives, so
// newClient keeps the struct until everything is built. It is passed by reference, since a copy
// would free settings twice.
struct ServiceSettings {
    SC_Settings* settings = nullptr;
    const char* endpoint = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    const char* key = nullptr;
    const char* caFile = nullptr;
    const char* awardPrefix = nullptr;
    long deadlineMs = PAL_HTTP_DEADLINE_MS;
    unsigned long long maxReplyBytes = PAL_HTTP_MAX_REPLY_BYTES;
    unsigned long long maxTextBytes = SC_BAYEUX_MAX_TEXT_BYTES;
    ~ServiceSettings() { SC_Settings_Free(settings); }
};

// A limit given as a whole number above 0 (kept at its default when the key is not set).
bool readLimit(const SC_Settings* settings, const char* key, unsigned long long most, unsigned long long& value) {
    const char* text = SC_Settings_Get(settings, key);
    if (!text) return true;
    char* end = nullptr;
    // strtoull reports an overflow through errno but does not clear it on success, so an older
    // error would look like a bad number.
    errno = 0;
    unsigned long long read = strtoull(text, &end, 10);
    // "2000ms" fails because reading stops at the "m", and an empty text because nothing was read.
    // The value is written only after these checks, so a refused setting leaves the default in
    // place.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || read == 0 || read > most) return false;
    value = read;
    return true;
}

// Reads and checks the service settings. Names a bad key in the log, never a value.
bool loadSettings(ServiceSettings& s) {
    SC_Error_t rc = SC_Settings_Load(&s.settings);
    if (rc != SC_OK) {
        PAL_LOG_ERROR(kSource, "Service settings file %s could not be read (%d).", SC_Settings_Path(), static_cast<int>(rc));
        return false;
    }
    s.endpoint = SC_Settings_Get(s.settings, "endpoint");
    s.user = SC_Settings_Get(s.settings, "basic_user");
    s.password = SC_Settings_Get(s.settings, "basic_password");
    s.key = SC_Settings_Get(s.settings, "body_key");
    s.caFile = SC_Settings_Get(s.settings, "ca_file");
    s.awardPrefix = SC_Settings_Get(s.settings, "award_prefix");
    // An empty "ca_file" counts as not set.
    if (s.caFile && !s.caFile[0]) s.caFile = nullptr;
    const char* bad = nullptr;
    // The credentials must never travel in clear.
    if (!s.endpoint || strncmp(s.endpoint, "https://", 8) != 0 || !s.endpoint[8]) bad = "endpoint";
    else if (!s.user || !s.user[0]) bad = "basic_user";
    else if (!s.password) bad = "basic_password";
    else if (!s.key || strlen(s.key) != 16) bad = "body_key";
    // readLimit works on unsigned long long, so the deadline makes a detour through this variable.
    // The cap of 24 hours is 86,400,000 ms, which fits even a 32-bit long on the way back.
    unsigned long long deadline = static_cast<unsigned long long>(s.deadlineMs);
    if (!bad && !readLimit(s.settings, "transfer_deadline_ms", 24ull * 3600 * 1000, deadline)) bad = "transfer_deadline_ms";
    // The cap at SIZE_MAX lets newClient cast both byte limits to size_t without losing anything.
    if (!bad && !readLimit(s.settings, "reply_max_bytes", SIZE_MAX, s.maxReplyBytes)) bad = "reply_max_bytes";
    if (!bad && !readLimit(s.settings, "reply_text_max_bytes", SIZE_MAX, s.maxTextBytes)) bad = "reply_text_max_bytes";
    s.deadlineMs = static_cast<long>(deadline);
    if (bad) {
        PAL_LOG_ERROR(kSource, "Service setting '%s' is missing or invalid.", bad);
        return false;
    }
    return true;
}

SC_Error_t newClient(SC_Client** out, SC_InitData* initData, const char* gameIdentifier, const char* gameSecret,
                     const char* gameVersion, const char* currency, const char* language, SC_Bool testClient) {
    // The language is the one text that may be null.
    if (!out || !gameIdentifier || !gameSecret || !gameVersion || !initData || !currency) return SC_INVALID_ARGUMENT;
    if (!validVersion(gameVersion)) {
        PAL_LOG_ERROR(kSource, "Invalid game version in SC_Client_New.");
        return SC_INVALID_ARGUMENT;
    }
    // Settings first: a client that cannot reach its service asks no consent.
    ServiceSettings settings;
    if (!loadSettings(settings)) return SC_PLATFORM_ERROR;

    PAL_Context* context = nullptr;
    PAL_Error_t pal = PAL_Init(&context, initData);
    if (pal != PAL_OK) {
        // A refused agreement or device permission keeps its own code, so the game can tell it
        // from a technical failure.
        if (pal == PAL_INIT_REJECTED_EULA) return SC_EULA_REJECTED;
        if (pal == PAL_DEV_PERMISSION_DENIED) return SC_DEVICE_PERMISSION_DENIED;
        return SC_PLATFORM_ERROR;
    }

    SC_Client* c = static_cast<SC_Client*>(SC_Object_Alloc(sizeof(SC_Client)));
    if (!c) {
        // No client owns the context yet, so it is closed by hand. Once it is stored below,
        // SC_Client_Destroy does this.
        PAL_Close(context);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_Initialize(c);
    SC_OBJECT_SET_TYPE(c, Client);
    c->context = context;
    // From here on each step runs only while rc is still SC_OK, and the first failure falls
    // through to the single cleanup below.
    SC_Error_t rc = SC_OK;
    if (language) rc = SC_String_New(&c->language, language);
    if (rc == SC_OK && settings.awardPrefix) rc = SC_String_New(&c->awardPrefix, settings.awardPrefix);
    if (rc == SC_OK) {
        uint8_t key[16];
        memcpy(key, settings.key, 16);
        rc = SC_Server_New(&c->server, context, testClient, settings.endpoint, settings.user, settings.password, key, key,
                           SC_Client_HandshakeCallback, c);
        // A plain memset of a buffer that is not read again may be optimised away; OPENSSL_cleanse
        // is made not to be.
        OPENSSL_cleanse(key, sizeof key);
        if (rc != SC_OK) rc = SC_OUT_OF_MEMORY;
    }
    if (rc == SC_OK) rc = SC_BayeuxConnection_SetCAFile(SC_Server_GetConnection(c->server), settings.caFile);
    if (rc == SC_OK) {
        SC_BayeuxConnection* connection = SC_Server_GetConnection(c->server);
        PAL_HttpClient_SetLimits(SC_BayeuxConnection_GetHttpClient(connection), settings.deadlineMs,
                                 static_cast<size_t>(settings.maxReplyBytes));
        SC_BayeuxConnection_SetTextLimit(connection, static_cast<size_t>(settings.maxTextBytes));
    }
    // Stays null if an earlier step failed; the release below is reached in either case.
    SC_Game* game = nullptr;
    if (rc == SC_OK) rc = SC_Game_New(&game, gameIdentifier, gameSecret, gameVersion);
    if (rc == SC_OK) rc = SC_Session_New(&c->session, context, game, c->server);
    SC_Game_Release(game); // the session holds it
    if (rc == SC_OK) rc = SC_String_New(&c->currency, currency);
    if (rc != SC_OK) {
        // Destroyed directly and not through a release: the creation hook has not run and the
        // caller has not been given the client.
        SC_Client_Destroy(c);
        return rc;
    }
    // The server learns of the session and its owner only now, so a failed creation leaves no link
    // back to a client that is being destroyed.
    SC_Server_SetSession(c->server, c->session);
    SC_Server_SetOwner(c->server, c, SC_Object_Retain, SC_Object_Release);
    SC_Object_CreationHook(c);
    *out = c;
    return SC_OK;
}

} // namespace

SC_Error_t SC_Client_New(SC_Client** client, SC_InitData* initData, const char* gameIdentifier, const char* gameSecret,
                         const char* gameVersion, const char* currency, const char* language) {
    return newClient(client, initData, gameIdentifier, gameSecret, gameVersion, currency, language, 0);
}

// Differs from SC_Client_New only in the test flag, which goes on to SC_Server_New.
SC_Error_t SC_Client_NewForTesting(SC_Client** client, SC_InitData* initData, const char* gameIdentifier,
                                   const char* gameSecret, const char* gameVersion, const char* currency,
                                   const char* language) {
    return newClient(client, initData, gameIdentifier, gameSecret, gameVersion, currency, language, 1);
}

// Adds one member, "game":{"version":...,"id":...,"secret":...}, to an object the caller must have
// open already.
SC_Error_t SC_Client_HandshakeCallback(void* argument, SC_JSONBuilder* builder) {
    SC_Client* client = static_cast<SC_Client*>(argument);
    // The callback is registered with the server before the session exists, so a call that early
    // gets SC_INVALID_STATE.
    SC_Game* game = client->session ? SC_Session_GetGame(client->session) : nullptr;
    if (!game) return SC_INVALID_STATE;
    SC_Error_t rc = SC_JSONBuilder_AddKey(builder, "game");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(builder);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "version", SC_Game_GetVersion(game));
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "id", SC_Game_GetIdentifier(game));
    if (rc == SC_OK) rc = SC_JSONBuilder_AddScString(builder, "secret", SC_Game_GetSecret(game));
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(builder);
    return rc;
}

SC_Error_t SC_Client_CreateSessionController(SC_Client* client, SC_SessionController** controller,
                                             SC_CompletionCallback_t callback, void* cookie) {
    if (!client || !controller || !callback) return SC_INVALID_ARGUMENT;
    return SC_SessionController_New(controller, callback, cookie, client->session);
}

SC_Error_t SC_Client_CreateSocialController(SC_Client* client, void** controller, int kind,
                                            SC_CompletionCallback_t callback) {
    if (client && controller && callback && kind < 3) return SC_NOT_SUPPORTED;
    return SC_INVALID_ARGUMENT;
}

// The getters from here to the award prefix return what the client holds without retaining it.
// Apart from SC_Client_GetGame, they need a client that is not null.
SC_Session* SC_Client_GetSession(SC_Client* client) { return client->session; }
SC_Game* SC_Client_GetGame(SC_Client* client) { return client ? SC_Session_GetGame(client->session) : nullptr; }
SC_Server* SC_Client_GetServer(SC_Client* client) { return client->server; }
PAL_Context* SC_Client_GetContext(SC_Client* client) { return client->context; }
SC_String* SC_Client_GetCurrency(SC_Client* client) { return client->currency; }
SC_String* SC_Client_GetLanguage(SC_Client* client) { return client->language; }
SC_String* SC_Client_GetAwardPrefix(SC_Client* client) { return client->awardPrefix; }
// Takes over the data whatever the outcome: on a bad argument or failed allocation it is released
// here, so the caller must not release it again. A key already in use gets its data replaced.
SC_Error_t SC_Client_Attach(SC_Client* client, const char* key, void* data, SC_AttachmentRelease release) {
    if (!client || !key) {
        if (release) release(data);
        return SC_INVALID_ARGUMENT;
    }
    for (SC_ClientAttachment* a = client->attachments; a; a = a->next) {
        // Comparing pointers first saves the text comparison when both sides use the same literal.
        if (a->key != key && PAL_StrCmp(a->key, key) != 0) continue;
        void* old = a->data;
        SC_AttachmentRelease oldRelease = a->release;
        // The new data is in place before the old is released, so a release function that looks up
        // the key sees the new one.
        a->data = data;
        a->release = release;
        // Attaching the same pointer again must not release it, as it is still in use.
        if (oldRelease && old != data) oldRelease(old);
        return SC_OK;
    }
    auto* a = static_cast<SC_ClientAttachment*>(PAL_Alloc(sizeof(SC_ClientAttachment)));
    if (!a) {
        if (release) release(data);
        return SC_OUT_OF_MEMORY;
    }
    *a = SC_ClientAttachment{key, data, release, client->attachments};
    // Adding at the head makes SC_Client_Destroy release the newest attachment first, so later
    // parts go before those they may build on.
    client->attachments = a;
    return SC_OK;
}

// Null means an unknown key or one attached with null data. The client keeps ownership of the
// result.
void* SC_Client_GetAttachment(SC_Client* client, const char* key) {
    if (!client || !key) return nullptr;
    for (SC_ClientAttachment* a = client->attachments; a; a = a->next)
        if (a->key == key || PAL_StrCmp(a->key, key) == 0) return a->data;
    return nullptr;
}

SC_Client* SC_Client_Retain(SC_Client* client) { return static_cast<SC_Client*>(SC_Object_Retain(client)); }
void SC_Client_Release(SC_Client* client) { SC_Object_Release(client); }
