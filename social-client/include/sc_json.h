// JSON writing into a string buffer, and table-driven reading through a stack of delegates over
// the streaming push parser.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pal.h"
#include "sc_object.h"
#include "sc_types.h"

// ---------------------------------------------------------------------------------------------
// Builder. All operations return SC_OK or SC_OUT_OF_MEMORY (the buffer could not grow); a key of
// null means an array element. Keys and string values are escaped alike.

#define SC_JSON_BUILDER_MAX_DEPTH 10

typedef struct SC_JSONBuilder {
    SC_StringBuffer* buffer; // borrowed
    uint8_t states[SC_JSON_BUILDER_MAX_DEPTH + 1];
    int depth;
} SC_JSONBuilder;

SC_Error_t SC_JSONBuilder_New(SC_JSONBuilder** builder, SC_StringBuffer* buffer);
void SC_JSONBuilder_Delete(SC_JSONBuilder* builder);
void SC_JSONBuilder_Reset(SC_JSONBuilder* builder);
// Start operations return SC_INVALID_STATE past SC_JSON_BUILDER_MAX_DEPTH open levels.
SC_Error_t SC_JSONBuilder_StartObject(SC_JSONBuilder* builder);
SC_Error_t SC_JSONBuilder_CloseObject(SC_JSONBuilder* builder);
SC_Error_t SC_JSONBuilder_StartArray(SC_JSONBuilder* builder);
SC_Error_t SC_JSONBuilder_CloseArray(SC_JSONBuilder* builder);
SC_Error_t SC_JSONBuilder_AddKey(SC_JSONBuilder* builder, const char* key);
SC_Error_t SC_JSONBuilder_AddString(SC_JSONBuilder* builder, const char* key, const char* text);
SC_Error_t SC_JSONBuilder_AddScString(SC_JSONBuilder* builder, const char* key, SC_String* string);
SC_Error_t SC_JSONBuilder_AddInt(SC_JSONBuilder* builder, const char* key, int value);
SC_Error_t SC_JSONBuilder_AddLong(SC_JSONBuilder* builder, const char* key, long value);
// "%.6f"; a value that is not finite is refused with SC_INVALID_ARGUMENT.
SC_Error_t SC_JSONBuilder_AddFloat(SC_JSONBuilder* builder, const char* key, double value);
SC_Error_t SC_JSONBuilder_AddBoolean(SC_JSONBuilder* builder, const char* key, SC_Bool value);
SC_Error_t SC_JSONBuilder_AddNull(SC_JSONBuilder* builder, const char* key);

// ---------------------------------------------------------------------------------------------
// Parser front and delegates.

struct SC_JSONParser;

enum {
    SC_JSON_ARRAY_BEGIN = 0,
    SC_JSON_ARRAY_END = 1,
    SC_JSON_OBJECT_BEGIN = 2,
    SC_JSON_OBJECT_END = 3,
};

// Any entry may be null (an event for a null entry is a parse error). A begin event reports the
// delegate's nesting level before the begin, an end event the level after it.
typedef struct SC_JSONParserDelegate {
    SC_Error_t (*scope)(SC_JSONParser* parser, void* context, int event, int level);
    SC_Error_t (*key)(SC_JSONParser* parser, void* context, const char* key);
    SC_Error_t (*null)(SC_JSONParser* parser, void* context);
    SC_Error_t (*boolean)(SC_JSONParser* parser, void* context, int value);
    SC_Error_t (*integer)(SC_JSONParser* parser, void* context, int32_t value);
    SC_Error_t (*floatValue)(SC_JSONParser* parser, void* context, double value);
    SC_Error_t (*string)(SC_JSONParser* parser, void* context, const char* text);
    void (*popping)(SC_JSONParser* parser, void* context); // just before the delegate is removed
} SC_JSONParserDelegate;

// Each delegate sits at least one JSON level deeper than the one below it, so this exceeds the
// push parser's depth limit: a push beyond it is refused.
#define SC_JSON_PARSER_MAX_DELEGATES 24
#define SC_JSON_MAX_DEPTH 19

typedef struct SC_JSONDelegateEntry {
    const SC_JSONParserDelegate* operations;
    void* context;
    int level;
} SC_JSONDelegateEntry;

struct JSON_parser_struct;

typedef struct SC_JSONParser {
    JSON_parser_struct* pushParser; // created at the first chunk
    SC_JSONDelegateEntry delegates[SC_JSON_PARSER_MAX_DELEGATES];
    uint16_t depth;
    SC_Error_t lastError;
} SC_JSONParser;

SC_Error_t SC_JSONParser_New(SC_JSONParser** parser);
void SC_JSONParser_Delete(SC_JSONParser* parser);
void SC_JSONParser_Reset(SC_JSONParser* parser);
// SC_OK, or SC_PARSE_ERROR when the stack is full.
SC_Error_t SC_JSONParser_PushDelegate(SC_JSONParser* parser, const SC_JSONParserDelegate* operations, void* context);
SC_Error_t SC_JSONParser_PushDelegateWithNestingLevel(SC_JSONParser* parser, const SC_JSONParserDelegate* operations,
                                                      void* context, int level);
