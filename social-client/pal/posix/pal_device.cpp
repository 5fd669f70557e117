// Device identity: system name and version and the anonymous device identifier, read from the
// property store at start-up.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pal.h"
#include "pal_pps.h"

// Loads the identity of the device into a PAL_Context and hands out copies of it.
// PAL_LoadDeviceInfo reads two property objects through readObject, derives the identifier from a
// hash and replaces the three strings of the context only after every step has succeeded. The
// getters duplicate their text through copyOut; those for the model, the device name and the
// platform name do not use the context.
static const char kSource[] = "pal_device.c";

namespace {

constexpr size_t kBufferSize = 32768;
// readObject copies with this bound and gets no size from its caller, so each output array passed
// to it must have at least this many bytes.
constexpr size_t kValueSize = 512;

// Reads one object, enters "@deviceproperties" and copies the two keys. Logs and returns false on
// any failure.
bool readObject(const char* objectPath, const char* firstKey, char* first, const char* secondKey, char* second) {
    // Once the decoder is initialised, no later failure returns early: all of them fall through to
    // the common cleanup at the end.
    pps_decoder_t decoder{};
    if (pps_decoder_initialize(&decoder) != PPS_DECODER_OK) {
        PAL_LOG_ERROR(kSource, "PPS init failed\n");
        return false;
    }
    bool ok = false;
    char* buffer = static_cast<char*>(PAL_Alloc(kBufferSize));
    if (!buffer) {
        PAL_LOG_ERROR(kSource, "Allocating PPS buffer failed\n");
    } else {
        int fd = PAL_PPS_Open(objectPath);
        if (fd < 0) {
            PAL_LOG_ERROR(kSource, "Failed to open %s\n", objectPath);
        } else {
            size_t total = PAL_PPS_ReadAndClose(fd, buffer, kBufferSize);
            const char* a = nullptr;
            const char* b = nullptr;
            if (total == 0) {
                PAL_LOG_ERROR(kSource, "No data read\n");
            } else if (pps_decoder_parse_pps_str(&decoder, buffer) != PPS_DECODER_OK) {
                PAL_LOG_ERROR(kSource, "pps_decoder_parse_pps_str failed.\n");
            } else if (pps_decoder_push(&decoder, "@deviceproperties") != PPS_DECODER_OK) {
                PAL_LOG_ERROR(kSource, "pps_decoder_push failed.\n");
            } else if (pps_decoder_get_string(&decoder, firstKey, &a) != PPS_DECODER_OK ||
                       pps_decoder_get_string(&decoder, secondKey, &b) != PPS_DECODER_OK) {
                PAL_LOG_ERROR(kSource, "pps_decoder_get_string failed.\n");
            } else {
                // Copied before the decoder and the buffer are released, so the results depend on
                // neither.
                PAL_StrlCpy(first, a, kValueSize);
                PAL_StrlCpy(second, b, kValueSize);
                ok = true;
            }
        }
    }
    pps_decoder_cleanup(&decoder);
    PAL_Free(buffer);
    return ok;
}

// Null text becomes an empty string, so a getter called before the load still yields a string; 1
// means that the copy could not be allocated.
int copyOut(const char* text, char** out) {
    *out = PAL_StrDup(text ? text : "");
    return *out ? 0 : 1;
}

} // namespace

PAL_Error_t PAL_LoadDeviceInfo(PAL_Context* context) {
    char systemName[kValueSize] = "";
    char systemVersion[kValueSize] = "";
    char serial[kValueSize] = "";
    char pin[kValueSize] = "";
    if (!readObject("/pps/services/deviceproperties", "device_os", systemName, "scmbundle", systemVersion) ||
        !readObject("/pps/services/private/deviceproperties", "deviceserialnumber", serial, "devicepin", pin)) {
        return PAL_DEV_PERMISSION_DENIED;
    }
    char identity[kValueSize];
    // The order is part of the identifier: pin "AB" and serial "12" are hashed as "AB12", and
    // swapping them would give the device a different identifier.
    PAL_SnPrintf(identity, sizeof identity, "%s%s", pin, serial);
    uint8_t digest[PAL_SHA1_DIGEST_SIZE];
    PAL_SHA1(identity, digest, std::strlen(identity));
    // The 20 bytes of a SHA-1 digest encode to 28 characters, and the extra one is for the
    // terminator.
    char identifier[PAL_BASE64_LENGTH(PAL_SHA1_DIGEST_SIZE) + 1];
    PAL_Base64Encode(digest, identifier, sizeof digest);

    char* name = PAL_StrDup(systemName);
    char* version = PAL_StrDup(systemVersion);
    char* unique = PAL_StrDup(identifier);
    // All copies exist before the context is touched, so running out of memory leaves its old
    // strings in place.
    if (!name || !version || !unique) {
        PAL_Free(name);
        PAL_Free(version);
        PAL_Free(unique);
        return PAL_OUT_OF_MEMORY;
    }
    PAL_Free(context->systemName);
    PAL_Free(context->systemVersion);
    PAL_Free(context->deviceUniqueIdentifier);
    context->systemName = name;
    context->systemVersion = version;
    context->deviceUniqueIdentifier = unique;
    return PAL_OK;
}

int PAL_GetSystemName(PAL_Context* context, char** out) { return copyOut(context->systemName, out); }
int PAL_GetSystemVersion(PAL_Context* context, char** out) { return copyOut(context->systemVersion, out); }

int PAL_GetDeviceUniqueIdentifier(PAL_Context* context, char** out) {
    // Looked up on each call and preferred over the loaded identifier, even when the variable is
    // set to empty text.
    const char* override = std::getenv("PAL_DEVICE_UNIQUE_IDENTIFIER");
    return copyOut(override ? override : context->deviceUniqueIdentifier, out);
}

int PAL_GetDeviceModel(PAL_Context*, char** out) {
    struct utsname name {};
    if (uname(&name) != 0) return copyOut("Unknown", out);
    return copyOut(name.machine, out);
}

int PAL_GetDeviceName(PAL_Context*, char** out) { return copyOut("", out); }
int PAL_GetPlatformName(PAL_Context*, char** out) { return copyOut("TabletOS", out); }
