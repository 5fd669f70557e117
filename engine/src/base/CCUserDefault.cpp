/*
 * Stores settings as strings by key in memory and saves them as an XML file. The shared instance
 * loads the file when it is created; getters and setters then work on the map alone, and nothing
 * reaches the disk until flush() or purgeSharedUserDefault(). Loading runs the file through
 * CCSAXParser into a StoreReader, which understands the same entry format that flush() writes.
 * Keys or values that XML cannot carry as text are stored in hex.
 */
#include "CCUserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CCFileUtils.h"
#include "CCLog.h"
#include "CCSAXParser.h"
#include "CCString.h"

namespace cocos2d {

namespace {

CCUserDefault* g_instance = nullptr;
std::string* g_pathOverride = nullptr;
// Makes flush() write half the document and then fail as if the disk were full.
bool g_failWrites = false;

// Shared by flush() and StoreReader, so the writer and the reader agree on the root element.
const char* const kRoot = "userDefaultRoot";

std::string defaultPath() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // ERANGE means the buffer was too short, so it doubles from 4096 bytes and tries again.
        // Any other error, or failure with more than 1 MiB, falls back to a path relative to the
        // working directory.
        if (errno != ERANGE || buf.size() > (1u << 20)) return "data/UserDefault.xml";
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data()) + "/data/UserDefault.xml";
}

// True when the text can stand in an XML document as escaped character data: valid UTF-8
// without the control characters XML 1.0 forbids.
bool isXmlText(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        int len;
        unsigned int cp;
        // The lead byte gives the sequence length and the first bits of the code point; each
        // following byte adds six more. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string is invalid, and this check keeps the loop
        // below inside it.
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point allowed for each length, indexed by len, which rejects overlong
        // forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes require. Surrogates, FFFE
        // and FFFF are refused too, since XML does not allow them.
        static const unsigned int minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        i += len;
    }
    return true;
}

std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char ch : s) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // Tabs and line ends are written as character references because an XML parser turns
            // them into spaces in attributes, where keys are stored, and turns a raw carriage
            // return in text into a newline.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += ch;
        }
    }
    return out;
}

std::string toHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    // The unsigned type keeps c >> 4 between 0 and 15 for bytes above 0x7F.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses toHex() and accepts upper-case digits too: "4a" gives 4 * 16 + 10 = 74. Odd lengths and
// other characters return false, possibly with some bytes already in out.
bool fromHex(const char* text, std::string* out) {
    out->clear();
    size_t n = strlen(text);
    if (n % 2) return false;
    for (size_t i = 0; i < n; i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[i + k];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out->push_back(static_cast<char>(v));
    }
    return true;
}

// Reads <userDefaultRoot><entry key="k">value</entry>...</userDefaultRoot>.
class StoreReader : public CCSAXDelegator {
public:
    explicit StoreReader(std::map<std::string, std::string>* values) : m_values(values) {}

    void startElement(void* ctx, const char* name, const char** atts) override {
        CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
        // The root is at depth 1 and its entries at depth 2. Every start counts, even for ignored
        // elements, so that endElement() stays in step.
        ++m_depth;
        if (m_depth == 1) {
            if (strcmp(name, kRoot) != 0) parser->abort("user defaults: unexpected root element");
            return;
        }
        if (m_depth != 2 || strcmp(name, "entry") != 0) return;  // anything else is ignored
        m_inEntry = true;
        m_haveKey = false;
        m_valueFromHex = false;
        m_key.clear();
        m_value.clear();
        for (const char** a = atts; a && a[0]; a += 2) {
            if (strcmp(a[0], "key") == 0) {
                m_key = a[1];
                m_haveKey = true;
            } else if (strcmp(a[0], "keyhex") == 0) {
                if (!fromHex(a[1], &m_key)) parser->abort("user defaults: bad keyhex");
                m_haveKey = true;
            } else if (strcmp(a[0], "valuehex") == 0) {
                if (!fromHex(a[1], &m_value)) parser->abort("user defaults: bad valuehex");
                m_valueFromHex = true;
            }
        }
    }

