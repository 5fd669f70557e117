// sc_transport_bench: run it by hand (it starts the local service on a free 127.0.0.1 port).
//   RoundTrip           one encrypted session request and its reply through the whole client
//   EncodeEncrypt64K    JSON writing and encryption of a 64 KiB message
//   DecryptParse64K     decryption and table-driven reading of the same message
//   BM_ReadReply64K     the reader with the table-driven binding on the plain message, in reply pieces,
//   BM_YajlBare64K      beside yajl alone on the same pieces with callbacks that copy each value
//   BM_JsonBuilderItems the builder writing n items (per_item: time per item), beside
//   BM_StdStringItems   the same text appended to a std::string
#include "bps.h"
#include "pal_aes.h"
#include "ruvu_service/emulator.h"
#include "sc_client.h"
#include "sc_json.h"
#include "sc_server.h"
#include "sc_session.h"

#include <benchmark/benchmark.h>
#include <yajl/yajl_parse.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times the client's transport as a whole and then its parts. RoundTrip starts a local service,
// writes the settings that lead the client to it, and handles BPS events until a callback reports
// each request done. The other benchmarks work in memory. message64K supplies the same text to the
// encryption, decryption and reading cases, so their byte rates can be compared. Both
// client-reader cases share the delegates and field tables below, which turn the text into one
// UserRow per user.
const char* kGameId = "7d3c1e2a-0b4f-4c55-9a61-2f6e8d9b0c13";
const char* kGameSecret = "c2TqdiF2LJywiNPjl6YwrgH4IQYuKFMbbTKoYvjqzToth8e5NSWyIUNb";
const uint8_t kKey[16] = {'B', 'e', 'n', 'c', 'h', 'K', 'e', 'y', '0', '1', '2', '3', '4', '5', '6', '7'};

// Creates everything before the last slash first, so path has to contain one.
void writeFile(const std::string& path, const std::string& text) {
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    std::ofstream(path) << text;
}

// Passed as the cookie of the session controller, which reports into it; it has to outlive every
// request made through that controller.
struct Done {
    bool done = false;
    SC_Error_t status = SC_OK;
};

void onDone(void* cookie, SC_Error_t status) {
    static_cast<Done*>(cookie)->done = true;
    static_cast<Done*>(cookie)->status = status;
}

// Waits up to 5 ms at a time for an event and hands it to the client. A wait that times out can
// succeed with a null event, hence the second check. It returns only once onDone has set the flag.
void pump(SC_InitData& init, Done& done) {
    while (!done.done) {
        bps_event_t* event = nullptr;
        if (bps_get_event(&event, 5) == BPS_SUCCESS && event) SC_HandleBPSEvent(&init, event);
    }
}

