// Property store stand-in: objects as small text files under a settable root, and a decoder
// for their text.
#include "pal_pps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <sstream>
#include <string>

#include "pal.h"

// Serves "/pps/" object paths from ordinary files and decodes their text into attributes.
// PAL_PPS_Open maps the path below the root, first creating a few known objects if they are
// missing, and PAL_PPS_ReadAndClose turns the descriptor into terminated text. A decoder is then
// initialised, given that text, optionally moved into one '@' object, queried and cleaned up. This
// state belongs to the decoder from initialise to cleanup, and the strings handed out point into
// it.
struct pps_decoder_state {
    // object name -> attributes; "" is the root
    std::map<std::string, std::map<std::string, std::string>> objects;
    // Empty while lookups go to the root; otherwise the pushed object's name with its leading '@'.
    std::string current;
    // Set only after the whole text was accepted, so a failed parse leaves nothing that push or
    // get_string would return.
    bool parsed = false;
};

namespace {

// A root chosen through the environment is used as it stands; objects are created only under the
// default root.
bool seedingAllowed() { return std::getenv("RUVU_PPS_ROOT") == nullptr; }

bool fileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Creates each level in turn: "pps/services/private" makes "pps", then "pps/services", then the
// full path. The mkdir result is ignored because existing folders fail too; a folder that is
// really missing shows when writeObject cannot open its file.
void makeFolders(const std::string& folder) {
    std::string partial;
    std::stringstream parts(folder);
    std::string part;
    if (!folder.empty() && folder[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

// Written beside the object and renamed over it, so that an interrupted start never leaves a
// half-written object (a device object without its keys would keep the client from starting).
void writeObject(const std::string& path, const std::string& text) {
    makeFolders(path.substr(0, path.find_last_of('/')));
    // The process id keeps two processes that seed the same object from writing into one temporary
    // file.
    std::string temporary = path + ".new-" + std::to_string(getpid());
    {
        // The inner block closes the stream before the rename, and the explicit flush brings write
        // errors out while the temporary file can still be removed.
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

// 40 hexadecimal digits that stand for this machine: a hash of its machine id (or, without
// one, of its host name) under a label of our own, so the store never holds the id itself.
std::string machineDigits() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    std::getline(in, id);
    // A missing, unreadable or short id falls back to the host name, and to the preset text if
    // gethostname leaves the buffer alone.
    if (id.size() < 16) {
        char host[256] = "ruvu-device";
        gethostname(host, sizeof host - 1);
        host[sizeof host - 1] = '\0';
        id = host;
    }
    // The label is part of the hashed input, so changing it changes the pin and serial number of
    // every object seeded afterwards.
    std::string labelled = "ruvu-golf device properties:" + id;
    uint8_t digest[PAL_SHA1_DIGEST_SIZE];
    PAL_SHA1(labelled.data(), digest, labelled.size());
    char hex[2 * PAL_SHA1_DIGEST_SIZE + 1];
    // Each pass writes two digits and a terminator that the next pass overwrites: 20 bytes give 40
    // digits, and the last terminator fills byte 41.
    for (int i = 0; i < PAL_SHA1_DIGEST_SIZE; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Objects a device has from the factory.
void seedObject(const std::string& objectPath, const std::string& file) {
    // An existing object is never rewritten, so its identifiers stay the same even if the machine
    // id or host name changes later.
    if (fileExists(file)) return;
    if (objectPath == "/pps/services/deviceproperties") {
        struct utsname name {};
        std::string os = "Linux", release = "0";
        if (uname(&name) == 0) {
            os = name.sysname;
            release = name.release;
        }
        writeObject(file, "@deviceproperties\ndevice_os::" + os + "\nscmbundle::" + release + "\n");
    } else if (objectPath == "/pps/services/private/deviceproperties") {
        std::string digits = machineDigits();
        // The 40 digits are split without overlap: the first 8 become the pin after "0x", the
        // other 32 the serial number.
        writeObject(file, "@deviceproperties\ndevicepin::0x" + digits.substr(0, 8) + "\ndeviceserialnumber::" +
                              digits.substr(8) + "\n");
    } else if (objectPath == "/pps/system/settings") {
        const char* lang = std::getenv("LANG");
        std::string code = lang ? lang : "en_US";
        // Drops the encoding and modifier: "de_DE.UTF-8" becomes "de_DE", while "C.UTF-8" becomes
        // "C" and then falls back to "en_US".
        size_t cut = code.find_first_of(".@");
        if (cut != std::string::npos) code.resize(cut);
        if (code.empty() || code == "C" || code == "POSIX") code = "en_US";
        writeObject(file, "lang_countryCode::" + code + "\n"); // read at the root
    }
}

std::mutex theSeedMutex;

} // namespace

const char* PAL_PPS_Root() {
    const char* root = std::getenv("RUVU_PPS_ROOT");
    return root ? root : "pps";
}

// Returns a descriptor the caller must close, or -1 with errno set. Skipping four characters keeps
// the slash, so "/pps/system/settings" opens "pps/system/settings" under the default root. Paths
// outside "/pps/" or containing ".." are reported as not found.
int PAL_PPS_Open(const char* objectPath) {
    if (!objectPath || std::strncmp(objectPath, "/pps/", 5) != 0 || std::strstr(objectPath, "..")) {
        errno = ENOENT;
        return -1;
    }
    std::string file = std::string(PAL_PPS_Root()) + (objectPath + 4);
    if (seedingAllowed()) {
        // Threads of one process would share the same temporary name, so the existence check and
        // the write must run as one step.
        std::lock_guard<std::mutex> lock(theSeedMutex);
        seedObject(objectPath, file);
    }
    return open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

// Closes the descriptor on every path. At most size - 1 bytes are kept and the rest is dropped
// without notice. A read error discards what was read and returns 0 with an empty string, just
// like an empty file; with size 0 the buffer is not touched.
size_t PAL_PPS_ReadAndClose(int fd, char* buffer, size_t size) {
    size_t total = 0;
    if (size == 0) {
        close(fd);
        return 0;
    }
    while (total < size - 1) {
        ssize_t n = read(fd, buffer + total, size - 1 - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            total = 0;
            break;
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    close(fd);
    buffer[total] = '\0';
    return total;
}

// Replaces the state pointer without freeing an earlier one, so a decoder in use needs
// pps_decoder_cleanup first.
pps_decoder_error_t pps_decoder_initialize(pps_decoder_t* decoder) {
    if (!decoder) return PPS_DECODER_BAD_ARGUMENT;
    decoder->state = new (std::nothrow) pps_decoder_state();
    return decoder->state ? PPS_DECODER_OK : PPS_DECODER_NO_MEMORY;
}

// Replaces earlier content. Attributes before the first '@' line belong to the root, later ones to
// the object named last. One malformed line fails the whole text.
pps_decoder_error_t pps_decoder_parse_pps_str(pps_decoder_t* decoder, const char* text) {
    if (!decoder || !decoder->state || !text) return PPS_DECODER_BAD_ARGUMENT;
    pps_decoder_state& s = *decoder->state;
    s.objects.clear();
    s.objects[""];
    s.current.clear();
    s.parsed = false;
    std::string object;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            object = line;
            s.objects[object];
            continue;
        }
        size_t first = line.find(':');
        if (first == std::string::npos || first == 0) return PPS_DECODER_PARSE_ERROR;
        size_t second = line.find(':', first + 1);
        if (second == std::string::npos) return PPS_DECODER_PARSE_ERROR;
        // The text between the first two colons is ignored and the value may itself contain
        // colons: "device_os::Linux" stores "Linux" under "device_os". A repeated name keeps the
        // last value.
        s.objects[object][line.substr(0, first)] = line.substr(second + 1);
    }
    s.parsed = true;
    return PPS_DECODER_OK;
}

// Works from the root only, so a second push fails until the text is parsed again. The name must
// include the '@', as in "@deviceproperties".
pps_decoder_error_t pps_decoder_push(pps_decoder_t* decoder, const char* name) {
    if (!decoder || !decoder->state || !name) return PPS_DECODER_BAD_ARGUMENT;
    pps_decoder_state& s = *decoder->state;
    if (!s.parsed || !s.current.empty() || s.objects.find(name) == s.objects.end() || name[0] != '@') {
        return PPS_DECODER_NO_ELEMENT;
    }
    s.current = name;
    return PPS_DECODER_OK;
}

// The returned pointer refers to the decoder's own string and is valid until the next parse or
// cleanup; a caller that needs it longer must copy it.
pps_decoder_error_t pps_decoder_get_string(pps_decoder_t* decoder, const char* name, const char** value) {
    if (!decoder || !decoder->state || !name || !value) return PPS_DECODER_BAD_ARGUMENT;
    pps_decoder_state& s = *decoder->state;
    if (!s.parsed) return PPS_DECODER_NO_ELEMENT;
    auto& attributes = s.objects[s.current];
    auto it = attributes.find(name);
    if (it == attributes.end()) return PPS_DECODER_NO_ELEMENT;
    *value = it->second.c_str();
    return PPS_DECODER_OK;
}

void pps_decoder_cleanup(pps_decoder_t* decoder) {
    if (!decoder) return;
    delete decoder->state;
    decoder->state = nullptr;
}
