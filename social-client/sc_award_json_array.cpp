// The array-of-objects delegate shared by the award, store and achievement readers.
#include "sc_award_json_array.h"

namespace {

struct ArrayReader {
    SC_ObjectArrayElement_t element;
    void* target;
    bool started;
};

SC_Error_t onScope(SC_JSONParser* parser, void* context, int event, int) {
    auto* r = static_cast<ArrayReader*>(context);
    if (!r->started) {
        // The delegate is pushed before the array's begin event arrives, so the first event has to
        // be that one.
        if (event != SC_JSON_ARRAY_BEGIN) return SC_PARSE_ERROR;
        r->started = true;
        return SC_OK;
    }
    switch (event) {
    // The element's reader must also take the object's closing event; arriving here, it would fall
    // into the default case and fail the parse.
    case SC_JSON_OBJECT_BEGIN: return r->element(r->target, parser);
    // Removing the delegate leads to onPopping, which frees r, so r must not be used after this
    // call.
    case SC_JSON_ARRAY_END: SC_JSONParser_PopDelegate(parser); return SC_OK;
    default: return SC_PARSE_ERROR; // nested arrays
    }
}

void onPopping(SC_JSONParser*, void* context) { PAL_Free(context); }

const SC_JSONParserDelegate kArrayDelegate = {onScope, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, onPopping};

} // namespace

SC_Error_t SC_ObjectArrayReader_Push(SC_JSONParser* parser, SC_ObjectArrayElement_t element, void* target) {
    auto* r = static_cast<ArrayReader*>(PAL_Alloc(sizeof(ArrayReader)));
    if (!r) return SC_OUT_OF_MEMORY;
    r->element = element;
    r->target = target;
    r->started = false;
    SC_Error_t rc = SC_JSONParser_PushDelegate(parser, &kArrayDelegate, r);
    // r has to be freed here until the push succeeds; from then on onPopping does it.
    if (rc != SC_OK) PAL_Free(r);
    return rc;
}
