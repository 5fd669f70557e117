// Time stamps and the local date text of the client library.
#include <cstring>
#include <ctime>

#include "pal.h"
#include "sc_object.h"

uint32_t PAL_Get_TimeStamp() { return static_cast<uint32_t>(std::time(nullptr)); }

int PAL_Date_FormatAsString(time_t when, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    struct tm local {};
    if (!localtime_r(&when, &local)) return 0;
    size_t length = std::strftime(buffer, size - 1, "%Y-%m-%dT%H:%M:%S%z", &local);
    if (length == 0) {
        buffer[0] = '\0';
        return 0;
    }
    // "+0100" becomes "+01:00": a colon between the hours and the minutes of the offset.
    if (length >= 5 && length + 1 < size) {
        char* minutes = buffer + length - 2;
        std::memmove(minutes + 1, minutes, 3); // the two digits and the terminator
        *minutes = ':';
        ++length;
    }
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int PAL_Date_NowAsString(char* buffer, size_t size) { return PAL_Date_FormatAsString(std::time(nullptr), buffer, size); }

SC_String* SC_Date_GetNowAsString() {
    char buffer[128];
    PAL_Date_NowAsString(buffer, sizeof buffer);
    SC_String* text = nullptr;
    if (SC_String_New(&text, buffer) != SC_OK) return nullptr;
    return text;
}
