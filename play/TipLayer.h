// A tutorial tip over the heads-up display: a picture, a text image and a continue button. While
// it is up the hole is paused; continuing marks the tip as seen so it is not shown again.
#pragma once

#include "ModalLayer.h"
#include "cocos2d.h"

class TipLayer : public ModalLayer {
public:
    TipLayer() : ModalLayer(-118, true), m_nTip(0) {}
    virtual bool initWithTip(int tip);
    void onEnter() override;
    void cancelClicked(cocos2d::CCObject* sender);
    int getTip() const { return m_nTip; }

private:
    void removeTip();
    int m_nTip;
};
