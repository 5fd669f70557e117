// Reader front: feeds the push parser and hands each event to the delegate on top of its stack.
#include <cstring>

#include "sc_json.h"
#include "sc_json_push_parser.h"

// Input chunks go to a push parser, whose callback hands each event to the delegate on top of a
// stack. Handlers may push or pop delegates while they run, which changes who gets the next event.
// The first handler error is kept in lastError and stops the parse. Delegates must be pushed
// before the first chunk that produces events, and the stack must be empty once the last chunk is
// done.
static const char kSource[] = "sc_json_parser.c";

namespace {

SC_Error_t dispatch(SC_JSONParser* parser, JSON_type type, const JSON_value* value) {
    if (parser->depth == 0) return SC_PARSE_ERROR; // nobody listens
    int top = parser->depth - 1;
    // The entry is copied because the handler may pop it or push another delegate during the call.
    // An operation left null means the delegate refuses that kind of event.
    SC_JSONDelegateEntry entry = parser->delegates[top];
    const SC_JSONParserDelegate* ops = entry.operations;
    switch (type) {
    case JSON_T_ARRAY_BEGIN:
    case JSON_T_OBJECT_BEGIN: {
        if (!ops->scope) return SC_PARSE_ERROR;
        // The level belongs to the entry that received the begin, even if its handler pushed
        // another delegate meanwhile.
        int level = parser->delegates[top].level++;
        return ops->scope(parser, entry.context, type == JSON_T_ARRAY_BEGIN ? SC_JSON_ARRAY_BEGIN : SC_JSON_OBJECT_BEGIN,
                          level);
    }
    case JSON_T_ARRAY_END:
    case JSON_T_OBJECT_END: {
        if (!ops->scope) return SC_PARSE_ERROR;
        // The level is lowered before the call but raised after being read at a begin, so both
        // ends of a structure report the same number: [[]] gives 0, 1, 1, 0.
        int level = --parser->delegates[top].level;
        return ops->scope(parser, entry.context, type == JSON_T_ARRAY_END ? SC_JSON_ARRAY_END : SC_JSON_OBJECT_END,
                          level);
    }
    case JSON_T_KEY:
        // The push parser reuses its text buffer for the next key or string, so the text is valid
        // only during the call.
        return ops->key ? ops->key(parser, entry.context, value->text) : SC_PARSE_ERROR;
    case JSON_T_NULL:
        return ops->null ? ops->null(parser, entry.context) : SC_PARSE_ERROR;
    case JSON_T_TRUE:
    case JSON_T_FALSE:
        return ops->boolean ? ops->boolean(parser, entry.context, type == JSON_T_TRUE ? 1 : 0) : SC_PARSE_ERROR;
    case JSON_T_INTEGER:
        // Values beyond 32 bits are refused rather than cut to a different number.
        if (value->integer < INT32_MIN || value->integer > INT32_MAX) return SC_PARSE_ERROR;
        return ops->integer ? ops->integer(parser, entry.context, static_cast<int32_t>(value->integer))
                            : SC_PARSE_ERROR;
    case JSON_T_FLOAT:
        return ops->floatValue ? ops->floatValue(parser, entry.context, value->floatValue) : SC_PARSE_ERROR;
    case JSON_T_STRING:
        return ops->string ? ops->string(parser, entry.context, value->text) : SC_PARSE_ERROR;
    }
    return SC_PARSE_ERROR;
}

int callback(void* context, JSON_type type, const JSON_value* value) {
    auto* parser = static_cast<SC_JSONParser*>(context);
    SC_Error_t result = dispatch(parser, type, value);
    if (result != SC_OK) {
        PAL_LOG_ERROR(kSource, "JSON error - delegate returned an error: %d", static_cast<int>(result));
        // The push parser learns only that it must stop; the reason is saved here for
        // SC_JSONParser_ParseChunk to return.
        parser->lastError = result;
        return 0;
    }
    return 1;
}

// Delegates go from the top down, so a nested one is popped before the one that pushed it.
void flushDelegates(SC_JSONParser* parser) {
    while (parser->depth > 0) SC_JSONParser_PopDelegate(parser);
}

} // namespace

