/*
 * Shows the player's login and email, lets both be edited and sends them to the service. The two
 * labels are the working copy: loadedProfile fills them, editComplete changes them and saveClicked
 * reads them back. A single text entry serves both fields, told apart by its tag, and having a
 * parent means that it is open. Editing and saving stay blocked until loadedProfile has run, and
 * again from saveClicked until savedProfile. A plain picker page and a file name filter for images
 * follow at the end.
 */
#include "SocialProfileScene.h"

#include <cstring>

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCSpriteBatchNode.h"
#include "DataController.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "ScreenLayer.h"
#include "SocialScene.h"
#include "TextFieldLabel.h"

using namespace cocos2d;

namespace {
// Also the mark for "no address": emailClicked and saveClicked compare the label with this text
// and treat a match as empty, so display and comparison must share it.
const char* kEmailPlaceholder = "Your email address";

// The loading spinner: frame "Loader.png" turning 36 degrees every 0.3 s.
void spin(CCSprite* spinner) {
    // Stopping first leaves a single rotation on the sprite when it is started again, as
    // startSpinner does.
    spinner->stopAllActions();
    spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
}
}  // namespace

bool SocialProfileScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<SocialProfileLayer>(this);
    return true;
}

SocialProfileLayer::SocialProfileLayer()
    : spinner(nullptr), emailLabel(nullptr), loginLabel(nullptr), textEntry(nullptr), profileLoaded(false), saving(false) {}

// Between entries the text entry has no parent, so the reference from new is what keeps it alive.
// The labels and the spinner belong to the layer as children.
SocialProfileLayer::~SocialProfileLayer() {
    if (textEntry) textEntry->release();
}

bool SocialProfileLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = screens::winSize();
    if (CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png")) addChild(batch);
    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialProfileLayer::backButtonClicked));
    float backW = back ? back->getContentSizeScaled().width : 0;
    float backH = back ? back->getContentSizeScaled().height : 0;
    CCPoint backPos = back ? back->getPosition() : ccp(10, win.height - 10);
    if (CCLabelBMFont* title = screens::label("Profile")) {
        title->setScale(0.92f);
        title->setAnchorPoint(ccp(0, 0.5f));
        title->setPosition(ccp(backW + 20, backPos.y - backH / 2));
        addChild(title);
    }
    float fontSize = 40 * DataController::getAbsoluteScaleFactor();
    MenuItemSprite* save = screens::addButton(this, CCSprite::spriteWithFile("button-save.png"), this,
                                              menu_selector(SocialProfileLayer::saveClicked), ccp(1, 0.5f),
                                              ccp(0.8f * win.width, 0.2f * win.height));
    float saveH = save ? save->getContentSizeScaled().height : 0;
    // The rows are stacked upwards from save. With a height of 320, a save button of 40 and edit
    // buttons of 30, save sits at y 64, email at 64 + 60 = 124 and login at 124 + 45 = 169. A
    // button that couldn't be made counts as size 0.
    CCPoint emailEditPos = ccp(0.8f * win.width, 0.2f * win.height + 1.5f * saveH);
    MenuItemSprite* emailEdit = screens::addButton(this, CCSprite::spriteWithFile("button-edit.png"), this,
                                                   menu_selector(SocialProfileLayer::emailClicked), ccp(1, 0.5f), emailEditPos);
    float editW = emailEdit ? emailEdit->getContentSizeScaled().width : 0;
    float editH = emailEdit ? emailEdit->getContentSizeScaled().height : 0;
    emailLabel = CCLabelTTF::labelWithString(kEmailPlaceholder, "Arial", fontSize);
    if (emailLabel) {
        emailLabel->setAnchorPoint(ccp(1, 0.5f));
        emailLabel->setPosition(ccp(emailEditPos.x - 1.05f * editW, emailEditPos.y));
        // Hidden until the profile arrives, so that the placeholder doesn't claim a missing
        // address while loading.
        emailLabel->setIsVisible(false);
        addChild(emailLabel);
    }
    CCPoint loginEditPos = ccp(0.8f * win.width, emailEditPos.y + 1.5f * editH);
    MenuItemSprite* loginEdit = screens::addButton(this, CCSprite::spriteWithFile("button-edit.png"), this,
                                                   menu_selector(SocialProfileLayer::userClicked), ccp(1, 0.5f), loginEditPos);
    float loginEditW = loginEdit ? loginEdit->getContentSizeScaled().width : 0;
    loginLabel = CCLabelTTF::labelWithString("", "Arial", fontSize);
    if (loginLabel) {
        loginLabel->setAnchorPoint(ccp(1, 0.5f));
        loginLabel->setPosition(ccp(loginEditPos.x - 1.05f * loginEditW, loginEditPos.y));
        addChild(loginLabel);
    }
    spinner = screens::addFrame(this, "Loader.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2));
    if (spinner) spin(spinner);

    textEntry = new TextFieldLabel();
    if (!textEntry->initWithListener(this)) {
        textEntry->release();
        textEntry = nullptr;
    }
    // Asked last, so that the labels and the spinner exist whenever loadedProfile is called.
    AchievementInterface::instance()->loadProfile();
    return true;
}

