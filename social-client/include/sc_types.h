// Result codes of the online client library and of its platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t SC_Bool;
#define SC_TRUE 1
#define SC_FALSE 0

// Result of every SC_ operation. 0 is success.
typedef enum SC_Error_tag {
    SC_OK = 0,
    SC_OUT_OF_MEMORY = 1,
    SC_NOT_SUPPORTED = 2,
    // 3 is not used.
    SC_PLATFORM_ERROR = 4,
    SC_INVALID_STATE = 5,
    SC_AWARD_NOT_FOUND = 6,
    SC_KEY_NOT_FOUND = 7,
    SC_AWARDS_BUNDLE_NOT_FOUND = 8,
    SC_INVALID_ARGUMENT = 9,
    SC_NOT_AUTHENTICATED = 10,
    SC_AWARDS_BUNDLE_INVALID = 11,
    SC_ACHIEVEMENTS_BUSY = 12,
    SC_SCORE_FORMATTER_CONFIG_NOT_FOUND = 13,
    SC_SCORE_FORMATTER_CONFIG_INVALID = 14,
    SC_INVALID_UTF8 = 15,
    SC_EULA_REJECTED = 16,
    SC_DEVICE_PERMISSION_DENIED = 17,

    SC_HTTP_ERROR = 100,
    SC_OUT_OF_RANGE = 101,
    SC_INVALID_RESPONSE = 102,
    SC_HANDSHAKE_FAILED = 103,
    SC_UNEXPECTED_STATUS = 104,
    SC_REQUEST_CANCELLED = 105, // never reported to a completion callback
    SC_LIMIT_REACHED = 106,     // request queue (32) or observer pool (50) full
    SC_HANDSHAKE_ERROR_111 = 107,

    SC_BALANCE_TOO_LOW = 200,
    SC_CHALLENGE_NOT_PLAYABLE = 201,
    SC_CHALLENGE_NOT_REJECTABLE = 202,
    SC_NO_CHALLENGE = 203,
    SC_CHALLENGE_MODE_MISMATCH = 204,

    SC_USER_VALIDATION_FAILED = 300,
    SC_CONTEXT_CONFLICT = 301,

    SC_FILE_IO_ERROR = 400,

    // Internal only: mapped before they reach a caller.
    SC_PARSE_ERROR = 10000,
    SC_FILE_NOT_FOUND = 10001,
} SC_Error_t;

// Result of the platform layer (PAL_ functions). Values 0-18 in this order.
typedef enum PAL_Error_tag {
    PAL_OK = 0,
    PAL_OUT_OF_MEMORY,
    PAL_NOT_IMPLEMENTED,
    PAL_UNSUPPORTED,
    PAL_FATAL_ERROR,
    PAL_INVALID_ARGUMENT,
    PAL_HTTP_FAILED_TO_CONNECT,
    PAL_HTTP_CANT_RESOLVE_HOST,
    PAL_HTTP_IO_ERROR,
    PAL_IO_FILE_NOT_FOUND,
    PAL_IO_ERROR,
    PAL_IO_PERMISSIONS,
    PAL_WEB_CANCELED,
    PAL_WEB_ERROR,
    PAL_AES_INVALID_DATA,
    PAL_SOCIAL_FAILED_TO_AUTHORIZE,
    PAL_SOCIAL_CANCELED_BY_USER,
    PAL_INIT_REJECTED_EULA,
    PAL_DEV_PERMISSION_DENIED,
} PAL_Error_t;

// The name of a platform result code ("PAL_IO_ERROR" ...), "invalid PAL_Error_t" for any other value.
const char* PAL_MapErrorToStr(int code);
