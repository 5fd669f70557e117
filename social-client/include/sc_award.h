// Awards the game can grant: the award model, the bundle that lists them ("SCAwards.bundle" with
// Info.json and <language>.lproj/Localizable.strings), the bundle reader and the reader of
// .strings files. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pal.h"
#include "sc_money.h"
#include "sc_object.h"
#include "sc_types.h"

struct SC_AwardsBundle;

typedef struct SC_Award {
    SC_Object header;
    int32_t counterMinimum;
    int32_t counterRange;
    SC_String* identifier;
    SC_String* localizedTitle;       // or null
    SC_String* localizedDescription; // or null
    SC_String* achievedImageName;    // made on first request
    SC_String* unachievedImageName;
    SC_Money* reward;          // retained, or null
    SC_AwardsBundle* bundle;   // not retained
} SC_Award;
SC_DECLARE_TYPE(Award);

SC_Error_t SC_Award_New(SC_Award** award, SC_AwardsBundle* bundle);
// identifier must not be null; range must not be negative and minimum + range must fit in 32 bits.
// The reward is retained (null: none).
SC_Error_t SC_Award_NewWithValues(SC_Award** award, SC_AwardsBundle* bundle, const char* identifier, int32_t minimum,
                                  int32_t range, SC_Money* reward);
SC_String* SC_Award_GetIdentifier(SC_Award* award);
int32_t SC_Award_GetInitialValue(SC_Award* award);
int32_t SC_Award_GetAchievingValue(SC_Award* award);
SC_String* SC_Award_GetLocalizedTitle(SC_Award* award);
SC_String* SC_Award_GetLocalizedDescription(SC_Award* award);
SC_Money* SC_Award_GetRewardedMoney(SC_Award* award);
SC_AwardsBundle* SC_Award_GetAwardsBundle(SC_Award* award);
// "Award.<identifier>.achieved.png" / ".unachieved.png" (borrowed), or null without memory.
SC_String* SC_Award_GetAchievedImageName(SC_Award* award);
SC_String* SC_Award_GetUnachievedImageName(SC_Award* award);
SC_Error_t SC_Award_SetIdentifier(SC_Award* award, const char* identifier);
SC_Error_t SC_Award_SetLocalizedTitle(SC_Award* award, const char* title);             // null clears
SC_Error_t SC_Award_SetLocalizedDescription(SC_Award* award, const char* description); // null clears
// SC_INVALID_ARGUMENT for a negative range or an achieving value beyond 32 bits.
SC_Error_t SC_Award_SetCounterRange(SC_Award* award, int32_t minimum, int32_t range);
SC_Bool SC_Award_IsValidCounterValue(SC_Award* award, int32_t value); // minimum <= value <= achieving value
SC_Bool SC_Award_IsAchievedByValue(SC_Award* award, int32_t value);   // value >= achieving value
// The same object, or identifiers equal byte for byte.
SC_Bool SC_Award_Equals(SC_Award* award, SC_Award* other);
SC_Award* SC_Award_Retain(SC_Award* award);
void SC_Award_Release(SC_Award* award);

typedef struct SC_AwardsBundle {
    SC_Object header;
    SC_String* identifier; // the service's achievable-list identifier
    SC_AwardList* awards;
} SC_AwardsBundle;
SC_DECLARE_TYPE(AwardsBundle);

SC_Error_t SC_AwardsBundle_New(SC_AwardsBundle** bundle);
SC_String* SC_AwardsBundle_GetIdentifier(SC_AwardsBundle* bundle);
SC_Error_t SC_AwardsBundle_SetIdentifier(SC_AwardsBundle* bundle, const char* identifier);
SC_AwardList* SC_AwardsBundle_GetAwards(SC_AwardsBundle* bundle);
SC_Error_t SC_AwardsBundle_AddAward(SC_AwardsBundle* bundle, SC_Award* award);
// First award whose identifier equals the text byte for byte, else null.
SC_Award* SC_AwardsBundle_GetAward(SC_AwardsBundle* bundle, const char* identifier);
SC_AwardsBundle* SC_AwardsBundle_Retain(SC_AwardsBundle* bundle);
void SC_AwardsBundle_Release(SC_AwardsBundle* bundle);

// ---------------------------------------------------------------------------------------------
// Bundle reader. The bundle folder is a name in the client's read location (see PAL_File_Open);
// folders with ".." parts or an absolute path, and languages other than 1-16 of [A-Za-z0-9_-],
// are refused with SC_INVALID_ARGUMENT.

#define SC_AWARDS_BUNDLE_FOLDER "SCAwards.bundle"

typedef struct SC_AwardsBundleReader {
    SC_Object header;
    SC_AwardsBundle* bundle; // while loading
    SC_String* language;     // or null ("en")
    PAL_Context* context;
    const char* folder; // while loading
} SC_AwardsBundleReader;
SC_DECLARE_TYPE(AwardsBundleReader);

SC_Error_t SC_AwardsBundleReader_New(SC_AwardsBundleReader** reader, PAL_Context* context, const char* language);
// SC_AWARDS_BUNDLE_NOT_FOUND without Info.json, SC_AWARDS_BUNDLE_INVALID for a malformed
// Info.json or strings file, SC_FILE_IO_ERROR when a file cannot be read.
SC_Error_t SC_AwardsBundleReader_LoadAwardsBundle(SC_AwardsBundleReader* reader, SC_AwardsBundle** bundle,
                                                  const char* folder);
// Reads <folder>/<language>.lproj/Localizable.strings into the bundle being loaded.
SC_Error_t SC_AwardsBundleReader_ReadLocalizableStrings(SC_AwardsBundleReader* reader, const char* language);
SC_AwardsBundleReader* SC_AwardsBundleReader_Retain(SC_AwardsBundleReader* reader);
void SC_AwardsBundleReader_Release(SC_AwardsBundleReader* reader);

// ---------------------------------------------------------------------------------------------
// Strings files: entries `key = value;` or `key;`, quoted ("...", escapes kept as written) or
// unquoted tokens, white space and // or /* */ comments between them. The callback gets each
// entry (value null for `key;`); a non-zero result stops the parse with SC_PARSE_ERROR.

typedef int (*SC_StringsFileCallback_t)(const char* key, size_t keyLength, const char* value, size_t valueLength,
                                        void* context);

// Bit n of byte k stands for the byte value 8k + n: bytes that cannot stand in an unquoted token.
extern const uint8_t QUOTABLES[32];

// SC_OK, SC_PARSE_ERROR, SC_OUT_OF_MEMORY, SC_FILE_NOT_FOUND or SC_FILE_IO_ERROR.
SC_Error_t SC_StringsFileParser_ParseFile(const char* fileName, SC_StringsFileCallback_t callback, void* context,
                                          PAL_Context* platformContext);
SC_Error_t SC_StringsFileParser_Parse(const char* text, SC_StringsFileCallback_t callback, void* context);
SC_Error_t SC_StringsFileParser_ParseBytes(const char* text, size_t length, SC_StringsFileCallback_t callback,
                                           void* context);