    void endElement(void*, const char*) override {
        if (m_depth == 2 && m_inEntry) {
            // Stored only once the entry closes, when its text is complete. An entry without a key
            // is dropped, and a repeated key keeps its last value.
            if (m_haveKey) (*m_values)[m_key] = m_value;
            m_inEntry = false;
        }
        --m_depth;
    }

    void textHandler(void*, const char* s, int len) override {
        // Appends because text can arrive in pieces. Text of elements nested in an entry is
        // skipped, as is any text once valuehex has supplied the value.
        if (m_inEntry && m_depth == 2 && !m_valueFromHex) m_value.append(s, static_cast<size_t>(len));
    }

private:
    std::map<std::string, std::string>* m_values;
    int m_depth = 0;
    bool m_inEntry = false;
    bool m_haveKey = false;
    bool m_valueFromHex = false;
    std::string m_key;
    std::string m_value;
};

// Creates each missing parent folder in turn: for "/a/b/f.xml" it makes "/a", then "/a/b".
// Starting at position 1 keeps the leading slash from being taken for an empty name.
bool makeFolders(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = file.substr(0, slash);
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            std::string part = dir.substr(0, pos);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST also occurs when an ordinary file has that name, so the final path must prove to be a
    // directory.
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write() may take fewer bytes than asked or be interrupted by a signal, so this continues from
// where it stopped. On failure errno is left for the caller.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CCUserDefault::CCUserDefault() {
    // The path is fixed here for the life of the instance.
    m_path = g_pathOverride ? *g_pathOverride : defaultPath();
    load();
}

CCUserDefault* CCUserDefault::sharedUserDefault() {
    if (!g_instance) g_instance = new CCUserDefault();
    return g_instance;
}

// Saves before deleting, so pointers obtained earlier from sharedUserDefault() must not be used
// afterwards. The next call there loads the file afresh.
void CCUserDefault::purgeSharedUserDefault() {
    if (!g_instance) return;
    g_instance->flush();
    delete g_instance;
    g_instance = nullptr;
}

// Answers without creating the instance, so asking for the path does not load the file.
std::string CCUserDefault::getXMLFilePath() {
    if (g_instance) return g_instance->m_path;
    return g_pathOverride ? *g_pathOverride : defaultPath();
}

void CCUserDefault::load() {
    m_values.clear();
    std::string data;
    if (!CCFileUtils::readFile(m_path, &data)) {
        struct stat st;
        // Tells a file that exists but cannot be read from one that is not there yet, which is
        // normal before the first save.
        if (stat(m_path.c_str(), &st) == 0)
            CCLog("CCUserDefault: cannot read %s, starting with empty settings", m_path.c_str());
        else
            CCLog("CCUserDefault: no settings file at %s yet", m_path.c_str());
        return;
    }
    StoreReader reader(&m_values);
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&reader);
    if (!parser.parseData(data.data(), data.size(), m_path.c_str())) {
        // Drops the entries read before the error, so a damaged file never yields half of its
        // settings.
        m_values.clear();
        CCLog("CCUserDefault: %s is unreadable, starting with empty settings", m_path.c_str());
    }
}

// Values set since the last flush() are lost, because load() empties the map first.
void CCUserDefault::reload() {
    load();
}

