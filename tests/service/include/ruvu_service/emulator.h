// The local social-gaming service: an HTTPS server on 127.0.0.1 that speaks the game client's
// encrypted Bayeux protocol. Tests start it in-process on a free port; `ruvu-service` runs it for
// local play. Its state lives in memory.
//
// Every POST to "/bayeux" is checked (Basic authorization, AES-128-CBC body with the shared key as
// key and IV, a one-message JSON array) and recorded. "/meta/handshake" issues a client id and a
// token; every other message must carry a known client id, the newest token and a rising id, and
// goes to the service family whose channel pattern and method match (the token of the message
// before is good once, for a client that cancelled a request it had already sent). A family is
// one entry of the handler table (addFamily); device registration and the session are built in,
// later families (users, scores, challenges, awards) add their own entries.
//
// Scripts make the service misbehave on purpose for the next matching message(s): another HTTP
// status, an empty body, bad padding, an ext status, a missing token, a stall, a close in the
// middle of the body, a chunked reply in given pieces, a body trickled byte by byte, a body that
// never ends, a huge string in the reply's data, or any edit of the reply.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ruvu::service {

class HttpsServer;
struct HttpRequest;
struct HttpReply;

// key = value lines, '#' comments. Later files override earlier keys.
using SettingsMap = std::map<std::string, std::string>;
bool readSettingsFile(const std::string& path, SettingsMap& into, std::string* error = nullptr);

struct EmulatorConfig {
    std::string basicUser;
    std::string basicPassword;
    std::string bodyKey;      // 16 bytes, key and IV
    std::string gameId;
    std::string gameSecret;
    std::string gameVersion = "1.0";
    std::string certFile;
    std::string keyFile;
    int port = 0;             // 0: any free port
    int initialBalance = 1000;
    // How the game's leaderboards rank results: lowest first (a golf score: strokes against par)
    // or highest first. It decides which row leads and which result a player keeps.
    enum class ScoreOrder { LowestFirst, HighestFirst };
    ScoreOrder scoreOrder = ScoreOrder::LowestFirst;

    // Fills the fields from the settings keys basic_user, basic_password, body_key, game_id and
    // game_secret, and score_order ("ascending", the default, or "descending") when given. False
    // with a reason when one is missing or invalid, or the key is not 16 bytes.
    bool fromSettings(const SettingsMap& settings, std::string* error = nullptr);
    // True when result a ranks above result b in this game's leaderboards.
    bool ranksAbove(double a, double b) const {
        return scoreOrder == ScoreOrder::LowestFirst ? a < b : a > b;
    }
};

// One POST as it arrived and as it was answered.
struct RecordedRequest {
    std::string requestLine;
    std::vector<std::string> headerLines; // in the order sent
    std::string body;                     // raw (encrypted) body
    bool decrypted = false;
    std::string plaintext;                // the decrypted JSON text
    nlohmann::json message;               // the one object of the array (null when unreadable)
    std::string channel;
    std::string method;                   // ext.method ("" for the handshake)
    int httpStatus = 0;                   // what the emulator answered
    std::string extStatus;                // ext.status of the reply ("" when none)
};

// The reply a family returns: ext status text and the "data" value.
struct FamilyResult {
    std::string status = "200";
    nlohmann::json data = nlohmann::json::object();
};

struct ClientState {
    std::string clientId;
    std::string token;     // newest token handed out
    long long lastId = 0;  // highest message id seen
    std::string userId;    // after a session was created
    // After a reply the client may not have read whole (a scripted fault), the token the client
    // last sent is accepted once more.
    std::string previousToken;
    bool acceptPrevious = false;
    // The last message came with the token of the one before it (its reply was not read, as after
    // a cancel); the next must carry the newest token again.
    bool repeatedLast = false;
};

struct ServiceState {
    struct Device {
        std::string id;
        nlohmann::json info;
    };
    std::map<std::string, Device> devicesByUuid;
    std::map<std::string, std::string> deviceUuidById;
    std::map<std::string, nlohmann::json> users;           // by user id
    std::map<std::string, std::string> userByDevice;       // device id -> user id
    std::map<std::string, ClientState> clients;            // by client id
    long long nextNumber = 1;
    std::string newId(const std::string& prefix) { return prefix + std::to_string(nextNumber++); }
    nlohmann::json& family(const std::string& name) { return extra[name]; } // room for later families
    nlohmann::json extra = nlohmann::json::object();
};

