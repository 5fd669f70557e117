// User: one player of the service (the session user, a buddy, an opponent, a score's owner),
// with its challenge statistics and the user list.
#pragma once

#include "sc_context.h"
#include "sc_json.h"
#include "sc_money.h"
#include "sc_object.h"
#include "sc_social_credentials.h"

struct SC_Activity;

enum {
    SC_USER_GENDER_FEMALE = 0,
    SC_USER_GENDER_MALE = 1,
    SC_USER_GENDER_UNKNOWN = 2,
};

typedef enum SC_UserState_tag {
    SC_USER_STATE_ANONYMOUS = 0,
    SC_USER_STATE_ACTIVE = 1,
    SC_USER_STATE_DELETED = 2,
    SC_USER_STATE_PASSIVE = 3,
    SC_USER_STATE_PENDING = 4,
    SC_USER_STATE_SUSPENDED = 5,
} SC_UserState_t;

typedef enum SC_UserImageSource_tag {
    SC_USER_IMAGE_SOURCE_SOCIAL = 0, // own image data
    SC_USER_IMAGE_SOURCE_FACEBOOK = 1,
    SC_USER_IMAGE_SOURCE_TWITTER = 2,
    SC_USER_IMAGE_SOURCE_MYSPACE = 3,
    SC_USER_IMAGE_SOURCE_NONE = 4,
} SC_UserImageSource_t;

typedef struct SC_UserDetails {
    SC_Object header;
    int32_t challengesWon;
    int32_t challengesLost;
    double winningProbability;
} SC_UserDetails;
SC_DECLARE_TYPE(UserDetails);

SC_Error_t SC_UserDetails_New(SC_UserDetails** out);
SC_UserDetails* SC_UserDetails_Retain(SC_UserDetails* details);
void SC_UserDetails_Release(SC_UserDetails* details);
void SC_UserDetails_SetChallengesWon(SC_UserDetails* details, int32_t value);
void SC_UserDetails_SetChallengesLost(SC_UserDetails* details, int32_t value);
void SC_UserDetails_SetWinningProbability(SC_UserDetails* details, double value);
int32_t SC_UserDetails_GetChallengesWon(SC_UserDetails* details);
int32_t SC_UserDetails_GetChallengesLost(SC_UserDetails* details);
double SC_UserDetails_GetWinningProbability(SC_UserDetails* details);

typedef struct SC_User {
    SC_Object header;
    SC_String* login;
    SC_String* identifier;
    SC_String* email;
    SC_String* nationality;
    int32_t gender;
    SC_String* dateOfBirth;
    int32_t gamesCounter;
    int32_t globalAchievementsCounter;
    int32_t buddiesCounter;
    SC_String* lastActiveAt;
    SC_String* password; // only set locally; never read from the service
    int32_t skillValue;
    int32_t state;
    SC_Money* balance;
    SC_UserList* buddyUsers;
    SC_Context* context;
    SC_Context* outdatedContext;
    int32_t contextVersion;
    int32_t buddiesParseState;
    SC_String* deviceId;
    SC_UserDetails* details;
    SC_Activity* lastActivity;
    SC_SocialCredentials* socialCredentials[SC_SOCIAL_NETWORK_COUNT];
    SC_String* imageUrl;
    int32_t imageSource;
    uint8_t* imageData;
    int32_t imageDataLength;
    SC_String* imageMime;
    uint8_t imageSendFlag;
} SC_User;
SC_DECLARE_TYPE(User);

SC_Error_t SC_User_New(SC_User** out);
SC_User* SC_User_Retain(SC_User* user);
void SC_User_Release(SC_User* user);