// The pointer refers into m_values and must not be kept across load(). Null stands for a missing
// or null key, which is how the getters know to return their default.
const std::string* CCUserDefault::find(const char* key) const {
    if (!key) return nullptr;
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

bool CCUserDefault::hasKey(const char* key) const {
    return find(key) != nullptr;
}

bool CCUserDefault::getBoolForKey(const char* key, bool defaultValue) {
    const std::string* v = find(key);
    // Only the exact text "true" counts, as setBoolForKey() writes it; a stored "1" reads as
    // false.
    return v ? *v == "true" : defaultValue;
}

int CCUserDefault::getIntegerForKey(const char* key, int defaultValue) {
    const std::string* v = find(key);
    // The default covers a missing key only; a stored value that is not a number reads as 0.
    return v ? atoi(v->c_str()) : defaultValue;
}

float CCUserDefault::getFloatForKey(const char* key, float defaultValue) {
    const std::string* v = find(key);
    return v ? static_cast<float>(atof(v->c_str())) : defaultValue;
}

double CCUserDefault::getDoubleForKey(const char* key, double defaultValue) {
    const std::string* v = find(key);
    return v ? atof(v->c_str()) : defaultValue;
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    const std::string* v = find(key);
    return v ? *v : defaultValue;
}

void CCUserDefault::setBoolForKey(const char* key, bool value) {
    setStringForKey(key, value ? "true" : "false");
}

void CCUserDefault::setIntegerForKey(const char* key, int value) {
    setStringForKey(key, CCStringFormat("%d", value));
}

void CCUserDefault::setFloatForKey(const char* key, float value) {
    // Nine significant digits are enough to read back the same float: 0.1f is stored as
    // 0.100000001. Doubles need the 17 used below.
    setStringForKey(key, CCStringFormat("%.9g", static_cast<double>(value)));
}

void CCUserDefault::setDoubleForKey(const char* key, double value) {
    setStringForKey(key, CCStringFormat("%.17g", value));
}

void CCUserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key) {
        CCLog("CCUserDefault: set with a null key ignored");
        return;
    }
    m_values[key] = value;
}

// Writes the whole map to a temporary file and renames it over the real one, so a failed save
// leaves the previous file in place. Returns false if any step fails; the values in memory are
// kept either way.
bool CCUserDefault::flush() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
    doc += kRoot;
    doc += ">\n";
    for (const auto& kv : m_values) {
        doc += "<entry ";
        if (isXmlText(kv.first))
            doc += "key=\"" + escape(kv.first) + "\"";
        else
            doc += "keyhex=\"" + toHex(kv.first) + "\"";
        // Key and value choose their form separately, so a plain key can go with a hex value:
        // <entry key="a" valuehex="01"/>.
        if (isXmlText(kv.second))
            doc += ">" + escape(kv.second) + "</entry>\n";
        else
            doc += " valuehex=\"" + toHex(kv.second) + "\"/>\n";
    }
    doc += "</";
    doc += kRoot;
    doc += ">\n";

    if (!makeFolders(m_path)) {
        CCLog("CCUserDefault: cannot create the folder of %s: %s", m_path.c_str(), strerror(errno));
        return false;
    }
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the file in one step.
    std::string tmp = m_path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        CCLog("CCUserDefault: cannot write %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    bool ok;
    int err = 0;
    if (g_failWrites) {
        writeAll(fd, doc.data(), doc.size() / 2);
        ok = false;
        err = ENOSPC;
    } else {
        // Synced before the rename, so the new name does not come to point at data that has not
        // reached the disk.
        ok = writeAll(fd, doc.data(), doc.size()) && fsync(fd) == 0;
        if (!ok) err = errno;
    }
    // Closes in every case, but a close error counts only if nothing failed earlier, so err keeps
    // the first cause.
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), m_path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        // The reason is already saved in err, since unlink() may change errno.
        unlink(tmp.c_str());
        CCLog("CCUserDefault: saving %s failed (%s); the previous file is kept", m_path.c_str(), strerror(err));
        return false;
    }
    return true;
}

void CCUserDefault::setFilePathForTests(const std::string& path) {
    // Deleted without a flush, so unsaved values are discarded; the next sharedUserDefault() call
    // loads from the new path.
    delete g_instance;
    g_instance = nullptr;
    delete g_pathOverride;
    g_pathOverride = path.empty() ? nullptr : new std::string(path);
}

void CCUserDefault::resetForTests() {
    setFilePathForTests("");
    g_failWrites = false;
}

void CCUserDefault::setFailWritesForTests(bool fail) {
    g_failWrites = fail;
}

}  // namespace cocos2d
