// The golf bag of 7 slots packed before a campaign or challenge course: a snap-scroll list of
// every power-up, plus and minus for the centred one, an unlock button for a locked one, and tee
// off, which hands the bag to the hole and starts the course.
#pragma once

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "MenuItemSprite.h"
#include "SnapScrollList.h"

class PowerSelectScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class PowerSelectLayer : public cocos2d::CCLayer {
public:
    PowerSelectLayer();
    ~PowerSelectLayer() override;
    bool init() override;
    void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;

    int powersAvailable();
    void updateTotal();
    void plusClicked(cocos2d::CCObject* sender);
    void minusClicked(cocos2d::CCObject* sender);
    void manualUnlockClicked(cocos2d::CCObject* sender);
    void playClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);
    void tick(float dt);
    void snapToPosition();
    int currentSelectedTag();

    SnapScrollList& getList() { return list; }
    cocos2d::CCArray* getBag() const { return bag; }
    cocos2d::CCLabelBMFont* getSlotsLabel() const { return slotsLabel; }
    cocos2d::CCLabelBMFont* getBalanceLabel() const { return balanceLabel; }
    MenuItemSprite* getUnlockButton() const { return unlockButton; }
    cocos2d::CCSprite* getUnlockImage() const { return unlockImage; }
    cocos2d::CCNode* getPlusMinusGroup() const { return plusMinus; }
    MenuItemSprite* getTeeOffButton() const { return teeOff; }
    bool getWarned() const { return warned; }

    static const int kBagSlots = 7;

private:
    SnapScrollList list;
    cocos2d::CCArray* bag;  // retained
    MenuItemSprite* teeOff;
    cocos2d::CCSprite* teeOffImage;
    cocos2d::CCLabelBMFont* slotsLabel;
    MenuItemSprite* unlockButton;
    cocos2d::CCSprite* unlockImage;
    cocos2d::CCNode* plusMinus;
    cocos2d::CCLabelBMFont* balanceLabel;
    bool warned;
};
