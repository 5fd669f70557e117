// The message envelope a request writes and the reply envelope and handshake reply it reads,
// without the network: documents fed straight to the reply readers, whole and byte by byte.
#include "sc_server.h"
#include "sc_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string>

namespace {

// A request type for the envelope alone: method and flags are the test's, "data" is {"k":1}.
struct PlainRequest {
    // Must stay the first member: the table's functions get an SC_Request* and cast it straight
    // back to PlainRequest*, which works only while both share one address.
    SC_Request base;
    int method;
    // Returned by the last entry of the table as the family's own judgement of a reply. newPlain
    // does not set it, so a test that parses a reply assigns it first.
    SC_Error_t verdict;
};

// The entries are positional, so their order must match SC_Request_vmt. Serializing and the start
// of reply parsing use the stock implementations; the lambdas supply only what differs per
// request, and one slot is left null.
const SC_Request_vmt kPlainVmt = {
    {SC_DESTROY_ENTRY(SC_Request_ImplDestroy), SC_DESCRIBE_ENTRY(SC_Object_ImplDescribePrivate)},
    SC_Request_SerializeImpl,
    SC_Request_StartParsingResponseImpl,
    [](SC_Request* r) { return reinterpret_cast<PlainRequest*>(r)->method; },
    [](SC_Request*, SC_String** out) { return SC_String_New(out, "/service/plain"); },
    [](SC_Request*, SC_JSONBuilder* b) {
        // Each step runs only if the one before succeeded, so the first builder error is the one
        // returned and the object is closed only after a good add.
        SC_Error_t rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddInt(b, "k", 1);
        return rc == SC_OK ? SC_JSONBuilder_CloseObject(b) : rc;
    },
    nullptr,
    [](SC_Request* r) { return reinterpret_cast<PlainRequest*>(r)->verdict; },
};
SC_TypeInfo kPlainTypeInfo = {"SC_PlainRequest", nullptr, nullptr};

// The type is set after the object is initialized and before the request part is, and the creation
// hook comes last, once the fields are filled. The caller owns the result and gives it up with
// SC_Request_Release.
PlainRequest* newPlain(int method, unsigned flags) {
    auto* r = static_cast<PlainRequest*>(SC_Object_Alloc(sizeof(PlainRequest)));
    SC_Object_Initialize(r);
    SC_Object_SetType(r, &kPlainVmt.object, &kPlainTypeInfo);
    SC_Request_Initialize(&r->base, nullptr, nullptr, flags);
    r->method = method;
    SC_Object_CreationHook(r);
    return r;
}

// The text is copied into a std::string before the buffer that holds it is deleted, and the
// builder goes before the buffer it writes to. EXPECT is used because ASSERT cannot appear in a
// function that returns a value.
std::string serialize(SC_Request* request) {
    SC_StringBuffer* buffer = nullptr;
    SC_StringBuffer_New(&buffer, 256, 64);
    SC_JSONBuilder* builder = nullptr;
    SC_JSONBuilder_New(&builder, buffer);
    EXPECT_EQ(SC_BayeuxRequest_Serialize(request, builder), SC_OK);
    std::string text = SC_StringBuffer_CharPtr(buffer);
    SC_JSONBuilder_Delete(builder);
    SC_StringBuffer_Delete(buffer);
    return text;
}

// The rows show which keys depend on input: an empty client id or token drops its key, and "data"
// appears only with SC_REQUEST_FLAG_HAS_DATA. Method 9 is outside the named methods used here and
// is written as "GET". The comparison is on exact text, so a change in key order fails too.
TEST(EnvelopeTest, MessageKeysInOrder) {
    char token[SC_SERVER_TEXT_SIZE] = "";
    char clientId[SC_SERVER_TEXT_SIZE] = "";
    const struct {
        int method;
        unsigned flags;
        const char* token;
        const char* clientId;
        const char* expected;
    } table[] = {
        {SC_REQUEST_METHOD_GET, 0, "", "", "[{\"id\":7,\"channel\":\"/service/plain\",\"ext\":{\"method\":\"GET\"}}]"},
        {SC_REQUEST_METHOD_DELETE, 0, "T", "C",
         "[{\"id\":7,\"clientId\":\"C\",\"channel\":\"/service/plain\",\"ext\":{\"token\":\"T\",\"method\":\"DELETE\"}}]"},
        {SC_REQUEST_METHOD_PUT, SC_REQUEST_FLAG_HAS_DATA, "T", "C",
         "[{\"id\":7,\"clientId\":\"C\",\"channel\":\"/service/plain\",\"ext\":{\"token\":\"T\",\"method\":\"PUT\"},\"data\":{\"k\":1}}]"},
        {9, SC_REQUEST_FLAG_HAS_DATA | SC_REQUEST_FLAG_BEFORE_AUTH, "", "C",
         "[{\"id\":7,\"clientId\":\"C\",\"channel\":\"/service/plain\",\"ext\":{\"method\":\"GET\"},\"data\":{\"k\":1}}]"},
    };
    for (auto& row : table) {
        PlainRequest* r = newPlain(row.method, row.flags);
        strcpy(token, row.token);
        strcpy(clientId, row.clientId);
        // The request is given the buffer and its capacity, not just the text, because a reply can
        // write a new token there. The buffers are therefore declared outside the loop and outlive
        // each request.
        SC_Request_SetTokenAndIds(&r->base, 7, token, sizeof token, clientId);
        EXPECT_EQ(serialize(&r->base), row.expected);
        SC_Request_Release(&r->base);
    }
}

// Feeds a reply to a reader whole or one byte at a time; returns the parse result.
SC_Error_t feed(SC_Request* request, const std::string& text, bool byteByByte) {
    SC_JSONParser* parser = nullptr;
    SC_JSONParser_New(&parser);
    SC_Error_t rc = SC_BayeuxRequest_StartParsingResponse(request, parser);
    // The final 1 marks this chunk as the last, so a document that ends too early is reported by
    // this same call.
    if (rc == SC_OK && !byteByByte) rc = SC_JSONParser_ParseChunk(parser, text.data(), text.size(), 1);
    // The bound is <= on purpose: after the last byte comes one more call with length 0 and the
    // last-chunk flag set. For "[]" that makes three calls: "[", "]", then the empty final one.
    // The loop stops at the first error, which is what gets returned.
    for (size_t i = 0; rc == SC_OK && byteByByte && i <= text.size(); ++i)
        rc = SC_JSONParser_ParseChunk(parser, text.data() + i, i < text.size() ? 1 : 0, i == text.size());
    SC_JSONParser_Delete(parser);
    return rc;
}

// The arguments are raw JSON pasted in unescaped. "more" lands after "data" inside the same
// object, so a non-empty value has to begin with its own comma.
std::string reply(const std::string& ext, const std::string& data = "{}", const std::string& more = "") {
    return "[{\"id\":1,\"clientId\":\"C\",\"channel\":\"/x\",\"ext\":" + ext + ",\"data\":" + data + more + "}]";
}

// A null tokenAfter or a status of -1 means that value is not checked. The other rows also pin
// down how far parsing got: with "data" missing the result is an error, yet the token is already
// "N", because "ext" takes effect before the message ends. With a bad status, which comes before
// the token, the old token survives.
TEST(EnvelopeTest, ReplyEnvelopeTable) {
    // These sit on either side of the length limit: 300 bytes are accepted and 301 are refused,
    // leaving the old token in place.
    const std::string token300(300, 'a'), token301(301, 'b');
    const struct {
        const char* name;
        std::string text;
        SC_Error_t expected;
        const char* tokenAfter;
        int status;
    } table[] = {
        {"plain", reply("{\"status\":\"200\",\"token\":\"N\"}"), SC_OK, "N", 200},
        {"unknown keys skipped", reply("{\"status\":\"201\",\"token\":\"N\",\"x\":[1,{\"y\":2}]}", "{\"z\":[[]]}", ",\"more\":{\"a\":null}"), SC_OK, "N", 201},
        {"token of 300 bytes", reply("{\"status\":\"200\",\"token\":\"" + token300 + "\"}"), SC_OK, nullptr, 200},
        {"token of 301 bytes", reply("{\"status\":\"200\",\"token\":\"" + token301 + "\"}"), SC_PARSE_ERROR, "OLD", 200},
        {"no token", reply("{\"status\":\"200\"}"), SC_PARSE_ERROR, "OLD", 200},
        {"status as a number", reply("{\"status\":200,\"token\":\"N\"}"), SC_PARSE_ERROR, "OLD", 0},
        {"status not decimal", reply("{\"status\":\"2x0\",\"token\":\"N\"}"), SC_PARSE_ERROR, "OLD", 0},
        {"no data", "[{\"id\":1,\"clientId\":\"C\",\"channel\":\"/x\",\"ext\":{\"status\":\"200\",\"token\":\"N\"}}]", SC_PARSE_ERROR, "N", 200},
        {"data not an object", reply("{\"status\":\"200\",\"token\":\"N\"}", "[]"), SC_PARSE_ERROR, "N", 200},
        {"two objects", "[{\"id\":1,\"clientId\":\"C\",\"channel\":\"/x\",\"ext\":{\"status\":\"200\",\"token\":\"N\"},\"data\":{}},{}]", SC_PARSE_ERROR, "N", 200},
        {"empty array", "[]", SC_PARSE_ERROR, "OLD", 0},
        {"an object, not an array", "{\"ext\":{}}", SC_PARSE_ERROR, "OLD", 0},
        {"cut short", reply("{\"status\":\"200\",\"token\":\"N\"}").substr(0, 40), SC_PARSE_ERROR, nullptr, -1},
    };
    // Both passes share one table, so a reply must give the same result, token and status however
    // it is split into chunks.
    for (bool byteByByte : {false, true}) {
        for (auto& row : table) {
            SCOPED_TRACE(std::string(row.name) + (byteByByte ? " (byte by byte)" : ""));
            PlainRequest* r = newPlain(SC_REQUEST_METHOD_GET, 0);
            // With an OK verdict, an error in the result comes from reading the envelope and not
            // from the family's judgement.
            r->verdict = SC_OK;
            // Starts from a recognisable value in each row, so that an untouched token can be told
            // from one that was replaced or cleared.
            char token[SC_SERVER_TEXT_SIZE] = "OLD";
            SC_Request_SetTokenAndIds(&r->base, 1, token, sizeof token, "C");
            EXPECT_EQ(feed(&r->base, row.text, byteByByte), row.expected);
            if (row.tokenAfter) {
                EXPECT_STREQ(token, row.tokenAfter);
            }
            if (row.status >= 0) {
                EXPECT_EQ(SC_Request_GetExtStatus(&r->base), row.status);
            }
            SC_Request_Release(&r->base);
        }
    }
}

// The envelope here is well formed and complete, with status 201, so the error returned can only
// be the one the request's own verdict function gives.
TEST(EnvelopeTest, VerdictOfTheFamilyIsTheResult) {
    PlainRequest* r = newPlain(SC_REQUEST_METHOD_GET, 0);
    r->verdict = SC_UNEXPECTED_STATUS;
    char token[SC_SERVER_TEXT_SIZE] = "";
    SC_Request_SetTokenAndIds(&r->base, 1, token, sizeof token, "C");
    EXPECT_EQ(feed(&r->base, reply("{\"status\":\"201\",\"token\":\"N\"}"), false), SC_UNEXPECTED_STATUS);
    SC_Request_Release(&r->base);
}

// Malformed or oversized input gives SC_PARSE_ERROR, while a readable reply that lacks the client
// id or token, or has either success flag false, gives SC_HANDSHAKE_FAILED. The leading digits of
// "error" decide the rest: "111::busy" has its own code, "402::gone" and "4" are unexpected
// statuses, and an empty text counts as no error. Unlike in the ordinary reply, "status" is a
// number here.
TEST(EnvelopeTest, HandshakeReplyTable) {
    const std::string good = "\"clientId\":\"cid\",\"successful\":true,\"authSuccessful\":true,\"ext\":{\"token\":\"t0\",\"status\":200}";
    const struct {
        const char* name;
        std::string text;
        SC_Error_t expected;
    } table[] = {
        {"success", "[{" + good + "}]", SC_OK},
        {"other keys at any depth", "[{\"channel\":\"/meta/handshake\",\"advice\":{\"a\":[1,{\"b\":null}]}," + good + ",\"version\":\"1.0\"}]", SC_OK},
        {"error 111", "[{" + good + ",\"error\":\"111::busy\"}]", SC_HANDSHAKE_ERROR_111},
        {"error 402", "[{" + good + ",\"error\":\"402::gone\"}]", SC_UNEXPECTED_STATUS},
        {"error of one digit", "[{" + good + ",\"error\":\"4\"}]", SC_UNEXPECTED_STATUS},
        {"error without digits", "[{" + good + ",\"error\":\"\"}]", SC_OK},
        {"auth unsuccessful", "[{\"clientId\":\"cid\",\"authSuccessful\":false,\"ext\":{\"token\":\"t0\"}}]", SC_HANDSHAKE_FAILED},
        {"successful false", "[{\"clientId\":\"cid\",\"successful\":false,\"ext\":{\"token\":\"t0\"}}]", SC_HANDSHAKE_FAILED},
        {"no client id", "[{\"successful\":true,\"ext\":{\"token\":\"t0\"}}]", SC_HANDSHAKE_FAILED},
        {"no token", "[{\"clientId\":\"cid\",\"successful\":true,\"ext\":{\"status\":200}}]", SC_HANDSHAKE_FAILED},
        {"client id too long", "[{\"clientId\":\"" + std::string(301, 'c') + "\",\"ext\":{\"token\":\"t\"}}]", SC_PARSE_ERROR},
        {"token too long", "[{\"clientId\":\"c\",\"ext\":{\"token\":\"" + std::string(301, 't') + "\"}}]", SC_PARSE_ERROR},
        {"not an array", "{" + good + "}", SC_PARSE_ERROR},
        {"two objects", "[{" + good + "},{}]", SC_PARSE_ERROR},
        {"a scalar in the array", "[1]", SC_PARSE_ERROR},
        {"client id not a string", "[{\"clientId\":5,\"ext\":{\"token\":\"t\"}}]", SC_PARSE_ERROR},
    };
    for (bool byteByByte : {false, true}) {
        for (auto& row : table) {
            SCOPED_TRACE(std::string(row.name) + (byteByByte ? " (byte by byte)" : ""));
            char token[SC_SERVER_TEXT_SIZE] = "";
            char clientId[SC_SERVER_TEXT_SIZE] = "";
            SC_Request* r = nullptr;
            // ASSERT stops the test if creation fails, since r would not be usable below. The
            // request takes both buffers with their sizes because the handshake reply fills them.
            ASSERT_EQ(SC_HandshakeRequest_New(&r, nullptr, nullptr, token, sizeof token, clientId, sizeof clientId), SC_OK);
            EXPECT_EQ(feed(r, row.text, byteByByte), row.expected);
            // The buffers are compared only on success; what a failed handshake leaves in them is
            // not pinned down here.
            if (row.expected == SC_OK) {
                EXPECT_STREQ(clientId, "cid");
                EXPECT_STREQ(token, "t0");
            }
            SC_Request_Release(r);
        }
    }
}

} // namespace

