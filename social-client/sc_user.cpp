// User: fields, setters, the reading table with the buddy-list reader, the writer and equality.
#include <cstring>

#include "sc_activity.h"
#include "sc_user.h"

// Holds one player's data as a reference-counted object and moves it to and from JSON. Reading is
// driven by a field table: plain values go through setValue, while credentials, balance, last
// activity and buddies pass the parser on to readers of their own, and each buddy is read with the
// same table again. Writing covers a smaller set of fields. The image is written only while
// imageSendFlag is set; the image setters raise it and the start of parsing lowers it.
static const char kSource[] = "sc_user.c";

// ---------------------------------------------------------------------------------------------
// Details

static void SC_UserDetails_Destroy(SC_UserDetails* self) { SC_Object_ImplDestroy(self); }
SC_DEFINE_TYPE(UserDetails, SC_UserDetails_Destroy, SC_Object_ImplDescribe);

// SC_User_New makes one of these for each user and fails without it, which is why setValue can
// write through user->details with no check.
SC_Error_t SC_UserDetails_New(SC_UserDetails** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_UserDetails*>(SC_Object_Alloc(sizeof(SC_UserDetails)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, UserDetails);
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}
SC_UserDetails* SC_UserDetails_Retain(SC_UserDetails* d) { return static_cast<SC_UserDetails*>(SC_Object_Retain(d)); }
void SC_UserDetails_Release(SC_UserDetails* d) { SC_Object_Release(d); }
void SC_UserDetails_SetChallengesWon(SC_UserDetails* d, int32_t value) {
    SC_PARAM_CHECK(d != NULL);
    d->challengesWon = value;
}
void SC_UserDetails_SetChallengesLost(SC_UserDetails* d, int32_t value) {
    SC_PARAM_CHECK(d != NULL);
    d->challengesLost = value;
}
void SC_UserDetails_SetWinningProbability(SC_UserDetails* d, double value) {
    SC_PARAM_CHECK(d != NULL);
    d->winningProbability = value;
}
int32_t SC_UserDetails_GetChallengesWon(SC_UserDetails* d) {
    SC_PARAM_CHECK(d != NULL);
    return d->challengesWon;
}
int32_t SC_UserDetails_GetChallengesLost(SC_UserDetails* d) {
    SC_PARAM_CHECK(d != NULL);
    return d->challengesLost;
}
double SC_UserDetails_GetWinningProbability(SC_UserDetails* d) {
    SC_PARAM_CHECK(d != NULL);
    return d->winningProbability;
}

// ---------------------------------------------------------------------------------------------
// Life

namespace {

// A password is wiped before its memory goes back.
void releasePassword(SC_User* self) {
    // Only the last holder wipes: if someone else has retained the string, clearing it would empty
    // the text under them. The wipe has to come before the release, which may free the text.
    if (self->password && SC_Object_GetRetainCount(self->password) <= 1 && self->password->text)
        std::memset(self->password->text, 0, std::strlen(self->password->text));
    SC_String_Release(self->password);
    self->password = nullptr;
}

// Pointer and length are cleared together, so no later reader sees a length without its bytes or
// frees the block twice.
void freeImageData(SC_User* self) {
    PAL_Free(self->imageData);
    self->imageData = nullptr;
    self->imageDataLength = 0;
}

} // namespace

// Gives back the references and buffers the user holds; a new owning field needs its release here
// too. SC_Object_ImplDestroy comes last because the lines before it still read the object's
// fields.
static void SC_User_Destroy(SC_User* self) {
    SC_String_Release(self->login);
    SC_String_Release(self->identifier);
    SC_String_Release(self->email);
    SC_String_Release(self->nationality);
    SC_String_Release(self->dateOfBirth);
    SC_String_Release(self->lastActiveAt);
    releasePassword(self);
    SC_Money_Release(self->balance);
    SC_UserList_Release(self->buddyUsers);
    SC_Context_Release(self->context);
    SC_Context_Release(self->outdatedContext);
    SC_String_Release(self->deviceId);
    SC_UserDetails_Release(self->details);
    SC_Object_Release(self->lastActivity);
    for (SC_SocialCredentials* c : self->socialCredentials) SC_SocialCredentials_Release(c);
    SC_String_Release(self->imageUrl);
    freeImageData(self);
    SC_String_Release(self->imageMime);
    SC_Object_ImplDestroy(self);
}
SC_DEFINE_TYPE(User, SC_User_Destroy, SC_Object_ImplDescribe);

// Sets the fields whose start value is named here. Pointers not set here must start out null,
// since the setters and the destructor release whatever they find in them.
SC_Error_t SC_User_New(SC_User** out) {
    if (!out) return SC_INVALID_ARGUMENT;
    auto* self = static_cast<SC_User*>(SC_Object_Alloc(sizeof(SC_User)));
    if (!self) return SC_OUT_OF_MEMORY;
    SC_Object_Initialize(self);
    SC_OBJECT_SET_TYPE(self, User);
    self->gender = SC_USER_GENDER_UNKNOWN;
    self->skillValue = 0x7FFFFFFF;
    self->state = SC_USER_STATE_ANONYMOUS;
    self->imageSource = SC_USER_IMAGE_SOURCE_NONE;
    // The details are made before *out is written, so a caller never receives a user without them.
    if (SC_UserDetails_New(&self->details) != SC_OK) {
        SC_Object_ImplDestroy(self);
        return SC_OUT_OF_MEMORY;
    }
    SC_Object_CreationHook(self);
    *out = self;
    return SC_OK;
}

SC_User* SC_User_Retain(SC_User* user) { return static_cast<SC_User*>(SC_Object_Retain(user)); }
void SC_User_Release(SC_User* user) { SC_Object_Release(user); }

// ---------------------------------------------------------------------------------------------
// Getters

#define SC_USER_CHECKED_GETTER(Type, Name, member) \
    Type SC_User_Get##Name(SC_User* user) {       \
        SC_PARAM_CHECK(user != NULL);             \
        return user->member;                      \
    }
