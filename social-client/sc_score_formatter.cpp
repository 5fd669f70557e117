// Score formatter: configuration reading and the format walk.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "sc_award.h"
#include "sc_client.h"
#include "sc_score_formatter.h"

// Turns a score into display text by walking a format string with '%' tokens, using symbols and
// level or mode names from a strings configuration. A formatter starts with built-in defaults,
// which the configuration then overrides key by key. The text is parsed twice with the same
// callback: the first pass finds the range of level and mode indices so the name arrays can be
// sized, the second stores the values. The client keeps one formatter as an attachment and hands
// it out on every later call.
static const char kSource[] = "sc_score_formatter.c";
static const char kConfigFile[] = "SLScoreFormatter.strings";

namespace {

// Keys and defaults are paired by position, and the position is also the formatIndex given to
// SC_ScoreFormatter_FormatScore, so both tables must keep the order of the format constants.
const char* const kFormatKeys[SC_SCORE_FORMAT_COUNT] = {"DefaultFormat",      "ScoresOnlyFormat", "LevelAndModeFormat",
                                                        "LevelOnlyFormat",    "ModeOnlyFormat",   "NoLevelFormat",
                                                        "ScoresAndLevelFormat"};
const char* const kDefaultFormats[SC_SCORE_FORMAT_COUNT] = {"%r %R %S %L %l", "%r %R",          "%L %l %M %m", "%L %l",
                                                            "%M %m",          "%r %R %S %M %m", "%r %R %S %L %l"};
// The order must match the SC_SCORE_SYMBOL constants, because the format walk picks symbols by
// constant while the configuration fills them by position here.
const char* const kSymbolKeys[SC_SCORE_SYMBOL_COUNT] = {"ResultTimeConversion", "LevelSymbol",       "ModeSymbol",
                                                        "ResultSymbol",         "MinorResultSymbol", "Separator"};
const char* const kDefaultSymbols[SC_SCORE_SYMBOL_COUNT] = {"%h:%0m:%0s", "Level", "Mode", "", "", "for"};

// kLevelIndex and kModeIndex also serve as subscripts into smallest and largest in Parse, which
// have three places; place 0 stays unused.
enum { kNotIndex = 0, kLevelIndex = 1, kModeIndex = 2, kBadIndex = 3 };

// "mode:<digits>" or "<digits>"; indices past the limit make the configuration unusable.
int indexOfKey(const std::string& key, int32_t* index) {
    // "12" is level 12, "mode:3" is mode 3 and "0007" is level 7. "mode:" and "LevelSymbol" are no
    // indices and are looked up as ordinary keys.
    std::string digits = key;
    int kind = kLevelIndex;
    if (key.rfind("mode:", 0) == 0) {
        digits = key.substr(5);
        kind = kModeIndex;
    }
    if (digits.empty()) return kNotIndex;
    for (char c : digits)
        if (c < '0' || c > '9') return kNotIndex;
    // Four digits cap the index at 9999, so std::stoi cannot overflow and a name array has at most
    // 10000 places. The digits are checked first, so a long word is not taken for a bad index.
    if (digits.size() > 4) return kBadIndex;
    *index = std::stoi(digits);
    return kind;
}

// State carried through both passes. A smallest or largest of -1 means no such key was seen. The
// error field keeps the callback's own reason for stopping, apart from the parser's result.
struct Parse {
    SC_ScoreFormatter* formatter;
    int pass;
    int32_t smallest[3];
    int32_t largest[3];
    SC_Error_t error;
};

// The value comes with a length and need not be terminated. The old text is freed after the new
// one is ready, so a failed allocation leaves the slot intact.
bool replace(char** slot, const char* value, size_t length) {
    auto* copy = static_cast<char*>(PAL_Alloc(length + 1));
    if (!copy) return false;
    std::memcpy(copy, value, length);
    copy[length] = '\0';
    PAL_Free(*slot);
    *slot = copy;
    return true;
}

// Returns 0 to go on, or 1 after setting p->error.
int onEntry(const char* keyBytes, size_t keyLength, const char* value, size_t valueLength, void* context) {
    auto* p = static_cast<Parse*>(context);
    std::string key(keyBytes, keyLength);
    int32_t index = 0;
    int kind = indexOfKey(key, &index);
    if (kind == kBadIndex) {
        PAL_LOG_ERROR(kSource, "Score formatter config index out of range");
        p->error = SC_SCORE_FORMATTER_CONFIG_INVALID;
        return 1;
    }
    if (p->pass == 1) {
        if (kind != kNotIndex) {
            // The test for a negative smallest is needed because the starting -1 is below every
            // index. Keys "3", "7" and "mode:2" give levels 3 to 7 and modes 2 to 2.
            if (p->smallest[kind] < 0 || index < p->smallest[kind]) p->smallest[kind] = index;
            if (index > p->largest[kind]) p->largest[kind] = index;
        }
        return 0;
    }
    if (!value) {
        PAL_LOG_ERROR(kSource, "Strings configuration contains NULLs");
        p->error = SC_SCORE_FORMATTER_CONFIG_INVALID;
        return 1;
    }
    SC_ScoreFormatter* f = p->formatter;
    char** slot = nullptr;
    for (int i = 0; i < SC_SCORE_FORMAT_COUNT && !slot; ++i)
        if (key == kFormatKeys[i]) slot = &f->formats[i];
    for (int i = 0; i < SC_SCORE_SYMBOL_COUNT && !slot; ++i)
        if (key == kSymbolKeys[i]) slot = &f->symbols[i];
    // The subtraction stays inside the array because the first pass saw the same keys. With levels
    // starting at 3, key "7" goes to names[4].
    if (!slot && kind == kLevelIndex) slot = &f->levels.names[index - f->levels.first];
    if (!slot && kind == kModeIndex) slot = &f->modes.names[index - f->modes.first];
    if (!slot) {
        // An unknown key is logged and skipped, so one stray entry does not spoil the whole
        // configuration.
        PAL_LOG_ERROR(kSource, "Ignoring unknown score formatter config key: '%s'", key.c_str());
        return 0;
    }
    // A key given twice ends up with its last value, as replace frees the earlier one.
    if (!replace(slot, value, valueLength)) {
        p->error = SC_OUT_OF_MEMORY;
        return 1;
    }
    return 0;
}

void freeNames(SC_ScoreFormatterNames* names) {
    // The pointer is tested too, because allocNames sets the count before its allocation can fail.
    for (int32_t i = 0; names->names && i < names->count; ++i) PAL_Free(names->names[i]);
    PAL_Free(names->names);
    names->names = nullptr;
    names->count = 0;
    // A first index of -1 is how appendName knows there are no names.
    names->first = -1;
}

bool allocNames(SC_ScoreFormatterNames* names, int32_t smallest, int32_t largest) {
    // No key of this kind was seen: that counts as success and leaves first at -1.
    if (smallest < 0) return true;
    names->first = smallest;
    names->count = largest - smallest + 1;
    names->names = static_cast<char**>(PAL_Alloc(sizeof(char*) * static_cast<size_t>(names->count)));
    if (!names->names) return false;
    // Gaps must be null: with keys 3 and 7, the places for 4 to 6 stay empty and those levels are
    // shown as numbers. replace also frees whatever a slot holds.
    std::memset(names->names, 0, sizeof(char*) * static_cast<size_t>(names->count));
    return true;
}

SC_Error_t newWithDefaults(SC_ScoreFormatter** out);

SC_Error_t configure(SC_ScoreFormatter* f, const char* text, size_t length) {
    Parse p{f, 1, {-1, -1, -1}, {-1, -1, -1}, SC_OK};
    SC_Error_t rc = SC_StringsFileParser_ParseBytes(text, length, onEntry, &p);
    // If the modes fail after the levels were allocated, the level array stays in the formatter
    // and is freed when the caller destroys it.
    if (rc == SC_OK && !(allocNames(&f->levels, p.smallest[kLevelIndex], p.largest[kLevelIndex]) &&
                         allocNames(&f->modes, p.smallest[kModeIndex], p.largest[kModeIndex])))
        rc = SC_OUT_OF_MEMORY;
    if (rc == SC_OK) {
        p.pass = 2;
        rc = SC_StringsFileParser_ParseBytes(text, length, onEntry, &p);
    }
    // The callback's reason goes first because it is more exact than what the parser reports for a
    // stopped parse.
    if (p.error != SC_OK) return p.error;
    if (rc == SC_PARSE_ERROR) return SC_SCORE_FORMATTER_CONFIG_INVALID;
    return rc;
}

// ---- Formatting -----------------------------------------------------------------------------

void appendNumber(std::string& out, const char* format, double value) {
    // Measured first and then written, since width and precision come from the configuration and
    // can make the text thousands of characters long. The extra byte is for the terminator and is
    // cut off again below.
    int length = std::snprintf(nullptr, 0, format, value); // the whole text, however long
    if (length <= 0) return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(length));
    out += text;
}