// The push parser is not created yet; the first chunk does that.
SC_Error_t SC_JSONParser_New(SC_JSONParser** out) {
    auto* parser = static_cast<SC_JSONParser*>(PAL_Alloc(sizeof(SC_JSONParser)));
    if (!parser) return SC_OUT_OF_MEMORY;
    std::memset(parser, 0, sizeof *parser);
    parser->lastError = SC_OK;
    *out = parser;
    return SC_OK;
}

void SC_JSONParser_Delete(SC_JSONParser* parser) {
    if (!parser) return;
    delete_JSON_parser(parser->pushParser);
    parser->pushParser = nullptr;
    flushDelegates(parser);
    PAL_Free(parser);
}

// Prepares for another document: the next chunk creates a new push parser, and delegates must be
// pushed again. It must not be called from a handler, because the push parser it frees is still
// running then.
void SC_JSONParser_Reset(SC_JSONParser* parser) {
    flushDelegates(parser);
    parser->lastError = SC_OK;
    delete_JSON_parser(parser->pushParser);
    parser->pushParser = nullptr;
}

SC_Error_t SC_JSONParser_PushDelegateWithNestingLevel(SC_JSONParser* parser, const SC_JSONParserDelegate* operations,
                                                      void* context, int level) {
    // On failure the stack is unchanged and no popping call will come for this context, so the
    // caller still has to dispose of it.
    if (parser->depth >= SC_JSON_PARSER_MAX_DELEGATES) {
        PAL_LOG_ERROR(kSource, "JSON error - too many nested delegates");
        return SC_PARSE_ERROR;
    }
    SC_JSONDelegateEntry& entry = parser->delegates[parser->depth++];
    entry.operations = operations;
    entry.context = context;
    entry.level = level;
    return SC_OK;
}

SC_Error_t SC_JSONParser_PushDelegate(SC_JSONParser* parser, const SC_JSONParserDelegate* operations, void* context) {
    return SC_JSONParser_PushDelegateWithNestingLevel(parser, operations, context, 0);
}

void SC_JSONParser_PopDelegate(SC_JSONParser* parser) {
    if (parser->depth == 0) return;
    SC_JSONDelegateEntry entry = parser->delegates[parser->depth - 1];
    // The entry still counts in depth during this call. The operation may free its context, which
    // is not used again afterwards.
    if (entry.operations && entry.operations->popping) entry.operations->popping(parser, entry.context);
    // The popping operation may not touch the stack; remove exactly that entry.
    --parser->depth;
}

SC_Error_t SC_JSONParser_ParseChunk(SC_JSONParser* parser, const void* bytes, size_t length, SC_Bool isLast) {
    if (!parser->pushParser) {
        JSON_config config{};
        // This limits the nesting of the JSON itself; the delegate stack has its own separate
        // limit.
        config.depth = SC_JSON_MAX_DEPTH;
        config.allowComments = 1;
        config.handleFloatsManually = 0;
        config.callback = callback;
        config.callbackContext = parser;
        parser->pushParser = new_JSON_parser(&config);
        if (!parser->pushParser) return SC_OUT_OF_MEMORY;
    }
    if (!JSON_parser_chunk(parser->pushParser, static_cast<const unsigned char*>(bytes), length)) {
        // A delegate's own error, such as SC_OUT_OF_MEMORY, takes precedence; malformed input
        // leaves lastError at SC_OK and becomes SC_PARSE_ERROR. Later chunks are refused too until
        // a reset.
        return parser->lastError != SC_OK ? parser->lastError : SC_PARSE_ERROR;
    }
    if (isLast) {
        // Input cut short, such as {"a":1 without its brace, is noticed only here. Finishing can
        // also deliver a last pending event, for example a top-level number, so a delegate error
        // is possible here as well.
        if (!JSON_parser_done(parser->pushParser)) {
            return parser->lastError != SC_OK ? parser->lastError : SC_PARSE_ERROR;
        }
        // A delegate left on the stack never saw the end it was waiting for.
        if (parser->depth != 0) return SC_PARSE_ERROR;
    }
    return SC_OK;
}