// Objects are returned without an added reference. A caller that keeps one past the next change of
// that field, or past the user's life, has to retain it.
SC_USER_CHECKED_GETTER(SC_String*, Login, login)
SC_USER_CHECKED_GETTER(SC_String*, Email, email)
SC_USER_CHECKED_GETTER(SC_String*, Nationality, nationality)
SC_USER_CHECKED_GETTER(int32_t, Gender, gender)
SC_USER_CHECKED_GETTER(SC_String*, DateOfBirth, dateOfBirth)
SC_USER_CHECKED_GETTER(int32_t, GamesCount, gamesCounter)
SC_USER_CHECKED_GETTER(int32_t, GlobalAchievementsCount, globalAchievementsCounter)
SC_USER_CHECKED_GETTER(int32_t, BuddiesCount, buddiesCounter)
SC_USER_CHECKED_GETTER(SC_String*, LastActiveAt, lastActiveAt)
SC_USER_CHECKED_GETTER(int32_t, SkillValue, skillValue)
SC_USER_CHECKED_GETTER(SC_UserList*, BuddyUsers, buddyUsers)
SC_USER_CHECKED_GETTER(SC_Context*, Context, context)
SC_USER_CHECKED_GETTER(SC_Context*, OutdatedContext, outdatedContext)
SC_USER_CHECKED_GETTER(SC_UserDetails*, Detail, details)
SC_USER_CHECKED_GETTER(SC_Activity*, LastActivity, lastActivity)
SC_USER_CHECKED_GETTER(SC_String*, ImageUrl, imageUrl)
#undef SC_USER_CHECKED_GETTER

SC_UserState_t SC_User_GetState(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    return static_cast<SC_UserState_t>(user->state);
}
SC_UserImageSource_t SC_User_GetImageSource(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    return static_cast<SC_UserImageSource_t>(user->imageSource);
}
// The getters from here to the credentials one read through user directly, so it must not be null.
SC_String* SC_User_GetIdentifier(SC_User* user) { return user->identifier; }
SC_String* SC_User_GetDeviceId(SC_User* user) { return user->deviceId; }
int32_t SC_User_GetContextVersion(SC_User* user) { return user->contextVersion; }
// Points into the user's own buffer, which the next image setter may free. The byte count comes
// from SC_User_GetImageDataLen.
const uint8_t* SC_User_GetImageData(SC_User* user) { return user->imageData; }
int32_t SC_User_GetImageDataLen(SC_User* user) { return user->imageDataLength; }
SC_String* SC_User_GetImageMime(SC_User* user) { return user->imageMime; }
SC_Bool SC_User_GetImageSendFlag(SC_User* user) { return user->imageSendFlag ? SC_TRUE : SC_FALSE; }
SC_SocialCredentials* SC_User_GetSocialCredentials(SC_User* user, int network) {
    // A network number outside the array yields null, the same answer as for a network with no
    // credentials stored.
    if (network < 0 || network >= SC_SOCIAL_NETWORK_COUNT) return nullptr;
    return user->socialCredentials[network];
}