// Borrowed references.
SC_String* SC_User_GetIdentifier(SC_User* user);
SC_String* SC_User_GetLogin(SC_User* user);
SC_String* SC_User_GetEmail(SC_User* user);
SC_String* SC_User_GetNationality(SC_User* user);
int32_t SC_User_GetGender(SC_User* user);
SC_String* SC_User_GetDateOfBirth(SC_User* user);
int32_t SC_User_GetGamesCount(SC_User* user);
int32_t SC_User_GetGlobalAchievementsCount(SC_User* user);
int32_t SC_User_GetBuddiesCount(SC_User* user);
SC_String* SC_User_GetLastActiveAt(SC_User* user);
int32_t SC_User_GetSkillValue(SC_User* user);
SC_UserState_t SC_User_GetState(SC_User* user);
SC_UserList* SC_User_GetBuddyUsers(SC_User* user);
SC_Context* SC_User_GetContext(SC_User* user);
SC_Context* SC_User_GetOutdatedContext(SC_User* user);
int32_t SC_User_GetContextVersion(SC_User* user);
SC_String* SC_User_GetDeviceId(SC_User* user);
SC_UserDetails* SC_User_GetDetail(SC_User* user);
SC_Activity* SC_User_GetLastActivity(SC_User* user);
SC_String* SC_User_GetImageUrl(SC_User* user);
SC_UserImageSource_t SC_User_GetImageSource(SC_User* user);
const uint8_t* SC_User_GetImageData(SC_User* user);
int32_t SC_User_GetImageDataLen(SC_User* user);
SC_String* SC_User_GetImageMime(SC_User* user);
SC_Bool SC_User_GetImageSendFlag(SC_User* user);
SC_SocialCredentials* SC_User_GetSocialCredentials(SC_User* user, int network); // null outside 0-2
// The balance; a user without one gets (and keeps) a zero money in the default currency.
SC_Money* SC_User_GetBalance(SC_User* user);
SC_Bool SC_User_IsChallengable(SC_User* user);
// Identifiers decide when both users have one, else logins when both have one; texts are
// compared byte for byte.
SC_Bool SC_User_Equals(SC_User* self, SC_User* other);

// Text setters copy the text; null clears the field. A failed copy keeps the old value.
SC_Error_t SC_User_SetLogin(SC_User* user, const char* text);
SC_Error_t SC_User_SetEmail(SC_User* user, const char* text);
SC_Error_t SC_User_SetNationality(SC_User* user, const char* text);
SC_Error_t SC_User_SetDateOfBirth(SC_User* user, const char* text);
SC_Error_t SC_User_SetPassword(SC_User* user, const char* text);
SC_Error_t SC_User_SetImageUrl(SC_User* user, const char* text);
SC_Error_t SC_User_SetIdentifier(SC_User* user, const char* text);
SC_Error_t SC_User_SetDeviceId(SC_User* user, const char* text);

SC_Error_t SC_User_SetGender(SC_User* user, int32_t gender); // 0-2
SC_Error_t SC_User_SetContext(SC_User* user, SC_Context* context);
void SC_User_ResetContext(SC_User* user); // no context, version 0
void SC_User_SetOutdatedContext(SC_User* user, SC_Context* context);
void SC_User_SetContextVersion(SC_User* user, int32_t version);
void SC_User_SetBalance(SC_User* user, SC_Money* money);
void SC_User_SetSocialCredentials(SC_User* user, int network, SC_SocialCredentials* credentials);
// Own image bytes (copied) with their MIME type; marks the image to be sent.
SC_Error_t SC_User_SetImageFromData(SC_User* user, const void* bytes, int32_t length, const char* mimeType);
// The image of a social network (1-3); marks the image to be sent.
SC_Error_t SC_User_SetImageFromExternalService(SC_User* user, int32_t source);
// No image; the next update tells the service to remove it.
void SC_User_ResetImage(SC_User* user);

// The next JSON object fills the user in place.
SC_Error_t SC_User_StartParsing(SC_User* user, SC_JSONParser* parser);
SC_Error_t SC_User_ToJson(SC_User* user, SC_JSONBuilder* builder);
