// Five instruction pages paged with next and back, and the credits page; both lead back home.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"
#include "CCSprite.h"

class HelpScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class HelpLayer : public cocos2d::CCLayer {
public:
    HelpLayer();
    bool init() override;
    virtual void backButtonClicked(cocos2d::CCObject* sender);
    virtual void nextButtonClicked(cocos2d::CCObject* sender);
    void transitionTo(int page);
    void loadNewBg();

    int getShownPage() const { return shownPage; }
    cocos2d::CCSprite* getPageSprite() const { return pageSprite; }

    // The picture of each page (the fourth shows file 5, the fifth file 4).
    static const char* pageImage(int page);

private:
    int shownPage;
    int targetPage;
    cocos2d::CCSprite* pageSprite;  // child of the layer
};
