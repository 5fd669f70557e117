// Arbitrary bytes through the strings-file reader: every entry it reports lies inside the text.
#include "sc_award.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Bounds {
    const char* begin;
    const char* end;
};

int check(const char* key, size_t keyLength, const char* value, size_t valueLength, void* context) {
    auto* b = static_cast<Bounds*>(context);
    if (key < b->begin || key + keyLength > b->end) std::abort();
    if (value && (value < b->begin || value + valueLength > b->end)) std::abort();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    Bounds bounds{text, text + size};
    SC_StringsFileParser_ParseBytes(text, size, check, &bounds);
    return 0;
}
