/*
 * Builds the scorecard once, from the par entries in the level list and the stroke texts in
 * GameState, and keeps the stroke sum for the end of the course. ScoreScene creates the layer,
 * whose initWithWorld lays out the table and totals. Continue reads the current level again when
 * tapped to choose between the next hole and the course result. When the transition onto the
 * screen ends, the layer also checks whether a power-up has been earned.
 */
#include "ScoreScene.h"

#include <cstdlib>
#include <string>

#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "DataController.h"
#include "FinishedScene.h"
#include "GameParameters.h"
#include "Locale.h"
#include "MenuFurniture.h"
#include "PowerUnlockLayer.h"

#include "GameState.h"

using namespace cocos2d;
using namespace screens;

namespace {

// The achievement id that onEnterTransitionDidFinish passes to unlockAchievement.
const int kNitroAward = 1155842;
// Green marks a result below par and red one above it, both for single holes and for the overall
// difference.
const ccColor3B kUnder = {19, 215, 16};
const ccColor3B kOver = {216, 18, 18};
const ccColor3B kWhite = {255, 255, 255};

std::string currentLevel() {
    return GameState::instance()->getCurrentLevel();
}

// The stroke text stored for hole n, or the empty text for a hole not yet played.
std::string strokesOf(int n) {
    // Scores are stored under keys such as "Level3". Returning text rather than a number keeps an
    // unplayed hole distinct from a stored "0".
    auto* scores = GameState::instance()->getWorldScores();
    if (!scores) return std::string();
    if (CCString* s = dynamic_cast<CCString*>(scores->objectForKey("Level" + std::to_string(n)))) return s->m_sString;
    return std::string();
}

// The number after "Level" in a hole name; 0 when there is none.
int holeNumber(const std::string& level) {
    // "Level7" gives 7. A text shorter than five characters fails the comparison and gives 0.
    if (level.compare(0, 5, "Level") != 0) return 0;
    return std::atoi(level.c_str() + 5);
}

}  // namespace

bool ScoreScene::initWithWorld(std::string world) {
    if (!CCScene::init()) return false;
    ScoreLayer* layer = new ScoreLayer();
    if (!layer->initWithWorld(world)) {
        // The layer has not been autoreleased yet, so it can be deleted directly. The scene still
        // reports success and simply stays without a layer.
        delete layer;
        return true;
    }
    layer->autorelease();
    addChild(layer);
    return true;
}

ScoreLayer::ScoreLayer()
    : total(0), continueButton(nullptr), grid{}, overallPar(nullptr), totalLabel(nullptr), difference(nullptr) {}

CCLabelBMFont* ScoreLayer::getGridLabel(int column, int row) const {
    // Columns run from 0 to 2 and rows from 0 to 9. The constructor clears the grid, so a cell
    // whose label could not be made also reads as null.
    if (column < 0 || column > 2 || row < 0 || row > 9) return nullptr;
    return grid[column][row];
}

