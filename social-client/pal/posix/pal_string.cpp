// Memory and text helpers of the platform layer.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include "pal.h"

namespace {

// After a truncation the buffer ends at size - 2; drop a multi-byte sequence that the cut
// reached, whole or partial.
void cutOnUtf8Boundary(char* buffer, size_t size) {
    if (size <= 1) {
        if (size == 1) buffer[0] = '\0';
        return;
    }
    size_t last = size - 2;
    auto byte = static_cast<uint8_t>(buffer[last]);
    if (byte < 0x80) {
        buffer[size - 1] = '\0';
        return;
    }
    size_t start = last;
    while (start > 0 && U8_IS_TRAIL(static_cast<uint8_t>(buffer[start]))) --start;
    // start is the lead byte of the sequence (or a stray trail byte at the beginning).
    buffer[start] = '\0';
}

UCollator* rootCollator() {
    static UCollator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        if (U_FAILURE(status)) {
            if (c) ucol_close(c);
            return static_cast<UCollator*>(nullptr);
        }
        return c;
    }();
    return collator;
}

} // namespace

void* PAL_Alloc(size_t size) { return std::malloc(size); }
void PAL_Free(void* pointer) { std::free(pointer); }
void* PAL_MemCpy(void* destination, const void* source, size_t size) {
    return size ? std::memcpy(destination, source, size) : destination;
}
size_t PAL_StrLen(const char* text) { return std::strlen(text); }
int PAL_StrCmp(const char* a, const char* b) { return std::strcmp(a, b); }
int PAL_StrnCmp(const char* a, const char* b, size_t count) { return std::strncmp(a, b, count); }
const char* PAL_StrStr(const char* haystack, const char* needle) { return std::strstr(haystack, needle); }
char* PAL_StrDup(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
int PAL_Atoi(const char* text) { return std::atoi(text); }

size_t PAL_StrlCpy(char* destination, const char* source, size_t size) {
    size_t length = std::strlen(source);
    if (size == 0) return length;
    if (length < size) {
        std::memcpy(destination, source, length + 1);
    } else {
        std::memcpy(destination, source, size - 1);
        cutOnUtf8Boundary(destination, size);
    }
    return length;
}

size_t PAL_StrlCat(char* destination, const char* source, size_t size) {
    size_t used = strnlen(destination, size);
    size_t length = std::strlen(source);
    if (used == size) return size + length; // not terminated within size: nothing to append to
    size_t room = size - used;
    if (length < room) {
        std::memcpy(destination + used, source, length + 1);
    } else {
        std::memcpy(destination + used, source, room - 1);
        cutOnUtf8Boundary(destination, size);
    }
    return used + length;
}

int PAL_VSnPrintf(char* buffer, size_t size, const char* format, va_list arguments) {
    if (size == 0) return 0;
    int length = std::vsnprintf(buffer, size, format, arguments);
    if (length < 0) {
        buffer[0] = '\0';
        return length;
    }
    if (static_cast<size_t>(length) >= size) cutOnUtf8Boundary(buffer, size);
    return length;
}

int PAL_SnPrintf(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int length = PAL_VSnPrintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int PAL_StrCmpUTF8(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    auto ca = static_cast<uint8_t>(a[i]);
    auto cb = static_cast<uint8_t>(b[i]);
    if (ca == cb) return 0; // both ended
    if (ca < 0x80 && cb < 0x80) return static_cast<int>(ca) - static_cast<int>(cb);
    // The texts may differ inside a multi-byte sequence: collate from the start of that
    // character, not from a trail byte (which would read as an invalid character in both).
    while (i > 0 && (U8_IS_TRAIL(static_cast<uint8_t>(a[i])) || U8_IS_TRAIL(static_cast<uint8_t>(b[i])))) --i;
    UCollator* collator = rootCollator();
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = ucol_strcollUTF8(collator, a + i, -1, b + i, -1, &status);
        if (U_SUCCESS(status)) return static_cast<int>(result);
    }
    // Without a collator the bytes decide, so different texts never compare equal.
    return ca < cb ? -1 : 1;
}

SC_Bool PAL_SupportsUTF8() { return SC_TRUE; }
SC_Bool PAL_IsValidUTF8(const char*) { return SC_TRUE; }
SC_Bool PAL_EnforcesUTF8() { return SC_TRUE; }
