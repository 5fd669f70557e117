// The courses of the chosen pack as a snap-scroll list: name, total par, best result against
// par, rank and clean-ball badges, or a lock. The play button (on screen only while an open
// course is centred) chooses the course and hole 1.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "CCString.h"
#include "MenuItemSprite.h"
#include "SnapScrollList.h"

class WorldSelectScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class WorldSelectLayer : public cocos2d::CCLayer {
public:
    WorldSelectLayer();
    ~WorldSelectLayer() override;
    bool init() override;
    void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;
    void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) override;

    void playClicked(cocos2d::CCObject* sender);
    void backButtonClicked(cocos2d::CCObject* sender);
    // The course for a container position (rounded half away from zero); null with no courses.
    cocos2d::CCString* worldNameForTargetPosition(cocos2d::CCPoint position);
    void tick(float dt);
    void snapToPosition();
    int currentSelectedTag();

    SnapScrollList& getList() { return list; }
    MenuItemSprite* getPlayButton() const { return playButton; }
    cocos2d::CCArray* getWorldNames() const { return worldNames; }

private:
    void buildRow(int i, int n, cocos2d::CCString* name);

    SnapScrollList list;
    cocos2d::CCArray* worldNames;  // retained
    MenuItemSprite* playButton;
    cocos2d::CCSprite* playImage;
};
