/*
 * Formats log messages and hands them to stderr and to one optional sink, one message at a time.
 * Printing, the sink call and changes to either setting share a single mutex, so output from
 * several threads does not interleave. CCLogCapture installs itself as that sink and collects
 * messages until it is destroyed.
 */
#include "CCLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "CCString.h"

namespace cocos2d {

namespace {
// Function-local statics: safe to log from static constructors and destructors.
std::mutex& logMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
CCLogSink& logSink() {
    static CCLogSink* s = new CCLogSink();
    return *s;
}
bool g_quiet = false;
}  // namespace

void CCLogMessage(const std::string& message) {
    std::lock_guard<std::mutex> lock(logMutex());
    // Quiet mode mutes stderr alone; the sink below still receives the message.
    if (!g_quiet) {
        fprintf(stderr, "cocos2d-x debug info [%s]\n", message.c_str());
        fflush(stderr);
    }
    // The sink runs with the log mutex held, so it must not log or change the sink itself:
    // std::mutex is not recursive.
    if (logSink()) logSink()(message);
}

void CCLog(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string message = CCStringFormatV(format, args);
    va_end(args);
    CCLogMessage(message);
}

void CCLogSetSink(CCLogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    logSink() = std::move(sink);
}

void CCLogSetQuiet(bool quiet) {
    std::lock_guard<std::mutex> lock(logMutex());
    g_quiet = quiet;
}

// Both members are shared pointers because the sink lambda keeps its own copies, so its storage
// does not depend on this State.
struct CCLogCapture::State {
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
};

CCLogCapture::CCLogCapture() : m_state(new State()) {
    auto lines = m_state->lines;
    auto mutex = m_state->mutex;
    CCLogSetSink([lines, mutex](const std::string& message) {
        std::lock_guard<std::mutex> lock(*mutex);
        lines->push_back(message);
    });
}

CCLogCapture::~CCLogCapture() {
    // Waits for a message in progress, then detaches the sink before the state goes away.
    CCLogSetSink(nullptr);
    delete m_state;
}

std::vector<std::string> CCLogCapture::lines() const {
    std::lock_guard<std::mutex> lock(*m_state->mutex);
    return *m_state->lines;
}

bool CCLogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(*m_state->mutex);
    return std::any_of(m_state->lines->begin(), m_state->lines->end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

size_t CCLogCapture::count() const {
    std::lock_guard<std::mutex> lock(*m_state->mutex);
    return m_state->lines->size();
}

void CCLogCapture::clear() {
    std::lock_guard<std::mutex> lock(*m_state->mutex);
    m_state->lines->clear();
}

}  // namespace cocos2d
