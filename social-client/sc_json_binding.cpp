// Object binding: a delegate that fills a target from a static field table.
#include <cstring>

#include "sc_json.h"

// Parser events become calls on a target through a table of rows that ends at a row with a null
// key. onKey looks the key up and sets the state; the value that follows goes to the row's value
// handler, is skipped, or is taken by a nested binding or custom handler. Progress between events
// lives in the binding's state, currentRow and seen marks. SC_JSONObjectBinding_New puts the
// binding on the parser's delegate stack, and the object's end pops it and, if no mandatory field
// is missing, runs the finish handler.
static const char kSource[] = "sc_json_binding.c";

namespace {

// In kInObject the next event must be a key or the closing brace. The two skipping states swallow
// an unwanted value: a scalar in one step, a structure until its own end.
enum State {
    kWaitingForObject = 0,
    kInObject = 1,
    kWaitingForValue = 2,
    kSkippingValue = 3,
    kSkippingStructure = 4,
};

SC_JSONObjectBinding* binding(void* context) { return static_cast<SC_JSONObjectBinding*>(context); }

void deleteChild(SC_JSONObjectBinding* b) {
    if (b->child) {
        SC_JSONObjectBinding_Delete(b->child);
        b->child = nullptr;
    }
}

SC_Error_t objectEnds(SC_JSONParser* parser, SC_JSONObjectBinding* b) {
    SC_Error_t result = SC_OK;
    // The loop runs on after a miss, so one pass logs each missing field.
    for (unsigned int i = 0; i < b->rowCount; ++i) {
        if ((b->table[i].flags & SC_JSON_FIELD_MANDATORY) && !b->seen[i]) {
            PAL_LOG_ERROR(kSource, "Mandatory field '%s' missing", b->table[i].key);
            result = SC_PARSE_ERROR;
        }
    }
    // Popping frees b when it has SC_JSON_BINDING_DELETE_ON_POP, so whatever is needed afterwards
    // is copied out first.
    SC_JSONFinish_t finish = b->finish;
    void* target = b->target;
    SC_JSONParser_PopDelegate(parser); // may delete b
    if (result != SC_OK) return result;
    return finish ? finish(target) : SC_OK;
}

SC_Error_t onScope(SC_JSONParser* parser, void* context, int event, int level) {
    SC_JSONObjectBinding* b = binding(context);
    bool begins = event == SC_JSON_ARRAY_BEGIN || event == SC_JSON_OBJECT_BEGIN;
    switch (b->state) {
    case kWaitingForObject:
        if (event == SC_JSON_OBJECT_BEGIN) {
            b->state = kInObject;
            return SC_OK;
        }
        return SC_PARSE_ERROR; // the value is not an object
    case kInObject:
        if (event == SC_JSON_OBJECT_END) return objectEnds(parser, b);
        return SC_PARSE_ERROR;
    case kWaitingForValue:
        return SC_PARSE_ERROR; // a structure where the row expects a scalar
    case kSkippingValue:
        if (!begins) return SC_PARSE_ERROR;
        // The parser reports the same level for a begin and its matching end. For {"x":[[1]]} with
        // x skipped, the outer array begins at 1 and the inner at 2; the inner end (2) is ignored
        // and the outer end (1) returns to kInObject.
        b->skipLevel = level;
        b->state = kSkippingStructure;
        return SC_OK;
    case kSkippingStructure:
        if (!begins && level == b->skipLevel) b->state = kInObject;
        return SC_OK;
    }
    return SC_PARSE_ERROR;
}

SC_Error_t onKey(SC_JSONParser* parser, void* context, const char* key) {
    SC_JSONObjectBinding* b = binding(context);
    if (b->state == kSkippingStructure) return SC_OK;
    if (b->state == kSkippingValue) {
        b->state = kInObject;
        return SC_OK;
    }
    if (b->state != kInObject) return SC_PARSE_ERROR;
    // A key arriving here means the previous nested binding has left the top of the stack, so it
    // can be freed before its pointer is reused.
    deleteChild(b);
    int row = -1;
    for (unsigned int i = 0; i < b->rowCount; ++i) {
        if (std::strcmp(b->table[i].key, key) == 0) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row < 0) {
        if (b->flags & SC_JSON_BINDING_STRICT) return SC_PARSE_ERROR;
        b->state = kSkippingValue;
        return SC_OK;
    }
    if (b->seen[row]) return SC_PARSE_ERROR; // duplicate key
    // Marked before the value is read, so a skipped row also counts as present for the mandatory
    // check in objectEnds.
    b->seen[row] = 1;
    b->currentRow = row;
    const SC_JSONField& field = b->table[row];
    if (field.flags & SC_JSON_FIELD_SKIP) {
        b->state = kSkippingValue;
        return SC_OK;
    }
    switch (field.type) {
    case SC_JSON_TYPE_OBJECT: {
        // The child gets no delete-on-pop flag: this binding owns it and frees it at the next key
        // or on its own deletion. A scalar in place of the object reaches the waiting child and is
        // a parse error.
        b->state = kInObject;
        // The nested object fills the same target.
        return SC_JSONObjectBinding_New(&b->child, b->target, parser, field.handler.nested, 0);
    }
    case SC_JSON_TYPE_CUSTOM:
        // The state is set before the call because the custom handler may push a delegate that
        // takes the value; if nothing is pushed, a value arriving here is refused.
        b->state = kInObject;
        return field.handler.custom ? field.handler.custom(b->target, field.field, parser) : SC_PARSE_ERROR;
    default:
        b->state = kWaitingForValue;
        return SC_OK;
    }
}

SC_Error_t scalar(void* context, int type, const void* value) {
    SC_JSONObjectBinding* b = binding(context);
    switch (b->state) {
    case kSkippingValue:
        b->state = kInObject;
        return SC_OK;
    case kSkippingStructure:
        return SC_OK;
    case kWaitingForValue:
        break;
    default:
        return SC_PARSE_ERROR;
    }
    const SC_JSONField& field = b->table[b->currentRow];
    b->state = kInObject;
    if (type == 0) { // null
        if (!(field.flags & SC_JSON_FIELD_NULLABLE)) return SC_PARSE_ERROR;
        value = nullptr;
    } else if (type != field.type) {
        return SC_PARSE_ERROR;
    }
    // The value points to a caller's local or to the parser's text buffer, so a handler must copy
    // what it wants to keep. For an accepted null it is a null pointer.
    return field.handler.value ? field.handler.value(b->target, field.field, value) : SC_OK;
}

SC_Error_t onNull(SC_JSONParser*, void* context) { return scalar(context, 0, nullptr); }
SC_Error_t onBoolean(SC_JSONParser*, void* context, int value) {
    uint8_t byte = value ? 1 : 0;
    return scalar(context, SC_JSON_TYPE_BOOLEAN, &byte);
}
SC_Error_t onInteger(SC_JSONParser*, void* context, int32_t value) { return scalar(context, SC_JSON_TYPE_INTEGER, &value); }
SC_Error_t onFloat(SC_JSONParser*, void* context, double value) { return scalar(context, SC_JSON_TYPE_FLOAT, &value); }
SC_Error_t onString(SC_JSONParser*, void* context, const char* text) { return scalar(context, SC_JSON_TYPE_STRING, text); }

void onPopping(SC_JSONParser*, void* context) {
    SC_JSONObjectBinding* b = binding(context);
    if (b->flags & SC_JSON_BINDING_DELETE_ON_POP) SC_JSONObjectBinding_Delete(b);
}

const SC_JSONParserDelegate kBindingDelegate = {onScope, onKey, onNull, onBoolean, onInteger, onFloat, onString,
                                                onPopping};

} // namespace

