// Fuzzes the readers of untrusted service replies: the handshake reply, the reply envelope with a
// device reply and a session reply. The first byte picks the reader and the way the reply comes:
//   - to the JSON reader directly, split into two pieces where the second byte says;
//   - through the encrypted connection as a chunked transfer brings it: encrypted (or, for the
//     decryption, as raw bytes), cut into many small pieces whose sizes follow the second byte,
//     and ended by one empty last piece.
#include "sc_bayeux_connection.h"
#include "sc_game.h"
#include "sc_server.h"
#include "sc_session.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const uint8_t kKey[16] = {'F', 'u', 'z', 'z', 'K', 'e', 'y', '0', '1', '2', '3', '4', '5', '6', '7', '8'};

// One connection for the whole run (it owns an I/O thread, which the fuzzer never uses: the
// pieces go straight to the connection's delegate operations, as the main queue would hand them).
SC_BayeuxConnection* connection() {
    static SC_BayeuxConnection* c = [] {
        auto* context = static_cast<PAL_Context*>(calloc(1, sizeof(PAL_Context)));
        context->channel = -1;
        PAL_DispatchQueue_New(&context->mainQueue);
        SC_BayeuxConnection* made = nullptr;
        SC_BayeuxConnection_New(&made, context, 0, "https://127.0.0.1:1/bayeux", "user", "password", kKey, kKey,
                                [](void*, SC_Error_t) {}, nullptr);
        return made;
    }();
    return c;
}

void throughTheConnection(SC_Request* request, bool encrypt, uint8_t seed, const uint8_t* data, size_t size) {
    SC_BayeuxConnection* c = connection();
    if (!c) return;
    std::vector<uint8_t> body;
    if (encrypt) {
        PAL_AES* aes = PAL_AES_New(nullptr, kKey, kKey);
        if (!aes) return;
        body.resize(PAL_AES_ENCRYPT_OUTPUT_SIZE(size));
        size_t length = 0;
        PAL_AES_Encrypt(aes, 1, size, size ? data : nullptr, body.data(), &length);
        body.resize(length);
        PAL_AES_Free(aes);
    } else {
        body.assign(data, data + size);
    }
    c->request = SC_BayeuxRequest_Retain(request);
    c->status = SC_OK;
    c->replyComplete = 0;
    bool go = SC_BayeuxConnection_OnRequestStatus(c, nullptr, 200);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t offset = 0; go && offset < body.size();) {
        state = state * 1103515245u + 12345u;
        size_t piece = 1 + (state >> 16) % 23;
        if (piece > body.size() - offset) piece = body.size() - offset;
        go = SC_BayeuxConnection_OnRequestBody(c, nullptr, body.data() + offset, piece, 0);
        offset += piece;
    }
    if (go) SC_BayeuxConnection_OnRequestBody(c, nullptr, nullptr, 0, 1); // the end of a chunked reply
    SC_BayeuxConnection_OnRequestFinished(c, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int kind = data[0] % 3;
    int way = (data[0] / 3) % 3; // 0: the reader, split in two; 1: encrypted pieces; 2: raw pieces
    uint8_t second = data[1];
    data += 2;
    size -= 2;
    size_t split = second % (size + 1);

    SC_JSONParser* parser = nullptr;
    if (SC_JSONParser_New(&parser) != SC_OK) return 0;
    char token[SC_SERVER_TEXT_SIZE] = "";
    char clientId[SC_SERVER_TEXT_SIZE] = "";
    SC_Game* game = nullptr;
    SC_Game_New(&game, "game", "secret", "1.0");
    SC_Session* session = nullptr;
    if (game) SC_Session_New(&session, nullptr, game, nullptr);
    SC_Game_Release(game);
    SC_Request* request = nullptr;
    if (kind == 0)
        SC_HandshakeRequest_New(&request, nullptr, nullptr, token, sizeof token, clientId, sizeof clientId);
    else if (kind == 1)
        SC_DeviceVerifyRequest_New(&request, SC_Session_GetDevice(session), nullptr, nullptr);
    else
        SC_SessionRequest_New(&request, session, nullptr, nullptr);
    if (request && session) {
        SC_Request_SetTokenAndIds(request, 1, token, sizeof token, clientId);
        if (way == 0) {
            if (SC_BayeuxRequest_StartParsingResponse(request, parser) == SC_OK &&
                SC_JSONParser_ParseChunk(parser, data, split, 0) == SC_OK)
                SC_JSONParser_ParseChunk(parser, data + split, size - split, 1);
        } else {
            throughTheConnection(request, way == 1, second, data, size);
        }
    }
    SC_JSONParser_Delete(parser);
    SC_Request_Release(request);
    SC_Session_Release(session);
    return 0;
}
