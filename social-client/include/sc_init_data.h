// The init record the game owns and passes to SC_Client_New and SC_HandleBPSEvent.
#pragma once

#include <cstddef>

#include "pal.h"
#include "sc_types.h"

struct bps_event_t;

#define SC_INIT_DATA_RECORD_VERSION 256
#define SC_INIT_DATA_TERMS_ACCEPTED 16 // termsMode: record the consent without asking

enum { SC_EVENT_MODE_BPS = 0, SC_EVENT_MODE_CUSTOM = 1 };

typedef void (*SC_CustomObserver_t)(PAL_DispatchQueue* mainQueue);

typedef struct SC_InitData {
    int version;              // the caller's version; PAL_Init sets 256
    int recordVersion;        // 256; above 256 is refused
    PAL_LogWriter_t logWriter;  // each finished log line, or null for standard output
    int eventMode;            // SC_EVENT_MODE_BPS or SC_EVENT_MODE_CUSTOM
    int eventDomain;          // platform event domain of the library; 0: PAL_Init registers one
    SC_CustomObserver_t customObserver; // event mode 1: called with the main queue after each addition
    PAL_DispatchQueue* mainQueue;       // null: PAL_Init creates it (written back)
    int termsMode;            // SC_INIT_DATA_TERMS_ACCEPTED or 0 (ask when no consent is recorded)
} SC_InitData;

// Zero-fills the record, sets version and record version 256. Pass sizeof(SC_InitData): a smaller
// size is refused with SC_INVALID_ARGUMENT and leaves the record untouched.
SC_Error_t SC_InitData_InitWithSizeAndVersion(SC_InitData* record, size_t size, int version);

// Offer every platform event to the library on the main thread. -1: not the library's event;
// 0: consumed (one queued piece of library work ran when there was one).
int SC_HandleBPSEvent(SC_InitData* record, bps_event_t* event);
// Event mode 1: unless alreadyKnownNonEmpty, polls the main queue and returns the poll result when
// it is 0 or -1; then runs one item and returns its result.
int SC_HandleCustomEvent(SC_InitData* record, SC_Bool alreadyKnownNonEmpty);
