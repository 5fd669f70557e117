/*
 * Builds the screen on which a finished round becomes a challenge, then sends it and shows the
 * outcome. The scene wraps the result in a score object and passes it to the layer, which holds
 * the wager and the opponent while the player edits them. createButtonClicked covers the screen
 * with an overlay and hands everything to AchievementInterface; submittedChallenge swaps the
 * overlay's spinner for the outcome and an OK button, which leaves through backButtonClicked. The
 * overlay pointer doubles as the mark that a challenge was sent, so it has to be set before the
 * bridge is called.
 */
#include "SocialChallengeScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCTransition.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "EventHandler.h"
#include "HomeScene.h"
#include "MenuFurniture.h"
#include "NotificationNode.h"
#include "ScreenLayer.h"
#include "SocialChallengeBuddyScene.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_user.h"

using namespace cocos2d;

namespace {
// The highlight marks which of the two opponent buttons is in force; the other one is drawn white.
const ccColor3B kHighlight = {0, 181, 245};
const ccColor3B kWhite = {255, 255, 255};

// If the director's notification node is absent or of another type, the cast gives null and the
// text is dropped silently.
void banner(const char* text) {
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addGenericNotification(text);
}

// The new label belongs to its parent. Null comes back when no label could be made, so callers
// that measure the result test it first and count a missing label as size 0.
CCLabelBMFont* addLabel(CCNode* parent, const std::string& text, float scale, const CCPoint& anchor, const CCPoint& at) {
    CCLabelBMFont* label = screens::label(text);
    if (!label) return nullptr;
    label->setScale(scale);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

// A sheet frame, or the picture's own file when the sheet lacks it.
CCSprite* frameOrFile(const char* name) {
    CCSprite* sprite = CCSprite::spriteWithSpriteFrameName(name);
    return sprite ? sprite : CCSprite::spriteWithFile(name);
}
// The picture's own file, or the sheet frame when the file is missing.
CCSprite* fileOrFrame(const char* name) {
    CCSprite* sprite = CCSprite::spriteWithFile(name);
    return sprite ? sprite : CCSprite::spriteWithSpriteFrameName(name);
}
}  // namespace

bool SocialChallengeScene::initWithWorldAndScore(CCString* world, int result) {
    if (!CCScene::init()) return false;
    SC_Score* score = nullptr;
    // Without a score object the screen still opens, shows a score of 0 and passes a null score on
    // when sending.
    if (SC_Score_New(&score) != SC_OK) score = nullptr;
    if (score) SC_Score_SetResult(score, static_cast<double>(result));
    layer = new SocialChallengeLayer();
    layer->autorelease();
    const char* name = world ? world->getCString() : "";
    // The number is read after the first five characters, so "World2" gives level 2. A name of
    // five characters or fewer, or no name at all, gives 0.
    unsigned level = std::strlen(name) > 5 ? static_cast<unsigned>(std::atoi(name + 5)) : 0;
    // The layer takes over the reference to the score and releases it in its destructor, so the
    // scene must not release it as well.
    layer->initWithLevelAndScore(level, score);
    addChild(layer);
    return true;
}

void SocialChallengeScene::setContestant(SC_User* user, bool fixed) {
    if (layer) layer->setContestant(user, fixed);
}

SocialChallengeLayer::SocialChallengeLayer()
    : score(nullptr), level(0), wager(kWagerStep), overlay(nullptr), anyoneButton(nullptr), buddyButton(nullptr),
      opponentLabel(nullptr), wagerLabel(nullptr) {}

// The contestant inherited from IContestantGetter is a bare pointer there; this class retains what
// it stores in it, and so has to release it here.
SocialChallengeLayer::~SocialChallengeLayer() {
    if (score) SC_Score_Release(score);
    if (contestant) SC_User_Release(contestant);
}

// Shortens a long login for display. Names of up to 17 characters stay whole; longer ones keep
// their first 15 and gain three dots, so 20 letters become 15 plus "...". Null gives an empty
// name.
std::string SocialChallengeLayer::opponentName(const char* login) {
    std::string name = login ? login : "";
    size_t count = 0;
    // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are passed
    // over, so a two-byte letter counts once.
    for (unsigned char c : name)
        if ((c & 0xC0) != 0x80) ++count;
    if (count <= 17) return name;
    size_t i = 0, kept = 0;
    // Advances by a whole character each time, lead byte and continuation bytes together, so the
    // cut cannot fall inside one.
    while (i < name.size() && kept < 15) {
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
        ++kept;
    }
    return name.substr(0, i) + "...";
}

// Lays the screen out from measured pictures, with the send button as the anchor for most of the
// lower half. Pieces whose picture is missing are left out and count as size 0, so later positions
// can still be worked out. The scene calls this once, right after construction.
bool SocialChallengeLayer::initWithLevelAndScore(unsigned lvl, SC_Score* sc) {
    if (!CCLayer::init()) return false;
    score = sc;
    level = lvl;
    contestant = nullptr;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);