void RoundTrip(benchmark::State& state) {
    // A writable array rather than a literal, because mkdtemp fills in the X characters in place.
    char pattern[] = "/tmp/sc-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    if (!ruvu::service::makeTestCertificates(dir + "/certs")) {
        state.SkipWithError("no test certificates");
        return;
    }
    ruvu::service::EmulatorConfig config;
    config.basicUser = "benchuser0123456789abcdefghijklm";
    config.basicPassword = "benchpass0123456789abcdefghijklm";
    // The key array has no terminating zero, so its length of 16 is given explicitly.
    config.bodyKey = std::string(reinterpret_cast<const char*>(kKey), 16);
    config.gameId = kGameId;
    config.gameSecret = kGameSecret;
    config.certFile = dir + "/certs/server.pem";
    config.keyFile = dir + "/certs/server.key";
    ruvu::service::Emulator emulator(config);
    // The service has to be running before service.conf is written below, because its endpoint
    // goes into that file.
    if (!emulator.start()) {
        state.SkipWithError("service did not start");
        return;
    }
    writeFile(dir + "/pps/services/deviceproperties", "@deviceproperties\ndevice_os::BenchOS\nscmbundle::1\n");
    writeFile(dir + "/pps/services/private/deviceproperties", "@deviceproperties\ndevicepin::P\ndeviceserialnumber::S\n");
    writeFile(dir + "/service.conf", "endpoint = " + emulator.endpoint() + "\nbasic_user = " + config.basicUser +
                                         "\nbasic_password = " + config.basicPassword + "\nbody_key = " + config.bodyKey +
                                         "\nca_file = " + dir + "/certs/ca.pem\n");
    // The variables are set before bps_initialize and SC_Client_New, so the client sees these
    // files and this home folder from its start.
    setenv("RUVU_PPS_ROOT", (dir + "/pps").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("RUVU_SERVICE_SETTINGS", (dir + "/service.conf").c_str(), 1);

    bps_initialize();
    SC_InitData init{};
    SC_InitData_InitWithSizeAndVersion(&init, sizeof init, 256);
    init.termsMode = SC_INIT_DATA_TERMS_ACCEPTED;
    SC_Client* client = nullptr;
    if (SC_Client_New(&client, &init, kGameId, kGameSecret, "1.0", "DBB", "en") != SC_OK) {
        state.SkipWithError("client not created");
        bps_shutdown();
        return;
    }
    SC_SessionController* session = nullptr;
    Done done;
    SC_Client_CreateSessionController(client, &session, onDone, &done);
    // The first authentication registers the device; each later one is one session request.
    SC_SessionController_AuthenticateSession(session);
    pump(init, done);
    for (auto _ : state) {
        // Clears the same object instead of declaring a new one: the controller was given the
        // address of done when it was created and reports there for every later request.
        done = Done();
        SC_SessionController_AuthenticateSession(session);
        pump(init, done);
        if (done.status != SC_OK) {
            state.SkipWithError("request failed");
            // SkipWithError does not leave the loop by itself. Breaking, rather than returning,
            // lets the releases below still run.
            break;
        }
    }
    // Taken down in reverse order: the session before its client, both before BPS shuts down, and
    // the service and its folder last.
    SC_SessionController_Release(session);
    SC_Client_Release(client);
    bps_shutdown();
    emulator.stop();
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(RoundTrip)->Unit(benchmark::kMicrosecond);

// A reply-like message of about 64 KiB: a list of users with a few fields each.
std::string message64K() {
    SC_StringBuffer* buffer = nullptr;
    // The starting size of 70000 is above the target length, so the buffer should not need to grow
    // while the message is built.
    SC_StringBuffer_New(&buffer, 70000, 4096);
    SC_JSONBuilder* b = nullptr;
    SC_JSONBuilder_New(&b, buffer);
    // The text has the form [{"users":[...]}]. copyingOuterScope and copyingUsersScope follow
    // exactly this nesting, so a change here needs one there.
    SC_JSONBuilder_StartArray(b);
    SC_JSONBuilder_StartObject(b);
    SC_JSONBuilder_AddKey(b, "users");
    SC_JSONBuilder_StartArray(b);
    // The length is tested before each user, so writing stops once 65408 characters are reached,
    // leaving up to 128 for the last user and the closing brackets. At roughly 80 characters a
    // user this gives about 800 users.
    for (int i = 0; SC_StringBuffer_Length(buffer) < 65536 - 128; ++i) {
        SC_JSONBuilder_StartObject(b);
        SC_JSONBuilder_AddString(b, "id", ("user-" + std::to_string(i)).c_str());
        // The quotes inside the name make the writer escape and the readers unescape, which plain
        // text would not exercise.
        SC_JSONBuilder_AddString(b, "login", "a \"quoted\" player name");
        SC_JSONBuilder_AddInt(b, "amount", i * 7);
        SC_JSONBuilder_AddFloat(b, "skill", i * 0.5);
        SC_JSONBuilder_CloseObject(b);
    }
    SC_JSONBuilder_CloseArray(b);
    SC_JSONBuilder_CloseObject(b);
    SC_JSONBuilder_CloseArray(b);
    // Copies the text out, since the buffer that holds it is deleted just below. The builder is
    // deleted before the buffer it writes to.
    std::string text = SC_StringBuffer_CharPtr(buffer);
    SC_JSONBuilder_Delete(b);
    SC_StringBuffer_Delete(buffer);
    return text;
}

void EncodeEncrypt64K(benchmark::State& state) {
    PAL_AES* aes = PAL_AES_New(nullptr, kKey, kKey);
    // Sized once for every pass: the message plus 32 bytes to spare for what the final block adds.
    std::vector<uint8_t> out(70000 + 32);
    size_t bytes = 0;
    for (auto _ : state) {
        // Building the text is inside the loop on purpose, so the time covers writing the JSON as
        // well as encrypting it.
        std::string text = message64K();
        size_t written = 0;
        // Puts the cipher back to its starting state, so each pass encrypts as a fresh message
        // instead of continuing the last one.
        PAL_AES_Reset(aes, kKey);
        PAL_AES_Encrypt(aes, 1, text.size(), reinterpret_cast<const uint8_t*>(text.data()), out.data(), &written);
        benchmark::DoNotOptimize(out.data());
        // Counts the plain text, not the slightly longer cipher text, so the rate is comparable
        // with the reading benchmarks.
        bytes += text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    PAL_AES_Free(aes);
}
BENCHMARK(EncodeEncrypt64K)->Unit(benchmark::kMicrosecond);


// ---- reading a reply: the client's reader beside yajl alone ----------------------------------

const size_t kReplyPiece = 8192;  // the most a reply piece holds

struct UserRow {
    std::string id, login;
    int amount = 0;
    double skill = 0;
};
struct Rows {
    std::vector<UserRow> rows;
};

// Stores a value in the newest row, so copyingUsersScope must have appended one first. The type
// behind value follows the field's declared type: characters for a string, int32_t for an integer,
// double for a float. A wrong pairing of case and table entry would read the wrong type.
SC_Error_t copyUserValue(void* target, int field, const void* value) {
    UserRow& row = static_cast<Rows*>(target)->rows.back();
    switch (field) {
    case 0: row.id = static_cast<const char*>(value); break;
    case 1: row.login = static_cast<const char*>(value); break;
    case 2: row.amount = *static_cast<const int32_t*>(value); break;
    case 3: row.skill = *static_cast<const double*>(value); break;
    }
    return SC_OK;
}

// The second column is the number that copyUserValue switches on, so the two must be changed
// together. The entry with a null name ends the table.
const SC_JSONField kCopyingUserFields[] = {
    {"id", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, copyUserValue},
    {"login", 1, 0, SC_JSON_TYPE_STRING, copyUserValue},
    {"amount", 2, 0, SC_JSON_TYPE_INTEGER, copyUserValue},
    {"skill", 3, 0, SC_JSON_TYPE_FLOAT, copyUserValue},
    {nullptr, 0, 0, 0, nullptr},
};

// Handles the list under "users". Each object adds a row and then pushes a binding that fills it.
// The binding is told that it starts inside because this delegate has already received the
// object's begin event, and it deletes itself when popped, so the local pointer can be dropped.
// The end of the list pops this delegate.
SC_Error_t copyingUsersScope(SC_JSONParser* parser, void* context, int event, int) {
    if (event == SC_JSON_OBJECT_BEGIN) {
        static_cast<Rows*>(context)->rows.emplace_back();
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, context, parser, kCopyingUserFields,
                                        SC_JSON_BINDING_DELETE_ON_POP | SC_JSON_BINDING_STARTS_INSIDE);
    }
    if (event == SC_JSON_ARRAY_END) SC_JSONParser_PopDelegate(parser);
    return SC_OK;
}
const SC_JSONParserDelegate kCopyingUsersDelegate = {copyingUsersScope, nullptr, nullptr, nullptr,
                                                     nullptr,           nullptr, nullptr, nullptr};
// A custom field gets the parser instead of a value. Pushing a delegate here hands the list over
// to copyingUsersScope, with the same Rows as its context.
SC_Error_t onCopyingUsers(void* target, int, SC_JSONParser* parser) {
    return SC_JSONParser_PushDelegate(parser, &kCopyingUsersDelegate, target);
}
const SC_JSONField kCopyingReplyFields[] = {{"users", 0, 0, SC_JSON_TYPE_CUSTOM, onCopyingUsers},
                                            {nullptr, 0, 0, 0, nullptr}};
// Handles the outermost array. Unlike the users' binding, the one pushed here is not marked as
// starting inside: only the array has begun, and the object's own begin event is still to come.
SC_Error_t copyingOuterScope(SC_JSONParser* parser, void* context, int event, int) {
    if (event == SC_JSON_ARRAY_BEGIN) {
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, context, parser, kCopyingReplyFields, SC_JSON_BINDING_DELETE_ON_POP);
    }
    if (event == SC_JSON_ARRAY_END) SC_JSONParser_PopDelegate(parser);
    return SC_OK;
}
const SC_JSONParserDelegate kCopyingOuterDelegate = {copyingOuterScope, nullptr, nullptr, nullptr,
                                                     nullptr,           nullptr, nullptr, nullptr};

