/*
 * Builds the main menu and routes its taps to the other screens. HomeLayer::init stacks the
 * backdrop, the sliding bands and the sprite batch, then loadHomeScreen fills in the title, the
 * buttons and the two switches and starts the home music. The column buttons share one handler,
 * slideOutToSelector, which tells them apart by tag, while the switches have handlers that store a
 * setting and then redraw from it. Each entry to the screen runs onEnter, which applies award
 * unlocks and frees the game's layers and textures before the children are entered.
 */
#include "HomeScene.h"

#include "AboutScene.h"
#include "AchievementsScene.h"
#include "CCActionEase.h"
#include "CCActionInterval.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CoursePackSelectScene.h"
#include "DataController.h"
#include "EventHandler.h"
#include "HelpScene.h"
#include "MenuFurniture.h"
#include "MusicController.h"
#include "PowerUnlockLayer.h"
#include "SimpleAudioEngine.h"
#include "OnlineService.h"
#include "ScreenTable.h"

#include "GameState.h"

using namespace cocos2d;
using namespace screens;

namespace {

// The same number is spelled as a string in onEnter, so the two must change together.
const int kNitroAward = 1155842;

bool serviceEnabled() { return OnlineService::current()->isEnabled(); }

void playHomeMusic() {
    CCString home("Home");
    MusicController::playBackgroundMusicForWorld(&home);
}

// Shows frame on a switch button.
void showFrame(MenuItemSprite* button, const char* frame) {
    if (!button) return;
    if (CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame))
        button->setDisplayFrame(f);
}

// An endless band: two copies side by side, the first sliding left by its width and back.
void addBand(CCNode* layer, const char* file, float period) {
    CCSprite* first = CCSprite::spriteWithFile(file);
    CCSprite* second = CCSprite::spriteWithFile(file);
    if (!first) return;
    first->setScaleMode(kCCNodeScaleModeMax);
    first->setAnchorPoint(ccp(0, 0));
    first->setPosition(ccp(0, 0));
    if (second) {
        second->setScaleMode(kCCNodeScaleModeNone);
        second->setAnchorPoint(ccp(0, 0));
        // The second copy is a child of the first, so its offset is the unscaled width and the
        // parent's scale and movement apply to it as well.
        second->setPosition(ccp(first->getContentSize().width, 0));
        first->addChild(second);
    }
    // The slide is measured in the layer's coordinates and so uses the scaled width. When it ends,
    // the second copy stands exactly where the first began, and the jump back to 0 cannot be seen.
    // With a scaled width of 960 and a period of 40, the band moves 24 units a second.
    first->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
        CCMoveTo::actionWithDuration(period, ccp(-first->getContentSizeScaled().width, 0)),
        CCMoveTo::actionWithDuration(0, ccp(0, 0)), nullptr))));
    layer->addChild(first);
}

}  // namespace

bool HomeScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<HomeLayer>(this);
    return true;
}

HomeLayer::HomeLayer() : batch(nullptr), musicSwitch(nullptr), soundSwitch(nullptr) {}

bool HomeLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = winSize();
    setIsKeypadEnabled(true);
    addHomeBackground(this);

    if (CCSprite* rays = CCSprite::spriteWithFile("Rays.png")) {
        rays->setScaleMode(kCCNodeScaleModeMax);
        rays->setScale(rays->getScale() * 2);
        rays->setAnchorPoint(ccp(0.5f, 0));
        rays->setPosition(ccp(win.width / 2, 30));
        // The rays turn to 14.8 degrees in one second and snap back to 0. The snap goes unnoticed
        // only if the picture looks alike at both angles.
        rays->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
            CCSequence::actions(CCRotateTo::actionWithDuration(1.0f, 14.8f), CCRotateTo::actionWithDuration(0, 0),
                                nullptr))));
        addChild(rays);
    }
    // Children of equal z order draw in the order they are added, so the bands must come after the
    // rays and before the batch with its buttons. The nearer call's shorter period makes its band
    // move faster for a picture of the same width.
    addBand(this, "MenuLevelBG.png", 40);
    addBand(this, "MenuLevel.png", 20);

    // The batch has to exist before loadHomeScreen, which puts most of the buttons into it.
    batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    if (batch) addChild(batch);
    loadHomeScreen();
    return true;
}