    float backX = 10, backW = 0;
    // In challenge mode there is no back button, so the only way off this screen is to send the
    // challenge and press OK.
    if (!DataController::isChallengeMode()) {
        MenuItemSprite* back = screens::addButton(this, fileOrFrame("ButtonBack.png"), this,
                                                  menu_selector(SocialChallengeLayer::backButtonClicked), ccp(0, 1),
                                                  ccp(10, win.height - 10));
        if (back) {
            back->setTag(kBackTag);
            backW = back->getContentSizeScaled().width;
        }
    }
    float titleH = 0;
    // The title is centred in the space right of the back button. With a window 960 wide and a
    // button 90 wide, that space runs from 100 to 960 and the title stands at 530.
    if (CCLabelBMFont* title = addLabel(this, "Create Challenge", 0.92f, ccp(0.5f, 1),
                                        ccp((win.width - backX - backW) / 2 + backX + backW, win.height - 10)))
        titleH = title->getContentSizeScaled().height;

    char text[64];
    snprintf(text, sizeof text, "World%uSelect.png", level);
    // The course name, score and difference are children of this picture and placed relative to
    // it, so without the frame none of them appears.
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName(text)) {
        CCSize size = picture->getContentSizeScaled();
        picture->setAnchorPoint(ccp(0.5f, 0));
        picture->setPosition(ccp(0.28f * win.width, win.height - titleH - size.height - 30));
        addChild(picture);
        CCString* courseName = DataController::getNameForWorld(static_cast<int>(level));
        CCLabelBMFont* name = addLabel(picture, courseName ? courseName->getCString() : "", 0.6f, ccp(0, 1),
                                       ccp(size.width + 20, size.height));
        float nameY = size.height, nameH = name ? name->getContentSizeScaled().height : 0;
        int result = score ? static_cast<int>(SC_Score_GetResult(score)) : 0;
        snprintf(text, sizeof text, "Score: %u ", static_cast<unsigned>(result));
        CCLabelBMFont* scoreLabel = addLabel(picture, text, 0.45f, ccp(0, 1), ccp(size.width + 20, nameY - nameH - 10));
        float scoreW = scoreLabel ? scoreLabel->getContentSizeScaled().width : 0;
        snprintf(text, sizeof text, "World%u", level);
        CCString* world = new CCString(text);
        // The difference to the course's total par: 50 against a par of 54 prints "(-4)" in green,
        // 57 prints "(+3)" in red, and an equal score prints "(+0)" in white.
        int diff = result - DataController::getTotalParForWorld(world);
        world->release();
        snprintf(text, sizeof text, "(%+i)", diff);
        if (CCLabelBMFont* diffLabel =
                addLabel(picture, text, 0.45f, ccp(0, 1), ccp(size.width + 20 + scoreW, nameY - nameH - 10)))
            diffLabel->setColor(diff < 0 ? ccc3(0, 255, 0) : diff > 0 ? ccc3(255, 0, 0) : kWhite);
    }

    CCSprite* sendPicture = CCSprite::spriteWithFile("button-sendchallenge.png");
    float sendW = sendPicture ? sendPicture->getContentSize().width : 0;
    // The x is the centre of the send button, taken from its unscaled width: a window 960 wide and
    // a picture 300 wide give 960 - 150 - 15 = 795.
    CCPoint sendAt = ccp(win.width - 0.5f * sendW - 15, 20);
    MenuItemSprite* send = screens::addButton(this, sendPicture, this,
                                              menu_selector(SocialChallengeLayer::createButtonClicked), ccp(0.5f, 0), sendAt);
    float sendH = 0;
    if (send) {
        send->setScale(0.8f);
        send->setTag(kSendTag);
        sendH = send->getContentSizeScaled().height;
    }
    CCSprite* anyonePicture = CCSprite::spriteWithFile("button-anyone.png");
    float anyoneH = anyonePicture ? anyonePicture->getContentSize().height : 0;
    // The baseline of the "Send Challenge to:" text, stacked up from the send button. A button 80
    // high and an anyone picture 70 high give 20 + 80 + 10 + 70 = 180. The opponent buttons and
    // the name label hang down from this height, and the wager title shares it.
    float toY = sendAt.y + sendH + 10 + anyoneH;
    CCLabelBMFont* to = addLabel(this, "Send Challenge to:", 0.5f, ccp(0.5f, 0), ccp(sendAt.x, toY));
    anyoneButton = screens::addButton(this, anyonePicture, this, menu_selector(SocialChallengeLayer::openChallengeClicked),
                                      ccp(1, 1), ccp(sendAt.x - 5, toY - 5));
    if (anyoneButton) {
        anyoneButton->setScale(0.8f);
        anyoneButton->setTag(kAnyoneTag);
        // The layer starts without a contestant, which means a challenge open to anyone, so this
        // button begins highlighted.
        anyoneButton->setColor(kHighlight);
    }
    buddyButton = screens::addButton(this, CCSprite::spriteWithFile("button-selectbuddy.png"), this,
                                     menu_selector(SocialChallengeLayer::targetedChallengeClicked), ccp(0, 1),
                                     ccp(sendAt.x - 5 + 5, toY - 5));
    if (buddyButton) {
        buddyButton->setScale(0.8f);
        buddyButton->setTag(kBuddyTag);
        buddyButton->setColor(kWhite);
    }

    CCLabelBMFont* wagerTitle = addLabel(this, "Wager:", 0.5f, ccp(0.5f, 0), ccp(0.2f * win.width, toY));
    float wagerTitleH = wagerTitle ? wagerTitle->getContentSizeScaled().height : 0;
    if (CCSprite* icon = fileOrFrame("BuxBig.png")) {
        icon->setScale(0.9f);
        icon->setAnchorPoint(ccp(1, 1));
        icon->setPosition(ccp(0.2f * win.width + 0.02f * icon->getContentSizeScaled().width, toY - 0.1f * wagerTitleH));
        addChild(icon);
        // Created empty and as a child of the icon; the text comes from showWager, which therefore
        // has to run after this. Without the icon the label stays null and showWager leaves it
        // alone.
        wagerLabel = addLabel(icon, "", 0.8f, ccp(0, 0), ccp(icon->getContentSize().width + 17, 0));
    }
    showWager();
    // Plus and minus meet around a fifth of the window width, each set off by 3% of the plus
    // picture's width. At width 960 and a picture 100 wide, plus begins at 195 and minus ends at
    // 189.
    CCSprite* plusPicture = frameOrFile("ButtonPlus.png");
    float plusW = plusPicture ? plusPicture->getContentSize().width : 0;
    if (MenuItemSprite* plus = screens::addButton(this, plusPicture, this,
                                                  menu_selector(SocialChallengeLayer::raiseStakesClicked), ccp(0, 0),
                                                  ccp(0.2f * win.width + 0.03f * plusW, sendAt.y))) {
        plus->setScale(0.8f);
        plus->setTag(kPlusTag);
    }
    if (MenuItemSprite* minus = screens::addButton(this, frameOrFile("ButtonMinus.png"), this,
                                                   menu_selector(SocialChallengeLayer::lowerStakesClicked), ccp(1, 0),
                                                   ccp(0.2f * win.width - 0.03f * plusW, sendAt.y))) {
        minus->setScale(0.8f);
        minus->setTag(kMinusTag);
    }
    // Stays empty until setContestant names a fixed opponent.
    opponentLabel = CCLabelTTF::labelWithString("", "Arial", 40 * DataController::getAbsoluteScaleFactor());
    if (opponentLabel) {
        opponentLabel->setAnchorPoint(ccp(0.5f, 1));
        opponentLabel->setPosition(ccp(to ? to->getPosition().x : sendAt.x, toY - 10));
        addChild(opponentLabel);
    }
    return true;
}