void DecryptParse64K(benchmark::State& state) {
    std::string text = message64K();
    PAL_AES* aes = PAL_AES_New(nullptr, kKey, kKey);
    // plain holds one decrypted piece at a time and is overwritten by the next, so it needs room
    // for 8192 bytes and a little more, not for the whole message.
    std::vector<uint8_t> cipher(text.size() + 32), plain(8192 + 32);
    size_t cipherLength = 0;
    // Encrypted once, outside the loop, so only decryption and reading are timed.
    PAL_AES_Encrypt(aes, 1, text.size(), reinterpret_cast<const uint8_t*>(text.data()), cipher.data(), &cipherLength);
    SC_JSONParser* parser = nullptr;
    SC_JSONParser_New(&parser);
    Rows rows;
    for (auto _ : state) {
        PAL_AES_Reset(aes, kKey);
        // The reset comes before the push: each pass needs a parser at its start with the outer
        // delegate in place.
        SC_JSONParser_Reset(parser);
        // clear keeps the vector's capacity, so later passes do not pay again for growing the list
        // of rows.
        rows.rows.clear();
        SC_JSONParser_PushDelegate(parser, &kCopyingOuterDelegate, &rows);
        SC_Error_t rc = SC_OK;
        for (size_t offset = 0; offset < cipherLength && rc == SC_OK; offset += 8192) {
            size_t step = std::min<size_t>(8192, cipherLength - offset);
            // Marks the end for both the cipher and the parser. With 65440 bytes of cipher text
            // there are seven pieces of 8192 and a last one of 8096.
            bool last = offset + step == cipherLength;
            size_t written = 0;
            PAL_AES_Decrypt(aes, last, step, cipher.data() + offset, plain.data(), &written);
            // Passes on written rather than step, because the number of decrypted bytes can differ
            // from the number fed in, at the latest where the padding is removed.
            rc = SC_JSONParser_ParseChunk(parser, plain.data(), written, last ? 1 : 0);
        }
        if (rc != SC_OK) {
            state.SkipWithError("parse failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SC_JSONParser_Delete(parser);
    PAL_AES_Free(aes);
}
BENCHMARK(DecryptParse64K)->Unit(benchmark::kMicrosecond);

// Does the reading part of DecryptParse64K without the cipher, so the difference between the two
// is roughly the cost of decryption.
void BM_ReadReply64K(benchmark::State& state) {
    const std::string text = message64K();
    SC_JSONParser* parser = nullptr;
    SC_JSONParser_New(&parser);
    Rows rows;
    for (auto _ : state) {
        rows.rows.clear();
        SC_JSONParser_Reset(parser);
        SC_JSONParser_PushDelegate(parser, &kCopyingOuterDelegate, &rows);
        SC_Error_t rc = SC_OK;
        for (size_t offset = 0; offset < text.size() && rc == SC_OK; offset += kReplyPiece) {
            const size_t step = std::min(kReplyPiece, text.size() - offset);
            rc = SC_JSONParser_ParseChunk(parser, text.data() + offset, step, offset + step == text.size() ? 1 : 0);
        }
        // An empty result is refused as well: it would make the timing meaningless, and back()
        // below needs at least one row.
        if (rc != SC_OK || rows.rows.empty()) {
            state.SkipWithError("the reply was not read");
            break;
        }
        benchmark::DoNotOptimize(rows.rows.back().skill);
    }
    // Rows are cleared at the start of a pass, so this is the count from the last pass, not a
    // total. It should equal the count of BM_YajlBare64K.
    state.counters["rows"] = static_cast<double>(rows.rows.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SC_JSONParser_Delete(parser);
}
BENCHMARK(BM_ReadReply64K)->Unit(benchmark::kMicrosecond);

// yajl alone: every key and string copied, every number stored, rows counted at each object end.
struct BareSink {
    std::string key, text;
    long long integer = 0;
    double number = 0;
    size_t objects = 0;
};
BareSink* sink(void* c) { return static_cast<BareSink*>(c); }
// A yajl callback returns nonzero to go on; zero would cancel the parse.
int bareNull(void*) { return 1; }
int bareBoolean(void*, int) { return 1; }
int bareInteger(void* c, long long v) {
    sink(c)->integer = v;
    return 1;
}
int bareDouble(void* c, double d) {
    sink(c)->number = d;
    return 1;
}
// yajl passes a pointer and a length without a terminating zero, so the text is copied by length.
// assign reuses the string's capacity where it suffices.
int bareString(void* c, const unsigned char* s, size_t n) {
    sink(c)->text.assign(reinterpret_cast<const char*>(s), n);
    return 1;
}
int bareKey(void* c, const unsigned char* s, size_t n) {
    sink(c)->key.assign(reinterpret_cast<const char*>(s), n);
    return 1;
}
int bareStart(void*) { return 1; }
int bareEndMap(void* c) {
    ++sink(c)->objects;
    return 1;
}
// The order is fixed by yajl. The null entry is the raw number callback; if it were set, yajl
// would call it in place of the integer and double ones. bareStart serves for map start, array
// start and array end, which need no work.
const yajl_callbacks kBareCallbacks = {bareNull, bareBoolean, bareInteger, bareDouble, nullptr, bareString,
                                       bareStart, bareKey, bareEndMap, bareStart, bareStart};

void BM_YajlBare64K(benchmark::State& state) {
    const std::string text = message64K();
    BareSink out;
    for (auto _ : state) {
        // A fresh sink for each pass keeps objects a count for one message instead of a running
        // total.
        out = BareSink();
        // The handle is allocated and freed within the timed loop, while the client's parser is
        // made once and reset, so this side's time includes the setup.
        yajl_handle handle = yajl_alloc(&kBareCallbacks, nullptr, &out);
        yajl_config(handle, yajl_allow_comments, 1);
        bool ok = true;
        for (size_t offset = 0; offset < text.size() && ok; offset += kReplyPiece) {
            const size_t step = std::min(kReplyPiece, text.size() - offset);
            ok = yajl_parse(handle, reinterpret_cast<const unsigned char*>(text.data()) + offset, step) ==
                 yajl_status_ok;
        }
        // Tells yajl that no more input follows; without it a text cut short could pass as read.
        ok = ok && yajl_complete_parse(handle) == yajl_status_ok;
        // Freed before the result is tested, so the failing path releases it too.
        yajl_free(handle);
        if (!ok) {
            state.SkipWithError("yajl refused the reply");
            break;
        }
        benchmark::DoNotOptimize(out.number);
    }
    // The object around "users" is counted as well, so one is taken off: 801 objects mean 800
    // rows. The test for zero keeps the unsigned value from wrapping.
    state.counters["rows"] = static_cast<double>(out.objects > 0 ? out.objects - 1 : 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_YajlBare64K)->Unit(benchmark::kMicrosecond);

// ---- writing: the builder with n items, beside the same text in a std::string ----------------
// An item is one object of a list: {"id":"item-<i>","amount":<7i>} (about 40 bytes).

void perItem(benchmark::State& state) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_JsonBuilderItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    size_t length = 0;
    for (auto _ : state) {
        // Buffer and builder are made anew in each pass, so the cost of growing from the small
        // starting size is part of the result.
        SC_StringBuffer* buffer = nullptr;
        SC_JSONBuilder* b = nullptr;
        // The message buffer's usual start: 256 characters, step 64.
        if (SC_StringBuffer_New(&buffer, 256, 64) != SC_OK || SC_JSONBuilder_New(&b, buffer) != SC_OK) {
            state.SkipWithError("no builder");
            break;
        }
        SC_JSONBuilder_StartObject(b);
        SC_JSONBuilder_AddKey(b, "items");
        SC_JSONBuilder_StartArray(b);
        char id[32];
        for (int i = 0; i < items; ++i) {
            std::snprintf(id, sizeof id, "item-%d", i);
            SC_JSONBuilder_StartObject(b);
            SC_JSONBuilder_AddString(b, "id", id);
            SC_JSONBuilder_AddInt(b, "amount", i * 7);
            SC_JSONBuilder_CloseObject(b);
        }
        SC_JSONBuilder_CloseArray(b);
        SC_JSONBuilder_CloseObject(b);
        // Length and text are read while the buffer still exists; both objects are deleted right
        // after.
        length = SC_StringBuffer_Length(buffer);
        benchmark::DoNotOptimize(SC_StringBuffer_CharPtr(buffer));
        SC_JSONBuilder_Delete(b);
        SC_StringBuffer_Delete(buffer);
    }
    perItem(state);
    state.counters["bytes"] = static_cast<double>(length);
}
// The two sizes show how the builder scales: if per_item stays about the same from 1000 to 64000
// items, the cost grows in line with the length.
BENCHMARK(BM_JsonBuilderItems)->Arg(1000)->Arg(64000)->Unit(benchmark::kMicrosecond);

void BM_StdStringItems(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    size_t length = 0;
    for (auto _ : state) {
        // Nothing is reserved, so this string grows during the pass just as the builder's buffer
        // does.
        std::string out = "{\"items\":[";
        char item[64];
        for (int i = 0; i < items; ++i) {
            if (i) out += ',';
            // snprintf returns the length it formatted, which becomes the number of characters to
            // append. The longest item, number 63999 with amount 447993, takes 35 characters and
            // fits the 64 of item.
            out.append(item, std::snprintf(item, sizeof item, "{\"id\":\"item-%d\",\"amount\":%d}", i, i * 7));
        }
        out += "]}";
        length = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    perItem(state);
    state.counters["bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_StdStringItems)->Arg(1000)->Arg(64000)->Unit(benchmark::kMicrosecond);

} // namespace
