/*
 * Builds banners and shows them one at a time. The add methods compose a layer and hand it to
 * addNotification, which queues it and calls startNext. From there callbacks at the end of each
 * action sequence drive the cycle: showDone slides the banner out, and removeCurrentNotification
 * drops it and calls startNext again. current marks the node as busy, so banners added meanwhile
 * wait in the queue.
 */
#include "NotificationNode.h"

#include <string>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCLayerColor.h"
#include "CCLog.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "DataController.h"
#include "GameParameters.h"

using namespace cocos2d;

namespace {

// A black strip 13% of the window high, parked below the bottom edge. In a window 320 high it is
// 41.6 high, and at y = -100 its top lies at -58.4.
CCLayerColor* bannerLayer(float width, float x) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCLayerColor* layer = new CCLayerColor();
    if (!layer->initWithColorWidthHeight(ccc4(0, 0, 0, 255), width, win.height * 0.13f)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->setPosition(ccp(x, -100));
    return layer;
}

CCLabelBMFont* bannerText(const char* text, float scale) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString(text ? text : "", getBMFFontName().c_str());
    if (label) label->setScale(scale);
    return label;
}

// Picture at the left edge and the text beside it (the Ruvu Zir and award banners).
void pictureAndText(CCLayerColor* layer, CCNode* pictureParent, CCSprite* picture, CCLabelBMFont* label) {
    float h = layer->getContentSize().height;
    float textX = 4;
    if (picture) {
        picture->setAnchorPoint(ccp(0, 0.5f));
        picture->setPosition(ccp(0, h * 0.5f));
        picture->setScale(0.9f);
        // The parent differs by caller: a sheet frame has to sit in the batch node of its texture,
        // a picture of its own file goes straight into the layer.
        pictureParent->addChild(picture);
        // Uses the unscaled width: a picture 50 wide is drawn 45 wide at scale 0.9 and the text
        // starts at 54, leaving a gap of 9. Without a picture the text starts at 4.
        textX = picture->getPosition().x + picture->getContentSize().width + 4;
    }
    if (label) {
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setPosition(ccp(textX, h * 0.5f));
        layer->addChild(label);
    }
}

}  // namespace

NotificationNode::NotificationNode() : queue(nullptr), current(nullptr) {}

NotificationNode::~NotificationNode() {
    CCLog("~NotificationNode");
    if (current) {
        // The current banner was entered by hand, so it must also be left by hand. Queued banners
        // were never entered and need only the release of the queue.
        current->onExit();
        current->release();
        current = nullptr;
    }
    CC_SAFE_RELEASE_NULL(queue);
}

bool NotificationNode::init() {
    if (!CCNode::init()) return false;
    // Lets init run again without leaking the earlier queue.
    CC_SAFE_RELEASE_NULL(queue);
    queue = new CCArray(4);
    return true;
}

void NotificationNode::addGenericNotification(const char* text) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCLayerColor* layer = bannerLayer(win.width, 0);
    if (!layer) return;
    if (CCLabelBMFont* label = bannerText(text, 0.45f)) {
        label->setAnchorPoint(ccp(0.5f, 0.5f));
        CCSize size = layer->getContentSize();
        label->setPosition(ccp(size.width * 0.5f, size.height * 0.5f));
        layer->addChild(label);
    }
    addNotification(layer);
}

void NotificationNode::addGolfBuxNotification(const char* text) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    // Width 95% and x 2.5% leave equal margins: 456 wide at x = 12 in a window 480 wide.
    CCLayerColor* layer = bannerLayer(win.width * 0.95f, win.width * 0.025f);
    if (!layer) return;
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    CCSprite* picture = nullptr;
    if (batch) {
        layer->addChild(batch);
        picture = CCSprite::spriteWithSpriteFrameName("BuxBig.png");
    }
    // batch may be null here, but then picture is null too and the parent is not used.
    pictureAndText(layer, batch, picture, bannerText(text, 0.3f));
    addNotification(layer);
}

void NotificationNode::addAchievementNotification(int award) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCLayerColor* layer = bannerLayer(win.width * 0.95f, win.width * 0.025f);
    if (!layer) return;
    CCString number(std::to_string(award));
    const char* title = DataController::getAchievementDescriptionForAchievement(&number);
    const char* image = DataController::getAchievementImageForAchievement(&number);
    int reward = DataController::getBuxValueForAchievement(number.getCString());
    std::string text = CCStringFormat("Achieved: '%s'! %d ruvu zir", title, reward);
    pictureAndText(layer, layer, CCSprite::spriteWithFile(image), bannerText(text.c_str(), 0.35f));
    addNotification(layer);
}

// The queue's reference keeps an autoreleased banner alive while it waits. Before init there is no
// queue and the banner is dropped.
void NotificationNode::addNotification(CCNode* banner) {
    if (!banner || !queue) return;
    queue->addObject(banner);
    startNext();
}

void NotificationNode::startNext() {
    if (!queue || queue->count() == 0 || current) return;
    current = static_cast<CCNode*>(queue->objectAtIndex(0));
    // Retained before it leaves the queue, whose reference may be the last one.
    current->retain();
    queue->removeObjectAtIndex(0);
    // Banners live outside the scene graph; entering them by hand lets their actions run.
    current->onEnter();
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    current->runAction(CCSequence::actions(
        CCMoveTo::actionWithDuration(0.8f, ccp(current->getPosition().x, win.height * 0.12f)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NotificationNode::showDone)), nullptr));
}

// Runs when the slide-in ends, so a banner is on stage for 0.8 + 1.0 + 0.75 = 2.55 s.
void NotificationNode::showDone() {
    if (!current) return;
    current->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(1.0f), CCMoveTo::actionWithDuration(0.75f, ccp(current->getPosition().x, -100)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(NotificationNode::removeCurrentNotification)), nullptr));
}

void NotificationNode::removeCurrentNotification() {
    if (current) {
        CCNode* done = current;
        // Must be null before startNext, which does nothing while a banner is current.
        current = nullptr;
        done->onExit();
        done->release();
    }
    startNext();
}

// The base visit is not called, so children added to this node itself are not drawn.
void NotificationNode::visit() {
    if (current) current->visit();
}
