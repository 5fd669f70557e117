// Debug log. CCLog formats like printf (into a buffer of any length) and writes
//     cocos2d-x debug info [<message>]\n
// to standard error. Only the first argument is a format: pass outside text as an argument
// ("%s"), never as the format. CCLogMessage writes a finished text without any formatting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cocos2d {

void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CCLogMessage(const std::string& message);

// Test sink: when set, every message (the text between the brackets) is also handed to it.
// The sink is called under a lock; it must not log itself.
typedef std::function<void(const std::string& message)> CCLogSink;
void CCLogSetSink(CCLogSink sink);
// Stops writing to standard error while set (tests that log on purpose); the sink still gets messages.
void CCLogSetQuiet(bool quiet);

// Collects every message logged while it lives (installs itself as the sink, restores none).
class CCLogCapture {
public:
    CCLogCapture();
    ~CCLogCapture();
    CCLogCapture(const CCLogCapture&) = delete;
    CCLogCapture& operator=(const CCLogCapture&) = delete;
    std::vector<std::string> lines() const;
    // True when some message contains the text.
    bool contains(const std::string& text) const;
    size_t count() const;
    void clear();

private:
    struct State;
    State* m_state;
};

}  // namespace cocos2d