SC_Error_t SC_JSONObjectBinding_New(SC_JSONObjectBinding** out, void* target, SC_JSONParser* parser,
                                    const SC_JSONField* table, unsigned int flags) {
    auto* b = static_cast<SC_JSONObjectBinding*>(PAL_Alloc(sizeof(SC_JSONObjectBinding)));
    if (!b) return SC_OUT_OF_MEMORY;
    std::memset(b, 0, sizeof *b);
    unsigned int rows = 0;
    while (table[rows].key) ++rows;
    b->seen = static_cast<uint8_t*>(PAL_Alloc(rows ? rows : 1));
    if (!b->seen) {
        PAL_Free(b);
        return SC_OUT_OF_MEMORY;
    }
    std::memset(b->seen, 0, rows ? rows : 1);
    // The terminating row has no key, and its handler slot carries the finish function for the
    // whole object.
    b->finish = table[rows].handler.finish;
    b->target = target;
    b->table = table;
    b->flags = flags;
    b->rowCount = rows;
    b->currentRow = -1;
    // When the opening brace has already been consumed elsewhere, the binding starts in kInObject
    // and at level 1, so the closing brace reports level 0 as usual.
    b->state = (flags & SC_JSON_BINDING_STARTS_INSIDE) ? kInObject : kWaitingForObject;
    SC_Error_t error = SC_JSONParser_PushDelegateWithNestingLevel(parser, &kBindingDelegate, b,
                                                                  (flags & SC_JSON_BINDING_STARTS_INSIDE) ? 1 : 0);
    if (error != SC_OK) {
        PAL_Free(b->seen);
        PAL_Free(b);
        return error;
    }
    *out = b;
    return SC_OK;
}

// This does not touch the parser's stack, so a binding must be popped first or the stack keeps a
// dangling context.
void SC_JSONObjectBinding_Delete(SC_JSONObjectBinding* b) {
    if (!b) return;
    deleteChild(b);
    PAL_Free(b->seen);
    PAL_Free(b);
}
