// Reads the awards bundle: Info.json (award list and identifier) and the localized texts.
#include <cstring>
#include <string>

#include "sc_award.h"
#include "sc_award_json_array.h"
#include "sc_json.h"

namespace {

enum { kIdentifier, kCounterMin, kCounterRange };

SC_Error_t onAwardText(void* target, int, const void* value) {
    return SC_Award_SetIdentifier(static_cast<SC_Award*>(target), static_cast<const char*>(value));
}

// The empty money object goes into the award first and is filled by its own reader afterwards, so
// the award owns it even if parsing fails halfway. A repeated key replaces the earlier money.
SC_Error_t onRewardMoney(void* target, int, SC_JSONParser* parser) {
    auto* award = static_cast<SC_Award*>(target);
    SC_Money* money = nullptr;
    SC_Error_t rc = SC_Money_New(&money, 0, nullptr);
    if (rc != SC_OK) return rc;
    SC_Money_Release(award->reward);
    award->reward = money;
    return SC_Money_StartParsing(money, parser);
}

// The two numbers arrive one at a time and in either order, so they are stored unchecked;
// awardEnds judges the pair once the object is complete.
SC_Error_t onAwardInteger(void* target, int field, const void* value) {
    auto* award = static_cast<SC_Award*>(target);
    int32_t v = *static_cast<const int32_t*>(value);
    if (field == kCounterMin) award->counterMinimum = v;
    else award->counterRange = v;
    return SC_OK;
}

// A counter range that is negative or runs past 32 bits makes no value valid: the bundle is broken.
SC_Error_t awardEnds(void* target) {
    auto* award = static_cast<SC_Award*>(target);
    // Added in 64 bits: counterMin 2147483640 with counterRange 10 gives 2147483650, which is past
    // INT32_MAX and fails the parse.
    int64_t end = static_cast<int64_t>(award->counterMinimum) + award->counterRange;
    return award->counterRange < 0 || end > INT32_MAX ? SC_PARSE_ERROR : SC_OK;
}

const SC_JSONField kAwardFields[] = {
    {"identifier", kIdentifier, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onAwardText},
    {"rewardMoney", 10, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_CUSTOM, onRewardMoney},
    {"counterMin", kCounterMin, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onAwardInteger},
    {"counterRange", kCounterRange, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onAwardInteger},
    {nullptr, 0, 0, 0, SC_JSONFinish_t(awardEnds)},
};

// Runs when the element's opening brace has already been read, hence SC_JSON_BINDING_STARTS_INSIDE
// below. The award enters the bundle still blank, and the handlers in kAwardFields fill it as the
// keys arrive.
SC_Error_t newAwardElement(void* target, SC_JSONParser* parser) {
    auto* reader = static_cast<SC_AwardsBundleReader*>(target);
    SC_Award* award = nullptr;
    SC_Error_t rc = SC_Award_New(&award, reader->bundle);
    if (rc != SC_OK) return rc;
    rc = SC_AwardsBundle_AddAward(reader->bundle, award);
    SC_Award_Release(award); // the bundle holds it
    if (rc != SC_OK) return rc;
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, award, parser, kAwardFields,
                                    SC_JSON_BINDING_STARTS_INSIDE | SC_JSON_BINDING_DELETE_ON_POP);
}

SC_Error_t onAwards(void* target, int, SC_JSONParser* parser) {
    return SC_ObjectArrayReader_Push(parser, newAwardElement, target);
}

SC_Error_t onListIdentifier(void* target, int, const void* value) {
    auto* reader = static_cast<SC_AwardsBundleReader*>(target);
    return SC_AwardsBundle_SetIdentifier(reader->bundle, static_cast<const char*>(value));
}

const SC_JSONField kInfoFields[] = {
    {"awards", 0, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_CUSTOM, onAwards},
    {"achievable_list_identifier", 1, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onListIdentifier},
    {nullptr, 0, 0, 0, nullptr},
};