// The balance is created on first request, so this getter can change the user. The result is null
// only if that creation fails, and the next call then tries again. The user keeps the reference.
SC_Money* SC_User_GetBalance(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    if (!user->balance && SC_Money_New(&user->balance, 0, nullptr) != SC_OK) user->balance = nullptr;
    return user->balance;
}

// Only deleted and suspended users are ruled out; anonymous, passive and pending ones still count
// as challengable.
SC_Bool SC_User_IsChallengable(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    return (user->state == SC_USER_STATE_DELETED || user->state == SC_USER_STATE_SUSPENDED) ? SC_FALSE : SC_TRUE;
}

// Identity is exact: a collation that finds two different logins "equal" must not make two
// players one.
static bool sameText(SC_String* a, SC_String* b) {
    return a == b || std::strcmp(SC_String_GetData(a), SC_String_GetData(b)) == 0;
}

// Identifiers decide whenever both users have one, so ids "1" and "2" differ even if both logins
// are "ann". Logins are compared only when at least one identifier is missing. With neither pair
// complete, two separate objects are never equal.
SC_Bool SC_User_Equals(SC_User* self, SC_User* other) {
    SC_PARAM_CHECK(self != NULL);
    if (!other) return SC_FALSE;
    if (self == other) return SC_TRUE;
    if (self->identifier && other->identifier) return sameText(self->identifier, other->identifier);
    if (self->login && other->login) return sameText(self->login, other->login);
    return SC_FALSE;
}

// ---------------------------------------------------------------------------------------------
// Setters

static SC_Error_t replaceText(SC_String** field, const char* text) {
    // The copy is made before the old string is released, so a failure keeps the old value and
    // text may even point into the string being replaced. A null text clears the field; that path
    // allocates nothing and cannot fail.
    SC_String* copy = nullptr;
    if (text && SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_String_Release(*field);
    *field = copy;
    return SC_OK;
}

#define SC_USER_TEXT_SETTER(Name, member)                          \
    SC_Error_t SC_User_Set##Name(SC_User* user, const char* text) { \
        if (!user) return SC_INVALID_ARGUMENT;                      \
        return replaceText(&user->member, text);                    \
    }
// For these setters null is a valid text and clears the field. Only a null user is an invalid
// argument.
SC_USER_TEXT_SETTER(Login, login)
SC_USER_TEXT_SETTER(Email, email)
SC_USER_TEXT_SETTER(Nationality, nationality)
SC_USER_TEXT_SETTER(DateOfBirth, dateOfBirth)
SC_USER_TEXT_SETTER(ImageUrl, imageUrl)
SC_USER_TEXT_SETTER(Identifier, identifier)
SC_USER_TEXT_SETTER(DeviceId, deviceId)
#undef SC_USER_TEXT_SETTER

SC_Error_t SC_User_SetPassword(SC_User* user, const char* text) {
    if (!user) return SC_INVALID_ARGUMENT;
    // Same order as replaceText, which is not used here because the old password must go through
    // releasePassword to be wiped. Copying first also matters when text is the old password's own
    // text, which the wipe would blank.
    SC_String* copy = nullptr;
    if (text && SC_String_New(&copy, text) != SC_OK) return SC_OUT_OF_MEMORY;
    releasePassword(user);
    user->password = copy;
    return SC_OK;
}

SC_Error_t SC_User_SetGender(SC_User* user, int32_t gender) {
    // The range test relies on the female constant being the lowest gender value and the unknown
    // one the highest. A new value has to lie between them.
    if (!user || gender < SC_USER_GENDER_FEMALE || gender > SC_USER_GENDER_UNKNOWN) return SC_INVALID_ARGUMENT;
    user->gender = gender;
    return SC_OK;
}

// Null is refused here; SC_User_ResetContext is the way to clear the context. The version is not
// touched, so a caller with a new one sets it separately.
SC_Error_t SC_User_SetContext(SC_User* user, SC_Context* context) {
    if (!user || !context) return SC_INVALID_ARGUMENT;
    // Retain comes before release in case both are the same object: releasing first could drop its
    // last reference and leave a dead pointer to store.
    SC_Context_Retain(context);
    SC_Context_Release(user->context);
    user->context = context;
    return SC_OK;
}

