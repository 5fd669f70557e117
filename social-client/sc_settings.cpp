/*
 * Loads key=value text files into a map and hands out the values by key. SC_Settings_LoadFiles
 * reads the defaults first and the settings file over them, so a key found in both takes its value
 * from the second. SC_Settings_Free overwrites the stored values before deleting them, so loaded
 * settings must be released through it.
 */
#include "sc_settings.h"

#include <openssl/crypto.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <new>
#include <string>

#ifndef RUVU_SERVICE_SETTINGS_DEFAULT
#define RUVU_SERVICE_SETTINGS_DEFAULT "data/service.conf"
#endif
#ifndef RUVU_SERVICE_DEFAULTS_FILE
#define RUVU_SERVICE_DEFAULTS_FILE "config/service.defaults.conf"
#endif

struct SC_Settings {
    std::map<std::string, std::string> values;
};

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

void wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(&s[0], s.size());
}

SC_Error_t readFile(const char* path, std::map<std::string, std::string>& into, bool mayBeMissing) {
    FILE* file = fopen(path, "r");
    if (!file) {
        // A missing defaults file is accepted, but a missing settings file is an error. Other open
        // failures count as errors for both.
        if (errno == ENOENT) return mayBeMissing ? SC_OK : SC_FILE_NOT_FOUND;
        return SC_FILE_IO_ERROR;
    }
    SC_Error_t result = SC_OK;
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        // The last line is still handled when it has no newline; more only stops the next pass.
        more = c != EOF;
        std::string text = trim(line);
        wipe(line);
        if (text.empty() || text[0] == '#') continue;
        // The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". An empty
        // value is allowed, an empty key is not.
        size_t eq = text.find('=');
        if (eq == std::string::npos || trim(text.substr(0, eq)).empty()) {
            result = SC_PARSE_ERROR;
            wipe(text);
            break;
        }
        std::string& slot = into[trim(text.substr(0, eq))];
        wipe(slot);
        slot = trim(text.substr(eq + 1));
        wipe(text);
    }
    if (ferror(file) && result == SC_OK) result = SC_FILE_IO_ERROR;
    fclose(file);
    return result;
}

} // namespace

SC_Error_t SC_Settings_LoadFiles(SC_Settings** settings, const char* defaultsPath, const char* settingsPath) {
    if (!settings) return SC_INVALID_ARGUMENT;
    SC_Settings* s = new (std::nothrow) SC_Settings;
    if (!s) return SC_OUT_OF_MEMORY;
    SC_Error_t result = SC_OK;
    try {
        if (defaultsPath) result = readFile(defaultsPath, s->values, true);
        if (result == SC_OK && settingsPath) result = readFile(settingsPath, s->values, false);
    } catch (const std::bad_alloc&) {
        result = SC_OUT_OF_MEMORY;
    }
    if (result != SC_OK) {
        SC_Settings_Free(s);
        return result;
    }
    *settings = s;
    return SC_OK;
}

SC_Error_t SC_Settings_Load(SC_Settings** settings) {
    return SC_Settings_LoadFiles(settings, SC_Settings_DefaultsPath(), SC_Settings_Path());
}

// The pointer refers to the map's own string and is valid until SC_Settings_Free.
const char* SC_Settings_Get(const SC_Settings* settings, const char* key) {
    if (!settings || !key) return nullptr;
    auto it = settings->values.find(key);
    return it == settings->values.end() ? nullptr : it->second.c_str();
}

void SC_Settings_Free(SC_Settings* settings) {
    if (!settings) return;
    for (auto& entry : settings->values) wipe(entry.second);
    delete settings;
}

const char* SC_Settings_Path(void) {
    const char* path = getenv("RUVU_SERVICE_SETTINGS");
    // A variable that is set but empty counts as unset.
    return path && *path ? path : RUVU_SERVICE_SETTINGS_DEFAULT;
}

const char* SC_Settings_DefaultsPath(void) { return RUVU_SERVICE_DEFAULTS_FILE; }
