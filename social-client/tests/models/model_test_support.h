// Helpers of the model tests: feed a JSON text through a reader, write a model into a text.
#pragma once

#include <functional>
#include <string>

#include "sc_json.h"

namespace scmodel {

// Creates a parser, lets start() push its reader, feeds the text in one piece.
inline SC_Error_t parse(const std::string& text, const std::function<SC_Error_t(SC_JSONParser*)>& start) {
    SC_JSONParser* parser = nullptr;
    if (SC_JSONParser_New(&parser) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_Error_t error = start(parser);
    if (error == SC_OK) error = SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_TRUE);
    SC_JSONParser_Delete(parser);
    return error;
}

// Runs write() on a fresh builder; the text written, or "<error N>".
inline std::string write(const std::function<SC_Error_t(SC_JSONBuilder*)>& write) {
    SC_StringBuffer* buffer = nullptr;
    SC_JSONBuilder* builder = nullptr;
    SC_StringBuffer_New(&buffer, 64, 64);
    SC_JSONBuilder_New(&builder, buffer);
    SC_Error_t error = write(builder);
    std::string text = error == SC_OK ? std::string(SC_StringBuffer_CharPtr(buffer))
                                      : "<error " + std::to_string(static_cast<int>(error)) + ">";
    SC_JSONBuilder_Delete(builder);
    SC_StringBuffer_Delete(buffer);
    return text;
}

// A reference to an object that is released at the end of the scope.
template <typename T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* object) : p(object) {}
    ~Ref() { SC_Object_Release(p); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T** out() { return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }
};

} // namespace scmodel
