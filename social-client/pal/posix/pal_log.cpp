// Log output of the client library: one line at a time under one lock, to the installed writer
// or to standard output.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "pal.h"

namespace {
// Formats log and assertion text into fixed buffers on the stack and passes each finished line
// through output, which holds theDebugLock while the writer or standard output receives it. The
// same lock guards theLogWriter, so a writer is not swapped in the middle of a line. The two
// failure functions and the one with a message end the process after their line is out.
std::mutex theDebugLock;
PAL_LogWriter_t theLogWriter = nullptr;
const char* const kLevelNames[] = {"TST", "ERR", "INF", "DBG"};
constexpr size_t kLineSize = 4096;

void output(const char* text) {
    std::lock_guard<std::mutex> lock(theDebugLock);
    if (theLogWriter) {
        // The writer runs with the lock held and std::mutex is not recursive, so a writer must not
        // log or install another writer itself.
        theLogWriter(text);
    } else {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        // std::abort need not flush stdio buffers, so without this flush an assertion's text could
        // be lost.
        std::fflush(stdout);
    }
}
} // namespace

void PAL_LOG_SetLogWriter(PAL_LogWriter_t writer) {
    std::lock_guard<std::mutex> lock(theDebugLock);
    theLogWriter = writer;
}

void PAL_LOG_DebugOutput(const char* text) { output(text ? text : ""); }

void PAL_LOG_Print(int level, const char* sourceFile, unsigned line, const char* format, ...) {
    char buffer[kLineSize];
    const char* levelName = (level >= 0 && level <= 3) ? kLevelNames[level] : "???";
    int prefix = PAL_SnPrintf(buffer, sizeof buffer, "[%s:%u] %s: ", sourceFile ? sourceFile : "", line, levelName);
    // The return value is the length the prefix needed, which can exceed the buffer; then the
    // message is skipped and the cut prefix is printed alone. A prefix of 21 characters leaves
    // 4075 bytes for the message and its terminator.
    if (prefix >= 0 && static_cast<size_t>(prefix) < sizeof buffer - 1) {
        va_list arguments;
        va_start(arguments, format);
        PAL_VSnPrintf(buffer + prefix, sizeof buffer - prefix, format, arguments);
        va_end(arguments);
    }
    buffer[sizeof buffer - 1] = '\0';
    output(buffer);
}

void PAL_LOG_AssertShow(const char* text) { output(text ? text : ""); }

void PAL_LOG_ParamAssertFailed(const char* functionName, const char* condition) {
    char buffer[kLineSize];
    PAL_SnPrintf(buffer, sizeof buffer, "%s : parameter check failed: %s", functionName, condition);
    output(buffer);
    std::abort();
}

void PAL_LOG_AssertFailed(const char* sourceFile, unsigned line, const char* function, const char* condition) {
    char buffer[kLineSize];
    PAL_SnPrintf(buffer, sizeof buffer, "[%s:%u - %s] : Assertion failed: %s", sourceFile, line, function, condition);
    PAL_LOG_AssertShow(buffer);
    std::abort();
}

void PAL_LOG_AssertFailed_Msg(const char* sourceFile, unsigned line, const char* function, const char* condition,
                              const char* message) {
    char buffer[kLineSize];
    PAL_SnPrintf(buffer, sizeof buffer, "[%s:%u - %s] : Assertion failed: %s. Message: %s", sourceFile, line,
                 function, condition, message);
    PAL_LOG_AssertShow(buffer);
    std::abort();
}
