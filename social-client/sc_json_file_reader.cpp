// Feeds a client file through the reader front in pieces of 4096 bytes.
#include "sc_json.h"

// A file is read buffer by buffer into a parser that the reader owns, until a read yields no
// bytes. The parser passes events to its delegates, so one must be pushed before reading starts;
// the two functions at the end do this for a binding or a caller's delegate, then read and release
// the reader. Destroying the reader deletes the parser, which pops the delegates still on its
// stack.
static void fileReaderDestroy(SC_JSONFileReader* self) {
    SC_JSONParser_Delete(self->parser);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(JSONFileReader, fileReaderDestroy, SC_Object_ImplDescribePrivate);

static SC_Error_t mapPalError(PAL_Error_t error) {
    switch (error) {
    case PAL_OK: return SC_OK;
    case PAL_OUT_OF_MEMORY: return SC_OUT_OF_MEMORY;
    case PAL_IO_FILE_NOT_FOUND: return SC_FILE_NOT_FOUND;
    // Other platform errors are merged into one I/O error, so callers can tell only a missing file
    // and lack of memory apart.
    default: return SC_FILE_IO_ERROR;
    }
}

SC_Error_t SC_JSONFileReader_New(SC_JSONFileReader** out, PAL_Context* context) {
    auto* self = static_cast<SC_JSONFileReader*>(SC_Object_Alloc(sizeof(SC_JSONFileReader)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, JSONFileReader);
    if (SC_JSONParser_New(&self->parser) != SC_OK) {
        // The parser field has not been set at this point, so the object is torn down directly and
        // not through fileReaderDestroy.
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    // Only the pointer is stored, so the context must stay valid while the reader is used.
    self->context = context;
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Error_t SC_JSONFileReader_Read(SC_JSONFileReader* self, const char* fileName) {
    PAL_File* file = nullptr;
    PAL_Error_t error = PAL_File_Open(self->context, &file, fileName, PAL_FILE_MODE_READ);
    if (error != PAL_OK) return mapPalError(error);
    SC_Error_t result = SC_OK;
    for (;;) {
        size_t count = 0;
        error = PAL_File_Read(file, self->buffer, &count, sizeof self->buffer);
        if (error != PAL_OK) {
            result = mapPalError(error);
            break;
        }
        // A successful read of 0 bytes marks the end and is passed on as an empty last chunk,
        // which makes the parser check completeness. With full reads, a 5000-byte file gives 4096,
        // 904 and 0. An empty file fails as incomplete.
        result = SC_JSONParser_ParseChunk(self->parser, self->buffer, count, count == 0);
        if (result != SC_OK || count == 0) break;
    }
    PAL_File_Close(file);
    return result;
}

SC_JSONFileReader* SC_JSONFileReader_Retain(SC_JSONFileReader* self) {
    return static_cast<SC_JSONFileReader*>(SC_Object_Retain(self));
}
void SC_JSONFileReader_Release(SC_JSONFileReader* self) { SC_Object_Release(self); }

SC_Error_t SC_JSONFileReader_ReadWithBinding(const char* fileName, PAL_Context* context, const SC_JSONField* table,
                                             void* target, unsigned int flags) {
    SC_JSONFileReader* reader = nullptr;
    SC_Error_t result = SC_JSONFileReader_New(&reader, context);
    if (result != SC_OK) return result;
    SC_JSONObjectBinding* binding = nullptr;
    // With delete-on-pop the binding frees itself when its object ends, so the local pointer may
    // dangle after the read and must not be used.
    result = SC_JSONObjectBinding_New(&binding, target, reader->parser, table, flags | SC_JSON_BINDING_DELETE_ON_POP);
    if (result == SC_OK) result = SC_JSONFileReader_Read(reader, fileName);
    SC_JSONFileReader_Release(reader); // pops (and so deletes) a binding still on the stack
    return result;
}

SC_Error_t SC_JSONFileReader_ReadWithDelegate(const char* fileName, PAL_Context* context,
                                              const SC_JSONParserDelegate* operations, void* delegateContext) {
    SC_JSONFileReader* reader = nullptr;
    SC_Error_t result = SC_JSONFileReader_New(&reader, context);
    if (result != SC_OK) return result;
    // The delegate must pop itself by the end of the document, or the last chunk reports a parse
    // error. Its context must live until this function returns, as the release may still call its
    // popping operation.
    result = SC_JSONParser_PushDelegate(reader->parser, operations, delegateContext);
    if (result == SC_OK) result = SC_JSONFileReader_Read(reader, fileName);
    SC_JSONFileReader_Release(reader);
    return result;
}