void SocialChallengeLayer::showWager() {
    char text[24];
    snprintf(text, sizeof text, "x %u", wager);
    if (wagerLabel) wagerLabel->setString(text);
}

void SocialChallengeLayer::raiseStakesClicked(CCObject*) {
    // The balance has to cover the raised wager, not the present one. Both sides are widened to
    // long long so that the sum cannot wrap. Nothing is taken from the balance here.
    if (static_cast<long long>(CurrencyController::getBalance()) < static_cast<long long>(wager) + kWagerStep) {
        screens::playHurt();
        banner("You don't have enough Ruvu Zir!");
    } else if (wager + kWagerStep > kMaxWager) {
        screens::playHurt();
        char text[48];
        snprintf(text, sizeof text, "Maximum wager is %i bux", static_cast<int>(kMaxWager));
        banner(text);
    } else {
        screens::playClick();
        wager += kWagerStep;
        showWager();
    }
}

void SocialChallengeLayer::lowerStakesClicked(CCObject*) {
    // One step is the smallest wager. Since the wager starts at one step and changes by whole
    // steps, refusing here keeps it from reaching 0 or wrapping below it.
    if (wager < kWagerStep + 1) {
        screens::playHurt();
        return;
    }
    screens::playClick();
    wager -= kWagerStep;
    showWager();
}