void HomeLayer::loadHomeScreen() {
    CCSize win = winSize();
    // A batch node takes only sprites that use its own texture. Buttons made from separate files
    // therefore go on the layer, and without a batch the layer takes all of them.
    CCNode* sheet = batch ? static_cast<CCNode*>(batch) : this;
    SEL_MenuHandler go = menu_selector(HomeLayer::slideOutToSelector);

    CCSprite* helpPicture = CCSprite::spriteWithSpriteFrameName("HowToButton.png");
    float helpWidth = helpPicture ? helpPicture->getContentSizeScaled().width : 0;
    // The row step is the help button's height plus 10, and it spaces the whole column. At a
    // height of 50 the step is 60, so the rows start 10, 70, 130, 190 and 250 below the top edge.
    float e = (helpPicture ? helpPicture->getContentSizeScaled().height : 0) + 10;

    if (CCSprite* title = CCSprite::spriteWithFile("PellLogo.png")) {
        title->setAnchorPoint(ccp(0.5f, 1));
        // With its anchor at the middle, the title starts wholly beyond the left edge. It then
        // glides to the centre of the space left of the help button: a 480 wide screen and an 80
        // wide button give x = 200.
        title->setPosition(ccp(-title->getContentSizeScaled().width, win.height));
        title->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.4f),
            CCEaseExponentialOut::actionWithAction(
                CCMoveTo::actionWithDuration(0.3f, ccp((win.width - helpWidth) * 0.5f, win.height))),
            nullptr));
        addChild(title);
    }

    auto tagged = [&](MenuItemSprite* b, int tag) {
        // The tag is what slideOutToSelector switches on. A button that could not be made is
        // passed over.
        if (b) b->setTag(tag);
    };
    tagged(addButton(sheet, helpPicture, this, go, ccp(1, 1), ccp(win.width + 7.5f, win.height - 10)), kHelp);
    tagged(addButton(sheet, CCSprite::spriteWithSpriteFrameName("AboutButton.png"), this, go, ccp(1, 1),
                     ccp(win.width + 7.5f, win.height - 10 - e)),
           kAbout);
    if (serviceEnabled())
        tagged(addButton(this, CCSprite::spriteWithFile("button-social.png"), this, go, ccp(1, 1),
                         ccp(win.width, win.height - 10 - 2 * e)),
               kAwards);
    else
        tagged(addButton(this, CCSprite::spriteWithSpriteFrameName("AchievementsButton.png"), this, go, ccp(1, 1),
                         ccp(win.width + 7.5f, win.height - 10 - 2 * e)),
               kAwards);
    tagged(addButton(sheet, CCSprite::spriteWithSpriteFrameName("PlayButton.png"), this, go, ccp(1, 1),
                     ccp(win.width + 7.5f, win.height - 10 - 3 * e)),
           kPlay);
    if (serviceEnabled())
        tagged(addButton(this, CCSprite::spriteWithFile("button-challenge.png"), this, go, ccp(1, 1),
                         ccp(win.width, win.height - 10 - 4 * e)),
               kChallenges);

    // The picture follows the vibrate setting, although the switch is kept as musicSwitch.
    // vibrateClicked writes the vibrate and music settings together.
    musicSwitch = addButton(sheet,
                            CCSprite::spriteWithSpriteFrameName(DataController::doesWantVibrate()
                                                                    ? "VibrateButtonEnable.png"
                                                                    : "VibrateButtonDisable.png"),
                            this, menu_selector(HomeLayer::vibrateClicked), ccp(0, 0), ccp(10, 10));
    float musicWidth = musicSwitch ? musicSwitch->getContentSizeScaled().width : 0;
    // The sound switch stands 1.2 widths of its neighbour further right: a width of 50 puts it at
    // x = 70, leaving a gap of 10.
    soundSwitch = addButton(sheet,
                            CCSprite::spriteWithSpriteFrameName(DataController::doesWantSound() ? "SoundButtonEnable.png"
                                                                                                : "SoundButtonDisable.png"),
                            this, menu_selector(HomeLayer::soundClicked), ccp(0, 0), ccp(10 + 1.2f * musicWidth, 10));

    playHomeMusic();
}

