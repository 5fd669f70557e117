// Dictionary: a singly linked list of {key copy, retained value} with the newest key first.
#include <cstring>

#include "sc_object.h"

// Keeps string keys with reference-counted values in a linked list that Put, Get and the iteration
// calls all walk. Put looks a key up before it inserts, so a key occurs at most once. The walk
// position is stored in the dictionary itself, so two walks cannot overlap, and StartIteration has
// to precede NextPair. Destruction goes through Clear, which gives back the entries before the
// object itself is torn down.
static void dictionaryDestroy(SC_Dictionary* self) {
    SC_Dictionary_Clear(self);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Dictionary, dictionaryDestroy, SC_Object_ImplDescribePrivate);

SC_Error_t SC_Dictionary_New(SC_Dictionary** out) {
    auto* self = static_cast<SC_Dictionary*>(SC_Object_Alloc(sizeof(SC_Dictionary)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Dictionary);
    self->head = nullptr;
    self->cursor = nullptr;
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

static SC_DictionaryEntry* findEntry(SC_Dictionary* self, const char* key) {
    for (SC_DictionaryEntry* e = self->head; e; e = e->next) {
        if (std::strcmp(e->key, key) == 0) return e;
    }
    return nullptr;
}

SC_Error_t SC_Dictionary_Put(SC_Dictionary* self, const char* key, void* value) {
    SC_PARAM_CHECK(self != NULL);
    SC_PARAM_CHECK(key != NULL);
    if (SC_DictionaryEntry* e = findEntry(self, key)) {
        // Retain comes before release because the new value may be the one already stored, whose
        // last reference the release could drop.
        SC_Object_Retain(value);
        SC_Object_Release(e->value);
        e->value = value;
        return SC_OK;
    }
    auto* e = static_cast<SC_DictionaryEntry*>(PAL_Alloc(sizeof(SC_DictionaryEntry)));
    if (!e) return SC_OUT_OF_MEMORY;
    // The entry is not linked yet, so if the key copy fails, freeing the entry alone leaves the
    // list unchanged.
    e->key = PAL_StrDup(key);
    if (!e->key) {
        PAL_Free(e);
        return SC_OUT_OF_MEMORY;
    }
    e->value = SC_Object_Retain(value);
    e->next = self->head;
    self->head = e;
    return SC_OK;
}

// Hands out the stored pointer without retaining it. A null value argument turns the call into a
// presence test, and a missing key leaves *value untouched.
SC_Error_t SC_Dictionary_Get(SC_Dictionary* self, const char* key, void** value) {
    SC_PARAM_CHECK(self != NULL);
    SC_PARAM_CHECK(key != NULL);
    SC_DictionaryEntry* e = findEntry(self, key);
    if (!e) return SC_KEY_NOT_FOUND;
    if (value) *value = e->value;
    return SC_OK;
}

SC_Bool SC_Dictionary_IsEmpty(SC_Dictionary* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->head == nullptr;
}

void SC_Dictionary_StartIteration(SC_Dictionary* self) {
    SC_PARAM_CHECK(self != NULL);
    self->cursor = self->head;
}

int SC_Dictionary_NextPair(SC_Dictionary* self, const char** key, void** value) {
    SC_PARAM_CHECK(self != NULL);
    SC_DictionaryEntry* e = self->cursor;
    if (!e) return 0;
    // The cursor moves on before the pair is handed out; after the last entry it is null and
    // further calls return 0.
    self->cursor = e->next;
    if (key) *key = e->key;
    if (value) *value = e->value;
    return 1;
}

void SC_Dictionary_Clear(SC_Dictionary* self) {
    SC_PARAM_CHECK(self != NULL);
    SC_DictionaryEntry* e = self->head;
    // The list is detached first, so code that runs during a value's release finds an empty
    // dictionary.
    self->head = nullptr;
    self->cursor = nullptr;
    while (e) {
        SC_DictionaryEntry* next = e->next;
        SC_Object_Release(e->value);
        PAL_Free(e->key);
        PAL_Free(e);
        e = next;
    }
}

SC_Dictionary* SC_Dictionary_Retain(SC_Dictionary* self) { return static_cast<SC_Dictionary*>(SC_Object_Retain(self)); }
void SC_Dictionary_Release(SC_Dictionary* self) { SC_Object_Release(self); }
