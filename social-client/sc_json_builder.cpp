// JSON writer into a string buffer.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sc_json.h"

namespace {

// JSON text is appended piece by piece to a string buffer that the caller supplies. Each open
// object or array has a state in a stack indexed by depth, and that state alone decides whether a
// comma comes first. Values pass through beforeValue, the text itself and afterValue; start and
// close push and pop a level around them. A failed append can leave half a value in the buffer, so
// the output is usable only if each call returned SC_OK.
enum State {
    kObjectEmpty = 0,
    kObjectAfterValue = 1,
    kObjectAfterKey = 2,
    kArrayEmpty = 3,
    kArrayAfterValue = 4,
};

// Slot 0 stands for the level outside any bracket; the outermost object or array uses slot 1.
uint8_t& current(SC_JSONBuilder* b) { return b->states[b->depth]; }

// Strings and keys: the two-character escapes, \u00xx for other control bytes and 0x7F; every
// other byte (UTF-8 sequences included) unchanged, in runs.
SC_Error_t appendEscaped(SC_StringBuffer* out, const char* text) {
    if (SC_StringBuffer_Append(out, "\"") != SC_OK) return SC_OUT_OF_MEMORY;
    // Plain bytes are collected from run up to p and appended together. For a"b the pieces are a,
    // then the escaped quote, then b.
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        // The unsigned type matters: as negative char values, UTF-8 bytes from 0x80 up would pass
        // the c < 0x20 test and be escaped.
        auto c = static_cast<unsigned char>(*p);
        const char* escape = nullptr;
        char unicode[7];
        switch (c) {
        case '\b': escape = "\\b"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                std::snprintf(unicode, sizeof unicode, "\\u%04x", c);
                escape = unicode;
            }
        }
        if (!escape) continue;
        if (p > run && SC_StringBuffer_AppendCount(out, run, static_cast<unsigned int>(p - run)) != SC_OK) {
            return SC_OUT_OF_MEMORY;
        }
        if (SC_StringBuffer_Append(out, escape) != SC_OK) return SC_OUT_OF_MEMORY;
        run = p + 1;
    }
    // The tail after the last escape, which is the whole text if nothing was escaped and empty if
    // the text ended with an escape.
    size_t rest = std::strlen(run);
    if (rest && SC_StringBuffer_AppendCount(out, run, static_cast<unsigned int>(rest)) != SC_OK) {
        return SC_OUT_OF_MEMORY;
    }
    return SC_StringBuffer_Append(out, "\"");
}

// The comma and key rules before a value or a nested start.
SC_Error_t beforeValue(SC_JSONBuilder* b, const char* key) {
    // A key belongs to a value directly inside an object. Pass null in arrays, or when
    // SC_JSONBuilder_AddKey has already written the key.
    if (key) {
        if (current(b) == kObjectAfterValue && SC_StringBuffer_Append(b->buffer, ",") != SC_OK) {
            return SC_OUT_OF_MEMORY;
        }
        if (appendEscaped(b->buffer, key) != SC_OK || SC_StringBuffer_Append(b->buffer, ":") != SC_OK) {
            return SC_OUT_OF_MEMORY;
        }
        current(b) = kObjectAfterKey;
    }
    if (current(b) == kArrayAfterValue && SC_StringBuffer_Append(b->buffer, ",") != SC_OK) return SC_OUT_OF_MEMORY;
    return SC_OK;
}

// In an array, [2,3] goes from kArrayEmpty to kArrayAfterValue after the 2, which is what puts the
// comma before the 3.
void afterValue(SC_JSONBuilder* b) {
    if (current(b) == kObjectAfterKey) current(b) = kObjectAfterValue;
    else if (current(b) == kArrayEmpty) current(b) = kArrayAfterValue;
}

// The text goes out unquoted and unescaped, so it must already be valid JSON.
SC_Error_t addRaw(SC_JSONBuilder* b, const char* key, const char* text) {
    if (beforeValue(b, key) != SC_OK || SC_StringBuffer_Append(b->buffer, text) != SC_OK) return SC_OUT_OF_MEMORY;
    afterValue(b);
    return SC_OK;
}

SC_Error_t start(SC_JSONBuilder* b, const char* opening, State state) {
    // After the increment below, depth is at most SC_JSON_BUILDER_MAX_DEPTH, which is therefore
    // the highest index used in states.
    if (b->depth >= SC_JSON_BUILDER_MAX_DEPTH) return SC_INVALID_STATE;
    if (b->depth > 0 && beforeValue(b, nullptr) != SC_OK) return SC_OUT_OF_MEMORY;
    if (SC_StringBuffer_Append(b->buffer, opening) != SC_OK) return SC_OUT_OF_MEMORY;
    ++b->depth;
    current(b) = state;
    return SC_OK;
}

