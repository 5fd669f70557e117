// Reading a JSON array of objects: a delegate that accepts the array's begin, hands each element
// object to a factory (which pushes the element's own reader, already inside the object) and
// removes itself at the array's end. Anything else in the array is a parse error.
#pragma once

#include "sc_json.h"

typedef SC_Error_t (*SC_ObjectArrayElement_t)(void* target, SC_JSONParser* parser);

// Pushes the delegate; the value that follows must be an array.
SC_Error_t SC_ObjectArrayReader_Push(SC_JSONParser* parser, SC_ObjectArrayElement_t element, void* target);
