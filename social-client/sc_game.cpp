// The game object and its reading table.
#include "sc_game.h"

// Holds a game's texts and mode count in a reference-counted object, filled from C strings or from
// JSON. StartParsing binds a game to objectFields, whose rows route each value to setValue
// together with a field number. setValue stores a new string in the member that number selects.
// The game owns its strings and releases them on destruction.
static void SC_Game_Destroy(SC_Game* self) {
    SC_String* texts[] = {self->identifier,  self->secret,      self->name,           self->imageUrl,
                          self->characteristic, self->publisherName, self->version,   self->downloadUrl,
                          self->scoreFormatter, self->description, self->state};
    for (SC_String* text : texts) SC_String_Release(text);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Game, SC_Game_Destroy, SC_Object_ImplDescribe);

// Sets no member itself. Destruction and setValue both read the string members, so they depend on
// SC_Object_Alloc returning zeroed memory.
SC_Error_t SC_Game_NewWithoutParameters(SC_Game** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Game*>(SC_Object_Alloc(sizeof(SC_Game)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Game);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Error_t SC_Game_New(SC_Game** out, const char* identifier, const char* secret, const char* version) {
    if (!out) return SC_INVALID_ARGUMENT;
    SC_Game* game = nullptr;
    SC_Error_t rc = SC_Game_NewWithoutParameters(&game);
    if (rc != SC_OK) return rc;
    // A null argument is skipped and leaves its member unset. The later steps run only while rc is
    // still SC_OK, so the first failure is the one returned.
    if (identifier && SC_String_New(&game->identifier, identifier) != SC_OK) rc = SC_OUT_OF_MEMORY;
    if (rc == SC_OK && secret && SC_String_New(&game->secret, secret) != SC_OK) rc = SC_OUT_OF_MEMORY;
    if (rc == SC_OK && version && SC_String_New(&game->version, version) != SC_OK) rc = SC_OUT_OF_MEMORY;
    if (rc != SC_OK) {
        // Releasing the half-built game also releases the strings already made, and *out stays
        // untouched.
        SC_Game_Release(game);
        return rc;
    }
    *out = game;
    return SC_OK;
}

SC_Game* SC_Game_Retain(SC_Game* game) { return static_cast<SC_Game*>(SC_Object_Retain(game)); }
void SC_Game_Release(SC_Game* game) { SC_Object_Release(game); }

// The getters return the member without adding a reference, so a caller that needs a string beyond
// the game's life must retain it.
#define SC_GAME_GETTER(Type, Name, member)  \
    Type SC_Game_Get##Name(SC_Game* self) { \
        SC_PARAM_CHECK(NULL != self);       \
        return self->member;                \
    }
SC_GAME_GETTER(SC_String*, Identifier, identifier)
SC_GAME_GETTER(SC_String*, Name, name)
SC_GAME_GETTER(SC_String*, ImageUrl, imageUrl)
SC_GAME_GETTER(SC_String*, Characteristic, characteristic)
SC_GAME_GETTER(SC_String*, PublisherName, publisherName)
SC_GAME_GETTER(SC_String*, Version, version)
SC_GAME_GETTER(SC_String*, DownloadUrl, downloadUrl)
SC_GAME_GETTER(SC_String*, Description, description)
SC_GAME_GETTER(int32_t, ModeCount, modeCount)
SC_GAME_GETTER(SC_String*, State, state)
SC_String* SC_Game_GetSecret(SC_Game* self) { return self->secret; }
SC_String* SC_Game_GetScoreFormatter(SC_Game* self) { return self->scoreFormatter; }

namespace {
// These numbers index the slots array in setValue, so both orders have to change together.
enum { kName, kImageUrl, kCharacteristic, kId, kPublisherName, kVersion, kDownloadUrl, kScoreFormatter,
       kDescription, kModeCount, kState };

SC_Error_t setValue(void* target, int field, const void* value) {
    auto* game = static_cast<SC_Game*>(target);
    if (field == kModeCount) {
        // This field's value points to an integer, while the others arrive as C strings; its entry
        // in slots is therefore null.
        game->modeCount = *static_cast<const int32_t*>(value);
        return SC_OK;
    }
    SC_String** slots[] = {&game->name,          &game->imageUrl,       &game->characteristic, &game->identifier,
                           &game->publisherName, &game->version,        &game->downloadUrl,    &game->scoreFormatter,
                           &game->description,   nullptr,               &game->state};
    if (field < 0 || field > kState || !slots[field]) return SC_PARSE_ERROR;
    SC_String* copy = nullptr;
    // The new string is made before the old one is released, so running out of memory keeps the
    // previous text.
    if (SC_String_New(&copy, static_cast<const char*>(value)) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(*slots[field]);
    *slots[field] = copy;
    return SC_OK;
}

// Only score_formatter may be absent from the JSON. The row with a null name ends the table.
const SC_JSONField objectFields[] = {
    {"name", kName, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"image_url", kImageUrl, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"characteristic", kCharacteristic, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"id", kId, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"publisher_name", kPublisherName, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"version", kVersion, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"download_url", kDownloadUrl, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"score_formatter", kScoreFormatter, 0, SC_JSON_TYPE_STRING, setValue},
    {"description", kDescription, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"mode_count", kModeCount, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setValue},
    {"state", kState, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {nullptr, 0, 0, 0, nullptr},
};
} // namespace

SC_Error_t SC_Game_StartParsing(SC_Game* game, SC_JSONParser* parser) {
    if (!game || !parser) return SC_INVALID_ARGUMENT;
    SC_JSONObjectBinding* binding = nullptr;
    // The local pointer is dropped because the delete-on-pop flag leaves the binding's disposal to
    // the parser's stack.
    return SC_JSONObjectBinding_New(&binding, game, parser, objectFields, SC_JSON_BINDING_DELETE_ON_POP);
}
