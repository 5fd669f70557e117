/*
 * Plays a game service for a client under test: it takes encrypted JSON messages over HTTPS on
 * loopback and answers them. handle() checks the request, decrypts and parses its body, and passes
 * the one message to handleHandshake or handleMessage. The latter picks a family by channel and
 * method, and the family's handler reads and changes ServiceState. A matching Script can skip that
 * work or spoil the reply before it is encrypted and sent. Connection threads share state,
 * scripts, families and records under mutex_, which handle() holds for a whole request. A
 * handshake has to come first, since later messages need its client id and token.
 */
#include "ruvu_service/emulator.h"

#include "ruvu_service/https_server.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ruvu::service {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Settings

bool readSettingsFile(const std::string& path, SettingsMap& into, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // Strips the carriage return of a CRLF file; trim below removes only blanks and tabs, so
        // it would otherwise end up in the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // Splits at the first '=', so a value may hold more of them: "a = b=c" gives key "a" and
        // value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (error) *error = path + ":" + std::to_string(number) + ": expected key = value";
            return false;
        }
        auto trim = [](std::string s) {
            size_t b = s.find_first_not_of(" \t");
            if (b == std::string::npos) return std::string();
            size_t e = s.find_last_not_of(" \t");
            return s.substr(b, e - b + 1);
        };
        // A later line replaces an earlier one and also an entry the caller had put in the map.
        // Entries read before a malformed line stay in the map when the function fails.
        into[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return true;
}

