// Immutable strings and growable string buffers.
#include <cstring>

#include "sc_object.h"

// Keeps text in two forms: a reference-counted string that owns a copy of what it was given, and a
// buffer with a single owner that grows as text is appended and is freed by its own delete call.
// The append variants all end in the counted one, the only place where the buffer grows. Between
// calls the buffer keeps length at or below capacity and a terminator at text[length]; capacity
// leaves the terminator out, so each block is one byte larger.
static void stringDestroy(SC_String* self) {
    PAL_Free(self->text);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(String, stringDestroy, SC_String_Describe);

// The text is duplicated, so the caller's memory may go as soon as this returns. *out is written
// only on success.
SC_Error_t SC_String_New(SC_String** out, const char* text) {
    if (!out || !text) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_String*>(SC_Object_Alloc(sizeof(SC_String)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, String);
    self->text = PAL_StrDup(text);
    if (!self->text) {
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

const char* SC_String_GetData(SC_String* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->text;
}

// Equality is whatever PAL_StrCmpUTF8 reports as 0. Code that needs the exact bytes to match
// compares the SC_String_GetData texts itself.
SC_Bool SC_String_Equals(SC_String* self, SC_String* other) {
    SC_PARAM_CHECK(self != NULL);
    SC_PARAM_CHECK(other != NULL);
    return PAL_StrCmpUTF8(self->text, other->text) == 0;
}

int SC_String_Describe(SC_String* self, char* buffer, size_t size) {
    return PAL_SnPrintf(buffer, size, "%s <%p>: '%s' [%u]", SC_Object_TypeName(self), static_cast<void*>(self),
                        self->text, SC_Object_GetRetainCount(self));
}

SC_String* SC_String_Retain(SC_String* self) { return static_cast<SC_String*>(SC_Object_Retain(self)); }
void SC_String_Release(SC_String* self) { SC_Object_Release(self); }

// ---------------------------------------------------------------------------------------------

SC_Error_t SC_StringBuffer_New(SC_StringBuffer** out, unsigned int capacity, unsigned int step) {
    auto* self = static_cast<SC_StringBuffer*>(PAL_Alloc(sizeof(SC_StringBuffer)));
    if (!self) return SC_OUT_OF_MEMORY;
    self->text = static_cast<char*>(PAL_Alloc(static_cast<size_t>(capacity) + 1));
    if (!self->text) {
        PAL_Free(self);
        return SC_OUT_OF_MEMORY;
    }
    self->text[0] = '\0';
    self->initialCapacity = capacity;
    self->capacity = capacity;
    self->length = 0;
    // The append divides by step when it rounds a size up, so 0 becomes 1.
    self->step = step ? step : 1;
    *out = self;
    return SC_OK;
}

SC_Error_t SC_StringBuffer_AppendCount(SC_StringBuffer* self, const char* bytes, unsigned int count) {
    SC_PARAM_CHECK(self != NULL);
    if (count == 0) return SC_OK;
    unsigned int needed = self->length + count;
    if (needed < self->length) return SC_OUT_OF_MEMORY; // would wrap
    if (needed > self->capacity) {
        // The smallest initial + k * step (k >= 1) that holds the text and, once the buffer has
        // grown, at least doubles what it has grown by, so that long texts built in many small
        // appends are copied a few times rather than once per step.
        const unsigned long long initial = self->initialCapacity;
        const unsigned long long step = self->step;
        // With initial 10 and step 5, needing 11 gives 15, needing 16 then gives 20, and needing
        // 21 gives 30. The sums are 64-bit, so doubling a large capacity cannot wrap.
        const unsigned long long doubled = 2ull * self->capacity - initial;
        auto onStep = [&](unsigned long long atLeast) {
            return atLeast > initial ? initial + step * ((atLeast - initial - 1) / step + 1) : initial + step;
        };
        unsigned long long c = onStep(needed > doubled ? needed : doubled);
        // Near the top of the range, doubling gives way to the smallest step that still fits. The
        // limit leaves room for capacity + 1 in 32 bits.
        if (c > 0xFFFFFFFEull) c = onStep(needed);
        if (c > 0xFFFFFFFEull) return SC_OUT_OF_MEMORY;
        const unsigned int capacity = static_cast<unsigned int>(c);
        char* text = static_cast<char*>(PAL_Alloc(static_cast<size_t>(capacity) + 1));
        if (!text) return SC_OUT_OF_MEMORY;
        // length + 1 takes the terminator along. The old block is freed only after the copy, so a
        // failed allocation leaves the buffer as it was.
        std::memcpy(text, self->text, self->length + 1);
        PAL_Free(self->text);
        self->text = text;
        self->capacity = capacity;
    }
    std::memcpy(self->text + self->length, bytes, count);
    self->length = needed;
    self->text[self->length] = '\0';
    return SC_OK;
}

SC_Error_t SC_StringBuffer_Append(SC_StringBuffer* self, const char* text) {
    SC_PARAM_CHECK(text != NULL);
    return SC_StringBuffer_AppendCount(self, text, static_cast<unsigned int>(std::strlen(text)));
}

SC_Error_t SC_StringBuffer_AppendScString(SC_StringBuffer* self, SC_String* string) {
    return SC_StringBuffer_Append(self, SC_String_GetData(string));
}

// The pointer is good until an append grows the buffer or the buffer is deleted.
const char* SC_StringBuffer_CharPtr(SC_StringBuffer* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->text;
}

unsigned int SC_StringBuffer_Length(SC_StringBuffer* self) {
    SC_PARAM_CHECK(self != NULL);
    return self->length;
}

// Empties the text but keeps the block and its capacity, so refilling to the same size allocates
// nothing.
void SC_StringBuffer_Flush(SC_StringBuffer* self) {
    SC_PARAM_CHECK(self != NULL);
    self->length = 0;
    self->text[0] = '\0';
}

void SC_StringBuffer_Delete(SC_StringBuffer* self) {
    if (!self) return;
    PAL_Free(self->text);
    PAL_Free(self);
}
