// The push parser on Debian's yajl. yajl's own error texts quote the input and are never used.
#include "sc_json_push_parser.h"

#include <climits>
#include <new>
#include <cstring>
#include <string>

#include <yajl/yajl_parse.h>

struct JSON_parser_struct {
    yajl_handle handle = nullptr;
    JSON_config config{};
    int depth = 0;
    bool failed = false;
    std::string text;
};

namespace {

JSON_parser_struct* self(void* context) { return static_cast<JSON_parser_struct*>(context); }

int emit(JSON_parser_struct* p, JSON_type type, const JSON_value* value) {
    if (!p->config.callback) return 1;
    return p->config.callback(p->config.callbackContext, type, value) ? 1 : 0;
}

int emitText(JSON_parser_struct* p, JSON_type type, const unsigned char* text, size_t length) {
    // A text with an embedded NUL cannot be handed on as C text: refuse it.
    if (std::memchr(text, 0, length)) return 0;
    p->text.assign(reinterpret_cast<const char*>(text), length);
    JSON_value value{};
    value.text = p->text.c_str();
    value.length = length;
    return emit(p, type, &value);
}

int onNull(void* c) { return emit(self(c), JSON_T_NULL, nullptr); }
int onBoolean(void* c, int b) { return emit(self(c), b ? JSON_T_TRUE : JSON_T_FALSE, nullptr); }
int onInteger(void* c, long long v) {
    JSON_value value{};
    value.integer = v;
    return emit(self(c), JSON_T_INTEGER, &value);
}
int onDouble(void* c, double d) {
    JSON_value value{};
    value.floatValue = d;
    return emit(self(c), JSON_T_FLOAT, &value);
}
int onString(void* c, const unsigned char* s, size_t n) { return emitText(self(c), JSON_T_STRING, s, n); }
int onKey(void* c, const unsigned char* s, size_t n) { return emitText(self(c), JSON_T_KEY, s, n); }
int begin(void* c, JSON_type type) {
    JSON_parser_struct* p = self(c);
    if (p->depth >= p->config.depth) return 0;
    ++p->depth;
    return emit(p, type, nullptr);
}
int end(void* c, JSON_type type) {
    JSON_parser_struct* p = self(c);
    --p->depth;
    return emit(p, type, nullptr);
}
int onStartMap(void* c) { return begin(c, JSON_T_OBJECT_BEGIN); }
int onEndMap(void* c) { return end(c, JSON_T_OBJECT_END); }
int onStartArray(void* c) { return begin(c, JSON_T_ARRAY_BEGIN); }
int onEndArray(void* c) { return end(c, JSON_T_ARRAY_END); }

const yajl_callbacks kCallbacks = {
    onNull, onBoolean, onInteger, onDouble, nullptr /* numbers as text: not used */, onString,
    onStartMap, onKey, onEndMap, onStartArray, onEndArray,
};

} // namespace

JSON_parser new_JSON_parser(const JSON_config* config) {
    if (!config) return nullptr;
    auto* p = new (std::nothrow) JSON_parser_struct();
    if (!p) return nullptr;
    p->config = *config;
    p->handle = yajl_alloc(&kCallbacks, nullptr, p);
    if (!p->handle) {
        delete p;
        return nullptr;
    }
    yajl_config(p->handle, yajl_allow_comments, config->allowComments ? 1 : 0);
    return p;
}

void delete_JSON_parser(JSON_parser parser) {
    if (!parser) return;
    yajl_free(parser->handle);
    delete parser;
}

int JSON_parser_chunk(JSON_parser parser, const unsigned char* bytes, size_t length) {
    if (parser->failed) return 0;
    if (length == 0) return 1;
    // yajl keeps a token cut at the end of a piece and finishes it with the next one, so a piece
    // read whole gives the same events as its bytes read one by one.
    if (yajl_parse(parser->handle, bytes, length) != yajl_status_ok) {
        parser->failed = true;
        return 0;
    }
    return 1;
}

int JSON_parser_done(JSON_parser parser) {
    if (parser->failed) return 0;
    if (yajl_complete_parse(parser->handle) != yajl_status_ok) {
        parser->failed = true;
        return 0;
    }
    return 1;
}