// The version goes back to 0 along with the context it belonged to. The outdated context is kept.
void SC_User_ResetContext(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    SC_Context_Release(user->context);
    user->context = nullptr;
    user->contextVersion = 0;
}

void SC_User_SetOutdatedContext(SC_User* user, SC_Context* context) {
    SC_PARAM_CHECK(user != NULL);
    SC_Context_Retain(context);
    SC_Context_Release(user->outdatedContext);
    user->outdatedContext = context;
}

void SC_User_SetContextVersion(SC_User* user, int32_t version) {
    SC_PARAM_CHECK(user != NULL);
    user->contextVersion = version;
}

// The user takes its own reference, so the caller still has to release the one it holds. Retaining
// first covers setting the balance the user already has.
void SC_User_SetBalance(SC_User* user, SC_Money* money) {
    SC_PARAM_CHECK(user != NULL);
    SC_Money_Retain(money);
    SC_Money_Release(user->balance);
    user->balance = money;
}

// The slot index is the network number, the same one the reading table and the writer use. A
// number out of range is ignored without a report.
void SC_User_SetSocialCredentials(SC_User* user, int network, SC_SocialCredentials* credentials) {
    SC_PARAM_CHECK(user != NULL);
    if (network < 0 || network >= SC_SOCIAL_NETWORK_COUNT) return;
    SC_SocialCredentials_Retain(credentials);
    SC_SocialCredentials_Release(user->socialCredentials[network]);
    user->socialCredentials[network] = credentials;
}

SC_Error_t SC_User_SetImageFromData(SC_User* user, const void* bytes, int32_t length, const char* mimeType) {
    if (!user || !bytes || length <= 0) return SC_INVALID_ARGUMENT;
    SC_String* mime = nullptr;
    // The type is copied before anything in the user changes, so running out of memory here or
    // below leaves the old image whole. A null mimeType is accepted and leaves the image without a
    // type.
    if (mimeType && SC_String_New(&mime, mimeType) != SC_OK) return SC_OUT_OF_MEMORY;
    // A call with the user's own buffer and no greater length keeps the block and just shortens
    // it: holding 100 bytes, passing the same pointer with 60 only sets the length to 60. A
    // pointer 10 bytes into the buffer does not match and is copied.
    if (bytes != user->imageData || length > user->imageDataLength) {
        // Copy first: the bytes may lie inside the buffer that is about to be freed.
        auto* copy = static_cast<uint8_t*>(PAL_Alloc(static_cast<size_t>(length)));
        if (!copy) {
            SC_String_Release(mime);
            return SC_OUT_OF_MEMORY;
        }
        std::memcpy(copy, bytes, static_cast<size_t>(length));
        freeImageData(user);
        user->imageData = copy;
    }
    // Clearing cannot fail, so the result needs no check. From here on no step can stop halfway,
    // and the fields change as one set.
    replaceText(&user->imageUrl, nullptr);
    user->imageDataLength = length;
    user->imageSource = SC_USER_IMAGE_SOURCE_SOCIAL;
    SC_String_Release(user->imageMime);
    user->imageMime = mime;
    user->imageSendFlag = 1;
    return SC_OK;
}

// The image will come from the named service, so the stored bytes and URL are dropped and only the
// source name is sent. The range test relies on the source constants running from Facebook to
// MySpace without a gap.
SC_Error_t SC_User_SetImageFromExternalService(SC_User* user, int32_t source) {
    if (!user || source < SC_USER_IMAGE_SOURCE_FACEBOOK || source > SC_USER_IMAGE_SOURCE_MYSPACE)
        return SC_INVALID_ARGUMENT;
    replaceText(&user->imageUrl, nullptr);
    freeImageData(user);
    user->imageSource = source;
    user->imageSendFlag = 1;
    return SC_OK;
}