SC_Error_t close(SC_JSONBuilder* b, const char* closing) {
    if (b->depth <= 0) return SC_INVALID_STATE;
    if (SC_StringBuffer_Append(b->buffer, closing) != SC_OK) return SC_OUT_OF_MEMORY;
    --b->depth;
    // The closed structure is itself a value of its parent. In {"b":[2],"c":3} closing the array
    // moves the object from kObjectAfterKey to kObjectAfterValue, so c gets its comma.
    if (b->depth > 0) afterValue(b);
    return SC_OK;
}

} // namespace

// The builder borrows the buffer: deleting the builder frees only its own memory, and the buffer
// must outlive it.
SC_Error_t SC_JSONBuilder_New(SC_JSONBuilder** out, SC_StringBuffer* buffer) {
    auto* b = static_cast<SC_JSONBuilder*>(PAL_Alloc(sizeof(SC_JSONBuilder)));
    if (!b) return SC_OUT_OF_MEMORY;
    std::memset(b, 0, sizeof *b);
    b->buffer = buffer;
    *out = b;
    return SC_OK;
}

void SC_JSONBuilder_Delete(SC_JSONBuilder* builder) { PAL_Free(builder); }

void SC_JSONBuilder_Reset(SC_JSONBuilder* builder) {
    SC_StringBuffer_Flush(builder->buffer);
    builder->depth = 0;
    std::memset(builder->states, 0, sizeof builder->states);
}

SC_Error_t SC_JSONBuilder_StartObject(SC_JSONBuilder* builder) { return start(builder, "{", kObjectEmpty); }
SC_Error_t SC_JSONBuilder_CloseObject(SC_JSONBuilder* builder) { return close(builder, "}"); }
SC_Error_t SC_JSONBuilder_StartArray(SC_JSONBuilder* builder) { return start(builder, "[", kArrayEmpty); }
SC_Error_t SC_JSONBuilder_CloseArray(SC_JSONBuilder* builder) { return close(builder, "]"); }

// StartObject and StartArray take no key, so a nested structure inside an object needs this call
// first. The value after it is added with a null key.
SC_Error_t SC_JSONBuilder_AddKey(SC_JSONBuilder* builder, const char* key) {
    if (!key) return SC_INVALID_ARGUMENT;
    if (current(builder) == kObjectAfterValue && SC_StringBuffer_Append(builder->buffer, ",") != SC_OK) {
        return SC_OUT_OF_MEMORY;
    }
    if (appendEscaped(builder->buffer, key) != SC_OK || SC_StringBuffer_Append(builder->buffer, ":") != SC_OK) {
        return SC_OUT_OF_MEMORY;
    }
    current(builder) = kObjectAfterKey;
    return SC_OK;
}

SC_Error_t SC_JSONBuilder_AddString(SC_JSONBuilder* builder, const char* key, const char* text) {
    // A null text is written as the JSON literal null, not as an empty string.
    if (!text) return SC_JSONBuilder_AddNull(builder, key);
    if (beforeValue(builder, key) != SC_OK || appendEscaped(builder->buffer, text) != SC_OK) return SC_OUT_OF_MEMORY;
    afterValue(builder);
    return SC_OK;
}

SC_Error_t SC_JSONBuilder_AddScString(SC_JSONBuilder* builder, const char* key, SC_String* string) {
    return SC_JSONBuilder_AddString(builder, key, string ? SC_String_GetData(string) : nullptr);
}

SC_Error_t SC_JSONBuilder_AddInt(SC_JSONBuilder* builder, const char* key, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return addRaw(builder, key, text);
}

SC_Error_t SC_JSONBuilder_AddLong(SC_JSONBuilder* builder, const char* key, long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return addRaw(builder, key, text);
}

SC_Error_t SC_JSONBuilder_AddFloat(SC_JSONBuilder* builder, const char* key, double value) {
    // JSON has no form for NaN or infinity. The refusal comes before anything is written, so the
    // builder can go on.
    if (!std::isfinite(value)) return SC_INVALID_ARGUMENT;
    char text[400]; // "%.6f" of the largest double needs 317 characters
    // Six decimals are always written: 0.5 becomes 0.500000 and 0.0000001 becomes 0.000000.
    std::snprintf(text, sizeof text, "%.6f", value);
    return addRaw(builder, key, text);
}

SC_Error_t SC_JSONBuilder_AddBoolean(SC_JSONBuilder* builder, const char* key, SC_Bool value) {
    return addRaw(builder, key, value ? "true" : "false");
}

SC_Error_t SC_JSONBuilder_AddNull(SC_JSONBuilder* builder, const char* key) { return addRaw(builder, key, "null"); }
