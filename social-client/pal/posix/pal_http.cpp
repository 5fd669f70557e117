// HTTP client on its own I/O thread. The transfer record is the only thing both threads touch;
// its recursive mutex guards the reference count and the cancel flag, and is held by the I/O
// thread while it sets a transfer up and while it queues a piece, so an abort on the main thread
// happens either before a piece is queued or after (and the main thread checks the flag again).
#include "pal_http.h"

#include "netstatus.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <mutex>
#include <string>
#include <new>

static const char* kSource = "pal_http.c";

struct PAL_HttpRequest {
    char* url;
    uint8_t* body;
    char* headers[PAL_HTTP_HEADER_COUNT];
    size_t length;
    int isPost;
};

struct PAL_HttpRequestItem;

struct PAL_HttpClient {
    PAL_Context* context;
    const PAL_HttpClientDelegate* delegate;
    void* delegateContext;
    PAL_HttpRequestItem* current;
    CURL* curl;              // I/O thread only
    char* authorization;     // "Basic ..." or null; written before transfers, read by the I/O thread
    char* caFile;            // the same
    long connectTimeoutMs;   // the same
    long stallTimeoutMs;
    long deadlineMs;
    size_t maxReplyBytes;
    PAL_DispatchThread* ioThread;
    std::string loggedProxy; // I/O thread only: the proxy named in the log last
};

// The transfer record.
struct PAL_HttpRequestItem {
    PAL_HttpClient* client;
    PAL_HttpRequest* request;
    std::recursive_mutex mutex;
    int retainCount;
    bool cancelled;
    bool stopRequested;  // the main thread knows the reply is bad: end the transfer now
    // Main thread only:
    size_t delivered;
    bool proceed;        // the delegate's last answer
    bool statusReported;
    bool lastDelivered;
    // I/O thread only, copied from the client when the transfer starts:
    char* authorization;
    long connectTimeoutMs;
    long stallTimeoutMs;
    long deadlineMs;
    size_t maxReplyBytes;
    size_t received;
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown, lastUp;
};

// One main-queue item: a piece of the reply, or the end of the transfer.
struct PAL_HttpResponseItem {
    PAL_HttpRequestItem* record;
    bool finish;
    size_t length;
    uint8_t* bytes;
    size_t contentLength; // 0: unknown
    long responseCode;
    PAL_Error_t error;
};

namespace {

void freeRequest(PAL_HttpRequest* request) {
    if (!request) return;
    free(request->url);
    free(request->body);
    for (char* header : request->headers) free(header);
    free(request);
}

void retainItem(PAL_HttpRequestItem* item) {
    std::lock_guard<std::recursive_mutex> lock(item->mutex);
    item->retainCount++;
}

void releaseItem(PAL_HttpRequestItem* item) {
    if (!item) return;
    int count;
    {
        std::lock_guard<std::recursive_mutex> lock(item->mutex);
        count = --item->retainCount;
    }
    if (count < 0) PAL_LOG_AssertFailed("pal_http_request_item.c", __LINE__, "PAL_HttpRequestItem_Release", "!(retainCount < 0)");
    if (count == 0) {
        freeRequest(item->request);
        if (item->authorization) {
            OPENSSL_cleanse(item->authorization, strlen(item->authorization));
            free(item->authorization);
        }
        delete item;
    }
}

bool isCancelled(PAL_HttpRequestItem* item) {
    std::lock_guard<std::recursive_mutex> lock(item->mutex);
    return item->cancelled;
}

// The transfer has nothing more to give: cancelled, or its reply already known to be bad.
bool isEnding(PAL_HttpRequestItem* item) {
    std::lock_guard<std::recursive_mutex> lock(item->mutex);
    return item->cancelled || item->stopRequested;
}

char* copyText(const char* text) {
    if (!text) return nullptr;
    size_t n = strlen(text);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy) memcpy(copy, text, n + 1);
    return copy;
}

void freeSecret(char*& text) {
    if (text) {
        OPENSSL_cleanse(text, strlen(text));
        free(text);
        text = nullptr;
    }
}

// ---- Main thread ------------------------------------------------------------------------------

// A delegate answered "stop": the rest of the reply is not wanted, so the I/O thread ends the
// transfer at once instead of reading it to its end.
void stopWhenRefused(PAL_HttpRequestItem* item) {
    if (item->proceed) return;
    std::lock_guard<std::recursive_mutex> lock(item->mutex);
    item->stopRequested = true;
}

