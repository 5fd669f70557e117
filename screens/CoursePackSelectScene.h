// The choice of one of the three course packs; the course list of the chosen pack follows. In
// challenge mode (pushed by the online screens) back leaves the challenge flow.
#pragma once

#include "CCLayer.h"
#include "CCScene.h"

class CoursePackSelectScene : public cocos2d::CCScene {
public:
    bool init() override;
};

class CoursePackSelectLayer : public cocos2d::CCLayer {
public:
    bool init() override;
    virtual void oneClicked(cocos2d::CCObject* sender);
    virtual void twoClicked(cocos2d::CCObject* sender);
    virtual void threeClicked(cocos2d::CCObject* sender);
    virtual void backButtonClicked(cocos2d::CCObject* sender);

private:
    void choose(const char* pack);
};
