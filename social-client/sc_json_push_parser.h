// The streaming JSON push parser the reader front sits on: fed the input in pieces of any size,
// it reports every value, key and begin or end of an object or array through one callback.
#pragma once

#include <cstddef>
#include <cstdint>

enum JSON_type {
    JSON_T_ARRAY_BEGIN,
    JSON_T_ARRAY_END,
    JSON_T_OBJECT_BEGIN,
    JSON_T_OBJECT_END,
    JSON_T_KEY,
    JSON_T_NULL,
    JSON_T_TRUE,
    JSON_T_FALSE,
    JSON_T_INTEGER,
    JSON_T_FLOAT,
    JSON_T_STRING,
};

struct JSON_value {
    int64_t integer;
    double floatValue;
    const char* text; // NUL-terminated, for keys and strings
    size_t length;
};

// Returns non-zero to accept the event, 0 to stop the parser.
typedef int (*JSON_parser_callback)(void* context, JSON_type type, const JSON_value* value);

struct JSON_config {
    int depth;            // nesting limit; a deeper begin is refused
    int allowComments;
    int handleFloatsManually; // 0: floats are converted by the parser
    JSON_parser_callback callback;
    void* callbackContext;
};

struct JSON_parser_struct;
typedef JSON_parser_struct* JSON_parser;

JSON_parser new_JSON_parser(const JSON_config* config); // null on failure
void delete_JSON_parser(JSON_parser parser);
// 1: every byte of the piece accepted; 0: rejected (malformed input, limit reached or the
// callback stopped it). How the input is cut into pieces does not change what is reported.
int JSON_parser_chunk(JSON_parser parser, const unsigned char* bytes, size_t length);
// 1 when a complete document has been read (call once, after the last piece).
int JSON_parser_done(JSON_parser parser);