void deliverStatus(PAL_HttpRequestItem* item, long code) {
    PAL_HttpClient* client = item->client;
    item->statusReported = true;
    item->proceed = client->delegate->status(client->delegateContext, item->request, static_cast<int>(code)) != 0;
    stopWhenRefused(item);
}

// A reply item dropped unrun (the client's main queue goes with the client): its piece and its
// reference to the transfer record.
void responseItemDrop(void* argument) {
    PAL_HttpResponseItem* response = static_cast<PAL_HttpResponseItem*>(argument);
    free(response->bytes);
    releaseItem(response->record);
    free(response);
}

void responseItemRun(void* argument) {
    PAL_HttpResponseItem* response = static_cast<PAL_HttpResponseItem*>(argument);
    PAL_HttpRequestItem* item = response->record;
    if (!isCancelled(item)) {
        PAL_HttpClient* client = item->client;
        if (!response->finish) {
            if (!item->statusReported) deliverStatus(item, response->responseCode);
            if (item->proceed && response->length > 0) {
                item->delivered += response->length;
                bool last = response->contentLength > 0 && item->delivered >= response->contentLength;
                if (last) item->lastDelivered = true;
                item->proceed = client->delegate->body(client->delegateContext, item->request, response->bytes,
                                                       response->length, last) != 0;
                stopWhenRefused(item);
            }
        } else {
            PAL_HttpRequest* request = item->request;
            // A transfer ended because the delegate refused its reply failed on purpose: the
            // delegate already knows why.
            if (response->error != PAL_OK && !item->stopRequested) {
                client->delegate->failed(client->delegateContext, request, response->error);
            } else {
                // A reply without body bytes still reports its status; a reply of unknown length
                // ends with one empty last piece.
                if (!item->statusReported) deliverStatus(item, response->responseCode);
                if (item->proceed && !item->lastDelivered && item->delivered > 0) {
                    item->lastDelivered = true;
                    item->proceed = client->delegate->body(client->delegateContext, request, nullptr, 0, 1) != 0;
                }
            }
            if (client->current == item) {
                client->current = nullptr;
                releaseItem(item);
            }
            client->delegate->finished(client->delegateContext, request);
        }
    }
    free(response->bytes);
    releaseItem(item);
    free(response);
}

// ---- I/O thread -------------------------------------------------------------------------------

size_t writePiece(char* data, size_t size, size_t count, void* user) {
    PAL_HttpRequestItem* item = static_cast<PAL_HttpRequestItem*>(user);
    size_t length = size * count;
    std::lock_guard<std::recursive_mutex> lock(item->mutex);
    if (item->cancelled || item->stopRequested) return 0;
    PAL_HttpClient* client = item->client;
    curl_off_t announced = -1;
    curl_easy_getinfo(client->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    item->received += length;
    if (item->received > item->maxReplyBytes ||
        (announced > 0 && static_cast<unsigned long long>(announced) > item->maxReplyBytes)) {
        PAL_LOG_ERROR(kSource, "reply larger than %zu bytes: transfer stopped", item->maxReplyBytes);
        return 0;
    }
    PAL_HttpResponseItem* response = static_cast<PAL_HttpResponseItem*>(calloc(1, sizeof(PAL_HttpResponseItem)));
    if (!response) return 0;
    response->bytes = static_cast<uint8_t*>(malloc(length ? length : 1));
    if (!response->bytes) {
        free(response);
        return 0;
    }
    memcpy(response->bytes, data, length);
    response->length = length;
    response->contentLength = announced > 0 ? static_cast<size_t>(announced) : 0; // -1: unknown
    curl_easy_getinfo(client->curl, CURLINFO_RESPONSE_CODE, &response->responseCode);
    response->record = item;
    item->retainCount++;
    if (PAL_DispatchQueue_AddWithDrop(client->context->mainQueue, responseItemRun, response, responseItemDrop) != PAL_OK) {
        item->retainCount--;
        free(response->bytes);
        free(response);
        return 0;
    }
    return length;
}

// Called by libcurl while a transfer runs, also while it waits: an abort ends the transfer here
// even when the server sends nothing.
// It also ends a transfer on which no byte moved for the stall time-out.
int progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    PAL_HttpRequestItem* item = static_cast<PAL_HttpRequestItem*>(user);
    if (isEnding(item)) return 1;
    auto now = std::chrono::steady_clock::now();
    if (down != item->lastDown || up != item->lastUp) {
        item->lastDown = down;
        item->lastUp = up;
        item->lastActivity = now;
    } else if (now - item->lastActivity > std::chrono::milliseconds(item->stallTimeoutMs)) {
        return 1;
    }
    return 0;
}