// Makes the challenge open to anyone. It serves the anyone button and also setContestant when no
// user was chosen, so it must cope with buttons that are gone and a contestant that is already
// null.
void SocialChallengeLayer::openChallengeClicked(CCObject*) {
    screens::playClick();
    if (opponentLabel) opponentLabel->setString("");
    if (contestant) SC_User_Release(contestant);
    contestant = nullptr;
    if (anyoneButton) anyoneButton->setColor(kHighlight);
    if (buddyButton) buddyButton->setColor(kWhite);
}

// Opens the picker on top of this screen, which stays alive underneath to receive the answer
// through setContestant. The highlight moves at once; leaving the picker with back calls
// setContestant with null, which moves it back. Until then the previous contestant is kept.
void SocialChallengeLayer::targetedChallengeClicked(CCObject*) {
    screens::playClick();
    SocialChallengeBuddyScene* picker = new SocialChallengeBuddyScene();
    picker->initWithContestantGetter(this);
    picker->autorelease();
    CCDirector::sharedDirector()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, picker));
    if (buddyButton) buddyButton->setColor(kHighlight);
    if (anyoneButton) anyoneButton->setColor(kWhite);
}

void SocialChallengeLayer::setContestant(SC_User* user, bool fixed) {
    // Retained before the old one is released, so setting the same user again cannot destroy it in
    // between.
    if (user) SC_User_Retain(user);
    if (contestant) SC_User_Release(contestant);
    contestant = user;
    if (!user) {
        openChallengeClicked(nullptr);
        return;
    }
    if (!fixed) return;
    if (anyoneButton) anyoneButton->removeFromParentAndCleanup(true);
    if (buddyButton) buddyButton->removeFromParentAndCleanup(true);
    // Cleared because the buttons have just left the layer: the colour changes elsewhere test
    // these pointers, and createButtonClicked looks buttons up by tag and finds none.
    anyoneButton = buddyButton = nullptr;
    SC_String* login = SC_User_GetLogin(user);
    // The login is shown as text, never read as a format.
    if (opponentLabel) opponentLabel->setString(opponentName(login ? SC_String_GetData(login) : "").c_str());
}