// Fills the fields as it checks them and stops at the first problem, so after a false return the
// config may be partly changed. The five text settings are required; score_order may be absent or
// empty and then leaves scoreOrder as it was.
bool EmulatorConfig::fromSettings(const SettingsMap& settings, std::string* error) {
    auto need = [&](const char* key, std::string& field) {
        auto it = settings.find(key);
        if (it == settings.end() || it->second.empty()) {
            if (error) *error = std::string("setting '") + key + "' is missing";
            return false;
        }
        field = it->second;
        return true;
    };
    if (!need("basic_user", basicUser) || !need("basic_password", basicPassword) || !need("body_key", bodyKey) ||
        !need("game_id", gameId) || !need("game_secret", gameSecret))
        return false;
    // cipher() uses these characters directly as the AES-128 key, which is exactly 16 bytes long.
    if (bodyKey.size() != 16) {
        if (error) *error = "setting 'body_key' must be 16 characters";
        return false;
    }
    auto order = settings.find("score_order");
    if (order != settings.end() && !order->second.empty()) {
        if (order->second == "ascending") scoreOrder = ScoreOrder::LowestFirst;
        else if (order->second == "descending") scoreOrder = ScoreOrder::HighestFirst;
        else {
            if (error) *error = "setting 'score_order' must be ascending or descending";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Body cipher (OpenSSL EVP, independent of the client's own code)

namespace {

// Runs one complete AES-128-CBC pass in either direction. It returns false for a key of the wrong
// length or when OpenSSL reports a failure, and in the latter case output is emptied so no partial
// result is left.
bool cipher(bool encrypt, const std::string& key, const std::string& input, std::string& output, bool padding) {
    if (key.size() != 16) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    // The key also serves as the initialisation vector, so the body carries none and both ends
    // have to agree on this.
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, k, k, encrypt ? 1 : 0) == 1;
    if (ok) EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
    // Leaves room beyond the input because encryption with padding adds up to one block of 16
    // bytes. The real length, n1 + n2, is set at the end.
    output.assign(input.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    ok = ok && EVP_CipherUpdate(ctx, out, &n1, reinterpret_cast<const unsigned char*>(input.data()),
                                static_cast<int>(input.size())) == 1;
    // When encrypting, this writes the padded last block. When decrypting, it checks the padding
    // and fails if that is wrong. With padding off, it fails if the input was not a whole number
    // of blocks.
    ok = ok && EVP_CipherFinal_ex(ctx, out + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        output.clear();
        return false;
    }
    output.resize(static_cast<size_t>(n1 + n2));
    return true;
}

// A ciphertext whose last block decrypts to a padding no receiver may accept.
std::string encryptWithBadPadding(const std::string& key, const std::string& plaintext) {
    std::string padded = plaintext;
    // Pads by the usual rule first, then spoils the last byte. 20 bytes of text get 12 bytes of
    // value 12, the last of which becomes 17; text that already fills its blocks gets a whole
    // extra block.
    size_t pad = 16 - plaintext.size() % 16;
    padded.append(pad, static_cast<char>(pad));
    padded.back() = static_cast<char>(0x11); // 17 is never a valid pad length
    std::string out;
    // Padding is off here, or OpenSSL would add a valid block after the spoiled one and the
    // receiver would accept it.
    cipher(true, key, padded, out, false);
    return out;
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends. 10 bytes need 4 * 4 + 1 = 17, and the resize to n = 16 drops the
    // NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

HttpReply statusOnly(int status) {
    HttpReply reply;
    reply.status = status;
    return reply;
}

// Gives two lower-case digits per byte, high half first, so randomHex(8) is 16 characters long.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), static_cast<int>(raw.size()));
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// Even an empty plaintext gives 16 bytes, a full block of padding, so an empty result means that
// the encryption failed.
std::string encryptBody(const std::string& key, const std::string& plaintext) {
    std::string out;
    cipher(true, key, plaintext, out, true);
    return out;
}

bool decryptBody(const std::string& key, const std::string& ciphertext, std::string& plaintext) {
    // Padded CBC output is at least one block and always whole blocks, so other lengths are
    // refused before OpenSSL sees them.
    if (ciphertext.empty() || ciphertext.size() % 16 != 0) return false;
    return cipher(false, key, ciphertext, plaintext, true);
}

// Builds the data part of a refused message. The code is a number here, while FamilyResult carries
// the same status as text for the ext part of the reply.
json errorData(int code, const std::string& message) {
    return json{{"error", json{{"message", message}, {"args", json::array()}, {"code", code}}}};
}

// ---------------------------------------------------------------------------------------------
// The emulator

Emulator::Emulator(EmulatorConfig config) : config_(std::move(config)) { addBuiltinFamilies(); }

// Ends the server's threads while the members that handle() works on still exist.
Emulator::~Emulator() { stop(); }

// Starts the server with a handler that captures this, so the emulator must stay at its address
// while it runs. On failure the error text is kept and server_ is reset, which makes port() return
// 0.
bool Emulator::start() {
    server_ = std::make_unique<HttpsServer>();
    if (!server_->start(config_.certFile, config_.keyFile, config_.port,
                        [this](const HttpRequest& request) {
                            try {
                                return handle(request);
                            } catch (const std::exception& e) {
                                // Unwinding out of handle() has already released its lock, so
                                // taking the same mutex again cannot deadlock. A JSON field of an
                                // unexpected type, such as a number for "channel", makes value()
                                // throw and ends up here.
                                std::lock_guard<std::mutex> lock(mutex_);
                                violations_.push_back(std::string("message not understood: ") + e.what());
                                return statusOnly(400);
                            }
                        })) {
        error_ = server_->error();
        server_.reset();
        return false;
    }
    return true;
}

// Waits for the connection threads, which may be inside handle() and need mutex_, so it must not
// be called with that mutex held, for example from a withState() callback. A second call does
// nothing.
void Emulator::stop() {
    if (server_) {
        server_->stop();
        server_.reset();
    }
}

// The port really bound, which matters when the config asks for port 0 and the system picks one.
// It is 0 while no server runs.
int Emulator::port() const { return server_ ? server_->port() : 0; }

std::string Emulator::endpoint() const { return "https://127.0.0.1:" + std::to_string(port()) + "/bayeux"; }

// Families are tried in the order they were added and the first fit wins, so the built-in ones,
// added by the constructor, come before these. An empty method list accepts all methods.
void Emulator::addFamily(const std::string& channelPattern, std::vector<std::string> methods, FamilyHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    families_.push_back(Family{std::regex(channelPattern), std::move(methods), std::move(handler)});
}

void Emulator::addScript(Script script) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.push_back(std::move(script));
    // scriptSeen_ runs parallel to scripts_: entry i counts the matches of script i, so both have
    // to grow and be cleared together.
    scriptSeen_.push_back(0);
}

void Emulator::clearScripts() {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.clear();
    scriptSeen_.clear();
}

// Takes no lock of the emulator: the server has its own, and a stalled reply waits after handle()
// has returned, so other requests are still answered meanwhile.
void Emulator::releaseStalls() {
    if (server_) server_->releaseStalls();
}

int Emulator::stalledCount() const { return server_ ? server_->stalledCount() : 0; }

std::vector<RecordedRequest> Emulator::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void Emulator::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

std::vector<std::string> Emulator::violations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return violations_;
}

// Runs f under mutex_, so it sees no half-handled request. f must not call emulator methods that
// lock the mutex again, such as requests() or addScript().
void Emulator::withState(const std::function<void(ServiceState&)>& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f(state_);
}

// Finds the first script that applies to this message and uses up one of its turns. The caller
// must hold mutex_. With skip 2 and times 1, two matching messages pass by, the third gets the
// script, and after that times is 0 and the script is ignored.
std::optional<Script> Emulator::takeScript(const std::string& channel, const std::string& method) {
    for (size_t i = 0; i < scripts_.size(); ++i) {
        Script& s = scripts_[i];
        if (s.times == 0) continue;
        // An empty channel or method in a script matches everything; a channel is a regular
        // expression that has to cover the whole name.
        if (!s.channel.empty() && !std::regex_match(channel, std::regex(s.channel))) continue;
        if (!s.method.empty() && s.method != method) continue;
        // The count rises with each match, also a skipped one. A skipped message goes on to the
        // scripts behind this one.
        if (scriptSeen_[i]++ < s.skip) continue;
        // A negative times is left alone, so such a script applies without limit.
        if (s.times > 0) s.times--;
        return s;
    }
    return std::nullopt;
}

namespace {

std::string newToken() { return "t" + randomHex(12); }

} // namespace

// Checks the form of the message first (400) and the game's identity second (403). Only a
// handshake that passes both creates a client, so a refused one leaves the state unchanged.
json Emulator::handleHandshake(const json& m, std::string& extStatus) {
    json reply = {{"channel", "/meta/handshake"}, {"version", "1.0"}};
    // ext and game stay null when a level is missing or is no object, which lets the checks below
    // test them in a chain without touching absent fields.
    const json* ext = m.contains("ext") && m["ext"].is_object() ? &m["ext"] : nullptr;
    const json* game = ext && ext->contains("game") && (*ext)["game"].is_object() ? &(*ext)["game"] : nullptr;
    bool typesOk = m.contains("supportedConnectionTypes") && m["supportedConnectionTypes"].is_array() &&
                   m["supportedConnectionTypes"].size() == 1 && m["supportedConnectionTypes"][0] == "request-response";
    // value() gives the default for a missing key but throws for a value of the wrong type;
    // start()'s handler turns that into a violation and a 400.
    bool apiOk = ext && ext->contains("api") && (*ext)["api"].is_object() && (*ext)["api"].value("version", 0) == 3;
    bool gameOk = game && game->value("id", "") == config_.gameId && game->value("secret", "") == config_.gameSecret &&
                  game->value("version", "") == config_.gameVersion;
    if (!typesOk || m.value("version", "") != "1.0" || !apiOk) {
        reply["successful"] = false;
        reply["error"] = "400::bad handshake";
        extStatus = "400";
        reply["ext"] = {{"status", 400}};
        return reply;
    }
    if (!gameOk) {
        reply["successful"] = false;
        reply["error"] = "403::unknown game";
        extStatus = "403";
        reply["ext"] = {{"status", 403}};
        return reply;
    }
    ClientState client;
    client.clientId = "c" + randomHex(8);
    client.token = newToken();
    // Stores the same token that the reply carries; the client's next message is expected to bring
    // it back.
    state_.clients[client.clientId] = client;
    reply["successful"] = true;
    reply["authSuccessful"] = true;
    reply["clientId"] = client.clientId;
    reply["ext"] = {{"token", client.token}, {"status", 200}};
    extStatus = "200";
    return reply;
}

// Checks one message, runs its family and gives a known client a fresh token, also when the
// message is refused. With run false the checks and the token change still happen, but the handler
// is not called and result keeps its default.
json Emulator::handleMessage(const json& m, std::string& extStatus, bool run) {
    std::string channel = m.value("channel", "");
    json reply = {{"id", m.contains("id") ? m["id"] : json()}, {"clientId", m.value("clientId", "")}, {"channel", channel}};
    FamilyResult result;
    auto clientIt = state_.clients.find(m.value("clientId", ""));
    // A missing ext becomes an empty object, so method and token read as empty strings.
    const json ext = m.contains("ext") && m["ext"].is_object() ? m["ext"] : json::object();
    std::string method = ext.value("method", "");
    std::string token = ext.value("token", "");
    ClientState* client = clientIt == state_.clients.end() ? nullptr : &clientIt->second;
    // handle() sets acceptPrevious when a script spoiled the last reply; the client then cannot be
    // blamed for not knowing the newest token.
    bool scripted = client && client->acceptPrevious && token == client->previousToken;
    // A client that cancels a request whose message had already gone out never reads that reply,
    // so its next message carries the token it sent last once more. That is good once in a row:
    // a client that repeats one token again and again does not take the token from its replies.
    bool repeated = client && token != client->token && !scripted && !client->repeatedLast && !token.empty() &&
                    token == client->previousToken;
    // Say the client sends token A and B is issued, but that reply is lost. A second message with
    // A passes as repeated and C is issued. A third with A gets 401, because repeatedLast is now
    // set.
    bool tokenOk = client && (token == client->token || scripted || repeated);

    // The first failing check decides the status: client, then id, then token. Each failure is
    // also noted as a violation that a test can read.
    if (!client) {
        violations_.push_back("message on " + channel + " without a known client id");
        result = FamilyResult{"402", errorData(402, "unknown client")};
    } else if (!m.contains("id") || !m["id"].is_number_integer()) {
        violations_.push_back("message on " + channel + " without an integer id");
        result = FamilyResult{"400", errorData(400, "no id")};
    } else if (!tokenOk) {
        violations_.push_back("message on " + channel + " carries token '" + token + "', expected the newest one");
        result = FamilyResult{"401", errorData(401, "bad token")};
    } else {
        long long id = m["id"].get<long long>();
        // An id that does not rise is noted, yet the message is still served. The mark keeps its
        // highest value: after 7, an id of 5 is a violation and lastId stays 7.
        if (id <= client->lastId)
            violations_.push_back("message id " + std::to_string(id) + " does not rise above " +
                                  std::to_string(client->lastId));
        client->lastId = std::max(client->lastId, id);
        const Family* family = nullptr;
        std::smatch match;
        for (const Family& f : families_) {
            // A family that fits the channel but not the method is passed over, so a later one may
            // serve the same channel with other methods. The loop stops at the first full fit,
            // which leaves match holding that family's groups.
            if (!std::regex_match(channel, match, f.pattern)) continue;
            bool methodOk = f.methods.empty();
            for (const std::string& allowed : f.methods) methodOk = methodOk || allowed == method;
            if (methodOk) {
                family = &f;
                break;
            }
        }
        static const json kNull;
        // A message without data hands the handler a JSON null, which its is_object() test turns
        // down.
        const json& data = m.contains("data") ? m["data"] : kNull;
        if (!family) {
            result = FamilyResult{"404", errorData(404, "no such channel")};
        } else if (run) {
            FamilyCall call{config_, state_, *client, m, match, method, data};
            result = family->handler(call);
        }
    }
    if (client) {
        // The token this message carried is the one the client holds; when this reply does not
        // reach it whole, that token stays good (also over several such replies in a row).
        client->previousToken = tokenOk ? token : client->token;
        // Leave to use the older token lasts for one message. handle() sets the flag again after
        // this call if the new reply is spoiled too.
        client->acceptPrevious = false;
        client->repeatedLast = repeated;
        client->token = newToken();
    }
    reply["ext"] = {{"status", result.status}};
    // An unknown client gets no token and has to shake hands again.
    if (client) reply["ext"]["token"] = client->token;
    reply["data"] = result.data;
    extStatus = result.status;
    return reply;
}

HttpReply Emulator::handle(const HttpRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    RecordedRequest record;
    record.requestLine = request.requestLine;
    record.headerLines = request.headerLines;
    record.body = request.body;
    // The request is recorded before the first check, so refused ones show up in requests() too;
    // finish() adds the HTTP status on each return path.
    size_t index = requests_.size();
    requests_.push_back(record);
    auto finish = [&](HttpReply reply) {
        requests_[index].httpStatus = reply.status;
        return reply;
    };

    if (request.target != "/bayeux") return finish(statusOnly(404));
    if (request.method != "POST") return finish(statusOnly(405));
    if (request.header("Authorization") != "Basic " + base64(config_.basicUser + ":" + config_.basicPassword))
        return finish(statusOnly(401));

    std::string plaintext;
    if (!decryptBody(config_.bodyKey, request.body, plaintext)) {
        violations_.push_back("body does not decrypt");
        return finish(statusOnly(400));
    }
    // This reference stays valid because the lock is held and nothing is added to requests_ until
    // the call ends.
    RecordedRequest& rec = requests_[index];
    rec.decrypted = true;
    rec.plaintext = plaintext;
    json array = json::parse(plaintext, nullptr, false);
    if (array.is_discarded() || !array.is_array() || array.size() != 1 || !array[0].is_object()) {
        violations_.push_back("body is not an array of one message: " + plaintext.substr(0, 200));
        return finish(statusOnly(400));
    }
    const json& message = array[0];
    rec.message = message;
    rec.channel = message.value("channel", "");
    bool handshake = rec.channel == "/meta/handshake";
    // A handshake is recorded with no method, so a script that names a method does not match it.
    if (!handshake && message.contains("ext") && message["ext"].is_object())
        rec.method = message["ext"].value("method", "");

    // Comes after the authorization, decryption and parsing checks, so a request refused there
    // uses up no script.
    std::optional<Script> script = takeScript(rec.channel, rec.method);
    bool run = true;
    // A reply the client will not get in its normal form leaves the state untouched unless
    // applyFirst is set. With httpStatus 503 a device creation is not carried out; with applyFirst
    // added, the device is created and the client still sees 503.
    if (script && (script->skipHandling || (!script->applyFirst && (script->httpStatus || script->emptyBody ||
                                                                     script->rawBody || script->plaintext || script->stall))))
        run = false;

    std::string extStatus;
    // A skipped handshake makes no client and answers with an empty object, so the changes to ext
    // and data below do not apply to it.
    json reply = handshake ? (run ? handleHandshake(message, extStatus) : json::object())
                           : handleMessage(message, extStatus, run);
    json replyArray = json::array({reply});
    if (script) {
        json& r = replyArray[0];
        if (script->extStatus && r.contains("ext")) {
            r["ext"]["status"] = *script->extStatus;
            extStatus = *script->extStatus;
        }
        if (script->dropToken && r.contains("ext")) r["ext"].erase("token");
        if (script->hugeStringBytes && r.contains("data") && r["data"].is_object())
            r["data"]["padding"] = std::string(script->hugeStringBytes, 'x');
        // Runs last on the whole array, so it sees the changes made above and can override them.
        if (script->edit) script->edit(replyArray);
    }
    requests_[index].extStatus = extStatus;
    // These scripts can keep the new token from reaching the client, so its old one must stay
    // good. This has to follow handleMessage, which clears the flag. Handshakes are left out
    // because no earlier token exists.
    if (script && !handshake && (script->httpStatus || script->emptyBody || script->badPadding || script->dropToken ||
                                 script->rawBody || script->plaintext || script->edit || script->stall ||
                                 script->stallAfterBodyBytes != SIZE_MAX || script->closeAfterBodyBytes != SIZE_MAX ||
                                 script->trickleMs || script->endlessBody || script->hugeStringBytes)) {
        auto it = state_.clients.find(message.value("clientId", ""));
        if (it != state_.clients.end()) it->second.acceptPrevious = true;
    }

    HttpReply out;
    out.headers.push_back({"Content-Type", "x-application/sjson"});
    std::string text = script && script->plaintext ? *script->plaintext : replyArray.dump();
    // If several are set, rawBody wins over emptyBody, and that over badPadding. rawBody is sent
    // as it is, without encryption.
    if (script && script->rawBody)
        out.body = *script->rawBody;
    else if (script && script->emptyBody)
        out.body.clear();
    else if (script && script->badPadding)
        out.body = encryptWithBadPadding(config_.bodyKey, text);
    else
        out.body = encryptBody(config_.bodyKey, text);
    if (script) {
        // Zero means the script sets no status and the reply keeps its own.
        if (script->httpStatus) out.status = script->httpStatus;
        out.chunks = script->chunks;
        out.pieceGapMs = script->pieceGapMs;
        out.stall = script->stall;
        out.stallAfterBodyBytes = script->stallAfterBodyBytes;
        out.closeAfterBodyBytes = script->closeAfterBodyBytes;
        out.trickleMs = script->trickleMs;
        if (script->endlessBody) {
            // "[" (or the script's text) and then blanks without end: each piece decrypts, and
            // after "[" reads as a reply that is still on its way.
            auto ctx = std::shared_ptr<EVP_CIPHER_CTX>(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
            const auto* key = reinterpret_cast<const unsigned char*>(config_.bodyKey.data());
            EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, key);
            EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
            // Continues one CBC chain from call to call, so pieces must be sent in the order they
            // were made. Bytes that do not fill a block wait in the context for the next call.
            auto next = [ctx](const std::string& plain) {
                std::string piece(plain.size() + 16, '\0');
                int n = 0;
                EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(piece.data()), &n,
                                  reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
                piece.resize(static_cast<size_t>(n));
                return piece;
            };
            // "[" and 4095 blanks make 4096 bytes, exactly 256 blocks, so nothing is held back. A
            // script text of 10 bytes makes 4105: 4096 go out and 9 wait for the next piece.
            out.body = next((script->plaintext ? *script->plaintext : "[") + std::string(4095, ' '));
            out.endless = [next] { return next(std::string(4096, ' ')); };
        }
    }
    return finish(out);
}

// ---------------------------------------------------------------------------------------------
// Built-in families: device registration and the session

void Emulator::addBuiltinFamilies() {
    // Device verification (GET) and creation (POST).
    families_.push_back(Family{std::regex("/service/device"), {"GET", "POST"}, [](FamilyCall& call) -> FamilyResult {
        ServiceState& s = call.state;
        if (!call.data.is_object()) return {"400", errorData(400, "no data")};
        if (call.method == "GET") {
            std::string uuid = call.data.value("uuid", "");
            auto it = s.devicesByUuid.find(uuid);
            // Looks devices up by uuid only; GET takes it from the data itself, while POST takes
            // it from the device object inside.
            if (uuid.empty() || it == s.devicesByUuid.end()) return {"404", errorData(404, "device not found")};
            return {"200", json{{"device", json{{"id", it->second.id}, {"uuid", uuid}}}}};
        }
        if (!call.data.contains("device") || !call.data["device"].is_object())
            return {"400", errorData(400, "no device")};
        const json& device = call.data["device"];
        std::string uuid = device.value("uuid", "");
        if (uuid.empty()) return {"400", errorData(400, "no uuid")};
        auto it = s.devicesByUuid.find(uuid);
        // Creating a known uuid again is no error: the reply is 201 with the first id, and the
        // stored device is not replaced.
        if (it == s.devicesByUuid.end()) {
            ServiceState::Device d{s.newId("d"), device};
            // Both maps have to be filled together, since the session family finds devices by id.
            s.deviceUuidById[d.id] = uuid;
            it = s.devicesByUuid.emplace(uuid, d).first;
        }
        return {"201", json{{"device", json{{"id", it->second.id}, {"uuid", uuid}}}}};
    }});

    // Session: one user per device, made on first sight.
    families_.push_back(Family{std::regex("/service/games/([^/]+)/session"), {"POST"}, [](FamilyCall& call) -> FamilyResult {
        ServiceState& s = call.state;
        if (call.match[1].str() != call.config.gameId) return {"404", errorData(404, "unknown game")};
        if (!call.data.is_object() || !call.data.contains("user") || !call.data["user"].is_object())
            return {"400", errorData(400, "no user")};
        std::string deviceId = call.data["user"].value("device_id", "");
        // The device must have been created first; its id from that reply is what the session asks
        // for.
        if (!s.deviceUuidById.count(deviceId)) return {"404", errorData(404, "unknown device")};
        std::string status = "200";
        auto it = s.userByDevice.find(deviceId);
        if (it == s.userByDevice.end()) {
            std::string id = s.newId("u");
            s.users[id] = json{{"id", id},
                               {"login", "player" + id.substr(1)},
                               {"state", "anonymous"},
                               {"device_id", deviceId},
                               {"balance", json{{"currency", "DBB"}, {"amount", call.config.initialBalance}}}};
            it = s.userByDevice.emplace(deviceId, id).first;
            status = "201";
        }
        // Ties the user to this client. Handlers that need a session test for an empty userId.
        call.client.userId = it->second;
        return {status, json{{"user", s.users[it->second]}}};
    }});
}

// ---------------------------------------------------------------------------------------------
// Test certificates

std::string testCertificateScript() { return RUVU_SERVICE_SOURCE_DIR "/make-test-certs.sh"; }

bool makeTestCertificates(const std::string& dir) {
    // The quotes let both paths contain blanks when the shell splits the command.
    std::string command = "'" + testCertificateScript() + "' '" + dir + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace ruvu::service
