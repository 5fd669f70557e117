// Fuzzing the JSON reader: arbitrary bytes through a binding with nested objects, a custom
// list handler and every value type, in pieces whose sizes come from the input itself. The
// strings read are kept as library strings in a string list, so objects are made and destroyed
// through their operation tables as the client does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sc_json.h"

// Any undefined behaviour the sanitizer finds ends the run as a crash.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern const SC_JSONField kFields[];

namespace {

struct Target {
    int32_t number = 0;
    std::string text;
    unsigned values = 0;
    SC_StringList* strings = nullptr;
};

SC_Error_t onValue(void* t, int, const void* v) {
    auto* target = static_cast<Target*>(t);
    ++target->values;
    if (v) target->number ^= *static_cast<const uint8_t*>(v);
    return SC_OK;
}
SC_Error_t onText(void* t, int, const void* v) {
    auto* target = static_cast<Target*>(t);
    if (!v) return SC_OK;
    target->text = static_cast<const char*>(v);
    SC_String* string = nullptr;
    SC_Error_t error = SC_String_New(&string, target->text.c_str());
    if (error != SC_OK) return error;
    error = SC_StringList_Append(target->strings, string);
    SC_String_Release(string);
    return error;
}
SC_Error_t onFinish(void* t) { return static_cast<Target*>(t)->values > 1000 ? SC_INVALID_ARGUMENT : SC_OK; }

SC_Error_t listScope(SC_JSONParser* parser, void* context, int event, int level) {
    if (event == SC_JSON_ARRAY_BEGIN) return level == 0 ? SC_OK : SC_PARSE_ERROR;
    if (event == SC_JSON_ARRAY_END) {
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    if (event == SC_JSON_OBJECT_BEGIN) {
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, context, parser, kFields,
                                        SC_JSON_BINDING_STARTS_INSIDE | SC_JSON_BINDING_DELETE_ON_POP);
    }
    return SC_PARSE_ERROR;
}
SC_Error_t listString(SC_JSONParser*, void* context, const char* text) { return onText(context, 0, text); }
const SC_JSONParserDelegate kList = {listScope, nullptr, nullptr, nullptr, nullptr, nullptr, listString, nullptr};
SC_Error_t onList(void* t, int, SC_JSONParser* parser) { return SC_JSONParser_PushDelegate(parser, &kList, t); }

const SC_JSONField kInner[] = {
    {"a", 1, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onValue},
    {"b", 2, SC_JSON_FIELD_NULLABLE, SC_JSON_TYPE_STRING, onText},
    {nullptr, 0, 0, 0, nullptr},
};

} // namespace

extern const SC_JSONField kFields[] = {
    {"i", 1, 0, SC_JSON_TYPE_INTEGER, onValue},
    {"s", 2, SC_JSON_FIELD_NULLABLE, SC_JSON_TYPE_STRING, onText},
    {"b", 3, 0, SC_JSON_TYPE_BOOLEAN, onValue},
    {"f", 4, 0, SC_JSON_TYPE_FLOAT, onValue},
    {"o", 5, 0, SC_JSON_TYPE_OBJECT, kInner},
    {"l", 6, 0, SC_JSON_TYPE_CUSTOM, onList},
    {"x", 7, SC_JSON_FIELD_SKIP, SC_JSON_TYPE_INTEGER, onValue},
    {nullptr, 0, 0, 0, onFinish},
};

// Malformed input is the rule here: keep its log lines out of the run's output.
static void discardLogLine(const char*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (PAL_LOG_SetLogWriter(discardLogLine), true);
    (void)quiet;
    if (size == 0) return 0;
    unsigned flags = data[0] & (SC_JSON_BINDING_STRICT);
    size_t piece = (data[0] >> 2) + 1;
    ++data;
    --size;
    Target target;
    if (SC_StringList_New(&target.strings, 0, 4) != SC_OK) return 0;
    SC_JSONParser* parser = nullptr;
    if (SC_JSONParser_New(&parser) != SC_OK) {
        SC_StringList_Release(target.strings);
        return 0;
    }
    SC_JSONObjectBinding* binding = nullptr;
    if (SC_JSONObjectBinding_New(&binding, &target, parser, kFields, flags | SC_JSON_BINDING_DELETE_ON_POP) == SC_OK) {
        SC_Error_t result = SC_OK;
        for (size_t at = 0; at < size && result == SC_OK; at += piece) {
            size_t n = size - at < piece ? size - at : piece;
            result = SC_JSONParser_ParseChunk(parser, data + at, n, SC_FALSE);
        }
        if (result == SC_OK) SC_JSONParser_ParseChunk(parser, "", 0, SC_TRUE);
    }
    SC_JSONParser_Delete(parser);
    SC_StringList_Release(target.strings);
    return 0;
}