void SocialChallengeLayer::createButtonClicked(CCObject*) {
    screens::playClick();
    if (overlay) return;  // already sent
    // Checked before anything is disabled or covered, so without a network the screen stays usable
    // and the player can try again.
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    // Buttons are found by tag because some may not exist: there is no back button in challenge
    // mode, and a fixed opponent removes both opponent buttons. The cast turns a missing child
    // into null, which is skipped.
    for (int tag : {kSendTag, kBuddyTag, kAnyoneTag, kBackTag, kMinusTag, kPlusTag})
        if (MenuItemSprite* button = dynamic_cast<MenuItemSprite*>(getChildByTag(tag))) button->setIsEnabled(false);
    CCSize win = screens::winSize();
    overlay = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 225));
    if (!overlay) return;
    overlay->setContentSize(win);
    // Added to the parent at order 100 so that it covers this whole layer. The node that it is
    // added to keeps it alive; the member is only a pointer to it.
    if (CCNode* parent = getParent())
        parent->addChild(overlay, 100);
    else
        addChild(overlay, 100);
    if (CCSprite* spinner = CCSprite::spriteWithSpriteFrameName("Loader.png")) {
        spinner->setPosition(ccp(win.width / 2, win.height / 2));
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
        overlay->addChild(spinner);
    }
    addLabel(overlay, "Submitting challenge\n to Tivora...", 0.7f, ccp(0.5f, 1), ccp(win.width / 2, win.height - 50));
    AchievementInterface* bridge = AchievementInterface::instance();
    // When the challenge cannot be created nothing is submitted, so the failure is shown directly.
    // Otherwise the score follows, and the outcome is expected through submittedChallenge.
    if (!bridge->createChallenge(wager, contestant, 0, level)) {
        submittedChallenge(false);
        return;
    }
    bridge->submitCurrentChallenge(score);
}

// Shows the outcome once. The OK button's tag marks that this has happened, so a second report
// finds it and returns, and a report that comes before anything was sent finds no overlay.
void SocialChallengeLayer::submittedChallenge(bool ok) {
    // Only the screen that sent a challenge shows the result.
    if (!overlay || overlay->getChildByTag(kSendTag + 1000)) return;
    // Clears the spinner and the submitting text; the overlay itself stays and goes on covering
    // the screen behind the result.
    overlay->removeAllChildrenWithCleanup(true);
    CCSize win = screens::winSize();
    if (MenuItemSprite* okButton = screens::addButton(overlay, fileOrFrame("ButtonOk.png"), this,
                                                      menu_selector(SocialChallengeLayer::backButtonClicked),
                                                      ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2)))
        okButton->setTag(kSendTag + 1000);
    addLabel(overlay, ok ? "Challenge Submitted!" : "Submission Failed", 0.7f, ccp(0.5f, 1),
             ccp(win.width / 2, win.height - 100));
}

// Serves both the back button and the OK button of the result. In challenge mode it returns to the
// scene below this one; otherwise it goes home.
void SocialChallengeLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    if (DataController::isChallengeMode()) {
        CCDirector::sharedDirector()->popScene();
        return;
    }
    // Home becomes the only scene: the screens the round came from (a leaderboard, the challenge
    // hub) would otherwise pile up under it, one more each round, all still hearing results.
    if (HomeScene* home = makeScreen<HomeScene>())
        CCDirector::sharedDirector()->replaceAllScenes(CCTransitionFade::transitionWithDuration(0.5f, home));
}
