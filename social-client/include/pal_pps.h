// Stand-in for the platform's property store: objects under "/pps/" are small text files in a
// folder given by the setting RUVU_PPS_ROOT (default: the folder "pps" in the current folder,
// which is the game's run folder). Reading only.
//
// Text format of an object file, one entry per line:
//   @name                 opens the object "@name" (entered with pps_decoder_push(d, "@name"))
//   key:encoding:value    an attribute of the current object (the root before any "@" line);
//                         the encoding is ignored, the value is the rest of the line
// Blank lines and lines starting with '#' are skipped. The system settings object
// ("/pps/system/settings", key lang_countryCode) keeps its attributes at the root; the two device
// objects keep theirs in "@deviceproperties".
//
// When RUVU_PPS_ROOT is not set (the game), a missing object is filled in on first use, as a
// device has it from the factory:
//   - the device object from uname (system name and release);
//   - the private device object with a PIN and serial number taken from a hash of
//     /etc/machine-id (of the host name when there is none). The id itself is never written, and
//     the values come out the same in every folder, so the service keeps knowing this machine as
//     one device;
//   - the settings object with the language of LANG ("en_US" when it is unset, "C" or "POSIX").
// Objects that exist are read as they are and never changed. With RUVU_PPS_ROOT set (tests, or
// a player who keeps the store elsewhere), nothing is created: a missing object stays missing
// and the client reports it as the platform does (device permission denied).
#pragma once

#include <cstddef>

// The folder that stands for "/pps".
const char* PAL_PPS_Root();
// Opens an object such as "/pps/services/deviceproperties" read-only; a file descriptor, or -1
// with errno set.
int PAL_PPS_Open(const char* objectPath);
// Reads an opened object into buffer (at most size - 1 bytes, NUL-terminated) and closes it.
// Returns the length read; a read error reads as nothing (0).
size_t PAL_PPS_ReadAndClose(int fd, char* buffer, size_t size);

typedef enum pps_decoder_error_t {
    PPS_DECODER_OK = 0,
    PPS_DECODER_NO_MEMORY,
    PPS_DECODER_PARSE_ERROR,
    PPS_DECODER_NO_ELEMENT,
    PPS_DECODER_BAD_ARGUMENT,
} pps_decoder_error_t;

struct pps_decoder_state;
typedef struct pps_decoder_t {
    pps_decoder_state* state;
} pps_decoder_t;

pps_decoder_error_t pps_decoder_initialize(pps_decoder_t* decoder);
// Parses a whole object text (replacing what was parsed before); the current object is the root.
pps_decoder_error_t pps_decoder_parse_pps_str(pps_decoder_t* decoder, const char* text);
// Enters the object of that name inside the current one.
pps_decoder_error_t pps_decoder_push(pps_decoder_t* decoder, const char* name);
// The value of an attribute of the current object; valid until the decoder is cleaned up or parses again.
pps_decoder_error_t pps_decoder_get_string(pps_decoder_t* decoder, const char* name, const char** value);
void pps_decoder_cleanup(pps_decoder_t* decoder);