void SC_User_ResetImage(SC_User* user) {
    SC_PARAM_CHECK(user != NULL);
    replaceText(&user->imageUrl, nullptr);
    freeImageData(user);
    user->imageSource = SC_USER_IMAGE_SOURCE_NONE;
    // The flag is raised for a removed image too. Without it the writer would leave "image" out,
    // and the removal would never be sent.
    user->imageSendFlag = 1;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// These numbers only link a table row to its case in setValue. Rows with another handler use the
// same slot in their own way, for instance as a network number, and never reach that switch.
enum Field {
    kId,
    kState,
    kGender,
    kLogin,
    kEmail,
    kDateOfBirth,
    kGamesCounter,
    kBuddiesCounter,
    kGlobalAchievementsCounter,
    kLastActiveAt,
    kDeviceId,
    kNationality,
    kSkillValue,
    kChallengesLost,
    kChallengesWon,
    kWinningProbability,
    kImageSource,
    kImageUrl,
};

// The position found here is stored as the user's state, so the order has to follow the
// SC_USER_STATE constants: "pending" is stored as 4.
const char* const kStates[] = {"anonymous", "active", "deleted", "passive", "pending", "suspended"};
// Used in both directions: reading stores the position and writing looks the name up by it, so
// "twitter" is stored as 2 and written from entry 2. The order has to follow the
// SC_USER_IMAGE_SOURCE constants.
const char* const kImageSources[] = {"social", "facebook", "twitter", "myspace"};

// The match is exact, including case. The caller passes the table's length, so it has to change
// when a name is added.
int indexOf(const char* const* table, int count, const char* text) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(table[i], text) == 0) return i;
    return -1;
}

// Shared handler for the plain values in all three tables. What value points to depends on the
// type in the row: characters, an int32_t or a double. A row whose type does not fit its case here
// would be read wrongly.
SC_Error_t setValue(void* target, int field, const void* value) {
    auto* user = static_cast<SC_User*>(target);
    auto text = static_cast<const char*>(value);
    // A lambda, so that the pointer is read as a number only in the integer cases and not when it
    // holds text.
    auto integer = [&] { return *static_cast<const int32_t*>(value); };
    SC_Error_t error = SC_OK;
    switch (field) {
    case kId: error = replaceText(&user->identifier, text); break;
    case kState: {
        int state = indexOf(kStates, 6, text);
        // An unknown state stops the whole read, since no stored value could stand for it.
        if (state < 0) {
            PAL_LOG_ERROR(kSource, "User error - unknown account state");
            return SC_PARSE_ERROR;
        }
        user->state = state;
        break;
    }
    case kGender:
        // Unlike state, an unrecognised gender is no error and becomes unknown, which the writer
        // then leaves out.
        user->gender = std::strcmp(text, "m") == 0   ? SC_USER_GENDER_MALE
                       : std::strcmp(text, "f") == 0 ? SC_USER_GENDER_FEMALE
                                                     : SC_USER_GENDER_UNKNOWN;
        break;
    case kLogin: error = replaceText(&user->login, text); break;
    case kEmail: error = replaceText(&user->email, text); break;
    case kDateOfBirth: error = replaceText(&user->dateOfBirth, text); break;
    case kGamesCounter: user->gamesCounter = integer(); break;
    case kBuddiesCounter: user->buddiesCounter = integer(); break;
    case kGlobalAchievementsCounter: user->globalAchievementsCounter = integer(); break;
    case kLastActiveAt: error = replaceText(&user->lastActiveAt, text); break;
    case kDeviceId: error = replaceText(&user->deviceId, text); break;
    case kNationality: error = replaceText(&user->nationality, text); break;
    case kSkillValue: user->skillValue = integer(); break;
    case kChallengesLost: user->details->challengesLost = integer(); break;
    case kChallengesWon: user->details->challengesWon = integer(); break;
    case kWinningProbability: user->details->winningProbability = *static_cast<const double*>(value); break;
    case kImageSource: {
        int source = indexOf(kImageSources, 4, text);
        // Checked before storing, because the writer later uses this number as an index into the
        // same table.
        if (source < 0) {
            PAL_LOG_ERROR(kSource, "User error - unknown image source");
            return SC_PARSE_ERROR;
        }
        user->imageSource = source;
        break;
    }
    case kImageUrl: error = replaceText(&user->imageUrl, text); break;
    default: return SC_PARSE_ERROR;
    }
    return error;
}