// The HTTPS proxy of the platform's network status, or none (which also keeps libcurl from taking
// one from the environment on its own). Logged, without its login, when it changes.
void setProxy(PAL_HttpClient* client, CURL* curl) {
    std::string host, user, password, noProxy;
    long port = 0;
    netstatus_proxy_details_t details{};
    if (netstatus_get_proxy_details(&details) == NETSTATUS_SUCCESS) {
        if (details.https_proxy_host) host = details.https_proxy_host;
        port = details.https_proxy_port;
        if (details.proxy_login_user) user = details.proxy_login_user;
        if (details.proxy_login_password) password = details.proxy_login_password;
        if (details.no_proxy) noProxy = details.no_proxy;
        netstatus_free_proxy_details(&details);
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, host.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, port);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
    if (!host.empty() && !user.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
    }
    OPENSSL_cleanse(&user[0], user.size());
    OPENSSL_cleanse(&password[0], password.size());
    std::string named = host.empty() ? std::string() : host + ":" + std::to_string(port);
    if (named != client->loggedProxy) {
        if (!named.empty()) PAL_LOG_ERROR(kSource, "Using the HTTPS proxy %s", named.c_str());
        client->loggedProxy = named;
    }
}

void setUpCurl(void* argument) {
    PAL_HttpClient* client = static_cast<PAL_HttpClient*>(argument);
    client->curl = curl_easy_init();
}

void cleanUpCurl(void* argument) {
    PAL_HttpClient* client = static_cast<PAL_HttpClient*>(argument);
    if (client->curl) curl_easy_cleanup(client->curl);
    client->curl = nullptr;
    PAL_DispatchThread_Stop(client->ioThread);
}

void transfer(void* argument) {
    PAL_HttpRequestItem* item = static_cast<PAL_HttpRequestItem*>(argument);
    PAL_HttpClient* client = item->client;
    CURL* curl = client->curl;
    curl_slist* headers = nullptr;
    CURLcode code = CURLE_FAILED_INIT;
    bool setUp = false;
    {
        std::lock_guard<std::recursive_mutex> lock(item->mutex);
        if (!item->cancelled && curl) {
            PAL_HttpRequest* request = item->request;
            curl_easy_reset(curl);
            curl_easy_setopt(curl, CURLOPT_URL, request->url);
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            if (client->caFile) curl_easy_setopt(curl, CURLOPT_CAINFO, client->caFile);
            curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            setProxy(client, curl);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, item->connectTimeoutMs);
            // The whole transfer, however slowly its bytes come, ends at the deadline.
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, item->deadlineMs);
            long stallSeconds = (item->stallTimeoutMs + 999) / 1000;
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds > 0 ? stallSeconds : 1L);
            if (request->isPost) {
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request->body);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->length));
            } else {
                curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            }
            bool ok = true;
            char line[1024];
            for (int i = 0; i < PAL_HTTP_HEADER_COUNT && ok; ++i) {
                if (!request->headers[i]) continue;
                snprintf(line, sizeof line, "%s: %s", PAL_HttpRequest_GetHeaderName(i), request->headers[i]);
                curl_slist* next = curl_slist_append(headers, line);
                ok = next != nullptr;
                if (ok) headers = next;
            }
            if (ok && request->isPost) {
                snprintf(line, sizeof line, "Content-Length: %zu", request->length);
                curl_slist* next = curl_slist_append(headers, line);
                ok = next != nullptr;
                if (ok) headers = next;
            }
            if (ok && item->authorization) {
                std::string text = std::string("Authorization: ") + item->authorization;
                curl_slist* next = curl_slist_append(headers, text.c_str());
                OPENSSL_cleanse(&text[0], text.size());
                ok = next != nullptr;
                if (ok) headers = next;
            }
            if (ok) {
                // Never wait for "100 Continue": the bodies are small and the service answers at once.
                curl_slist* next = curl_slist_append(headers, "Expect:");
                ok = next != nullptr;
                if (ok) headers = next;
            }
            if (ok) {
                curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writePiece);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, item);
                curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
                curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
                curl_easy_setopt(curl, CURLOPT_XFERINFODATA, item);
                setUp = true;
            }
        }
    }
    if (setUp) {
        item->lastActivity = std::chrono::steady_clock::now();
        item->lastDown = item->lastUp = 0;
        item->received = 0;
        code = curl_easy_perform(curl);
        if (code != CURLE_OK && !isEnding(item))
            PAL_LOG_ERROR(kSource, "transfer failed: %s", curl_easy_strerror(code));
    }
    if (curl) {
        // The header list and the record go away now: nothing of this transfer may stay in the handle.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    }
    curl_slist_free_all(headers);
    {
        std::lock_guard<std::recursive_mutex> lock(item->mutex);
        if (!item->cancelled) {
            PAL_HttpResponseItem* response = static_cast<PAL_HttpResponseItem*>(calloc(1, sizeof(PAL_HttpResponseItem)));
            if (response) {
                response->record = item;
                response->finish = true;
                response->error = code == CURLE_OK ? PAL_OK : PAL_HTTP_IO_ERROR;
                if (curl) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response->responseCode);
                item->retainCount++;
                if (PAL_DispatchQueue_AddWithDrop(client->context->mainQueue, responseItemRun, response,
                                                  responseItemDrop) != PAL_OK) {
                    item->retainCount--;
                    free(response);
                }
            }
        }
    }
    releaseItem(item);
}

} // namespace

