// Base64 with the standard alphabet and padding.
#include "pal.h"

// Encodes three bytes at a time into four 6-bit characters and ends the text with a terminator, so
// text must hold 4 * ceil(length / 3) + 1 characters.
void PAL_Base64Encode(const void* bytes, char* text, size_t length) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto* in = static_cast<const uint8_t*>(bytes);
    size_t o = 0;
    size_t i = 0;
    for (; i + 2 < length; i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        text[o++] = kAlphabet[(v >> 18) & 63];
        text[o++] = kAlphabet[(v >> 12) & 63];
        text[o++] = kAlphabet[(v >> 6) & 63];
        text[o++] = kAlphabet[v & 63];
    }
    // One byte left, such as 0x4D, gives "TQ=="; two, 0x4D 0x61, give "TWE=".
    if (i < length) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < length) v |= uint32_t(in[i + 1]) << 8;
        text[o++] = kAlphabet[(v >> 18) & 63];
        text[o++] = kAlphabet[(v >> 12) & 63];
        text[o++] = (i + 1 < length) ? kAlphabet[(v >> 6) & 63] : '=';
        text[o++] = '=';
    }
    text[o] = '\0';
}
