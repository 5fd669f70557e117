// The player's profile: the service login and e-mail address, edited through the text entry and
// saved to the service, the outcome shown in a message box.
#pragma once

#include <dirent.h>

#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "SocialObserver.h"
#include "TextFieldListener.h"

class TextFieldLabel;

class SocialProfileLayer : public cocos2d::CCLayer, public SocialObserver, public TextFieldListener {
public:
    static constexpr int kLoginTag = 55;
    static constexpr int kEmailTag = 54;
    static constexpr int kMaxLength = 40;

    SocialProfileLayer();
    ~SocialProfileLayer() override;
    bool init() override;

    void userClicked(cocos2d::CCObject* sender);
    void emailClicked(cocos2d::CCObject* sender);
    // Ignored until the profile has arrived (saving earlier would blank the player's data).
    void saveClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);

    void loadedProfile(const char* login, const char* email) override;
    void savedProfile(unsigned status, SC_UserValidationError errors) override;
    void editComplete(const char* text, int tag) override;
    void editCanceled(int tag) override;

    // The message a save result shows.
    static const char* messageForSave(unsigned status, SC_UserValidationError errors);

    cocos2d::CCLabelTTF* getLoginLabel() const { return loginLabel; }
    cocos2d::CCLabelTTF* getEmailLabel() const { return emailLabel; }
    cocos2d::CCSprite* getSpinner() const { return spinner; }
    TextFieldLabel* getTextEntry() const { return textEntry; }

private:
    void startSpinner();
    void stopSpinner();
    void openEntry(const char* text, int tag);
    void closeEntry();

    cocos2d::CCSprite* spinner;
    cocos2d::CCLabelTTF* emailLabel;
    cocos2d::CCLabelTTF* loginLabel;
    TextFieldLabel* textEntry;  // owned; on the layer only while an edit is open
    bool profileLoaded;
    bool saving;
};

class SocialProfileScene : public cocos2d::CCScene {
public:
    bool init() override;
};

// A screen for choosing a profile picture from a folder: the menu backdrop, a back button that
// closes it and the spinner. Nothing opens it yet; the folder is not read.
class ImagePickerLayer : public cocos2d::CCLayer {
public:
    bool initWithPath(const char* path);
    void backButtonClicked(cocos2d::CCObject* sender);
};

// Folder-entry filter for the picker's listing: 1 for a name ending in ".png", ".jpg" or ".jpeg"
// (the part from the last dot), 0 for ".", "..", names without a dot and any other ending.
int file_select(const struct dirent* entry);
