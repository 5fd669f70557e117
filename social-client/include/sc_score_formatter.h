// Score formatter: a score as display text by one of seven format strings, with level and mode
// names, symbols and a time notation configurable in "SLScoreFormatter.strings".
#pragma once

#include "pal.h"
#include "sc_object.h"
#include "sc_score.h"

enum {
    SC_SCORE_FORMAT_DEFAULT = 0,
    SC_SCORE_FORMAT_SCORES_ONLY = 1,
    SC_SCORE_FORMAT_LEVEL_AND_MODE = 2,
    SC_SCORE_FORMAT_LEVEL_ONLY = 3,
    SC_SCORE_FORMAT_MODE_ONLY = 4,
    SC_SCORE_FORMAT_NO_LEVEL = 5,
    SC_SCORE_FORMAT_SCORES_AND_LEVEL = 6,
    SC_SCORE_FORMAT_COUNT = 7,
};
enum {
    SC_SCORE_SYMBOL_TIME_CONVERSION = 0,
    SC_SCORE_SYMBOL_LEVEL = 1,
    SC_SCORE_SYMBOL_MODE = 2,
    SC_SCORE_SYMBOL_RESULT = 3,
    SC_SCORE_SYMBOL_MINOR_RESULT = 4,
    SC_SCORE_SYMBOL_SEPARATOR = 5,
    SC_SCORE_SYMBOL_COUNT = 6,
};

// Name indices in the configuration run from 0 to this.
#define SC_SCORE_FORMATTER_MAX_INDEX 9999
// Configuration files are at most this long.
#define SC_SCORE_FORMATTER_MAX_CONFIG 8192

typedef struct SC_ScoreFormatterNames {
    int32_t first; // -1: none
    int32_t count;
    char** names;  // entries may be null
} SC_ScoreFormatterNames;

typedef struct SC_ScoreFormatter {
    SC_Object header;
    char* formats[SC_SCORE_FORMAT_COUNT];
    char* symbols[SC_SCORE_SYMBOL_COUNT];
    SC_ScoreFormatterNames levels;
    SC_ScoreFormatterNames modes;
} SC_ScoreFormatter;
SC_DECLARE_TYPE(ScoreFormatter);

// Reads the configuration: SC_SCORE_FORMATTER_CONFIG_NOT_FOUND without the file,
// SC_SCORE_FORMATTER_CONFIG_INVALID for a file that cannot be used, SC_FILE_IO_ERROR.
SC_Error_t SC_ScoreFormatter_New(SC_ScoreFormatter** out, PAL_Context* context);
// The same from a configuration text (for tests and tools).
SC_Error_t SC_ScoreFormatter_NewFromText(SC_ScoreFormatter** out, const char* text, size_t length);
SC_ScoreFormatter* SC_ScoreFormatter_Retain(SC_ScoreFormatter* formatter);
void SC_ScoreFormatter_Release(SC_ScoreFormatter* formatter);
struct SC_Client;
// The client's score formatter, made on first need (the configuration is read then; its failures
// are returned as SC_ScoreFormatter_New gives them and the next call tries again) and released
// with the client. *formatter is borrowed.
SC_Error_t SC_Client_GetScoreFormatter(SC_Client* client, SC_ScoreFormatter** formatter);
// A new string owned by the caller.
SC_Error_t SC_ScoreFormatter_FormatScore(SC_ScoreFormatter* formatter, SC_Score* score, int formatIndex,
                                         SC_String** text);
