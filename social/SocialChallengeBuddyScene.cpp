/*
 * Shows a spinner, asks for the buddy list and, when loadedBuddyList receives it, builds one row
 * per buddy for the inherited scroll list. A button's tag is the buddy's index in the retained
 * list, which is how challengeClicked finds the user again. Both ways out report to the getter
 * first and then pop the scene: a chosen user through challengeClicked, null through
 * backButtonClicked. The getter is not owned and has to outlive the picker.
 */
#include "SocialChallengeBuddyScene.h"

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCArray.h"
#include "CCLabelTTF.h"
#include "DataController.h"
#include "MenuFurniture.h"
#include "sc_user.h"

using namespace cocos2d;

// The scene only hosts the layer, and as a child the layer is kept alive by it.
bool SocialChallengeBuddyScene::initWithContestantGetter(IContestantGetter* getter) {
    if (!CCScene::init()) return false;
    SocialChallengeBuddyLayer* layer = new SocialChallengeBuddyLayer();
    layer->initWithContestantGetter(getter);
    layer->autorelease();
    addChild(layer);
    return true;
}

SocialChallengeBuddyLayer::SocialChallengeBuddyLayer() : getter(nullptr), buddies(nullptr) {}

SocialChallengeBuddyLayer::~SocialChallengeBuddyLayer() {
    if (buddies) SC_UserList_Release(buddies);
}

bool SocialChallengeBuddyLayer::initWithContestantGetter(IContestantGetter* g) {
    if (!ScrollLayer::init()) return false;
    getter = g;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialChallengeBuddyLayer::backButtonClicked));
    if (CCLabelBMFont* title = screens::label("Select Buddy")) {
        title->setScale(0.92f);
        title->setAnchorPoint(ccp(0, 0.5f));
        float backW = back ? back->getContentSizeScaled().width : 0;
        float backH = back ? back->getContentSizeScaled().height : 0;
        title->setPosition(ccp(backW + 20, win.height - 10 - backH / 2));
        addChild(title);
    }
    if (CCSprite* spinner = CCSprite::spriteWithSpriteFrameName("Loader.png")) {
        spinner->setAnchorPoint(ccp(0.5f, 0.5f));
        spinner->setPosition(ccp(win.width / 2, win.height / 2));
        // The tag is how loadedBuddyList finds the spinner to remove it, whatever the answer was.
        spinner->setTag(kSpinnerTag);
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
        addChild(spinner);
    }
    // Asked once the spinner is up: a refused request answers inside the call.
    AchievementInterface::instance()->loadBuddyList();
    return true;
}

void SocialChallengeBuddyLayer::loadedBuddyList(SC_UserList* list) {
    removeChildByTag(kSpinnerTag, true);
    CCSize win = screens::winSize();
    if (!list) {
        screens::addCentredLabel(this, "Error loading\nbuddies", 0.6f);
        return;
    }
    // Retained before the old list is released, so being handed the list already held cannot
    // destroy it.
    SC_UserList_Retain(list);
    if (buddies) SC_UserList_Release(buddies);
    buddies = list;
    unsigned count = SC_UserList_GetUsersCount(buddies);
    if (count == 0) {
        screens::addCentredLabel(this, "You have no\nbuddies :(", 0.7f);
        return;
    }
    CCArray* rows = new CCArray(count);
    float spacing = 0;
    for (unsigned i = 0; i < count; ++i) {
        SC_User* user = SC_UserList_GetUser(buddies, i);
        SC_String* login = user ? SC_User_GetLogin(user) : nullptr;
        // A user without a readable login still gets a row with an empty name, so rows and list
        // indices stay in step.
        const char* text = login && SC_String_GetData(login) ? SC_String_GetData(login) : "";
        CCNode* row = new CCNode();
        row->autorelease();
        float labelW = 0;
        // The login is shown as it stands, never read as a format.
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(text, "Arial", 42 * DataController::getAbsoluteScaleFactor())) {
            label->setAnchorPoint(ccp(0, 0));
            label->setPosition(ccp(0, 0));
            row->addChild(label);
            labelW = label->getContentSizeScaled().width;
        }
        // The button starts a little to the right of the name: a label 200 wide puts it at 230.
        MenuItemSprite* button =
            screens::addButton(row, CCSprite::spriteWithFile("button-challengesm.png"), this,
                               menu_selector(SocialChallengeBuddyLayer::challengeClicked), ccp(0, 0), ccp(1.15f * labelW, 0));
        if (button) {
            button->setTag(static_cast<int>(i));
            // Rows are spaced by the button's height plus a tenth, so a button 80 high gives 88.
            spacing = 1.1f * button->getContentSizeScaled().height;
        }
        rows->addObject(row);
    }
    // Rows show while their top-left corner lies between -0.1 and 0.72 of the window height, which
    // is -64 to 460.8 in a window 640 high. They disappear before they reach the title.
    setScrollNodes(rows, spacing, CCRectMake(0, -0.1f * win.height, win.width, 0.82f * win.height), true);
    // The scroll list has put the rows into its own array and container by now, so the reference
    // from new can go.
    rows->release();
}

void SocialChallengeBuddyLayer::challengeClicked(CCObject* sender) {
    screens::playClick();
    CCNode* button = dynamic_cast<CCNode*>(sender);
    if (!button || !buddies) return;
    int index = button->getTag();
    // The tag is checked against the list held now before it serves as an index.
    if (index < 0 || static_cast<unsigned>(index) >= SC_UserList_GetUsersCount(buddies)) return;
    // Handed over before the pop, because the user comes from a list that this layer releases in
    // its destructor. SocialChallengeLayer retains the user for itself.
    if (getter) getter->setContestant(SC_UserList_GetUser(buddies, static_cast<unsigned>(index)), false);
    CCDirector::sharedDirector()->popScene();
}

void SocialChallengeBuddyLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    // In SocialChallengeLayer a null user ends in openChallengeClicked, which sets the challenge
    // back to anyone and moves the highlight with it.
    if (getter) getter->setContestant(nullptr, false);
    if (DataController::isChallengeMode()) DataController::setChallengeCompleter(nullptr);
    CCDirector::sharedDirector()->popScene();
}
