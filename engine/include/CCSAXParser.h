// Event-driven XML reading on expat.
//
// Safety: no external entity or external DTD is ever loaded (a reference to one is skipped), and
// internal entity expansion is bounded (a document that expands far beyond its size is refused).
// A missing or malformed file makes parse() return false and logs one line naming the file.
#pragma once

namespace cocos2d {

// Receives the parse events. The parser never deletes it (it has no virtual destructor on purpose
// of the game's classes that implement it). ctx is the CCSAXParser doing the parse.
class CCSAXDelegator {
public:
    // atts: name/value pairs ending with a null name; null when the element has no attribute.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    // s is NOT NUL-terminated; an element's text may arrive in several chunks.
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class CCSAXParser {
public:
    CCSAXParser();
    ~CCSAXParser();

    // "UTF-8" (also "UTF-16", "ISO-8859-1", "US-ASCII"): the encoding assumed when the document
    // does not declare one. Any other name gives false.
    bool init(const char* encoding);
    void setDelegator(CCSAXDelegator* delegator) { m_delegator = delegator; }
    // Parses the file at the path as given (resolve names with CCFileUtils first).
    bool parse(const char* fullPath);
    // Parses a buffer; name is used in the log line on failure.
    bool parseData(const char* data, unsigned long size, const char* name = "buffer");

    // Stops the running parse; parse() then returns false (for delegates that find bad content).
    void abort(const char* reason);

private:
    CCSAXDelegator* m_delegator = nullptr;
    char m_encoding[16] = "UTF-8";
    void* m_current = nullptr;  // the expat parser during a parse
    const char* m_name = nullptr;
    bool m_aborted = false;
};

}  // namespace cocos2d
