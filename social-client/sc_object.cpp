// Object base of the client library: reference counting, descriptions and optional tracking of
// the live objects of every type.
#include <cstdlib>
#include <cstring>

#include "sc_object.h"

// Gives the library's objects a reference count, a table of virtual functions and, if wanted, a
// place in a list of live objects. Creation runs in a fixed order: Alloc, Initialize, SetType,
// then CreationHook once the object is complete. The last Release calls the type's destroy
// function, which must end in SC_Object_ImplDestroy to unlink and free the memory. This variable
// heads the list of types seen while tracking, and each type heads a doubly linked list of its own
// objects.
SC_TypeInfo* _pTypesList = nullptr;
SC_Bool _pTrackingEnabled = SC_FALSE;

// Zeroed memory lets constructors leave fields out: pointers start null and numbers 0. It comes
// from calloc, so it must go back through std::free, as ImplDestroy does.
void* SC_Object_Alloc(size_t size) { return std::calloc(1, size); }

// The count of 1 is the creator's own reference. It also resets the type, so SetType has to come
// afterwards.
void SC_Object_Initialize(void* object) {
    auto* o = static_cast<SC_Object*>(object);
    o->retainCount = 1;
    o->vmt = nullptr;
    o->typeInfo = nullptr;
    o->nextLive = nullptr;
    o->previousLive = nullptr;
}

void SC_Object_SetType(void* object, const SC_Object_vmt* vmt, SC_TypeInfo* typeInfo) {
    auto* o = static_cast<SC_Object*>(object);
    o->vmt = vmt;
    o->typeInfo = typeInfo;
}

void SC_Object_CreationHook(void* object) {
    if (!_pTrackingEnabled) return;
    auto* o = static_cast<SC_Object*>(object);
    SC_TypeInfo* type = o->typeInfo;
    if (!type) return;
    // A null nextType means the type is not listed yet, so the last type in the list points to
    // itself instead of to null. With A first and then B, the list runs B, A, and A's nextType is
    // A.
    if (!type->nextType) {
        type->nextType = _pTypesList ? _pTypesList : type;
        type->firstLive = nullptr;
        _pTypesList = type;
    }
    // New objects go to the front, so no walk is needed.
    o->previousLive = nullptr;
    o->nextLive = type->firstLive;
    if (type->firstLive) type->firstLive->previousLive = o;
    type->firstLive = o;
}

// Does not look at the tracking flag, so objects listed earlier are still removed after tracking
// stops. For an object that was never listed, both links are null and it heads no list, so nothing
// changes.
void SC_Object_DeletionHook(void* object) {
    auto* o = static_cast<SC_Object*>(object);
    SC_TypeInfo* type = o->typeInfo;
    if (o->previousLive) {
        o->previousLive->nextLive = o->nextLive;
    } else if (type && type->firstLive == o) {
        type->firstLive = o->nextLive;
    }
    if (o->nextLive) o->nextLive->previousLive = o->previousLive;
    o->nextLive = nullptr;
    o->previousLive = nullptr;
}

void* SC_Object_Retain(void* object) {
    if (!object) return nullptr;
    ++static_cast<SC_Object*>(object)->retainCount;
    return object;
}

// A count of 1 or less destroys the object; a higher one just drops by one. Objects without a
// destroy entry are simply unlinked and freed.
void SC_Object_Release(void* object) {
    if (!object) return;
    auto* o = static_cast<SC_Object*>(object);
    if (o->retainCount <= 1) {
        o->retainCount = 0;
        if (o->vmt && o->vmt->destroy) {
            o->vmt->destroy(o);
        } else {
            SC_Object_ImplDestroy(o);
        }
    } else {
        --o->retainCount;
    }
}

void SC_Object_ImplDestroy(void* object) {
    if (!object) return;
    // Unlinking must precede free, or neighbours in the live list would keep pointers to freed
    // memory.
    SC_Object_DeletionHook(object);
    std::free(object);
}

const char* SC_Object_TypeName(const void* object) {
    auto* o = static_cast<const SC_Object*>(object);
    return (o && o->typeInfo) ? o->typeInfo->name : "";
}

uint32_t SC_Object_GetRetainCount(const void* self) { return static_cast<const SC_Object*>(self)->retainCount; }

int SC_Object_Describe(void* self, char* buffer, size_t size) {
    auto* o = static_cast<SC_Object*>(self);
    if (o->vmt && o->vmt->describe) return o->vmt->describe(self, buffer, size);
    return SC_Object_ImplDescribe(self, buffer, size);
}

// Does not consult the vmt, so a type's describe entry can be this function or call it without
// looping back through SC_Object_Describe.
int SC_Object_ImplDescribe(void* self, char* buffer, size_t size) {
    return PAL_SnPrintf(buffer, size, "%s <%p> [%u]", SC_Object_TypeName(self), self, SC_Object_GetRetainCount(self));
}

// Prints a fixed label in place of the type name.
int SC_Object_ImplDescribePrivate(void* self, char* buffer, size_t size) {
    return PAL_SnPrintf(buffer, size, "%s <%p> [%u]", "Internal Object", self, SC_Object_GetRetainCount(self));
}

// Objects created while tracking is off are not added later when it is switched on.
void SC_Object_StartTrackingAllocs() { _pTrackingEnabled = SC_TRUE; }
void SC_Object_StopTrackingAllocs() { _pTrackingEnabled = SC_FALSE; }

void SC_Object_IterateAllocatedObjects(SC_Object_IterateCallback_t callback) {
    for (SC_TypeInfo* type = _pTypesList; type; type = type->nextType) {
        for (SC_Object* o = type->firstLive; o;) {
            SC_Object* next = o->nextLive; // the callback may release the object
            callback(o);
            o = next;
        }
        // The last type points to itself, so without this test the loop would not end.
        if (type->nextType == type) break;
    }
}

// Forgets the listed objects without freeing them. The types stay listed, so objects created later
// under tracking are linked again.
void SC_Object_FlushObjectLists() {
    for (SC_TypeInfo* type = _pTypesList; type; type = type->nextType) {
        for (SC_Object* o = type->firstLive; o;) {
            SC_Object* next = o->nextLive;
            o->nextLive = nullptr;
            o->previousLive = nullptr;
            o = next;
        }
        type->firstLive = nullptr;
        if (type->nextType == type) break;
    }
}
