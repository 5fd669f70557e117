// Settings of the online service: one file of "key = value" lines ('#' starts a comment line).
// The non-secret defaults file is read first, then the local settings file, whose keys win.
// Keys: endpoint, basic_user, basic_password, body_key, game_id, game_secret, ca_file,
// award_prefix, transfer_deadline_ms, reply_max_bytes, reply_text_max_bytes. The local file's path is the build-time default unless the environment variable
// RUVU_SERVICE_SETTINGS names another. Values are never logged; they are wiped when freed.
#pragma once

#include "sc_types.h"

typedef struct SC_Settings SC_Settings;

// Reads the defaults file (a missing one is fine) and the local settings file (a missing or
// unreadable one is SC_FILE_NOT_FOUND / SC_FILE_IO_ERROR). A line that is not a comment and has
// no '=' makes the file invalid (SC_PARSE_ERROR). Either path may be null to skip it.
SC_Error_t SC_Settings_LoadFiles(SC_Settings** settings, const char* defaultsPath, const char* settingsPath);
// SC_Settings_LoadFiles with SC_Settings_DefaultsPath() and SC_Settings_Path().
SC_Error_t SC_Settings_Load(SC_Settings** settings);
// The value of a key (borrowed, valid until the settings are freed), or null when it is not set.
const char* SC_Settings_Get(const SC_Settings* settings, const char* key);
void SC_Settings_Free(SC_Settings* settings);

// The local settings file: RUVU_SERVICE_SETTINGS from the environment, else the build default.
const char* SC_Settings_Path(void);
// The non-secret defaults file of the build.
const char* SC_Settings_DefaultsPath(void);
