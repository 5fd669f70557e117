// The heads-up display of the hole in play: hole number, par and strokes along the top; along the
// bottom the aim buttons, pause, re-centre, the power-up (club) button with its picker, and the Go
// button whose swinging power arrow makes a shot in two taps.
#pragma once

#include "HoleOverlay.h"
#include "cocos2d.h"

// A forward declaration is enough because this header only holds and returns pointers to the
// class; code that calls a method through getGoButton or its siblings must include
// MenuItemSprite.h itself.
class MenuItemSprite;

class OverlayLayer : public HoleOverlay {
public:
    OverlayLayer();
    ~OverlayLayer() override;
    static OverlayLayer* node();

    void onEnter() override;
    void draw() override;
    bool init() override;
    virtual cocos2d::CCMutableArray<cocos2d::CCSprite*>* getPowerupList() { return m_pPowerupList; }
    // The list getters return the stored pointer, so a caller that edits the array edits the one
    // this layer holds. Replacing a list goes through its setter.
    virtual void setPowerupList(cocos2d::CCMutableArray<cocos2d::CCSprite*>* list);
    virtual cocos2d::CCMutableArray<cocos2d::CCSprite*>* getPowerupButtonList() { return m_pPowerupButtonList; }
    virtual void setPowerupButtonList(cocos2d::CCMutableArray<cocos2d::CCSprite*>* list);
    virtual cocos2d::CCMutableArray<cocos2d::CCSprite*>* getHudStrokeList() { return m_pHudStrokeList; }
    virtual void setHudStrokeList(cocos2d::CCMutableArray<cocos2d::CCSprite*>* list);

    void setStroke(int strokes) override;
    // Ignores its argument, so a par passed through the HoleOverlay interface changes nothing
    // here.
    void setPar(int) override {}
    // Does nothing; calling it leaves the buttons as they were.
    void disableButton() override {}

    // The Clicked handlers take a CCObject* because menu_selector casts the member pointer to that
    // signature; keep it when adding or changing one.
    void leftClicked(cocos2d::CCObject* sender);
    void rightClicked(cocos2d::CCObject* sender);
    void goButtonClicked(cocos2d::CCObject* sender);
    void pauseClicked(cocos2d::CCObject* sender);
    void middleClicked(cocos2d::CCObject* sender);
    void clubClicked(cocos2d::CCObject* sender);
    void powerClicked(cocos2d::CCObject* sender);
    void getMoreClicked(cocos2d::CCObject* sender);
    void removeClubs();
    // The ccTime parameter is the signature schedule_selector expects; cocos2d passes the seconds
    // since the last call.
    void tickMe(cocos2d::ccTime dt);

    // For tests and the shop.
    bool getIsArmed() const { return m_bArmed; }
    bool getIsPickerOpen() const { return m_bPickerOpen; }
    // These getters hand out borrowed pointers without a retain, so a caller that keeps one beyond
    // the overlay's life must retain it.
    cocos2d::CCSprite* getPowerArrow() { return m_pArrow; }
    cocos2d::CCSprite* getGoBackground() { return m_pGoBackground; }
    MenuItemSprite* getGoButton() { return m_pGo; }
    MenuItemSprite* getLeftButton() { return m_pLeft; }
    MenuItemSprite* getRightButton() { return m_pRight; }
    MenuItemSprite* getClubButton() { return m_pClub; }
    MenuItemSprite* getPauseButton() { return m_pPause; }
    MenuItemSprite* getCentreButton() { return m_pCentre; }
    cocos2d::CCSprite* getClubBackground() { return m_pClubBackground; }
    cocos2d::CCSprite* getLeftGauge() { return m_pLeftGauge; }
    cocos2d::CCSprite* getRightGauge() { return m_pRightGauge; }
    cocos2d::CCSpriteBatchNode* getBatchNode() { return m_pBatch; }

private:
    cocos2d::CCSprite* addFrame(const char* frame, cocos2d::CCPoint anchor, cocos2d::CCPoint position);
    void showFrame(cocos2d::CCSprite* sprite, const char* frame);

    bool m_bArmed;
    bool m_bPickerOpen;
    bool m_bArrowRising;
    MenuItemSprite* m_pLeft;
    MenuItemSprite* m_pRight;
    MenuItemSprite* m_pGo;
    MenuItemSprite* m_pClub;
    MenuItemSprite* m_pPause;
    MenuItemSprite* m_pCentre;
    cocos2d::CCSprite* m_pHoleTitle;
    cocos2d::CCSprite* m_pParTitle;
    cocos2d::CCSprite* m_pStrokesTitle;
    cocos2d::CCSpriteBatchNode* m_pBatch;
    cocos2d::CCSprite* m_pGoBackground;
    cocos2d::CCSprite* m_pArrow;
    cocos2d::CCSprite* m_pClubBackground;
    cocos2d::CCSprite* m_pLeftGauge;
    cocos2d::CCSprite* m_pRightGauge;
    // A CCMutableArray retains its elements, so a sprite taken off its parent stays alive until it
    // leaves its list too.
    cocos2d::CCMutableArray<cocos2d::CCSprite*>* m_pPowerupList;
    cocos2d::CCMutableArray<cocos2d::CCSprite*>* m_pPowerupButtonList;
    cocos2d::CCMutableArray<cocos2d::CCSprite*>* m_pHudStrokeList;
};
