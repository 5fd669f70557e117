/*
 * Resolves resource names against one process-wide root, reads whole files and turns XML property
 * lists into object trees. Loading a list goes from fullPath through readFile to a SAX parser,
 * whose events PlistReader assembles with a stack of open containers. A finished value goes into
 * the container above it, or becomes the root when none is open. Failures give null or false, and
 * the public loaders log them.
 */
#include "CCFileUtils.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "CCLog.h"
#include "CCSAXParser.h"

namespace cocos2d {

namespace {

// The string is never deleted, so it remains usable while other static objects are destroyed at
// exit.
std::string& resourcePath() {
    static std::string* path = new std::string();
    return *path;
}

std::string currentDirectory() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // ERANGE means the buffer was too small, so it is doubled, up to a last try with 2 MiB.
        // Other errors give an empty string.
        if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

// ---- property lists ----------------------------------------------------------------------------

class PlistReader : public CCSAXDelegator {
public:
    // After an aborted parse, containers may still be open; they aren't linked to their parents
    // yet, so each must be released here.
    ~PlistReader() {
        for (Frame& f : m_stack) f.object->release();
        if (m_root) m_root->release();
    }

    void startElement(void* ctx, const char* name, const char** atts) override {
        CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
        m_text.clear();
        m_inText = false;
        if (strcmp(name, "plist") == 0) {
            // The depth is tested before it is raised: <plist> must be the outermost element and
            // may appear once.
            if (m_depth++ != 0 || m_sawPlist) parser->abort("property list: misplaced <plist>");
            m_sawPlist = true;
            return;
        }
        ++m_depth;
        if (strcmp(name, "key") == 0) {
            // A key is valid only directly inside a dictionary, and not while an earlier key still
            // waits for its value.
            if (m_stack.empty() || !m_stack.back().isDict || m_haveKey) {
                parser->abort("property list: misplaced <key>");
                return;
            }
            m_inText = true;
            m_inKey = true;
            return;
        }
        if (strcmp(name, "dict") == 0) {
            push(parser, new CCPlistDictionary(), true);
        } else if (strcmp(name, "array") == 0) {
            push(parser, new CCPlistArray(), false);
        } else if (strcmp(name, "string") == 0 || strcmp(name, "integer") == 0 || strcmp(name, "real") == 0 ||
                   strcmp(name, "date") == 0 || strcmp(name, "data") == 0) {
            m_inText = true;
        } else if (strcmp(name, "true") == 0 || strcmp(name, "false") == 0) {
            // value added at the end tag
        } else {
            std::string msg = "property list: unknown element <" + std::string(name) + ">";
            parser->abort(msg.c_str());
        }
    }

    void endElement(void* ctx, const char* name) override {
        CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
        --m_depth;
        if (strcmp(name, "plist") == 0) return;
        if (strcmp(name, "key") == 0) {
            m_key = m_text;
            m_haveKey = true;
            m_inKey = false;
        } else if (strcmp(name, "dict") == 0 || strcmp(name, "array") == 0) {
            if (m_stack.empty()) return;
            Frame f = m_stack.back();
            m_stack.pop_back();
            // At this point m_haveKey still belongs to the dictionary being closed. The frame is
            // already popped, so the destructor won't release this container and the error path
            // must.
            if (f.isDict && m_haveKey) {
                parser->abort("property list: <key> without a value");
                f.object->release();
                return;
            }
            // Brings back the outer dictionary's pending key before storing. For
            // <key>a</key><dict>...</dict>, the inner keys overwrite m_key, and the saved "a" is
            // what add() files the finished dictionary under.
            m_haveKey = f.savedHaveKey;
            m_key = f.savedKey;
            add(parser, f.object);
        } else if (strcmp(name, "true") == 0 || strcmp(name, "false") == 0) {
            // Booleans are stored as the strings "true" and "false", taken from the element name.
            CCString* s = new CCString(name);
            add(parser, s);
        } else {
            // Numbers, dates and data are kept as their raw text too, with no conversion or
            // trimming, so users of the tree must parse them.
            CCString* s = new CCString(m_text);
            add(parser, s);
        }
        m_text.clear();
        m_inText = false;
    }

    // A SAX parser may deliver one text in several pieces, hence the append. The length must be
    // used because s need not end in a null byte. Whitespace between elements is skipped, as
    // m_inText is false there.
    void textHandler(void*, const char* s, int len) override {
        if (m_inText) m_text.append(s, static_cast<size_t>(len));
    }

    // The root dictionary (retained by the reader), or null.
    CCObject* root() const { return m_root; }

private:
    struct Frame {
        CCObject* object;
        bool isDict;
        bool savedHaveKey;
        std::string savedKey;
    };

    // Takes over the container's reference, and releases it when the container is refused. The
    // container joins its parent only at its end tag.
    void push(CCSAXParser* parser, CCObject* container, bool isDict) {
        if (m_stack.empty() && m_root) {
            parser->abort("property list: more than one root value");
            container->release();
            return;
        }
        if (!m_stack.empty() && m_stack.back().isDict && !m_haveKey) {
            parser->abort("property list: value without a <key>");
            container->release();
            return;
        }
        // The key this container will be stored under is kept aside while its own keys are read.
        m_stack.push_back(Frame{container, isDict, m_haveKey, m_key});
        m_haveKey = false;
        m_key.clear();
    }