bool ScoreLayer::initWithWorld(std::string name) {
    if (!CCLayer::init()) return false;
    world = name;
    CCString worldText(world);
    CCString current(currentLevel());
    CCSize win = winSize();
    float s = CCNode::getMinResIndScale();

    // The default format applies to textures as they are created. The background is loaded as
    // RGB565, which has no alpha channel, and the usual format must be back before any later
    // texture that needs transparency.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB565);
    addHomeBackground(this);
    CCTexture2D::setDefaultAlphaPixelFormat(retrievePixelFormat());

    if (CCLabelBMFont* title = label(DataController::getNameForWorldString(&worldText)->m_sString)) {
        title->setScale(s * 0.8f);
        title->setAnchorPoint(ccp(0, 1));
        title->setPosition(ccp(18, win.height - 8));
        addChild(title);
    }

    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    // Without the sprite sheet batch, the button is added to the layer itself.
    CCNode* sheet = batch ? static_cast<CCNode*>(batch) : this;
    if (batch) addChild(batch);
    continueButton = addButton(sheet, CCSprite::spriteWithSpriteFrameName("ContinueButton.png"), this,
                               menu_selector(ScoreLayer::goButtonClicked), ccp(1, 0), ccp(win.width - 22, 22));

    CCNode* table = CCNode::node();
    table->setPosition(ccp(0, 0));
    addChild(table);
    const float columnX[3] = {0.1f * win.width, 0.25f * win.width, 0.4f * win.width};
    // Places one label and records it in the grid. The scale must be set before the position,
    // because the row step is 1.3 times the label's scaled height. With a window height of 680 and
    // a label height of 20, row 0 is at y = 500 and row 9 at 266.
    auto cell = [&](int column, int row, const std::string& text, const ccColor3B& colour) {
        CCLabelBMFont* l = label(text);
        if (!l) return;
        l->setScale(s * 0.3f);
        l->setColor(colour);
        l->setPosition(ccp(columnX[column], win.height / 1.36f - row * 1.3f * l->getContentSizeScaled().height));
        table->addChild(l);
        grid[column][row] = l;
    };
    cell(0, 0, "Hole", kWhite);
    cell(1, 0, "Par", kWhite);
    cell(2, 0, "Score", kWhite);
    int parSum = 0;
    int strokes = 0;
    auto* levelInfo = DataController::getLevelInfo(); // null when the level list could not be read
    for (int n = 1; n <= 9; ++n) {
        // Par entries are looked up by path, for example "World1/Level3/Par".
        std::string key = world + "/Level" + std::to_string(n) + "/Par";
        CCString* parEntry = levelInfo ? dynamic_cast<CCString*>(levelInfo->objectForKey(key)) : nullptr;
        // A hole without a par entry shows an empty cell and counts 0.
        std::string parText = parEntry ? parEntry->m_sString : std::string();
        int par = std::atoi(parText.c_str());
        parSum += par;
        std::string played = strokesOf(n);
        int taken = std::atoi(played.c_str());
        strokes += taken;
        ccColor3B colour = kWhite;
        // An unplayed hole counts as 0 strokes, which would look like a result under par, so the
        // colour changes only when a score text exists. With a par of 4, a 3 is green, a 4 white
        // and a 5 red.
        if (!played.empty() && taken < par) colour = kUnder;
        if (!played.empty() && taken > par) colour = kOver;
        cell(0, n, std::to_string(n), kWhite);
        cell(1, n, parText, kWhite);
        cell(2, n, played, colour);
    }

    std::string overall = Locale::instance()->getString("tvl_score_overall_par_label")->m_sString + " " +
                          std::to_string(parSum);
    if ((overallPar = label(overall))) {
        overallPar->setScale(s * 0.42f);
        overallPar->setAnchorPoint(ccp(1, 1));
        overallPar->setPosition(ccp(win.width - 15, win.height - 20));
        addChild(overallPar);
    }

    CCPoint totalAt = ccp(0.75f * win.width, 0.66f * win.height);
    CCLabelBMFont* totalTitle = label("Total");
    // Stays 0 if the title cannot be made, which puts the stroke total at the title's own
    // position.
    float totalTitleHeight = 0;
    if (totalTitle) {
        totalTitle->setScale(s);
        totalTitle->setPosition(totalAt);
        totalTitleHeight = totalTitle->getContentSizeScaled().height;
        table->addChild(totalTitle);
    }
    CCPoint strokesAt = ccp(totalAt.x, totalAt.y - 0.73f * totalTitleHeight);
    if ((totalLabel = label(std::to_string(strokes)))) {
        totalLabel->setScale(s);
        totalLabel->setPosition(strokesAt);
        table->addChild(totalLabel);
    }
    // Compares against the par up to the current level, not parSum, which covers all nine holes.
    // With 14 strokes against a par of 12 the text is "(+2)"; with 10 it is "(-2)", where the
    // minus sign comes from the number itself.
    int d = strokes - DataController::getTotalParForWorldAfterLevel(&worldText, &current);
    std::string diffText;
    ccColor3B diffColour = kWhite;
    if (d == 0) {
        diffText = "(" + Locale::instance()->getString("tvl_score_even")->m_sString + ")";
    } else if (d < 0) {
        diffText = "(" + std::to_string(d) + ")";
        diffColour = kUnder;
    } else {
        diffText = "(+" + std::to_string(d) + ")";
        diffColour = kOver;
    }
    if ((difference = label(diffText))) {
        difference->setScale(s * 0.56f);
        difference->setColor(diffColour);
        float h = totalLabel ? totalLabel->getContentSizeScaled().height : 0;
        difference->setPosition(ccp(totalAt.x, strokesAt.y - 0.62f * h));
        table->addChild(difference);
    }
    // goButtonClicked hands this sum to the course result after hole 9.
    total = strokes;
    return true;
}

void ScoreLayer::goButtonClicked(CCObject*) {
    playClick();
    // A level name without a number gives 0, so Continue then loads "Level1".
    int n = holeNumber(currentLevel());
    CCString* worldText = CCString::stringWithString(world);
    if (n == 9) {
        FinishedScene* result = new FinishedScene();
        // Autoreleased before its init, so a result screen that fails to build is freed by the
        // pool and the scorecard stays up.
        result->autorelease();
        if (result->initWithWorld(worldText, total)) fadeTo(result);
        return;
    }
    CCString* next = CCString::stringWithString("Level" + std::to_string(n + 1));
    DataController::loadLevel(next, worldText);
}

void ScoreLayer::onEnterTransitionDidFinish() {
    // Needs at least 30 unlocked achievements. The count is tested first, so unlockAchievement is
    // not called below that, and its return value decides whether the rest runs.
    if (DataController::getNumberOfAchievementsUnlocked() > 29 && DataController::unlockAchievement(kNitroAward)) {
        PowerUnlockLayer* announcement = new PowerUnlockLayer();
        bool built = announcement->initWithPower(5);
        announcement->autorelease();
        // Added to the scene rather than to this layer, so it becomes a sibling of the scorecard.
        // Power 5 is unlocked below even if this announcement could not be built.
        if (built && getParent()) getParent()->addChild(announcement);
        DataController::setPowerUnlocked(5, true);
    }
    CCLayer::onEnterTransitionDidFinish();
}