// ---- Public operations ------------------------------------------------------------------------

PAL_HttpClient* PAL_HttpClient_New(PAL_Context* context, const PAL_HttpClientDelegate* delegate, void* delegateContext) {
    if (!context || !delegate || !context->mainQueue) return nullptr;
    // A peer closing the connection while we write must not end the game.
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);

    PAL_HttpClient* client = new (std::nothrow) PAL_HttpClient();
    if (!client) return nullptr;
    client->context = context;
    client->delegate = delegate;
    client->delegateContext = delegateContext;
    client->connectTimeoutMs = PAL_HTTP_CONNECT_TIMEOUT_MS;
    client->stallTimeoutMs = PAL_HTTP_STALL_TIMEOUT_MS;
    client->deadlineMs = PAL_HTTP_DEADLINE_MS;
    client->maxReplyBytes = PAL_HTTP_MAX_REPLY_BYTES;
    PAL_DispatchQueue* queue = nullptr;
    if (PAL_DispatchQueue_New(&queue) != PAL_OK) {
        delete client;
        return nullptr;
    }
    // The thread takes the queue, also when it cannot start.
    if (PAL_DispatchThread_NewAndStart(&client->ioThread, queue) != PAL_OK) {
        delete client;
        return nullptr;
    }
    if (PAL_DispatchQueue_Add(PAL_DispatchThread_GetQueue(client->ioThread), setUpCurl, client) != PAL_OK) {
        PAL_DispatchThread_QueueStop(client->ioThread);
        PAL_DispatchThread_JoinAndFree(client->ioThread);
        delete client;
        return nullptr;
    }
    return client;
}

void PAL_HttpClient_Free(PAL_HttpClient* client) {
    if (!client) return;
    if (client->current) {
        std::lock_guard<std::recursive_mutex> lock(client->current->mutex);
        client->current->cancelled = true;
    }
    if (PAL_DispatchQueue_Add(PAL_DispatchThread_GetQueue(client->ioThread), cleanUpCurl, client) != PAL_OK)
        PAL_DispatchThread_QueueStop(client->ioThread);
    PAL_DispatchThread_JoinAndFree(client->ioThread);
    releaseItem(client->current);
    freeSecret(client->authorization);
    free(client->caFile);
    delete client;
}

int PAL_HttpAuth_PrepareHeader(char* buffer, size_t size, const char* user, const char* password) {
    if (!buffer || size == 0 || !user || !password) return 1;
    size_t userLength = strlen(user), passwordLength = strlen(password);
    size_t plainLength = userLength + passwordLength + 1;
    if (size < 6 + PAL_BASE64_LENGTH(plainLength) + 1) return 1;
    char* plain = static_cast<char*>(malloc(plainLength + 1));
    if (!plain) return 1;
    snprintf(plain, plainLength + 1, "%s:%s", user, password);
    memcpy(buffer, "Basic ", 6);
    PAL_Base64Encode(plain, buffer + 6, plainLength);
    OPENSSL_cleanse(plain, plainLength);
    free(plain);
    return 0;
}

int PAL_HttpClient_SetCredentials(PAL_HttpClient* client, const char* user, const char* password) {
    if (!client) return 1;
    freeSecret(client->authorization);
    if (!user) return 0;
    if (!password) password = "";
    // Sized from the lengths: the credentials come from settings and have no fixed size.
    size_t size = 6 + PAL_BASE64_LENGTH(strlen(user) + strlen(password) + 1) + 1;
    client->authorization = static_cast<char*>(malloc(size));
    if (!client->authorization) return 1;
    if (PAL_HttpAuth_PrepareHeader(client->authorization, size, user, password) != 0) {
        freeSecret(client->authorization);
        return 1;
    }
    return 0;
}