// Always starts from a fresh object, so nothing from earlier credentials for this network survives
// into the new ones. The row's number is the network.
SC_Error_t readCredentials(void* target, int network, SC_JSONParser* parser) {
    auto* user = static_cast<SC_User*>(target);
    SC_SocialCredentials* credentials = nullptr;
    if (SC_SocialCredentials_New(&credentials) != SC_OK) return SC_OUT_OF_MEMORY;
    SC_SocialCredentials_MarkAsReceivedFromServer(credentials);
    SC_User_SetSocialCredentials(user, network, credentials);
    // The user's slot took its own reference, so dropping this one leaves the object alive while
    // the parser fills it.
    SC_SocialCredentials_Release(credentials);
    return SC_SocialCredentials_StartParsing(credentials, parser);
}

// Replaces the balance rather than refilling it, so code that retained the old object does not see
// it change during the read.
SC_Error_t readBalance(void* target, int, SC_JSONParser* parser) {
    auto* user = static_cast<SC_User*>(target);
    SC_Money_Release(user->balance);
    // Cleared at once, so the field does not keep the released pointer if creating the new object
    // fails.
    user->balance = nullptr;
    if (SC_Money_New(&user->balance, 0, nullptr) != SC_OK) {
        user->balance = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Money_StartParsing(user->balance, parser);
}

// Works like readBalance: the old activity is dropped first, so a failed creation leaves the user
// with none.
SC_Error_t readLastActivity(void* target, int, SC_JSONParser* parser) {
    auto* user = static_cast<SC_User*>(target);
    SC_Activity_Release(user->lastActivity);
    user->lastActivity = nullptr;
    if (SC_Activity_New(&user->lastActivity) != SC_OK) {
        user->lastActivity = nullptr;
        return SC_OUT_OF_MEMORY;
    }
    return SC_Activity_StartParsing(user->lastActivity, parser);
}

// Buddy list reader: an array of user objects, each read with the whole user table (its own
// buddies too, as deep as the reply's nesting limit lets them go).
enum { kBuddiesBefore = 0, kBuddiesInArray = 1, kBuddiesDone = 2 };
// Declared ahead because the table and the buddy reader need each other: the table names
// readBuddies, whose scope handler opens a binding on the table.
extern const SC_JSONField userObjectFields[];

// Steps through before, in array and done. The step is kept in the user being read, so a buddy
// with buddies of its own tracks its list separately from the outer one.
SC_Error_t onBuddiesScope(SC_JSONParser* parser, void* context, int event, int level) {
    auto* user = static_cast<SC_User*>(context);
    if (user->buddiesParseState == kBuddiesBefore) {
        // The value must be an array opening at this delegate's outermost level. The old list is
        // replaced only once that is seen.
        if (event != SC_JSON_ARRAY_BEGIN || level != 0) return SC_PARSE_ERROR;
        SC_UserList_Release(user->buddyUsers);
        user->buddyUsers = nullptr;
        if (SC_UserList_New(&user->buddyUsers, 10, 5) != SC_OK) {
            user->buddyUsers = nullptr;
            return SC_OUT_OF_MEMORY;
        }
        user->buddiesParseState = kBuddiesInArray;
        return SC_OK;
    }
    if (user->buddiesParseState != kBuddiesInArray) return SC_PARSE_ERROR;
    if (event == SC_JSON_OBJECT_BEGIN) {
        SC_User* buddy = nullptr;
        if (SC_User_New(&buddy) != SC_OK) return SC_OUT_OF_MEMORY;
        // The buddy joins the list before its fields are read, so the list keeps it alive during
        // the read. If the read fails midway, a partly filled buddy stays in the list.
        SC_Error_t error = SC_UserList_Append(user->buddyUsers, buddy);
        SC_User_Release(buddy); // the list holds it
        if (error != SC_OK) return error;
        SC_JSONObjectBinding* binding = nullptr;
        // This handler has already received the object's opening event, so the binding is told
        // that it starts inside. SC_User_StartParsing leaves that flag out because its binding is
        // still to meet the opening.
        return SC_JSONObjectBinding_New(&binding, buddy, parser, userObjectFields,
                                        SC_JSON_BINDING_DELETE_ON_POP | SC_JSON_BINDING_STARTS_INSIDE);
    }
    if (event == SC_JSON_ARRAY_END) {
        user->buddiesParseState = kBuddiesDone;
        // Takes this handler off the parser, so the delegate beneath it goes on with the keys
        // after "buddies".
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    return SC_PARSE_ERROR;
}

// Only the scope handler is set, because the array's own level holds nothing but objects. Each
// buddy's values go to the binding opened for that buddy.
const SC_JSONParserDelegate kBuddiesDelegate = {onBuddiesScope, nullptr, nullptr, nullptr,
                                                nullptr,        nullptr, nullptr, nullptr};

SC_Error_t readBuddies(void* target, int, SC_JSONParser* parser) {
    auto* user = static_cast<SC_User*>(target);
    // Reset for each read, or a user parsed a second time would still be at done and refuse its
    // list.
    user->buddiesParseState = kBuddiesBefore;
    return SC_JSONParser_PushDelegate(parser, &kBuddiesDelegate, user);
}

// Nested table for the "skill" object. Its handler gets the same user as target, so the value
// lands directly in the user.
const SC_JSONField skillFields[] = {
    {"value", kSkillValue, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, setValue},
    {"deviation", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const SC_JSONField imageFields[] = {
    {"source", kImageSource, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"url", kImageUrl, 0, SC_JSON_TYPE_STRING, setValue},
    {nullptr, 0, 0, 0, nullptr},
};

// Maps each JSON key to its handler. Only "id" is mandatory at this level. The two nullable rows,
// email and date of birth, both end in replaceText, which accepts null; state and gender are
// compared as text and could not. Rows marked skip name keys whose values are not stored. The null
// key ends the table.
const SC_JSONField userObjectFields[] = {
    {"id", kId, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, setValue},
    {"state", kState, 0, SC_JSON_TYPE_STRING, setValue},
    {"gender", kGender, 0, SC_JSON_TYPE_STRING, setValue},
    {"login", kLogin, 0, SC_JSON_TYPE_STRING, setValue},
    {"email", kEmail, SC_JSON_FIELD_NULLABLE, SC_JSON_TYPE_STRING, setValue},
    {"date_of_birth", kDateOfBirth, SC_JSON_FIELD_NULLABLE, SC_JSON_TYPE_STRING, setValue},
    {"games_counter", kGamesCounter, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"buddies_counter", kBuddiesCounter, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"global_achievements_counter", kGlobalAchievementsCounter, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"last_active_at", kLastActiveAt, 0, SC_JSON_TYPE_STRING, setValue},
    {"device_id", kDeviceId, 0, SC_JSON_TYPE_STRING, setValue},
    {"nationality", kNationality, 0, SC_JSON_TYPE_STRING, setValue},
    {"facebook", SC_SOCIAL_NETWORK_FACEBOOK, 0, SC_JSON_TYPE_CUSTOM, readCredentials},
    {"myspace", SC_SOCIAL_NETWORK_MYSPACE, 0, SC_JSON_TYPE_CUSTOM, readCredentials},
    {"twitter", SC_SOCIAL_NETWORK_TWITTER, 0, SC_JSON_TYPE_CUSTOM, readCredentials},
    {"skill", 0, 0, SC_JSON_TYPE_OBJECT, skillFields},
    {"balance", 0, 0, SC_JSON_TYPE_CUSTOM, readBalance},
    {"buddies", 0, 0, SC_JSON_TYPE_CUSTOM, readBuddies},
    {"last_activity", 0, 0, SC_JSON_TYPE_CUSTOM, readLastActivity},
    {"challenges_lost", kChallengesLost, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"challenges_won", kChallengesWon, 0, SC_JSON_TYPE_INTEGER, setValue},
    {"winning_probability", kWinningProbability, 0, SC_JSON_TYPE_FLOAT, setValue},
    {"image", 0, 0, SC_JSON_TYPE_OBJECT, imageFields},
    {"challenges_contender_count", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"challenges_contestant_count", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"avatar", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"high_score", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"scores_count", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"challenges_count", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"agility", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"knowledge", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {"strategy", 0, SC_JSON_FIELD_SKIP, 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

} // namespace

// Apart from the two image fields reset here, values the reply does not mention stay as they were.
// The call only sets up the binding; the fields fill in as the parser runs.
SC_Error_t SC_User_StartParsing(SC_User* user, SC_JSONParser* parser) {
    if (!user || !parser) return SC_INVALID_ARGUMENT;
    // An image that came from a reply is not to be sent back, so only a setter called after the
    // read raises the flag again.
    user->imageSendFlag = 0;
    user->imageSource = SC_USER_IMAGE_SOURCE_NONE;
    SC_JSONObjectBinding* binding = nullptr;
    return SC_JSONObjectBinding_New(&binding, user, parser, userObjectFields, SC_JSON_BINDING_DELETE_ON_POP);
}

// ---------------------------------------------------------------------------------------------
// Writing

// Writes "image" for the image the user is to send.
static SC_Error_t writeImage(SC_User* user, SC_JSONBuilder* builder) {
    SC_Error_t error = SC_JSONBuilder_AddKey(builder, "image");
    if (error == SC_OK) error = SC_JSONBuilder_StartObject(builder);
    if (error != SC_OK) return error;
    switch (user->imageSource) {
    case SC_USER_IMAGE_SOURCE_SOCIAL: {
        error = SC_JSONBuilder_AddString(builder, "source", "social");
        if (error == SC_OK && user->imageMime) error = SC_JSONBuilder_AddScString(builder, "mime_type", user->imageMime);
        if (error != SC_OK) return error;
        // Without image bytes the length is 0, so the block below holds just the terminator.
        size_t length = user->imageData && user->imageDataLength > 0 ? static_cast<size_t>(user->imageDataLength) : 0;
        auto* text = static_cast<char*>(PAL_Alloc(PAL_BASE64_LENGTH(length) + 1));
        if (!text) return SC_OUT_OF_MEMORY;
        PAL_Base64Encode(user->imageData, text, length);
        // The text is ended by hand, in the extra byte allocated above, because AddString takes no
        // length.
        text[PAL_BASE64_LENGTH(length)] = '\0';
        error = SC_JSONBuilder_AddString(builder, "data", text);
        PAL_Free(text);
        break;
    }
    case SC_USER_IMAGE_SOURCE_FACEBOOK:
    case SC_USER_IMAGE_SOURCE_TWITTER:
    case SC_USER_IMAGE_SOURCE_MYSPACE:
        error = SC_JSONBuilder_AddString(builder, "source", kImageSources[user->imageSource]);
        break;
    default:
        // No image is written as an empty source, which is how a reset made by SC_User_ResetImage
        // reaches the reply's receiver.
        error = SC_JSONBuilder_AddString(builder, "source", "");
        break;
    }
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
    return error;
}

// Each step runs only while error is still SC_OK, so the first failure skips the rest and is what
// the caller gets. The builder then holds an unfinished object. State, counters, skill, balance
// and buddies are read from replies but not written here.
SC_Error_t SC_User_ToJson(SC_User* user, SC_JSONBuilder* builder) {
    if (!user || !builder) return SC_INVALID_ARGUMENT;
    SC_Error_t error = SC_JSONBuilder_StartObject(builder);
    struct {
        const char* key;
        SC_String* value;
    } texts[] = {{"id", user->identifier},
                 {"login", user->login},
                 {"email", user->email},
                 {"nationality", user->nationality},
                 {"device_id", user->deviceId}};
    // Unset fields are left out rather than written as null, so a partly filled user yields only
    // what it has.
    for (const auto& t : texts)
        if (error == SC_OK && t.value) error = SC_JSONBuilder_AddScString(builder, t.key, t.value);
    // Unknown is excluded first, so whatever is not male at this point is female.
    if (error == SC_OK && user->gender != SC_USER_GENDER_UNKNOWN)
        error = SC_JSONBuilder_AddString(builder, "gender", user->gender == SC_USER_GENDER_MALE ? "m" : "f");
    if (error == SC_OK && user->password) {
        // Both keys carry the same stored string. The reading table has no password row, so this
        // value can only come from SC_User_SetPassword.
        error = SC_JSONBuilder_AddScString(builder, "password", user->password);
        if (error == SC_OK) error = SC_JSONBuilder_AddScString(builder, "password_confirmation", user->password);
    }
    for (int network = 0; network < SC_SOCIAL_NETWORK_COUNT && error == SC_OK; ++network) {
        SC_SocialCredentials* credentials = user->socialCredentials[network];
        if (!credentials) continue;
        // The network's name becomes the key and the credentials write the value. Networks with an
        // empty slot were skipped above, so no key is left without its value.
        error = SC_JSONBuilder_AddKey(builder, SC_SocialNetwork_GetName(network));
        if (error == SC_OK) error = SC_SocialCredentials_ToJson(credentials, builder);
    }
    // Writing does not lower the flag, so the image goes into each later write as well, until a
    // reply is parsed into this user.
    if (error == SC_OK && user->imageSendFlag) error = writeImage(user, builder);
    if (error == SC_OK) error = SC_JSONBuilder_CloseObject(builder);
    return error;
}
