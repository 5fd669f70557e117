// The modal layers over a hole: the dialog after the ball is holed, the pause menu of campaign and
// challenge play, and the practice menu (pause menu, or end-of-hole menu once holed).
#pragma once

#include "ModalLayer.h"
#include "cocos2d.h"

class MenuItemSprite;

class LevelFinishedLayer : public ModalLayer {
public:
    LevelFinishedLayer();
    // False only when the colour layer cannot be made.
    bool init() override;
    void okClicked(cocos2d::CCObject* sender);
    void fadedIn() {}
    void removeFromParent();
    void onEnter() override;

    MenuItemSprite* getContinueButton() { return m_pContinue; }
    cocos2d::CCSprite* getTitle() { return m_pTitle; }

private:
    MenuItemSprite* m_pContinue;
    cocos2d::CCSprite* m_pTitle;
    bool m_bLeaving;
};

class PauseLayer : public ModalLayer {
public:
    PauseLayer() : ModalLayer(-118, true) {}
    static PauseLayer* layerWithColor(const cocos2d::ccColor4B& colour);
    bool initWithColor(const cocos2d::ccColor4B& colour) override;
    void forfeitClicked(cocos2d::CCObject* sender);
    void mainMenuClicked(cocos2d::CCObject* sender);
    void cancelClicked(cocos2d::CCObject* sender);
    void restartClicked(cocos2d::CCObject* sender);
    void cancelFinished();
    void onEnter() override;
};

class PracticePausedLayer : public ModalLayer {
public:
    PracticePausedLayer() : ModalLayer(-118, true), m_bHoleFinished(false) {}
    virtual bool initWithColor(const cocos2d::ccColor4B& colour, bool holeFinished);
    void holeSelectClicked(cocos2d::CCObject* sender);
    void replayClicked(cocos2d::CCObject* sender);
    void mainMenuClicked(cocos2d::CCObject* sender);
    void cancelClicked(cocos2d::CCObject* sender);
    void cancelFinished();
    void onEnter() override;
    bool getHoleFinished() const { return m_bHoleFinished; }

private:
    using cocos2d::CCLayerColor::initWithColor;
    bool m_bHoleFinished;
};

// Puts a hole's modal layer in front: a child of the director's running scene.
void addToRunningScene(cocos2d::CCNode* layer);