int PAL_HttpClient_SetCAFile(PAL_HttpClient* client, const char* caFile) {
    if (!client) return 1;
    free(client->caFile);
    client->caFile = nullptr;
    if (!caFile) return 0;
    client->caFile = copyText(caFile);
    return client->caFile ? 0 : 1;
}

void PAL_HttpClient_SetTimeouts(PAL_HttpClient* client, long connectMs, long stallMs) {
    if (!client) return;
    if (connectMs > 0) client->connectTimeoutMs = connectMs;
    if (stallMs > 0) client->stallTimeoutMs = stallMs;
}

void PAL_HttpClient_SetLimits(PAL_HttpClient* client, long deadlineMs, size_t maxReplyBytes) {
    if (!client) return;
    if (deadlineMs > 0) client->deadlineMs = deadlineMs;
    if (maxReplyBytes > 0) client->maxReplyBytes = maxReplyBytes;
}

int PAL_HttpClient_SubmitRequest(PAL_HttpClient* client, PAL_HttpRequest* request) {
    if (!client || !request) return 1;
    PAL_HttpRequestItem* item = new (std::nothrow) PAL_HttpRequestItem();
    if (!item) return PAL_OUT_OF_MEMORY;
    item->client = client;
    item->request = request;
    item->retainCount = 1;
    item->proceed = true;
    item->connectTimeoutMs = client->connectTimeoutMs;
    item->stallTimeoutMs = client->stallTimeoutMs;
    item->deadlineMs = client->deadlineMs;
    item->maxReplyBytes = client->maxReplyBytes;
    if (client->authorization) {
        item->authorization = copyText(client->authorization);
        if (!item->authorization) {
            delete item;
            return PAL_OUT_OF_MEMORY;
        }
    }
    retainItem(item); // the I/O thread's reference
    int rc = PAL_DispatchQueue_Add(PAL_DispatchThread_GetQueue(client->ioThread), transfer, item);
    if (rc != PAL_OK) {
        item->request = nullptr; // the caller keeps it
        item->retainCount = 1;
        releaseItem(item);
        return rc;
    }
    if (client->current) {
        // A transfer the caller never aborted: it goes on, but reports nothing any more.
        PAL_LOG_ERROR(kSource, "a new transfer replaces one that was not finished");
        PAL_HttpClient_AbortCurrentRequest(client);
    }
    client->current = item;
    return 0;
}

void PAL_HttpClient_AbortCurrentRequest(PAL_HttpClient* client) {
    if (!client || !client->current) return;
    PAL_HttpRequestItem* item = client->current;
    {
        std::lock_guard<std::recursive_mutex> lock(item->mutex);
        item->cancelled = true;
    }
    client->current = nullptr;
    releaseItem(item);
}

PAL_HttpRequest* PAL_HttpRequest_CreatePostRequest(const char* url, const void* body, size_t length) {
    if (!url || (length > 0 && !body)) return nullptr;
    PAL_HttpRequest* request = static_cast<PAL_HttpRequest*>(calloc(1, sizeof(PAL_HttpRequest)));
    if (!request) return nullptr;
    request->url = copyText(url);
    request->body = static_cast<uint8_t*>(malloc(length ? length : 1));
    if (!request->url || !request->body) {
        freeRequest(request);
        return nullptr;
    }
    if (length) memcpy(request->body, body, length);
    request->length = length;
    request->isPost = 1;
    return request;
}

PAL_HttpRequest* PAL_HttpRequest_CreateGetRequest(const char* url) {
    PAL_HttpRequest* request = PAL_HttpRequest_CreatePostRequest(url, nullptr, 0);
    if (request) request->isPost = 0;
    return request;
}

int PAL_HttpRequest_SetRequestHeader(PAL_HttpRequest* request, int index, const char* value) {
    if (!request || index < 0 || index >= PAL_HTTP_HEADER_COUNT) return 1;
    char* copy = nullptr;
    if (value) {
        // A header value with a line break would start another header.
        if (strpbrk(value, "\r\n")) return 1;
        copy = copyText(value);
        if (!copy) return 1;
    }
    free(request->headers[index]);
    request->headers[index] = copy;
    return 0;
}

const char* PAL_HttpRequest_GetHeaderName(int index) {
    static const char* const names[PAL_HTTP_HEADER_COUNT] = {"Content-Type", "Accept", "X-Social-SDK-Version",
                                                             "User-Agent", "X-Social-Test-Client"};
    return index >= 0 && index < PAL_HTTP_HEADER_COUNT ? names[index] : nullptr;
}

void PAL_HttpRequest_Free(PAL_HttpRequest* request) { freeRequest(request); }
