// Messages and message receivers: the objects and their JSON form.
#include "sc_message.h"

// ---- Receivers ----

SC_Error_t SC_MessageReceiver_Initialize(SC_MessageReceiver* receiver) {
    if (!receiver) return SC_INVALID_ARGUMENT;
    if (SC_StringList_New(&receiver->strings, 10, 10) != SC_OK) {
        // The null marks a receiver without a list: AddString then answers SC_INVALID_ARGUMENT and
        // ToJson counts zero strings.
        receiver->strings = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_OK;
}

// Frees the receiver's memory through SC_Object_ImplDestroy, so the string list has to be released
// first and the pointer is dead on return. The receiver must not be null, because its list is read
// without a check.
void SC_MessageReceiver_ImplDestroy(SC_MessageReceiver* receiver) {
    SC_StringList_Release(receiver->strings);
    receiver->strings = nullptr;
    SC_Object_ImplDestroy(receiver);
}

SC_Error_t SC_MessageReceiver_AddString(SC_MessageReceiver* receiver, SC_String* string) {
    if (!receiver || !string || !receiver->strings) return SC_INVALID_ARGUMENT;
    return SC_StringList_Append(receiver->strings, string);
}

namespace {
// Reinterprets the generic vmt pointer in the header as the receiver table. This holds only for
// objects whose type was set with a table laid out as SC_MessageReceiver_vmt.
const SC_MessageReceiver_vmt* receiverVmt(SC_MessageReceiver* r) {
    return reinterpret_cast<const SC_MessageReceiver_vmt*>(r->header.vmt);
}
} // namespace

// A receiver type can refuse a submit by filling maySubmit; with no table or no such entry the
// answer is yes. A null receiver is refused.
SC_Bool SC_MessageReceiver_IsSubmitAllowed(SC_MessageReceiver* receiver) {
    if (!receiver) return SC_FALSE;
    const SC_MessageReceiver_vmt* vmt = receiverVmt(receiver);
    return vmt && vmt->maySubmit ? vmt->maySubmit(receiver) : SC_TRUE;
}

// Writes one receiver, for example {"receiver_type": t, "users": [s0, s1]} for two strings, and
// leaves out "users" when there are none. The type text is fetched before the builder is touched,
// so a receiver without one returns SC_INVALID_STATE with nothing written.
SC_Error_t SC_MessageReceiver_ToJson(SC_MessageReceiver* receiver, SC_JSONBuilder* b) {
    if (!receiver || !b) return SC_INVALID_ARGUMENT;
    const SC_MessageReceiver_vmt* vmt = receiverVmt(receiver);
    const char* type = vmt && vmt->receiverType ? vmt->receiverType(receiver) : nullptr;
    if (!type) return SC_INVALID_STATE;
    // From here each step runs only while rc is SC_OK, so the first failure is returned and the
    // builder keeps the partial output.
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "receiver_type", type);
    unsigned count = receiver->strings ? SC_StringList_GetStringsCount(receiver->strings) : 0;
    if (rc == SC_OK && count > 0) {
        rc = SC_JSONBuilder_AddKey(b, "users");
        if (rc == SC_OK) rc = SC_JSONBuilder_StartArray(b);
        for (unsigned i = 0; i < count && rc == SC_OK; ++i)
            rc = SC_JSONBuilder_AddScString(b, nullptr, SC_StringList_GetString(receiver->strings, i));
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseArray(b);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}

// ---- Message ----

static void SC_Message_Destroy(SC_Message* self) {
    SC_String_Release(self->text);
    SC_String_Release(self->targetIdentifier);
    SC_MessageReceiverList_Release(self->receivers);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(Message, SC_Message_Destroy, SC_Object_ImplDescribe);

// Hands the caller a message with one reference. The memory is zeroed by SC_Object_Alloc, so text
// and target identifier start null and need no line here.
SC_Error_t SC_Message_New(SC_Message** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_Message*>(SC_Object_Alloc(sizeof(SC_Message)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, Message);
    self->targetType = SC_MESSAGE_TARGET_NONE;
    if (SC_MessageReceiverList_New(&self->receivers, 1, 10) != SC_OK) {
        self->receivers = nullptr;
        // The object is freed directly, without SC_Message_Destroy, because it holds nothing to
        // release yet.
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    // Called last, so a message whose construction failed never enters the list of live objects.
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_Message* SC_Message_Retain(SC_Message* m) { return static_cast<SC_Message*>(SC_Object_Retain(m)); }
void SC_Message_Release(SC_Message* m) { SC_Object_Release(m); }

SC_Error_t SC_Message_SetText(SC_Message* m, const char* text) {
    if (!m) return SC_INVALID_ARGUMENT;
    SC_String* copy = nullptr;
    // The copy is made before the old text is let go, so a failure leaves the message unchanged. A
    // null text skips the copy and clears the field, and ToJson then writes no "text".
    if (text && SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(m->text);
    m->text = copy;
    return SC_OK;
}

SC_Error_t SC_Message_SetType(SC_Message* m, int32_t type) {
    if (!m) return SC_INVALID_ARGUMENT;
    m->messageType = type;
    return SC_OK;
}

SC_Error_t SC_Message_SetTarget(SC_Message* m, SC_String* identifier, int32_t targetType) {
    if (!m) return SC_INVALID_ARGUMENT;
    // Retain comes before release: if the caller passes the identifier the message already holds,
    // releasing first could drop its last reference.
    SC_String_Retain(identifier);
    SC_String_Release(m->targetIdentifier);
    m->targetIdentifier = identifier;
    m->targetType = targetType;
    return SC_OK;
}

int32_t SC_Message_GetTargetType(SC_Message* m) { return m ? m->targetType : SC_MESSAGE_TARGET_NONE; }
// The pointer is borrowed: no reference is added, so a caller that keeps it beyond the message or
// the next SetTarget must retain it.
SC_String* SC_Message_GetTargetIdentifier(SC_Message* m) { return m ? m->targetIdentifier : nullptr; }
SC_MessageReceiverList* SC_Message_GetMessageReceiverList(SC_Message* m) { return m ? m->receivers : nullptr; }

// The user, email and social network variants all forward here and do not check the kind. What is
// written as "receiver_type" comes from the receiver's own vmt, not from the variant called.
SC_Error_t SC_Message_AddReceiver(SC_Message* m, SC_MessageReceiver* receiver) {
    if (!m || !receiver) return SC_INVALID_ARGUMENT;
    return SC_MessageReceiverList_Append(m->receivers, receiver);
}
SC_Error_t SC_Message_AddUserReceiver(SC_Message* m, SC_MessageReceiver* r) { return SC_Message_AddReceiver(m, r); }
SC_Error_t SC_Message_AddEmailReceiver(SC_Message* m, SC_MessageReceiver* r) { return SC_Message_AddReceiver(m, r); }
SC_Error_t SC_Message_AddSocialNetworkReceiver(SC_Message* m, SC_MessageReceiver* r) {
    return SC_Message_AddReceiver(m, r);
}

SC_Error_t SC_Message_FlushReceivers(SC_Message* m) {
    if (!m) return SC_INVALID_ARGUMENT;
    SC_MessageReceiverList_Flush(m->receivers);
    return SC_OK;
}

// The verdict goes to allowed, while the return value only tells whether the arguments were
// usable; a refused message still returns SC_OK.
SC_Error_t SC_Message_IsSubmitAllowed(SC_Message* m, SC_Bool* allowed) {
    if (!m || !allowed) return SC_INVALID_ARGUMENT;
    // An abuse report is always addressed to the service itself.
    if (m->messageType == SC_MESSAGE_TYPE_ABUSE_REPORT) {
        *allowed = SC_TRUE;
        return SC_OK;
    }
    unsigned count = SC_MessageReceiverList_GetMessageReceiversCount(m->receivers);
    // An empty list is refused. Otherwise all receivers must agree, and the loop stops at the
    // first one that does not.
    SC_Bool ok = count > 0;
    for (unsigned i = 0; i < count && ok; ++i)
        ok = SC_MessageReceiver_IsSubmitAllowed(SC_MessageReceiverList_GetMessageReceiver(m->receivers, i));
    *allowed = ok;
    return SC_OK;
}

// The target type is itself the index into the table: 0 gives "invitation", 5 gives "user", and -1
// or 6 gives "unknown". A new text needs the upper bound raised with it, and its position must
// match the constant's value.
const char* SC_Message_TargetTypeText(int32_t targetType) {
    static const char* const texts[] = {"invitation", "game", "score", "challenge", "achievement", "user"};
    if (targetType < 0 || targetType > 5) return "unknown";
    return texts[targetType];
}

// A message to a score comes out as {"target": {"target_type": "score", "id": ...}, "receivers":
// [...], "text": ...}. The target object and the receivers array are written even when they are
// empty; the other members appear only when set. As in the receiver writer, a failure leaves the
// builder half filled.
SC_Error_t SC_Message_ToJson(SC_Message* m, SC_JSONBuilder* b) {
    if (!m || !b) return SC_INVALID_ARGUMENT;
    SC_Error_t rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "target");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartObject(b);
    if (rc == SC_OK && m->targetType != SC_MESSAGE_TARGET_NONE)
        rc = SC_JSONBuilder_AddString(b, "target_type", SC_Message_TargetTypeText(m->targetType));
    if (rc == SC_OK && m->targetIdentifier) rc = SC_JSONBuilder_AddScString(b, "id", m->targetIdentifier);
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    if (rc == SC_OK) rc = SC_JSONBuilder_AddKey(b, "receivers");
    if (rc == SC_OK) rc = SC_JSONBuilder_StartArray(b);
    // An abuse report gets one fixed "system" receiver, and receivers added to the message are
    // ignored. This matches IsSubmitAllowed, which accepts such a report with an empty list.
    if (rc == SC_OK && m->messageType == SC_MESSAGE_TYPE_ABUSE_REPORT) {
        rc = SC_JSONBuilder_StartObject(b);
        if (rc == SC_OK) rc = SC_JSONBuilder_AddString(b, "receiver_type", "system");
        if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    } else if (rc == SC_OK) {
        unsigned count = SC_MessageReceiverList_GetMessageReceiversCount(m->receivers);
        for (unsigned i = 0; i < count && rc == SC_OK; ++i)
            rc = SC_MessageReceiver_ToJson(SC_MessageReceiverList_GetMessageReceiver(m->receivers, i), b);
    }
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseArray(b);
    if (rc == SC_OK && m->text) rc = SC_JSONBuilder_AddScString(b, "text", m->text);
    // Only recommendations and abuse reports carry "message_type"; other types are written without
    // it.
    if (rc == SC_OK && m->messageType == SC_MESSAGE_TYPE_RECOMMENDATION)
        rc = SC_JSONBuilder_AddString(b, "message_type", "recommendation");
    if (rc == SC_OK && m->messageType == SC_MESSAGE_TYPE_ABUSE_REPORT)
        rc = SC_JSONBuilder_AddString(b, "message_type", "abuse_report");
    if (rc == SC_OK) rc = SC_JSONBuilder_CloseObject(b);
    return rc;
}
