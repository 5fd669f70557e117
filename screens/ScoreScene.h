// The scorecard between the holes of a campaign course: par and strokes of each of the nine
// holes, the course's total par, the strokes so far and their difference to the par of the holes
// played. Continue loads the next hole or, after the ninth, opens the course result.
#pragma once

#include <string>

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "MenuItemSprite.h"

class ScoreScene : public cocos2d::CCScene {
public:
    // The scene's init, then its one layer for world ("World" + number). False when the scene
    // itself cannot be made; a layer that cannot be built is left out.
    virtual bool initWithWorld(std::string world);
};

class ScoreLayer : public cocos2d::CCLayer {
public:
    ScoreLayer();
    virtual bool initWithWorld(std::string world);
    void goButtonClicked(cocos2d::CCObject* sender);
    void onEnterTransitionDidFinish() override;

    const std::string& getWorld() const { return world; }
    int getTotal() const { return total; }
    MenuItemSprite* getContinueButton() const { return continueButton; }
    // The grid and the totals: the labels of column c (0 hole, 1 par, 2 score) at row r (0 the
    // header), and the totals' labels; null when missing.
    cocos2d::CCLabelBMFont* getGridLabel(int column, int row) const;
    cocos2d::CCLabelBMFont* getOverallParLabel() const { return overallPar; }
    cocos2d::CCLabelBMFont* getTotalLabel() const { return totalLabel; }
    cocos2d::CCLabelBMFont* getDifferenceLabel() const { return difference; }

private:
    std::string world;
    int total;
    MenuItemSprite* continueButton;
    cocos2d::CCLabelBMFont* grid[3][10];
    cocos2d::CCLabelBMFont* overallPar;
    cocos2d::CCLabelBMFont* totalLabel;
    cocos2d::CCLabelBMFont* difference;
};
