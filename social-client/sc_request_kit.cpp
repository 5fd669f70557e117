// The shared request and controller pieces of the service families.
#include "sc_request_kit.h"

#include "pal.h"

void* SC_RequestKit_NewRequest(size_t size, const SC_Request_vmt* vmt, SC_TypeInfo* typeInfo,
                               SC_RequestCallback_t callback, void* context, unsigned int flags) {
    auto* request = static_cast<SC_Request*>(SC_Object_Alloc(size));
    if (!request) return nullptr;
    SC_Object_Initialize(request);
    SC_Object_SetType(request, &vmt->object, typeInfo);
    SC_Request_Initialize(request, callback, context, flags);
    return request;
}

SC_Error_t SC_RequestKit_InitController(void* controller, SC_RequestController* base, SC_Session* session,
                                        SC_CompletionCallback_t callback, void* cookie) {
    SC_Error_t rc = SC_RequestController_Initialize(base, session, callback, cookie);
    if (rc != SC_OK) {
        SC_RequestController_ImplDestroy(base);
        return rc;
    }
    SC_Object_CreationHook(controller);
    return SC_OK;
}

int SC_RequestKit_MethodGet(SC_Request*) { return SC_REQUEST_METHOD_GET; }
int SC_RequestKit_MethodPost(SC_Request*) { return SC_REQUEST_METHOD_POST; }

SC_Error_t SC_RequestKit_NoData(SC_Request*, SC_JSONBuilder*) { return SC_OK; }

SC_Error_t SC_RequestKit_ValidateOkOrCreated(SC_Request* request) {
    return request->extStatus == 200 || request->extStatus == 201 ? SC_OK : SC_UNEXPECTED_STATUS;
}

bool SC_RequestKit_IsSafePathPart(const char* text) {
    if (!text || !*text || PAL_StrStr(text, "..")) return false;
    for (const char* p = text; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}