void appendInt(std::string& out, const char* format, long long value) {
    // Enough for a 64-bit number, which takes at most 20 characters with its sign.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

void appendTime(std::string& out, const char* notation, double value) {
    // Whole seconds in 64 bits; the sign once in front.
    bool negative = value < 0;
    double magnitude = std::fabs(value);
    // NaN, infinity and huge values are capped so the conversion is defined and the product with
    // 1000, 9.2e18, still fits in 64 bits.
    if (!std::isfinite(magnitude) || magnitude > 9.2e15) magnitude = 9.2e15;
    long long seconds = static_cast<long long>(magnitude);
    // 3725.25 gives 3725 seconds and 250 milliseconds, which the default notation "%h:%0m:%0s"
    // shows as "1:02:05".
    long long millis = std::llround(magnitude * 1000.0) % 1000;
    // No sign in front of a value that comes out as zero, such as -0.0001.
    if (negative && (seconds != 0 || millis != 0)) out += '-';
    for (const char* p = notation; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* q = p + 1;
        bool zero = *q == '0';
        if (zero) ++q;
        switch (*q) {
        // Hours are not wrapped into days: 90000 seconds show as 25. Minutes and seconds wrap at
        // 60.
        case 'h': appendInt(out, zero ? "%02lld" : "%lld", seconds / 3600); break;
        case 'm': appendInt(out, zero ? "%02lld" : "%lld", (seconds / 60) % 60); break;
        case 's': appendInt(out, zero ? "%02lld" : "%lld", seconds % 60); break;
        case 'q': appendInt(out, zero ? "%03lld" : "%lld", millis); break;
        default:
            out += '%';
            if (zero) out += '0';
            // An unknown token is copied as it stands. When the notation ends right after '%' or
            // "%0", q is on the terminator and must step back, or the loop's increment would pass
            // the end.
            if (*q) out += *q;
            else --q;
            break;
        }
        p = q;
    }
}

void appendName(std::string& out, const SC_ScoreFormatterNames& names, int32_t value) {
    // Subtracted in 64 bits so that an extreme level cannot overflow. With names for 3 to 7, level
    // 7 is at place 4, while level 9 falls outside and is printed as "9".
    int64_t i = int64_t(value) - names.first;
    if (names.first >= 0 && i >= 0 && i < names.count && names.names[i]) out += names.names[i];
    else appendInt(out, "%lld", value);
}

// A number specification: "NN.NN" with at most 2 digits before the point, or up to 5 digits.
bool validSpecification(const std::string& spec) {
    // ".2" and "10.25" pass; "100.2" has too many digits before the point and "5." none after it.
    // Without a point the digits act as a printf width, so "08" pads with zeros and leaves the
    // usual six decimals.
    if (spec.size() > 5) return false;
    size_t dot = spec.find('.');
    if (dot == std::string::npos) return true;
    if (dot > 2 || spec.find('.', dot + 1) != std::string::npos) return false;
    return dot + 1 < spec.size();
}

} // namespace

