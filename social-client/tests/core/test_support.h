// Helpers of the client core tests: temporary folders, environment overrides, log capture and
// property-store fixtures.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "pal.h"

namespace sctest {

// Gives tests disposable surroundings: folders that vanish, environment variables that go back,
// captured log lines and property files in a known layout. The guards work by scope, changing the
// process on construction and undoing it in the destructor. ClientEnvironment combines them, so a
// test declares it before starting the platform layer and keeps it alive until that layer is done.
// Log lines sit in storage shared by the whole program behind one mutex, so only one LogCapture
// should live at a time.
inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// A fresh folder, removed with everything in it at the end.
struct TempDir {
    std::string path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sccore-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp overwrites the X characters in place, hence the writable, null-terminated copy.
        // On failure path stays empty, which the destructor takes as nothing to remove.
        if (mkdtemp(buffer.data())) path = buffer.data();
    }
    ~TempDir() {
        // FTW_DEPTH visits children before their folder, since remove fails on a folder that still
        // has entries. FTW_PHYS deletes a symbolic link itself instead of walking into its target.
        if (!path.empty()) nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Sets (or with null unsets) an environment variable for the life of the guard.
struct EnvGuard {
    std::string name;
    // Tells a variable that was unset from one set to an empty string, so each gets its own state
    // back.
    bool had = false;
    std::string old;
    EnvGuard(const char* n, const char* value) : name(n) {
        if (const char* o = std::getenv(n)) {
            had = true;
            old = o;
        }
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~EnvGuard() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Results of mkdir are ignored because
// a level may already exist.
inline void makeDirs(const std::string& path) {
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/') partial = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        partial += part;
        mkdir(partial.c_str(), 0755);
        partial += "/";
    }
}

inline void writeFile(const std::string& path, const std::string& text) {
    makeDirs(path.substr(0, path.find_last_of('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool fileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// A missing file gives an empty string, the same as an empty file; use fileExists to tell them
// apart.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the library's log lines.
struct LogCapture {
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void writer(const char* line) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(line);
    }
    LogCapture() {
        clear();
        PAL_LOG_SetLogWriter(writer);
    }
    ~LogCapture() { PAL_LOG_SetLogWriter(nullptr); }
    static void clear() {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
    }
    static std::vector<std::string> snapshot() {
        // Returns a copy, so callers can loop over it without holding the lock that writer needs.
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }
    // True when a captured line ends with the text (the message after the prefix).
    static bool has(const std::string& message) {
        for (const std::string& line : snapshot()) {
            // The size check comes first because the unsigned subtraction would wrap on a line
            // shorter than the message.
            if (line.size() >= message.size() && line.compare(line.size() - message.size(), message.size(), message) == 0) {
                return true;
            }
        }
        return false;
    }
};

// Property-store fixtures under root.
inline void writeDeviceProperties(const std::string& root, const std::string& os, const std::string& version) {
    writeFile(root + "/services/deviceproperties",
              "@deviceproperties\ndevice_os::" + os + "\nscmbundle::" + version + "\n");
}
inline void writePrivateDeviceProperties(const std::string& root, const std::string& pin, const std::string& serial) {
    writeFile(root + "/services/private/deviceproperties",
              "@deviceproperties\ndevicepin::" + pin + "\ndeviceserialnumber::" + serial + "\n");
}

// A temporary home and property store with a device, for tests that start the platform layer.
struct ClientEnvironment {
    // Members initialize in this order: the paths need dir, and the guards need the paths.
    // Destruction runs backwards, so variables are restored before the folder goes.
    TempDir dir;
    std::string home = dir / "appdata/x/data";
    std::string pps = dir / "pps";
    EnvGuard homeGuard{"HOME", home.c_str()};
    EnvGuard userGuard{"USER", nullptr};
    EnvGuard ppsGuard{"RUVU_PPS_ROOT", pps.c_str()};
    EnvGuard idGuard{"PAL_DEVICE_UNIQUE_IDENTIFIER", nullptr};
    EnvGuard answerGuard{"RUVU_CONSENT_ANSWER", nullptr};
    ClientEnvironment() {
        makeDirs(home);
        writeDeviceProperties(pps, "TestOS", "1.2.3");
        writePrivateDeviceProperties(pps, "PIN1", "SERIAL1");
    }
};

} // namespace sctest