// The back key is received but does nothing here, so it never leaves the menu.
void HomeLayer::keyBackClicked() {}

void HomeLayer::slideOutToSelector(CCObject* sender) {
    playClick();
    CCNode* node = dynamic_cast<CCNode*>(sender);
    // A sender that is not a node gives 0, which matches no button tag and falls through to the
    // default.
    switch (node ? node->getTag() : 0) {
        case kPlay:
            fadeToNew<CoursePackSelectScene>();
            break;
        case kAwards:
            // The online hub while the service is on; the local award list while it is off.
            if (serviceEnabled()) showScreen(Screen::OnlineHub); else fadeToNew<AchievementsScene>();
            break;
        case kAbout:
            fadeToNew<AboutScene>();
            break;
        case kHelp:
            fadeToNew<HelpScene>();
            break;
        case kChallenges:
            // The challenge hub; without a network nothing happens beyond the banner.
            if (!EventHandler::instance()->verifyNetworkAvailable()) return;
            showScreen(Screen::Challenges);
            break;
        default:
            break;
    }
}

void HomeLayer::soundClicked(CCObject*) {
    // The click is requested before the setting changes, so it still runs under the old one.
    playClick();
    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    if (DataController::doesWantSound()) {
        DataController::setDoesWantSound(false);
        audio->setEffectsVolume(0.0f);
    } else {
        DataController::setDoesWantSound(true);
        audio->setEffectsVolume(0.5f);
    }
    // The picture is read back from the stored setting, which keeps the switch and the setting in
    // step.
    showFrame(soundSwitch, DataController::doesWantSound() ? "SoundButtonEnable.png" : "SoundButtonDisable.png");
}

void HomeLayer::vibrateClicked(CCObject*) {
    playClick();
    if (DataController::doesWantVibrate()) {
        DataController::setDoesWantVibrate(false);
        DataController::setDoesWantMusic(false);
        MusicController::stopBackgroundMusic();
        // Besides stopping the track, the current song is reset when the music goes off; when it
        // comes on, the home track is requested again.
        MusicController::resetCurrentSong();
    } else {
        // Both settings are written before the home track is requested, so the request is made
        // under the new state.
        DataController::setDoesWantVibrate(true);
        DataController::setDoesWantMusic(true);
        MusicController::stopBackgroundMusic();
        playHomeMusic();
    }
    showFrame(musicSwitch,
              DataController::doesWantVibrate() ? "VibrateButtonEnable.png" : "VibrateButtonDisable.png");
}

void HomeLayer::onEnter() {
    // Thirty awards open nitro: the award (with its Ruvu Zir, sound and banner) and, when it is new,
    // the announcement of the power-up over the home screen.
    if (DataController::getNumberOfAchievementsUnlocked() > 29 && DataController::unlockAchievement(kNitroAward)) {
        PowerUnlockLayer* announcement = new PowerUnlockLayer();
        bool built = announcement->initWithPower(5);
        // Autorelease comes before the check so that a layer that failed to build is freed too;
        // addChild keeps the one that succeeded.
        announcement->autorelease();
        if (built) addChild(announcement);
    }
    // This runs on every entry and not just when the award is new, so a player who already holds
    // the award gets power-up 5 even if it was not stored as unlocked.
    if (DataController::isAchievementUnlocked("1155842")) DataController::setPowerUnlocked(5, true);
    OnlineService::current()->syncAchievementsAndLeaderboards();
    GameState::instance()->clearGameLayer();
    GameState::instance()->clearBackgroundLayer();
    // Textures count as unused only when nothing else holds them, so the purge has to follow the
    // release of the game and background layers.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    // The base call enters the children, so an announcement added above is entered along with the
    // rest of the menu.
    CCLayer::onEnter();
}
