// Fuzzes the readers of untrusted service replies: the handshake reply, the reply envelope with a
// device reply and a session reply. The first byte picks the reader, the second where the input
// is split into two pieces.
#include "sc_server.h"
#include "sc_session.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int kind = data[0] % 3;
    size_t split = size > 2 ? data[1] % (size - 2 + 1) : 0;
    data += 2;
    size -= 2;

    SC_JSONParser* parser = nullptr;
    if (SC_JSONParser_New(&parser) != SC_OK) return 0;
    char token[SC_SERVER_TEXT_SIZE] = "";
    char clientId[SC_SERVER_TEXT_SIZE] = "";
    SC_Session* session = nullptr;
    SC_Session_New(&session, nullptr, "game", "secret", "1.0", nullptr);
    SC_Request* request = nullptr;
    if (kind == 0)
        SC_HandshakeRequest_New(&request, nullptr, nullptr, token, sizeof token, clientId, sizeof clientId);
    else if (kind == 1)
        SC_DeviceVerifyRequest_New(&request, SC_Session_GetDevice(session), nullptr, nullptr);
    else
        SC_SessionRequest_New(&request, session, nullptr, nullptr);
    if (request && session) {
        SC_Request_SetTokenAndIds(request, 1, token, sizeof token, clientId);
        if (SC_BayeuxRequest_StartParsingResponse(request, parser) == SC_OK &&
            SC_JSONParser_ParseChunk(parser, data, split, 0) == SC_OK)
            SC_JSONParser_ParseChunk(parser, data + split, size - split, 1);
    }
    SC_JSONParser_Delete(parser);
    SC_Request_Release(request);
    SC_Session_Release(session);
    return 0;
}