// Also called directly on a formatter whose set-up failed halfway, so it has to cope with slots
// and name arrays that were not filled.
static void SC_ScoreFormatter_Destroy(SC_ScoreFormatter* self) {
    for (char* f : self->formats) PAL_Free(f);
    for (char* s : self->symbols) PAL_Free(s);
    freeNames(&self->levels);
    freeNames(&self->modes);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(ScoreFormatter, SC_ScoreFormatter_Destroy, SC_Object_ImplDescribe);

namespace {
SC_Error_t newWithDefaults(SC_ScoreFormatter** out) {
    auto* self = static_cast<SC_ScoreFormatter*>(SC_Object_Alloc(sizeof(SC_ScoreFormatter)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, ScoreFormatter);
    // Set before anything can fail, so that a formatter without names is recognised as such.
    self->levels.first = -1;
    self->modes.first = -1;
    bool ok = true;
    // Testing ok first stops further copies after the first failure; one check below then covers
    // both loops.
    for (int i = 0; i < SC_SCORE_FORMAT_COUNT; ++i) ok = ok && replace(&self->formats[i], kDefaultFormats[i], std::strlen(kDefaultFormats[i]));
    for (int i = 0; i < SC_SCORE_SYMBOL_COUNT; ++i) ok = ok && replace(&self->symbols[i], kDefaultSymbols[i], std::strlen(kDefaultSymbols[i]));
    if (!ok) {
        SC_ScoreFormatter_Destroy(self);
        return SC_OUT_OF_MEMORY;
    }
    *out = self;
    return SC_OK;
}
} // namespace

SC_Error_t SC_ScoreFormatter_NewFromText(SC_ScoreFormatter** out, const char* text, size_t length) {
    if (!out || !text) return SC_INVALID_ARGUMENT;
    if (length > SC_SCORE_FORMATTER_MAX_CONFIG) return SC_SCORE_FORMATTER_CONFIG_INVALID;
    SC_ScoreFormatter* self = nullptr;
    SC_Error_t rc = newWithDefaults(&self);
    if (rc != SC_OK) return rc;
    rc = configure(self, text, length);
    if (rc != SC_OK) {
        // Destroyed directly rather than released, as the creation hook has not run yet.
        SC_ScoreFormatter_Destroy(self);
        return rc;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Error_t SC_ScoreFormatter_New(SC_ScoreFormatter** out, PAL_Context* context) {
    if (!out) return SC_INVALID_ARGUMENT;
    PAL_File* file = nullptr;
    PAL_Error_t opened = PAL_File_Open(context, &file, kConfigFile, PAL_FILE_MODE_READ);
    // A missing file is an error of its own; the built-in defaults do not stand in for it.
    if (opened == PAL_IO_FILE_NOT_FOUND) return SC_SCORE_FORMATTER_CONFIG_NOT_FOUND;
    if (opened != PAL_OK) return SC_FILE_IO_ERROR;
    // One byte more than allowed tells a file that is too long from one that fits exactly.
    char buffer[SC_SCORE_FORMATTER_MAX_CONFIG + 1];
    size_t total = 0;
    SC_Error_t rc = SC_OK;
    // A read may return less than asked for, so this goes on until a read gives nothing or the
    // buffer is full.
    while (total < sizeof buffer) {
        size_t count = 0;
        if (PAL_File_Read(file, buffer + total, &count, sizeof buffer - total) != PAL_OK) {
            rc = SC_FILE_IO_ERROR;
            break;
        }
        if (count == 0) break;
        total += count;
    }
    // Closed before the result is looked at, so the failed read takes this path as well.
    PAL_File_Close(file);
    if (rc != SC_OK) return rc;
    if (total > SC_SCORE_FORMATTER_MAX_CONFIG) {
        PAL_LOG_ERROR(kSource, "Score formatter config is longer than %d bytes", SC_SCORE_FORMATTER_MAX_CONFIG);
        return SC_SCORE_FORMATTER_CONFIG_INVALID;
    }
    return SC_ScoreFormatter_NewFromText(out, buffer, total);
}

SC_ScoreFormatter* SC_ScoreFormatter_Retain(SC_ScoreFormatter* f) {
    return static_cast<SC_ScoreFormatter*>(SC_Object_Retain(f));
}
void SC_ScoreFormatter_Release(SC_ScoreFormatter* f) { SC_Object_Release(f); }

// With the first default format, result 1200 and unnamed level 2 give "1200  for Level 2"; the two
// spaces surround the empty result symbol. An invalid token does not fail the call.
SC_Error_t SC_ScoreFormatter_FormatScore(SC_ScoreFormatter* f, SC_Score* score, int formatIndex, SC_String** text) {
    if (!f || !score || !text || formatIndex < 0 || formatIndex >= SC_SCORE_FORMAT_COUNT) return SC_INVALID_ARGUMENT;
    std::string out;
    const char* format = f->formats[formatIndex];
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* q = p + 1;
        std::string spec;
        while (*q && ((*q >= '0' && *q <= '9') || *q == '.')) spec += *q++;
        char conversion = *q;
        bool numeric = conversion == 'r' || conversion == 'q';
        // Only 'r' and 'q' take a number specification, so "%5L" is invalid, and so is a '%' at
        // the very end of the format.
        bool valid = conversion != '\0' && (spec.empty() || (numeric && validSpecification(spec)));
        if (valid) {
            switch (conversion) {
            case '%': out += '%'; break;
            case 'r':
            case 'q': {
                // The specification holds only digits and one point: a plain number format.
                std::string numberFormat = "%" + (spec.empty() ? std::string(".0") : spec) + "f";
                // Without a specification the format is "%.0f", which rounds to a whole number:
                // 12.6 becomes "13".
                appendNumber(out, numberFormat.c_str(), conversion == 'r' ? score->result : score->minorResult);
                break;
            }
            case 'R': out += f->symbols[SC_SCORE_SYMBOL_RESULT]; break;
            case 'Q': out += f->symbols[SC_SCORE_SYMBOL_MINOR_RESULT]; break;
            case 'L': out += f->symbols[SC_SCORE_SYMBOL_LEVEL]; break;
            case 'M': out += f->symbols[SC_SCORE_SYMBOL_MODE]; break;
            case 'S': out += f->symbols[SC_SCORE_SYMBOL_SEPARATOR]; break;
            case 'T': appendTime(out, f->symbols[SC_SCORE_SYMBOL_TIME_CONVERSION], score->result); break;
            case 't': appendTime(out, f->symbols[SC_SCORE_SYMBOL_TIME_CONVERSION], score->minorResult); break;
            case 'l': appendName(out, f->levels, score->level); break;
            case 'm': appendName(out, f->modes, score->mode); break;
            default: valid = false; break;
            }
        }
        if (!valid) {
            PAL_LOG_ERROR(kSource, "Warning: invalid format token");
            // The bad token is copied unchanged. At the end of the format there is no conversion
            // letter, so end stays on the terminator and the walk stops there.
            const char* end = conversion ? q + 1 : q;
            out.append(p, static_cast<size_t>(end - p));
            p = end;
            continue;
        }
        p = q + 1;
    }
    return SC_String_New(text, out.c_str()) == SC_OK ? SC_OK : SC_OUT_OF_MEMORY;
}

// Passed along with the attachment so the client can give back the reference that
// SC_ScoreFormatter_New created.
static void releaseFormatter(void* formatter) { SC_ScoreFormatter_Release(static_cast<SC_ScoreFormatter*>(formatter)); }

SC_Error_t SC_Client_GetScoreFormatter(SC_Client* client, SC_ScoreFormatter** out) {
    static const char kKey[] = "formatter:score";
    if (!client || !out) return SC_INVALID_ARGUMENT;
    // The caller gets the client's formatter without a retain and must retain it to keep it beyond
    // the client. A failed creation is not remembered, so the next call reads the configuration
    // again.
    auto* formatter = static_cast<SC_ScoreFormatter*>(SC_Client_GetAttachment(client, kKey));
    if (!formatter) {
        SC_Error_t rc = SC_ScoreFormatter_New(&formatter, SC_Client_GetContext(client));
        if (rc != SC_OK) return rc;
        rc = SC_Client_Attach(client, kKey, formatter, releaseFormatter);
        if (rc != SC_OK) return rc;
    }
    *out = formatter;
    return SC_OK;
}