void SocialProfileLayer::startSpinner() {
    if (!spinner) return;
    spinner->setIsVisible(true);
    spin(spinner);
}

void SocialProfileLayer::stopSpinner() {
    if (!spinner) return;
    spinner->stopAllActions();
    spinner->setIsVisible(false);
}

// An empty or null email shows the placeholder, a null login an empty text. Setting profileLoaded
// is what opens editing and saving.
void SocialProfileLayer::loadedProfile(const char* login, const char* email) {
    if (emailLabel) {
        emailLabel->setString(email && email[0] ? email : kEmailPlaceholder);
        emailLabel->setIsVisible(true);
    }
    if (loginLabel) loginLabel->setString(login ? login : "");
    stopSpinner();
    profileLoaded = true;
}

void SocialProfileLayer::openEntry(const char* text, int tag) {
    // One entry at a time (two edit buttons pressed together), and none before the profile came.
    if (!textEntry || textEntry->getParent() || !profileLoaded || saving) return;
    // From here until closeEntry the entry has a parent, which is what blocks a second entry and a
    // save.
    addChild(textEntry);
    textEntry->showWithString(text, tag, 0, kMaxLength);
}

// Removed without cleanup, as the same object is added again for the next edit.
void SocialProfileLayer::closeEntry() {
    if (textEntry && textEntry->getParent() == this) removeChild(textEntry, false);
}

void SocialProfileLayer::userClicked(CCObject*) { openEntry(loginLabel ? loginLabel->getString() : "", kLoginTag); }

void SocialProfileLayer::emailClicked(CCObject*) {
    const char* text = emailLabel ? emailLabel->getString() : "";
    openEntry(strcmp(text, kEmailPlaceholder) == 0 ? "" : text, kEmailTag);
}

// Any tag other than kEmailTag goes to the login. An email edited to nothing leaves the label
// blank instead of restoring the placeholder, and saveClicked then sends an empty text.
void SocialProfileLayer::editComplete(const char* text, int tag) {
    CCLabelTTF* target = tag == kEmailTag ? emailLabel : loginLabel;
    if (target) target->setString(text ? text : "");
    closeEntry();
}

void SocialProfileLayer::editCanceled(int) { closeEntry(); }

void SocialProfileLayer::saveClicked(CCObject*) {
    // An open entry blocks saving because its text reaches the label only in editComplete.
    if (!profileLoaded || saving || (textEntry && textEntry->getParent())) return;
    std::string login = loginLabel ? loginLabel->getString() : "";
    std::string email = emailLabel ? emailLabel->getString() : "";
    if (email == kEmailPlaceholder) email.clear();
    // Set before the request: if savedProfile came inside the call, setting it afterwards would
    // block the screen for good.
    saving = true;
    startSpinner();
    AchievementInterface::instance()->saveProfile(login.c_str(), email.c_str(), nullptr);
}

// The bits count only with status 300, and the table's order decides which single reason is shown.
// Errors 3 (bits 1 and 2) reports the address as in use, errors 6 (bits 2 and 4) the user name as
// taken. Status 300 with none of these bits falls through to the general text.
const char* SocialProfileLayer::messageForSave(unsigned status, SC_UserValidationError errors) {
    if (status == 0) return "Your profile has been updated";
    if (status == 300) {
        static const struct {
            int bit;
            const char* text;
        } kReasons[] = {
            {4, "The user name you chose is already taken"},
            {1, "The email address you entered is already in use"},
            {2, "The email address you entered is not valid"},
            {8, "The user name you chose is not valid"},
            {16, "The user name you chose is too short"},
        };
        for (const auto& reason : kReasons)
            if (errors & reason.bit) return reason.text;
    }
    return "An error occurred while trying to saving your profile";
}

// Success and failure both unlock the screen. The labels keep their texts, so a refused value can
// be corrected and sent again.
void SocialProfileLayer::savedProfile(unsigned status, SC_UserValidationError errors) {
    stopSpinner();
    saving = false;
    if (NoticeLayer* notice = NoticeLayer::layerWithString(messageForSave(status, errors))) addChild(notice);
}

void SocialProfileLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    screens::fadeToNew<SocialScene>();
}

bool ImagePickerLayer::initWithPath(const char*) {
    if (!CCLayer::init()) return false;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    screens::addBackButton(this, this, menu_selector(ImagePickerLayer::backButtonClicked));
    if (CCSprite* spinner = screens::addFrame(this, "Loader.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2)))
        spin(spinner);
    return true;
}

// Takes the layer off its parent instead of changing scenes, so whatever it was laid over shows
// again. The removal can free this layer, so it has to stay the last step.
void ImagePickerLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    removeFromParentAndCleanup(true);
}

// Returns 1 to keep an entry and 0 to drop it, the form scandir expects of a filter. Only the part
// from the last dot counts and case matters: "a.old.png" passes, "a.png.bak" and "a.PNG" don't. A
// directory with such a name passes too.
int file_select(const struct dirent* entry) {
    if (!entry) return 0;
    const char* dot = std::strrchr(entry->d_name, '.');
    if (!dot) return 0;
    for (const char* ending : {".png", ".jpg", ".jpeg"})
        if (std::strcmp(dot, ending) == 0) return 1;
    return 0;
}