namespace {

// At namespace scope so that the counting lambda needs no capture and can convert to a plain
// function pointer.
int plainCallbacks = 0;

// The ring on its own: the first request starts a handshake that is never answered here (nothing
// runs the main queue), so everything after it stays queued.
TEST(QueueTest, RingLimitAtomicAddAndCancel) {
    PAL_Context context{};
    ASSERT_EQ(PAL_DispatchQueue_New(&context.mainQueue), PAL_OK);
    const uint8_t key[16] = {0};
    SC_Server* server = nullptr;
    ASSERT_EQ(SC_Server_New(&server, &context, 0, "https://127.0.0.1:9/bayeux", "u", "p", key, key, nullptr, nullptr), SC_OK);
    auto counting = [](void*, SC_Error_t) { plainCallbacks++; };
    std::vector<PlainRequest*> requests;
    // Thirty requests leave two places free in a ring of 32, which is what the batch checks below
    // rely on: 30 + 3 is over the limit, 30 + 2 fills it exactly.
    for (int i = 0; i < 30; ++i) {
        PlainRequest* r = newPlain(SC_REQUEST_METHOD_GET, SC_REQUEST_FLAG_BEFORE_AUTH);
        r->base.callback = counting;
        requests.push_back(r);
        ASSERT_EQ(SC_Server_AddRequest(server, &r->base), SC_OK);
    }
    EXPECT_EQ(server->busy, SC_SERVER_HANDSHAKE);
    PlainRequest* three[3] = {newPlain(0, 0), newPlain(0, 0), newPlain(0, 0)};
    SC_Request* batch[3] = {&three[0]->base, &three[1]->base, &three[2]->base};
    EXPECT_EQ(SC_Server_AtomicAddRequests(server, 3, batch), SC_LIMIT_REACHED);
    EXPECT_EQ(server->count, 30u); // none went in
    // A refused batch leaves its requests untouched, still in the new state, which is why two of
    // the same objects can be added next.
    EXPECT_EQ(SC_Request_GetRequestState(batch[0]), SC_REQUEST_STATE_NEW);
    EXPECT_EQ(SC_Server_AtomicAddRequests(server, 2, batch), SC_OK);
    EXPECT_EQ(server->count, 32u);
    EXPECT_EQ(SC_Server_AddRequest(server, batch[2]), SC_LIMIT_REACHED); // the 33rd

    // Cancelled while queued: completed at once, stays in the ring until it reaches the head.
    SC_Server_CancelRequest(server, &requests[5]->base);
    EXPECT_EQ(SC_Request_GetRequestState(&requests[5]->base), SC_REQUEST_STATE_COMPLETED);
    EXPECT_EQ(SC_Request_GetRequestCompletionStatus(&requests[5]->base), SC_REQUEST_CANCELLED);
    // The cancelled request still takes up a place, so cancelling does not make room for another
    // one straight away.
    EXPECT_EQ(server->count, 32u);

    SC_Server_Delete(server); // every queued request ends as cancelled
    // Checked before the main queue is drained below: neither the cancel nor the delete has called
    // a callback directly.
    EXPECT_EQ(plainCallbacks, 0);
    for (PlainRequest* r : requests) {
        // The requests can still be read after the server is gone because the test holds its own
        // reference to each until the release that follows.
        EXPECT_EQ(SC_Request_GetRequestState(&r->base), SC_REQUEST_STATE_COMPLETED);
        SC_Request_Release(&r->base);
    }
    // Covers the third request as well, which never got into the ring; the test's reference has to
    // be released whether or not the server accepted the request.
    for (PlainRequest* r : three) SC_Request_Release(&r->base);
    while (PAL_DispatchQueue_Poll(context.mainQueue) > 0) PAL_DispatchQueue_Process(context.mainQueue);
    // Freed last, after the server that was given this context is deleted and the loop above has
    // run what was still pending.
    PAL_DispatchQueue_Free(context.mainQueue);
}

} // namespace