    // Takes over the reference of value.
    void add(CCSAXParser* parser, CCObject* value) {
        if (m_stack.empty()) {
            if (m_root) {
                parser->abort("property list: more than one root value");
                value->release();
                return;
            }
            // The root keeps the reference passed in. It may be an array or a string here;
            // dictionaryWithContentsOfData rejects those later.
            m_root = value;
            return;
        }
        Frame& top = m_stack.back();
        if (top.isDict) {
            if (!m_haveKey) {
                parser->abort("property list: value without a <key>");
                value->release();
                return;
            }
            static_cast<CCPlistDictionary*>(top.object)->setObject(value, m_key);
            m_haveKey = false;
            m_key.clear();
        } else {
            static_cast<CCPlistArray*>(top.object)->addObject(value);
        }
        // Gives up the caller's reference, relying on the container having taken its own.
        value->release();
    }

    std::vector<Frame> m_stack;
    CCObject* m_root = nullptr;
    std::string m_text;
    std::string m_key;
    // Kept apart from m_key because an empty <key> still counts as a key.
    bool m_haveKey = false;
    bool m_inText = false;
    bool m_inKey = false;
    bool m_sawPlist = false;
    int m_depth = 0;
};

}  // namespace

// Stores an absolute path where possible, so a later change of working directory doesn't move the
// root. From /srv/game, "assets/" becomes "/srv/game/assets" and "." becomes "/srv/game". If the
// working directory can't be read, the path stays relative; null clears the root.
void CCFileUtils::setResourcePath(const char* path) {
    std::string p = path ? path : "";
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (!p.empty() && p[0] != '/') {
        std::string cwd = currentDirectory();
        if (!cwd.empty()) p = (p == ".") ? cwd : cwd + "/" + p;
    }
    resourcePath() = p;
}

// The pointer refers to the shared string and may become invalid when the root changes.
const char* CCFileUtils::getResourcePath() {
    return resourcePath().c_str();
}

// The prefix is ignored; lookups use the resource root alone.
void CCFileUtils::setPrefixPath(const char*) {}

std::string CCFileUtils::fullPath(const std::string& name) {
    const std::string& root = resourcePath();
    if (name.empty() || name[0] == '/' || root.empty()) return name;
    // Matters for a relative root, as absolute names have already returned. The slash check needs
    // a whole folder name to match: under root "res", "res/a.png" is kept, but "resource/a.png"
    // becomes "res/resource/a.png".
    if (name.size() > root.size() && name.compare(0, root.size(), root) == 0 && name[root.size()] == '/') return name;
    return root + "/" + name;
}

// The text belongs to an autoreleased string, so copy it if it must outlive the current pool.
const char* CCFileUtils::fullPathFromRelativePath(const char* name) {
    CCString* s = new CCString(fullPath(name ? name : ""));
    s->autorelease();
    return s->getCString();
}

// Tests the path as given, without adding the resource root. Directories count as missing.
bool CCFileUtils::fileExists(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool CCFileUtils::readFile(const std::string& path, std::string* contents) {
    contents->clear();
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) contents->append(buf, n);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart.
    // Partial data is discarded on failure.
    bool ok = !ferror(f);
    fclose(f);
    if (!ok) contents->clear();
    return ok;
}

// The caller must free the result with delete[]. The path is used as given, the mode is ignored
// and reading is binary.
unsigned char* CCFileUtils::getFileData(const char* path, const char* mode, unsigned long* size) {
    if (size) *size = 0;
    std::string data;
    if (!path || !readFile(path, &data)) {
        CCLog("CCFileUtils: cannot read file %s", path ? path : "(null)");
        return nullptr;
    }
    // An empty file still gets a one-byte buffer, so null means failure and an empty file shows as
    // size 0. No terminator is added, so use the size.
    unsigned char* buf = new unsigned char[data.empty() ? 1 : data.size()];
    memcpy(buf, data.data(), data.size());
    if (size) *size = data.size();
    return buf;
}

CCPlistDictionary* CCFileUtils::dictionaryWithContentsOfFile(const char* name) {
    std::string path = fullPath(name ? name : "");
    std::string data;
    if (path.empty() || !readFile(path, &data)) {
        CCLog("CCFileUtils: property list %s not found", path.c_str());
        return nullptr;
    }
    return dictionaryWithContentsOfData(data.data(), data.size(), path.c_str());
}

CCPlistDictionary* CCFileUtils::dictionaryWithContentsOfData(const char* data, unsigned long size, const char* name) {
    PlistReader reader;
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&reader);
    if (!parser.parseData(data, size, name)) return nullptr;  // the parser logged why
    // The cast also gives null when there is no root at all.
    CCPlistDictionary* dict = dynamic_cast<CCPlistDictionary*>(reader.root());
    if (!dict) {
        CCLog("CCFileUtils: property list %s has no dictionary at its root", name);
        return nullptr;
    }
    // The reader releases its root when this function returns. The extra reference keeps the
    // dictionary alive and is handed to the pool, so callers retain it to keep it.
    dict->retain();
    dict->autorelease();
    return dict;
}

void CCFileUtils::resetForTests() {
    resourcePath().clear();
}

}  // namespace cocos2d
