/*
 * Lays out the hub and sends each button to its screen. The layer is built from top to bottom: the
 * title is placed by the back button, the heading by the title and the packs by the heading, each
 * from the measured size of the piece before it, so the order of creation matters. A missing
 * picture or label counts as size zero and the rest still appears. The pack buttons share one
 * handler, which tells them apart by the tag set during layout.
 */
#include "SocialScene.h"

#include "AchievementsScene.h"
#include "EventHandler.h"
#include "HomeScene.h"
#include "MenuFurniture.h"
#include "ScreenLayer.h"
#include "SocialLeaderboardScene.h"
#include "SocialProfileScene.h"

using namespace cocos2d;

bool SocialScene::init() {
    if (!CCScene::init()) return false;
    addScreenLayer<SocialLayer>(this);
    return true;
}

bool SocialLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialLayer::backButtonClicked));
    float backW = back ? back->getContentSizeScaled().width : 0;
    float backH = back ? back->getContentSizeScaled().height : 0;
    CCPoint backPos = back ? back->getPosition() : ccp(10, win.height - 10);

    // Centres the title on the back button, whose position is taken as its top edge; without a
    // button the title sits 10 below the top of the window.
    double titleY = backPos.y - backH / 2;
    double titleH = 0;
    if (CCLabelBMFont* title = screens::label("Tivora")) {
        title->setScale(0.92f);
        title->setAnchorPoint(ccp(0, 0.5f));
        title->setPosition(ccp(backW + 20, static_cast<float>(titleY)));
        addChild(title);
        titleH = title->getContentSizeScaled().height;
    }
    double headingY = titleY - titleH / 2 - 50;
    double headingH = 0;
    if (CCLabelBMFont* heading = screens::label("Leaderboards")) {
        heading->setScale(0.4f);
        heading->setAnchorPoint(ccp(0.5f, 0.5f));
        heading->setPosition(ccp(win.width / 2, static_cast<float>(headingY)));
        addChild(heading);
        headingH = heading->getContentSizeScaled().height;
    }
    float packY = static_cast<float>(headingY - headingH / 2 - 10);
    SEL_MenuHandler pick = menu_selector(SocialLayer::leaderboardsClicked);
    MenuItemSprite* pack1 = screens::addButton(this, CCSprite::spriteWithFile("ButtonCoursePack1.png"), this, pick,
                                               ccp(0.5f, 1), ccp(win.width / 2, packY));
    float packW = 0;
    if (pack1) {
        // Scaled before it is measured, because packW spaces the side packs.
        pack1->setScale(0.8f);
        pack1->setTag(0);
        packW = pack1->getContentSizeScaled().width;
    }
    // The side centres lie one pack width plus 10 from the middle, which leaves a gap of 10
    // between equally wide pictures: a window 1024 wide and packW 200 give 302 and 722.
    const struct {
        const char* file;
        int tag;
        float x;
    } sides[] = {{"ButtonCoursePack2.png", 1, win.width / 2 - packW - 10}, {"ButtonCoursePack3.png", 2, win.width / 2 + packW + 10}};
    for (const auto& side : sides) {
        if (MenuItemSprite* pack =
                screens::addButton(this, CCSprite::spriteWithFile(side.file), this, pick, ccp(0.5f, 1), ccp(side.x, packY))) {
            pack->setScale(0.8f);
            pack->setTag(side.tag);
        }
    }
    screens::addButton(this, CCSprite::spriteWithFile("ButtonAchievements.png"), this,
                       menu_selector(SocialLayer::achievementsClicked), ccp(1, 0), ccp(win.width / 2 - 20, 15));
    screens::addButton(this, CCSprite::spriteWithFile("button-profile.png"), this,
                       menu_selector(SocialLayer::profileClicked), ccp(0, 0), ccp(win.width / 2 + 20, 15));
    return true;
}

void SocialLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    screens::fadeToNew<HomeScene>();
}

void SocialLayer::leaderboardsClicked(CCObject* sender) {
    screens::playClick();
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    CCNode* button = dynamic_cast<CCNode*>(sender);
    // Pack image N shows level group N - 1; the titles number the tours from left to right.
    static const char* const kTitles[] = {"Tour 2", "Tour 1", "Tour 3"};
    int tag = button ? button->getTag() : 0;
    // Keeps the index inside kTitles. A node whose tag was never set has -1 and is turned away; a
    // sender that is no node counted as 0 above.
    if (tag < 0 || tag > 2) return;
    // The new scene starts with one reference held here: a failed init releases it at once,
    // success leaves it to the autorelease pool.
    SocialLeaderboardScene* scene = new SocialLeaderboardScene();
    if (!scene->initWithMode(tag, kTitles[tag])) {
        scene->release();
        return;
    }
    scene->autorelease();
    screens::fadeTo(scene);
}

void SocialLayer::achievementsClicked(CCObject*) {
    screens::playClick();
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    screens::fadeToNew<AchievementsScene>();
}

void SocialLayer::profileClicked(CCObject*) {
    screens::playClick();
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    screens::fadeToNew<SocialProfileScene>();
}