struct FamilyCall {
    const EmulatorConfig& config;
    ServiceState& state;
    ClientState& client;
    const nlohmann::json& message; // the request object
    std::smatch& match;            // the channel pattern's groups
    const std::string& method;     // ext.method
    const nlohmann::json& data;    // "data" or null
};

using FamilyHandler = std::function<FamilyResult(FamilyCall&)>;

// Error object as the client reads it.
nlohmann::json errorData(int code, const std::string& message);

struct Script {
    std::string channel;      // regex over the channel; empty matches every message
    std::string method;       // "" any; else ext.method ("" for the handshake is matched by channel)
    int skip = 0;             // let this many matching messages through first
    int times = 1;            // apply to this many matching messages (-1: every one)

    int httpStatus = 0;       // non-zero: answer with this HTTP status
    bool emptyBody = false;   // answer with no body bytes
    bool badPadding = false;  // corrupt the last encrypted block
    bool dropToken = false;   // leave "token" out of "ext"
    std::optional<std::string> extStatus;
    std::optional<std::string> plaintext;     // send this text (encrypted) instead of the reply
    std::optional<std::string> rawBody;       // send these bytes as they are
    std::function<void(nlohmann::json& reply)> edit; // change the reply array before it is sent
    bool skipHandling = false; // do not run the family (no state change)
    bool applyFirst = false;   // run the family even though the reply is replaced (a status, a stall,
                               // an empty body): the change is made, its answer is lost

    std::vector<size_t> chunks; // chunked reply in these pieces
    int pieceGapMs = 20;
    bool stall = false;               // hold the reply until releaseStalls()
    size_t stallAfterBodyBytes = SIZE_MAX;
    size_t closeAfterBodyBytes = SIZE_MAX;
    int trickleMs = 0;            // send the body one byte at a time, this long apart
    bool endlessBody = false;     // a chunked body that never ends: "[" (or plaintext) and then blanks, encrypted
    size_t hugeStringBytes = 0;   // add a string of this many bytes to the reply's "data"
};

class Emulator {
public:
    explicit Emulator(EmulatorConfig config);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    bool start();
    void stop();
    int port() const;
    std::string endpoint() const; // "https://127.0.0.1:<port>/bayeux"
    const std::string& error() const { return error_; }

    // Adds a service family: messages whose channel matches the pattern (whole match) and whose
    // ext.method is one of the methods ("" = any) go to the handler.
    void addFamily(const std::string& channelPattern, std::vector<std::string> methods, FamilyHandler handler);

    void addScript(Script script);
    void clearScripts();
    void releaseStalls();
    int stalledCount() const;

    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    // Protocol faults seen in the client's messages (ids not rising, stale token, ...).
    std::vector<std::string> violations() const;

    // Runs f on the state under the emulator's lock.
    void withState(const std::function<void(ServiceState&)>& f);

private:
    struct Family {
        std::regex pattern;
        std::vector<std::string> methods;
        FamilyHandler handler;
    };

    HttpReply handle(const HttpRequest& request);
    nlohmann::json handleHandshake(const nlohmann::json& message, std::string& extStatus);
    nlohmann::json handleMessage(const nlohmann::json& message, std::string& extStatus, bool run);
    std::optional<Script> takeScript(const std::string& channel, const std::string& method);
    void addBuiltinFamilies();

    EmulatorConfig config_;
    std::unique_ptr<HttpsServer> server_;
    std::string error_;
    mutable std::mutex mutex_;
    ServiceState state_;
    std::vector<Family> families_;
    std::vector<Script> scripts_;
    std::vector<int> scriptSeen_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::string> violations_;
};

// AES-128-CBC with PKCS#7 padding as the client uses it (key = IV). Decrypt returns false on a
// bad length or bad padding.
std::string encryptBody(const std::string& key, const std::string& plaintext);
bool decryptBody(const std::string& key, const std::string& ciphertext, std::string& plaintext);

// Makes the test certificates (tests/service/make-test-certs.sh) into dir. False on failure.
bool makeTestCertificates(const std::string& dir);
// Path of make-test-certs.sh in the source tree.
std::string testCertificateScript();

} // namespace ruvu::service
