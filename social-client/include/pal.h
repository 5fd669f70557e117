// Platform layer of the online client: start-up context, dispatch queues and threads, deferred
// calls, log, memory and text helpers, time, files and consent, device identity, SHA-1, HMAC
// and Base64.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "sc_types.h"

struct SC_InitData;

// ---------------------------------------------------------------------------------------------
// Dispatch queue: FIFO of {function, argument} items guarded by a mutex and a condition.

typedef void (*PAL_DispatchFunction_t)(void* argument);
struct PAL_DispatchQueue;
// Called outside the queue's lock after every addition (from the adding thread).
typedef void (*PAL_DispatchQueueObserver_t)(PAL_DispatchQueue* queue, void* data);
// Called with the observer data when the queue is freed.
typedef void (*PAL_DispatchQueueFreeHook_t)(void* data);

PAL_Error_t PAL_DispatchQueue_New(PAL_DispatchQueue** queue); // PAL_OUT_OF_MEMORY, PAL_FATAL_ERROR
PAL_Error_t PAL_DispatchQueue_Add(PAL_DispatchQueue* queue, PAL_DispatchFunction_t function, void* argument);
// The same for an item whose argument owns memory: when the item is dropped unrun (a drain, or the
// queue freed), drop(argument) frees it.
PAL_Error_t PAL_DispatchQueue_AddWithDrop(PAL_DispatchQueue* queue, PAL_DispatchFunction_t function, void* argument,
                                          PAL_DispatchFunction_t drop);
// Blocks until an item is there, runs it and frees it.
PAL_Error_t PAL_DispatchQueue_Process(PAL_DispatchQueue* queue);
// Number of items waiting, -1 on a lock failure.
int PAL_DispatchQueue_Poll(PAL_DispatchQueue* queue);
PAL_Error_t PAL_DispatchQueue_AddObserver(PAL_DispatchQueue* queue, PAL_DispatchQueueObserver_t observer,
                                          void* data, PAL_DispatchQueueFreeHook_t freeHook);
// Frees every waiting item without running it (calling the drop function of those that have one).
void PAL_DispatchQueue_Drain(PAL_DispatchQueue* queue);
// The same, calling hook(function, argument) for each dropped item first, so that its owner can
// free what the argument holds.
typedef void (*PAL_DispatchQueueDropHook_t)(PAL_DispatchFunction_t function, void* argument);
void PAL_DispatchQueue_DrainWithHook(PAL_DispatchQueue* queue, PAL_DispatchQueueDropHook_t hook);
void PAL_DispatchQueue_Free(PAL_DispatchQueue* queue);

// ---------------------------------------------------------------------------------------------
// Dispatch thread: a POSIX thread processing the items of its own queue until stopped.

struct PAL_DispatchThread;
// Takes ownership of the queue, also on failure (then the queue is freed).
PAL_Error_t PAL_DispatchThread_NewAndStart(PAL_DispatchThread** thread, PAL_DispatchQueue* queue);
PAL_DispatchQueue* PAL_DispatchThread_GetQueue(PAL_DispatchThread* thread);
void PAL_DispatchThread_Run(PAL_DispatchThread* thread); // the thread body
// Sets the stop flag; meant to run inside an item on that thread, so the loop ends after it.
void PAL_DispatchThread_Stop(PAL_DispatchThread* thread);
// Queues an item that calls PAL_DispatchThread_Stop on the thread (from any thread).
PAL_Error_t PAL_DispatchThread_QueueStop(PAL_DispatchThread* thread);
// Joins the thread, then frees its queue (dropping items left) and the record.
void PAL_DispatchThread_JoinAndFree(PAL_DispatchThread* thread);

// ---------------------------------------------------------------------------------------------
// Context created by PAL_Init, owned by the client, freed by PAL_Close.

struct PAL_Context {
    char* systemName;
    char* systemVersion;
    char* deviceUniqueIdentifier;
    PAL_DispatchQueue* mainQueue;
    SC_Bool ownsQueue;
    int eventDomain;
    int channel; // the platform event channel that was active at start-up; library events go here
    // The game's init record and what PAL_Init wrote into it, taken back by PAL_Close.
    SC_InitData* record;
    SC_Bool wroteDomain;
    SC_Bool wroteQueue;
    SC_Bool wroteVersion;
    int previousVersion;
};

PAL_Error_t PAL_Init(PAL_Context** context, SC_InitData* record);
// Frees the context and its queue, and takes back from the init record what PAL_Init wrote into
// it (a registered event domain, a created main queue, the version), so that events still on
// their way are ignored and a later client can start with the same record.
void PAL_Close(PAL_Context* context);