void SC_JSONParser_PopDelegate(SC_JSONParser* parser);
// SC_OK, SC_OUT_OF_MEMORY (no push parser), SC_PARSE_ERROR or a delegate's error.
SC_Error_t SC_JSONParser_ParseChunk(SC_JSONParser* parser, const void* bytes, size_t length, SC_Bool isLast);

// ---------------------------------------------------------------------------------------------
// Field tables and object bindings.

enum {
    SC_JSON_FIELD_SKIP = 1,
    SC_JSON_FIELD_MANDATORY = 2,
    SC_JSON_FIELD_NULLABLE = 4,
};
enum {
    SC_JSON_TYPE_INTEGER = 1, // value: const int32_t*
    SC_JSON_TYPE_STRING = 2,  // value: const char* (the text)
    SC_JSON_TYPE_BOOLEAN = 3, // value: const uint8_t* (0 or 1)
    SC_JSON_TYPE_FLOAT = 4,   // value: const double*
    SC_JSON_TYPE_OBJECT = 5,  // nested field table
    SC_JSON_TYPE_CUSTOM = 6,  // handler(target, field, parser) takes over the value
};

struct SC_JSONField;
// For a JSON null (nullable fields only) the value is null.
typedef SC_Error_t (*SC_JSONValueHandler_t)(void* target, int field, const void* value);
typedef SC_Error_t (*SC_JSONCustomHandler_t)(void* target, int field, SC_JSONParser* parser);
typedef SC_Error_t (*SC_JSONFinish_t)(void* target);

union SC_JSONFieldHandler {
    SC_JSONValueHandler_t value;
    SC_JSONCustomHandler_t custom;
    SC_JSONFinish_t finish;          // terminator row
    const SC_JSONField* nested;      // SC_JSON_TYPE_OBJECT
    constexpr SC_JSONFieldHandler() : value(nullptr) {}
    constexpr SC_JSONFieldHandler(decltype(nullptr)) : value(nullptr) {}
    constexpr SC_JSONFieldHandler(SC_JSONValueHandler_t f) : value(f) {}
    constexpr SC_JSONFieldHandler(SC_JSONCustomHandler_t f) : custom(f) {}
    constexpr SC_JSONFieldHandler(SC_JSONFinish_t f) : finish(f) {}
    constexpr SC_JSONFieldHandler(const SC_JSONField* table) : nested(table) {}
};

// One row per key; a row with a null key ends the table (its handler: the finish callback).
typedef struct SC_JSONField {
    const char* key;
    int field;
    unsigned int flags;
    int type;
    SC_JSONFieldHandler handler;
} SC_JSONField;

enum {
    SC_JSON_BINDING_DELETE_ON_POP = 1,
    SC_JSON_BINDING_STRICT = 2,        // an unknown key is an error
    SC_JSON_BINDING_STARTS_INSIDE = 4, // the opening brace was already consumed
};

typedef struct SC_JSONObjectBinding {
    SC_JSONFinish_t finish;
    void* target;
    const SC_JSONField* table;
    unsigned int flags;
    uint8_t* seen;
    unsigned int rowCount;
    int currentRow;
    int state;
    int skipLevel;
    SC_JSONObjectBinding* child;
} SC_JSONObjectBinding;

// Pushes itself onto the parser (nesting level 1 when it starts inside the object, else 0).
SC_Error_t SC_JSONObjectBinding_New(SC_JSONObjectBinding** binding, void* target, SC_JSONParser* parser,
                                    const SC_JSONField* table, unsigned int flags);
void SC_JSONObjectBinding_Delete(SC_JSONObjectBinding* binding);

// ---------------------------------------------------------------------------------------------
// File reader: feeds a client file (see PAL_File_Open) through the parser in 4096-byte pieces.
// Results: the parse result, SC_OUT_OF_MEMORY, SC_FILE_NOT_FOUND or SC_FILE_IO_ERROR.

#define SC_JSON_FILE_READ_BUFFER 4096

typedef struct SC_JSONFileReader {
    SC_Object header;
    SC_JSONParser* parser;
    PAL_Context* context;
    char buffer[SC_JSON_FILE_READ_BUFFER];
} SC_JSONFileReader;
SC_DECLARE_TYPE(JSONFileReader);

SC_Error_t SC_JSONFileReader_New(SC_JSONFileReader** out, PAL_Context* context);
SC_Error_t SC_JSONFileReader_Read(SC_JSONFileReader* self, const char* fileName);
SC_JSONFileReader* SC_JSONFileReader_Retain(SC_JSONFileReader* self);
void SC_JSONFileReader_Release(SC_JSONFileReader* self);
SC_Error_t SC_JSONFileReader_ReadWithBinding(const char* fileName, PAL_Context* context, const SC_JSONField* table,
                                             void* target, unsigned int flags);
SC_Error_t SC_JSONFileReader_ReadWithDelegate(const char* fileName, PAL_Context* context,
                                              const SC_JSONParserDelegate* operations, void* delegateContext);