// The language becomes a folder name in the path of the strings file, so it is held to 1 to 16
// letters, digits, underscores or hyphens: en and pt-BR pass, while a dot or a slash is refused.
bool validLanguage(const char* language) {
    size_t n = std::strlen(language);
    if (n < 1 || n > 16) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = language[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A folder names a place inside the client's read location: no absolute path, no "..".
bool validFolder(const char* folder) {
    if (!folder[0] || folder[0] == '/') return false;
    std::string f(folder);
    size_t start = 0;
    // Looks at one part between slashes at a time: a/../b is refused at its second part, while
    // a..b passes because a whole part has to equal the two dots. After a trailing slash start
    // equals the size, which substr still accepts and answers with an empty part.
    while (start <= f.size()) {
        size_t slash = f.find('/', start);
        std::string part = f.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Attaches one text to its award. Key and value come with lengths and are not taken to end in a
// zero, so the value is copied before it goes to a setter. Keys of another form or for an unknown
// award are skipped with 0; a nonzero return stops the parser.
int onStringsEntry(const char* key, size_t keyLength, const char* value, size_t valueLength, void* context) {
    auto* reader = static_cast<SC_AwardsBundleReader*>(context);
    static const char kPrefix[] = "Award.";
    if (keyLength < 6 || std::memcmp(key, kPrefix, 6) != 0 || !value) return 0; // a key alone sets nothing
    std::string identifier;
    bool title = false;
    // The prefix and .title take 6 bytes each, so a key longer than 12 leaves at least one for the
    // identifier: Award.first.title has 17 bytes, and 17 - 12 gives the 5 of first.
    if (keyLength > 12 && std::memcmp(key + keyLength - 6, ".title", 6) == 0) {
        identifier.assign(key + 6, keyLength - 12);
        title = true;
    } else if (keyLength > 18 && std::memcmp(key + keyLength - 12, ".description", 12) == 0) {
        // .description has 12 bytes, 18 with the prefix: Award.first.description has 23, which
        // leaves 5.
        identifier.assign(key + 6, keyLength - 18);
    } else {
        return 0;
    }
    SC_Award* award = SC_AwardsBundle_GetAward(reader->bundle, identifier.c_str());
    if (!award) return 0;
    std::string text(value, valueLength);
    SC_Error_t rc = title ? SC_Award_SetLocalizedTitle(award, text.c_str())
                          : SC_Award_SetLocalizedDescription(award, text.c_str());
    return rc == SC_OK ? 0 : 1;
}

} // namespace

static void SC_AwardsBundleReader_Destroy(SC_AwardsBundleReader* r) {
    SC_AwardsBundle_Release(r->bundle);
    SC_String_Release(r->language);
    SC_Object_ImplDestroy(r);
}
SC_DEFINE_TYPE(AwardsBundleReader, SC_AwardsBundleReader_Destroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_AwardsBundleReader_New(SC_AwardsBundleReader** out, PAL_Context* context, const char* language) {
    if (!out || (language && !validLanguage(language))) return SC_INVALID_ARGUMENT;
    auto* r = static_cast<SC_AwardsBundleReader*>(SC_Object_Alloc(sizeof(SC_AwardsBundleReader)));
    if (!r) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(r);
    SC_OBJECT_SET_TYPE(r, AwardsBundleReader);
    // The context is borrowed: the destroy function does not release it, so it has to outlive the
    // reader's loads.
    r->context = context;
    if (language && SC_String_New(&r->language, language) != SC_OK) {
        SC_Object_ImplDestroy(r);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_CreationHook(r);
    *out = r;
    return SC_OK;
}

// Needs the bundle being loaded, because the texts are attached to its awards. Between loads the
// reader holds no bundle and the call returns SC_INVALID_ARGUMENT.
SC_Error_t SC_AwardsBundleReader_ReadLocalizableStrings(SC_AwardsBundleReader* r, const char* language) {
    if (!r || !r->bundle || !language || !validLanguage(language)) return SC_INVALID_ARGUMENT;
    // The texts come from the same bundle folder as the award list.
    std::string name = std::string(r->folder ? r->folder : SC_AWARDS_BUNDLE_FOLDER) + "/" + language +
                       ".lproj/Localizable.strings";
    if (name.size() >= PAL_MAX_PATH) return SC_INVALID_ARGUMENT;
    return SC_StringsFileParser_ParseFile(name.c_str(), onStringsEntry, r, r->context);
}

// The award list is read before the texts, since onStringsEntry looks up awards that must already
// exist. out is written only on success.
SC_Error_t SC_AwardsBundleReader_LoadAwardsBundle(SC_AwardsBundleReader* r, SC_AwardsBundle** out, const char* folder) {
    if (!r || !out) return SC_INVALID_ARGUMENT;
    if (!folder) folder = SC_AWARDS_BUNDLE_FOLDER;
    if (!validFolder(folder)) return SC_INVALID_ARGUMENT;
    std::string info = std::string(folder) + "/Info.json";
    if (info.size() >= 256) return SC_INVALID_ARGUMENT; // would not fit the name buffer: refuse, never cut
    SC_AwardsBundle_Release(r->bundle);
    r->bundle = nullptr;
    SC_Error_t rc = SC_AwardsBundle_New(&r->bundle);
    if (rc != SC_OK) return rc;
    // Borrowed for this call, so that the strings file is looked for in the same folder; it is set
    // back to null below because the caller's string may not last.
    r->folder = folder;
    rc = SC_JSONFileReader_ReadWithBinding(info.c_str(), r->context, kInfoFields, r, 0);
    if (rc == SC_FILE_NOT_FOUND) rc = SC_AWARDS_BUNDLE_NOT_FOUND;
    else if (rc == SC_PARSE_ERROR) rc = SC_AWARDS_BUNDLE_INVALID;
    else if (rc == SC_OK && !r->bundle->identifier) rc = SC_AWARDS_BUNDLE_INVALID; // no object at all
    if (rc == SC_OK) {
        const char* language = r->language ? SC_String_GetData(r->language) : "en";
        rc = SC_AwardsBundleReader_ReadLocalizableStrings(r, language);
        // The fallback goes from the chosen language to en and then to no texts. With en chosen
        // the second try is left out, as it would open the same file.
        if (rc == SC_FILE_NOT_FOUND && std::strcmp(language, "en") != 0)
            rc = SC_AwardsBundleReader_ReadLocalizableStrings(r, "en");
        if (rc == SC_FILE_NOT_FOUND) rc = SC_OK; // the awards without localized texts
        else if (rc == SC_PARSE_ERROR) rc = SC_AWARDS_BUNDLE_INVALID;
    }
    r->folder = nullptr;
    // The caller's reference is taken before the reader drops its own, or the bundle would be
    // destroyed in between. After a failure just the release runs, and the half-read bundle goes
    // with it.
    if (rc == SC_OK) *out = SC_AwardsBundle_Retain(r->bundle);
    SC_AwardsBundle_Release(r->bundle);
    r->bundle = nullptr;
    return rc;
}

SC_AwardsBundleReader* SC_AwardsBundleReader_Retain(SC_AwardsBundleReader* r) {
    return static_cast<SC_AwardsBundleReader*>(SC_Object_Retain(r));
}
void SC_AwardsBundleReader_Release(SC_AwardsBundleReader* r) { SC_Object_Release(r); }