// A call to run later on the main thread: {function, argument}.
typedef struct PAL_DeferredCallData {
    PAL_DispatchFunction_t function;
    void* argument;
} PAL_DeferredCallData;
PAL_Error_t PAL_DeferredCall(PAL_Context* context, const PAL_DeferredCallData* call);
PAL_Error_t PAL_TimedDeferredCall(PAL_Context* context, const PAL_DeferredCallData* call); // no delay

// ---------------------------------------------------------------------------------------------
// Log. Lines read "[source:line] LEVEL: message", at most 4095 bytes. The library logs at ERR.
// The writer is called under the log lock: it must not log back into the library.

enum { PAL_LOG_LEVEL_TST = 0, PAL_LOG_LEVEL_ERR = 1, PAL_LOG_LEVEL_INF = 2, PAL_LOG_LEVEL_DBG = 3 };
typedef void (*PAL_LogWriter_t)(const char* line);

void PAL_LOG_Print(int level, const char* sourceFile, unsigned line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void PAL_LOG_SetLogWriter(PAL_LogWriter_t writer);
void PAL_LOG_DebugOutput(const char* text);
[[noreturn]] void PAL_LOG_ParamAssertFailed(const char* functionName, const char* condition);
[[noreturn]] void PAL_LOG_AssertFailed(const char* sourceFile, unsigned line, const char* function,
                                       const char* condition);
[[noreturn]] void PAL_LOG_AssertFailed_Msg(const char* sourceFile, unsigned line, const char* function,
                                           const char* condition, const char* message);
void PAL_LOG_AssertShow(const char* text);

#define PAL_LOG_ERROR(source, ...) PAL_LOG_Print(PAL_LOG_LEVEL_ERR, source, __LINE__, __VA_ARGS__)
// A broken precondition of a checked operation: log "<function> : parameter check failed: <cond>", abort.
#define SC_PARAM_CHECK(cond)                                   \
    do {                                                       \
        if (!(cond)) PAL_LOG_ParamAssertFailed(__func__, #cond); \
    } while (0)
#define PAL_ASSERT(cond)                                                    \
    do {                                                                    \
        if (!(cond)) PAL_LOG_AssertFailed(__FILE__, __LINE__, __func__, #cond); \
    } while (0)

// ---------------------------------------------------------------------------------------------
// Memory and text. StrlCpy/StrlCat/SnPrintf/VSnPrintf return the length they tried to make and,
// when they truncate, cut on a UTF-8 boundary (a partial multi-byte sequence is dropped).

void* PAL_Alloc(size_t size);
void PAL_Free(void* pointer);
void* PAL_MemCpy(void* destination, const void* source, size_t size);
size_t PAL_StrLen(const char* text);
int PAL_StrCmp(const char* a, const char* b);
int PAL_StrnCmp(const char* a, const char* b, size_t count);
const char* PAL_StrStr(const char* haystack, const char* needle);
char* PAL_StrDup(const char* text); // free with PAL_Free
int PAL_Atoi(const char* text);
size_t PAL_StrlCpy(char* destination, const char* source, size_t size);
size_t PAL_StrlCat(char* destination, const char* source, size_t size);
int PAL_SnPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int PAL_VSnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
// Collation of UTF-8 texts: byte difference while both differing bytes are ASCII, else the
// root-locale collator on the remainders (-1, 0, 1).
int PAL_StrCmpUTF8(const char* a, const char* b);
SC_Bool PAL_SupportsUTF8();
SC_Bool PAL_IsValidUTF8(const char* text);
SC_Bool PAL_EnforcesUTF8();

// ---------------------------------------------------------------------------------------------
// Time.

uint32_t PAL_Get_TimeStamp(); // seconds since the epoch
// Local time as "2012-03-01T10:05:09+02:00"; returns the length (0 and an empty text on failure).
int PAL_Date_NowAsString(char* buffer, size_t size);
int PAL_Date_FormatAsString(time_t when, char* buffer, size_t size); // the same for a given time

// ---------------------------------------------------------------------------------------------
// Files. Names are relative to the client's folders:
//   write location: $HOME/social/<name> ("." for an unset HOME);
//   read location:  when USER is "devuser": dirname($_)/social/<name>, else
//                   dirname($HOME)/app/native/social/<name>; the write location when that does not exist.
// Paths longer than PAL_MAX_PATH - 1 bytes are refused.

#define PAL_MAX_PATH 1024
enum { PAL_FILE_MODE_READ = 0, PAL_FILE_MODE_WRITE = 1 };
struct PAL_File;

PAL_Error_t PAL_File_Open(PAL_Context* context, PAL_File** file, const char* name, int mode);
PAL_Error_t PAL_File_Read(PAL_File* file, void* buffer, size_t* count, size_t size);
// PAL_OK only when every byte was taken; a short write is PAL_IO_ERROR.
PAL_Error_t PAL_File_Write(PAL_File* file, const void* bytes, size_t length);
PAL_Error_t PAL_File_ReadLine(PAL_File* file, char* buffer, size_t* length, size_t size);
// Frees the handle; PAL_IO_ERROR when the stream could not be closed (for a written file: its
// bytes may not have reached the disk).
PAL_Error_t PAL_File_Close(PAL_File* file);
char* PAL_CreatePosixPathName(const char* name, int mode); // PAL_Free it; null when it cannot be made
int PAL_EnsurePosixDir(const char* path);                   // 0 or -1

// Consent to the service terms ("SCEulaAccepted.txt" holding "100\n").
SC_Bool PAL_EULA_IsAccepted(PAL_Context* context);
SC_Bool PAL_EULA_SetAccepted(PAL_Context* context);
SC_Bool PAL_EULA_Verify(PAL_Context* context); // may show the blocking consent dialog
// The consent check with its reason: accepted (recorded earlier, or agreed now), declined by the
// player, or not asked because the dialog could not be shown on this machine.
typedef enum { PAL_EULA_ACCEPTED = 0, PAL_EULA_DECLINED = 1, PAL_EULA_NOT_ASKED = 2 } PAL_EulaAnswer_t;
PAL_EulaAnswer_t PAL_EULA_Check(PAL_Context* context);

// One row of the consent language table.
typedef struct PAL_EulaRow {
    const char* language;
    const char* title;
    const char* agreeLabel;
    const char* disagreeLabel;
    const char* htmlMessage;
} PAL_EulaRow;
// The row for a system language such as "pt_BR" (first row whose code equals it or occurs in it).
const PAL_EulaRow* PAL_EULA_RowForLanguage(const char* language);
// Reads "lang_countryCode" of /pps/system/settings into buffer (empty when unavailable).
void PAL_EULA_ReadSystemLanguage(char* buffer, size_t size);

// ---------------------------------------------------------------------------------------------
// Device identity.

PAL_Error_t PAL_LoadDeviceInfo(PAL_Context* context);
// Each writes a new copy (PAL_Free it) and returns 0, or 1 when it cannot be allocated.
int PAL_GetSystemName(PAL_Context* context, char** out);
int PAL_GetSystemVersion(PAL_Context* context, char** out);
int PAL_GetDeviceUniqueIdentifier(PAL_Context* context, char** out); // env PAL_DEVICE_UNIQUE_IDENTIFIER wins
int PAL_GetDeviceModel(PAL_Context* context, char** out);
int PAL_GetDeviceName(PAL_Context* context, char** out);
int PAL_GetPlatformName(PAL_Context* context, char** out);

// ---------------------------------------------------------------------------------------------
// SHA-1 (FIPS 180), HMAC-SHA1 (RFC 2104), Base64 (RFC 4648).

#define PAL_SHA1_DIGEST_SIZE 20
// Incremental SHA-1. The block work is done by libcrypto; Result ends the context (and frees what
// Init allocated), so every Init needs a Result.
typedef struct PAL_SHA1_Context {
    void* digest; // libcrypto digest context
    SC_Bool finished;
} PAL_SHA1_Context;

SC_Bool PAL_SHA1_Init(PAL_SHA1_Context* sha); // false when the digest cannot be set up
void PAL_SHA1_Update(PAL_SHA1_Context* sha, const void* bytes, size_t length);
#define PAL_SHA1_BLOCK_SIZE 64
// Feeds exactly one 64-byte block.
void PAL_SHA1_Process(PAL_SHA1_Context* sha, const uint8_t block[PAL_SHA1_BLOCK_SIZE]);
void PAL_SHA1_Result(PAL_SHA1_Context* sha, uint8_t digest[PAL_SHA1_DIGEST_SIZE]);
void PAL_SHA1(const void* bytes, uint8_t digest[PAL_SHA1_DIGEST_SIZE], size_t length);
void PAL_HMAC_SHA1(const void* key, const void* message, uint8_t digest[PAL_SHA1_DIGEST_SIZE], size_t keyLength,
                   size_t messageLength);
// text must hold 29 bytes.
void PAL_HMAC_SHA1_Base64(const void* key, const void* message, char* text, size_t keyLength, size_t messageLength);
// text must hold 4 * ceil(length / 3) + 1 bytes.
void PAL_Base64Encode(const void* bytes, char* text, size_t length);
#define PAL_BASE64_LENGTH(n) (4 * (((n) + 2) / 3))
