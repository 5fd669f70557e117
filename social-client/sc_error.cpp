// Names of the platform layer's result codes.
#include "sc_types.h"

// Turns a platform result code into its name by using the code as an index, so the order of the
// table is the mapping and inserting a name shifts all later ones.
const char* PAL_MapErrorToStr(int code) {
    static const char* const kNames[] = {
        "PAL_OK",
        "PAL_OUT_OF_MEMORY",
        "PAL_NOT_IMPLEMENTED",
        "PAL_UNSUPPORTED",
        "PAL_FATAL_ERROR",
        "PAL_INVALID_ARGUMENT",
        "PAL_HTTP_FAILED_TO_CONNECT",
        "PAL_HTTP_CANT_RESOLVE_HOST",
        "PAL_HTTP_IO_ERROR",
        "PAL_IO_FILE_NOT_FOUND",
        "PAL_IO_ERROR",
        "PAL_IO_PERMISSIONS",
        "PAL_WEB_CANCELED",
        "PAL_WEB_ERROR",
        "PAL_AES_INVALID_DATA",
        "PAL_SOCIAL_FAILED_TO_AUTHORIZE",
        "PAL_SOCIAL_CANCELED_BY_USER",
        "PAL_INIT_REJECTED_EULA",
        "PAL_DEV_PERMISSION_DENIED",
    };
    // The bound follows the table's size: 18 gives the last name, 19 the fallback text.
    if (code < 0 || code >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "invalid PAL_Error_t";
    return kNames[code];
}
