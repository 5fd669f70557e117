/*
 * Builds the history screen once, from whatever the hub holds at that moment. The scene wraps a
 * scrolling layer; the layer takes the list pointer from the hub, turns its entries into summary
 * rows and hands them to the scroller. A history that arrives later is not picked up, so the
 * screen has to be opened after the hub has loaded it.
 */
#include "SocialHistoryScene.h"

#include <algorithm>

#include "CCArray.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "MenuFurniture.h"
#include "SocialChallengeSummarySprite.h"
#include "SocialChallengesScene.h"
#include "sc_challenge.h"
#include "sc_object.h"

using namespace cocos2d;

bool SocialHistoryScene::initWithChallengeHistorySource(SocialChallengesScene* source) {
    if (!CCScene::init()) return false;
    SocialHistoryLayer* layer = new SocialHistoryLayer();
    if (!layer->initWithChallengeHistorySource(source)) {
        delete layer;
        return true;
    }
    layer->autorelease();
    addChild(layer);
    return true;
}

bool SocialHistoryLayer::initWithChallengeHistorySource(SocialChallengesScene* source) {
    if (!ScrollLayer::init()) return false;
    // Without a loaded history the pointer stays null, the count below becomes 0 and the label is
    // shown instead of rows.
    if (source && source->isChallengeHistoryLoaded()) history = source->getChallengeHistory();
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialHistoryLayer::backButtonClicked));
    float backW = back ? back->getContentSizeScaled().width : 0;
    float backH = back ? back->getContentSizeScaled().height : 0;
    CCPoint backPos = back ? back->getPosition() : ccp(10, win.height - 10);
    if (CCLabelBMFont* title = screens::label("History")) {
        title->setScale(0.92f);
        title->setAnchorPoint(ccp(0, 0.5f));
        title->setPosition(ccp(backW + 20, backPos.y - backH / 2));
        addChild(title);
    }

    unsigned count = history ? SC_ChallengeList_GetChallengesCount(history) : 0;
    CCArray* rows = CCArray::array();
    float spacing = 0;
    // Made from the last shown entry up to the first: the list stacks upward from its first node,
    // so entry 0 ends on top.
    for (unsigned i = std::min(count, kMaxRows); i-- > 0;) {
        SocialChallengeSummarySprite* row =
            SocialChallengeSummarySprite::spriteWithChallenge(SC_ChallengeList_GetChallenge(history, i));
        // An entry that gives no row is left out without a gap, since the scroller receives only
        // the rows made.
        if (!row) continue;
        row->setScale(0.75f);
        // Measured after scaling, so the spacing is that of the row at 0.75 size; the first row
        // made sets it for the whole list.
        if (rows->count() == 0) spacing = row->getContentSizeScaled().height;
        rows->addObject(row);
    }
    if (rows->count() > 0) {
        setScrollNodes(rows, spacing, CCRectMake(0, -0.1f * win.height, win.width, 0.82f * win.height - 0.5f * spacing),
                       true);
    } else {
        screens::addCentredLabel(this, "No challenge history", 0.7f);
    }
    return true;
}

void SocialHistoryLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    CCDirector::sharedDirector()->popScene();
}
