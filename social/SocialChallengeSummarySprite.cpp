/*
 * Builds one challenge as a row, with a line per player, from the challenge's data.
 * initWithChallenge() lays it out from the course picture at the lower left: the name to its
 * right, the player lines under the name and the wager beside it. The overridden addChild() passes
 * what it adds to updateMaxsAndMins(), and getContentSize() and setPosition() work from the
 * extremes kept there. A child counts with the anchor and position it has at that moment, so a row
 * is positioned once it is built.
 */
#include "SocialChallengeSummarySprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AchievementInterface.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCString.h"
#include "ChallengeLedger.h"
#include "DataController.h"
#include "GameParameters.h"
#include "IChallengeCompleter.h"
#include "sc_challenge.h"
#include "sc_context.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_user.h"

using namespace cocos2d;

namespace {

size_t codePointCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Bytes of the first n characters of a UTF-8 text.
size_t codePointBytes(const std::string& text, size_t n) {
    // Each round takes one lead byte and the continuation bytes after it, so the cut falls between
    // characters. A text shorter than n characters gives its full length.
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

const char* textOf(SC_String* s) { return s ? SC_String_GetData(s) : nullptr; }

CCLabelTTF* ttf(const std::string& text) {
    return CCLabelTTF::labelWithString(text.c_str(), "Arial", 90 * DataController::getAbsoluteScaleFactor());
}

// The bridge's own user shows as "You" instead of the login. A missing user or login gives an
// empty text, which nameText() turns into just ": ".
std::string playerName(SC_User* user) {
    if (!user) return "";
    if (SocialChallengeSummarySprite::sameUser(user, AchievementInterface::instance()->getUser())) return "You";
    const char* login = textOf(SC_User_GetLogin(user));
    return login ? login : "";
}

double resultOf(SC_Score* score) { return score ? SC_Score_GetResult(score) : 0.0; }

}  // namespace

std::string PlayerScoreLabel::nameText(const char* name) {
    std::string text = name ? name : "";
    // Thirteen characters are cut, twelve stay whole: "Abcdefghijklm" shows as "Abcdefghij...: ".
    // The length comes from codePointBytes(), because substr() counts bytes.
    if (codePointCount(text) > 12) return text.substr(0, codePointBytes(text, 10)) + "...: ";
    return text + ": ";
}

PlayerScoreLabel* PlayerScoreLabel::labelWithPlayerStrokesScoreWinner(const char* name, unsigned long strokes, int score,
                                                                       bool winner) {
    PlayerScoreLabel* line = new PlayerScoreLabel();
    if (!line->init()) {
        delete line;
        return nullptr;
    }
    // Autoreleased before any label is made, so the early null return below needs no delete: the
    // pool frees the half-built line.
    line->autorelease();
    CCNode* container = CCNode::node();
    container->setScale(0.35f);
    line->container = container;
    line->addChild(container);

    CCLabelTTF* nameLabel = ttf(nameText(name));
    if (!nameLabel) return nullptr;
    float x = 0;
    // Puts labels side by side: x starts at 0 and grows by the width of each label placed, so the
    // order of the calls is the order on screen.
    auto place = [&](CCLabelTTF* label) {
        label->setAnchorPoint(ccp(0, 0));
        label->setPosition(ccp(x, 0));
        container->addChild(label);
        x += label->getContentSize().width;
    };
    if (winner) {
        nameLabel->setColor(ccc3(0, 181, 245));
        container->setScale(container->getScale() * 1.5f);
    }
    place(nameLabel);
    if (strokes == 0xFFFFFFFFul) {
        if (CCLabelTTF* quit = ttf("Quit")) place(quit);
    } else {
        char text[32];
        // A total below zero comes as its bit pattern; it is shown as the signed number it is.
        snprintf(text, sizeof text, "%ld ", static_cast<long>(strokes));
        if (CCLabelTTF* strokesLabel = ttf(text)) place(strokesLabel);
        // The sign is written for zero and above too: 3 gives "(+3)", 0 gives "(+0)", -2 gives
        // "(-2)". Below par is green, above par red, level white.
        snprintf(text, sizeof text, "(%+i)", score);
        if (CCLabelTTF* scoreLabel = ttf(text)) {
            scoreLabel->setColor(score < 0 ? ccc3(0, 255, 0) : score > 0 ? ccc3(255, 0, 0) : ccc3(255, 255, 255));
            place(scoreLabel);
        }
    }
    // The width is set to 0, so in the row's box a line counts with its x position and its height,
    // not with the length of its text.
    container->setContentSize(CCSizeMake(0, nameLabel->getContentSize().height));
    line->setContentSize(container->getContentSizeScaled());
    return line;
}

bool SocialChallengeSummarySprite::sameUser(SC_User* a, SC_User* b) { return IChallengeCompleter::sameUser(a, b); }

SocialChallengeSummarySprite* SocialChallengeSummarySprite::spriteWithChallenge(SC_Challenge* challenge) {
    SocialChallengeSummarySprite* row = new SocialChallengeSummarySprite();
    if (!row->initWithChallenge(challenge)) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

const CCSize& SocialChallengeSummarySprite::getContentSize() {
    boxSize = CCSizeMake(maxX - minX, maxY - minY);
    return boxSize;
}

CCSize SocialChallengeSummarySprite::getContentSizeScaled() {
    const CCSize& size = getContentSize();
    float f = DataController::getAbsoluteScaleFactor();
    return CCSizeMake(size.width * f, size.height * f);
}

void SocialChallengeSummarySprite::setPosition(const CCPoint& p) {
    const CCSize& size = getContentSize();
    const CCPoint& anchor = getAnchorPoint();
    // The children are laid out from (0, 0), so the anchor is applied by moving the row: a 200 x
    // 80 box with anchor (0.5, 0.5) placed at (300, 100) goes to (200, 60).
    CCSprite::setPosition(ccp(p.x - size.width * anchor.x, p.y - size.height * anchor.y));
}

void SocialChallengeSummarySprite::addChild(CCNode* child) {
    CCSprite::addChild(child);
    updateMaxsAndMins(child);
}

void SocialChallengeSummarySprite::updateMaxsAndMins(CCNode* child) {
    if (!child) return;
    CCPoint p = child->getPosition();
    CCPoint a = child->getAnchorPoint();
    CCSize s = child->getContentSize();
    // The extremes start at 0, so the box includes the row's origin. A child at (100, 50) with
    // anchor (0, 1) and size 40 x 20 spans x 100 to 140 and y 30 to 50: maxX becomes at least 140
    // and maxY at least 50, while minX and minY do not move.
    maxX = std::max(maxX, p.x + (1 - a.x) * s.width);
    maxY = std::max(maxY, p.y + (1 - a.y) * s.height);
    minX = std::min(minX, p.x - a.x * s.width);
    minY = std::min(minY, p.y - a.y * s.height);
}

bool SocialChallengeSummarySprite::initWithChallenge(SC_Challenge* c) {
    if (!CCSprite::init() || !c) return false;
    // Kept without a retain, so whoever holds the challenge has to keep it for as long as the row
    // is used.
    challenge = c;
    int level = SC_Challenge_GetLevel(c);
    SC_User* contender = SC_Challenge_GetContender(c);
    SC_User* contestant = SC_Challenge_GetContestant(c);
    SC_User* winner = SC_Challenge_GetWinner(c);
    CCString* world = CCString::stringWithFormat("World%i", level);
    // A level that none of our packs lists comes from the service alone: it gets a blank picture
    // the size of a course picture and counts as locked.
    bool ours = !DataController::getLevelPackForWorld(world)->isEmpty();
    char frame[48];
    snprintf(frame, sizeof frame, "World%iSelect.png", level);
    CCSprite* pic = ours ? CCSprite::spriteWithSpriteFrameName(frame) : nullptr;
    if (!pic) {
        pic = CCSprite::node();
        if (CCSpriteFrame* any = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("World1Select.png"))
            pic->setContentSize(any->getRect().size);
    }
    pic->setAnchorPoint(ccp(0, 0));
    pic->setPosition(ccp(0, 0));
    addChild(pic);
    picture = pic;
    locked = !ours || !DataController::isWorldUnlocked(world);
    if (locked) {
        if (CCSprite* lock = CCSprite::spriteWithSpriteFrameName("LockIcon.png")) {
            CCSize ps = pic->getContentSize();
            lock->setPosition(ccp(ps.width / 2, ps.height / 2));
            // Added to the picture and not to the row, so the lock does not enter the row's box.
            pic->addChild(lock);
        }
    }

    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCString* courseName = DataController::getNameForWorld(level);
    CCLabelBMFont* name =
        CCLabelBMFont::labelWithString(courseName ? courseName->getCString() : "", getBMFFontName().c_str());
    if (!name) return false;
    name->setScale(0.6f);
    name->setAnchorPoint(ccp(0, 1));
    name->setPosition(ccp(pic->getContentSize().width + 0.005f * win.width, pic->getContentSizeScaled().height));
    addChild(name);

    int par = DataController::getTotalParForWorld(world);
    int contenderStrokes = static_cast<int>(resultOf(SC_Challenge_GetContenderScore(c)));
    std::string contenderName = playerName(contender);
    // Widened to long before it becomes unsigned, so a negative total keeps its sign when the
    // label casts it back. 70 strokes on a par of 72 give a score of -2, shown as "70 (-2)".
    contenderLine = PlayerScoreLabel::labelWithPlayerStrokesScoreWinner(
        contenderName.c_str(), static_cast<unsigned long>(static_cast<long>(contenderStrokes)), contenderStrokes - par,
        sameUser(contender, winner));
    if (!contenderLine) return false;
    contenderLine->setAnchorPoint(ccp(0, 1));
    contenderLine->setPosition(
        ccp(name->getPosition().x, name->getPosition().y - name->getContentSizeScaled().height - 10));
    addChild(contenderLine);

    if (SC_Challenge_IsComplete(c)) {
        // For the forfeit mark the score passed below means nothing (-1 minus a par of 72 gives
        // -73), but the label shows "Quit" and leaves it out. A raw total of -2147483648 or less
        // is taken as 0.
        double raw = resultOf(SC_Challenge_GetContestantScore(c));
        // The forfeit mark shows "Quit"; any other total, also one below zero, as it is.
        unsigned long strokes = raw >= 4294967295.0 ? 0xFFFFFFFFul
                                : raw > -2147483648.0 ? static_cast<unsigned long>(static_cast<long>(raw))
                                                      : 0;
        std::string contestantName = playerName(contestant);
        contestantLine = PlayerScoreLabel::labelWithPlayerStrokesScoreWinner(
            contestantName.c_str(), strokes, static_cast<int>(static_cast<long>(strokes)) - par, sameUser(contestant, winner));
        if (contestantLine) {
            // Counted with the frame it has when added, before it takes its place below.
            addChild(contestantLine);
            contestantLine->setAnchorPoint(ccp(0, 1));
            contestantLine->setPosition(ccp(contenderLine->getPosition().x,
                                            contenderLine->getPosition().y - contenderLine->getContentSizeScaled().height - 10));
        }
    }

    // Only a wager that moves Ruvu Zir is shown: a text that is no whole number from 1 to a
    // million shows no amount.
    int wager = ChallengeLedger::wagerOf(c);
    if (wager > 0) {
        CCSprite* icon = CCSprite::spriteWithFile("BuxBig.png");
        // The amount is placed from the icon's right edge, so without the icon neither is shown.
        if (icon) {
            icon->setAnchorPoint(ccp(0, 0.5f));
            icon->setScale(0.6f);
            icon->setPosition(ccp(name->getPosition().x + name->getContentSizeScaled().width + 15,
                                  name->getPosition().y - name->getContentSizeScaled().height / 2));
            addChild(icon);
            wagerIcon = icon;
            char text[32];
            snprintf(text, sizeof text, " x %i", wager);
            if (CCLabelBMFont* amount = CCLabelBMFont::labelWithString(text, getBMFFontName().c_str())) {
                amount->setAnchorPoint(ccp(0, 0.5f));
                amount->setPosition(ccp(icon->getPosition().x + icon->getContentSizeScaled().width, icon->getPosition().y));
                amount->setScale(0.8f * name->getScale());
                addChild(amount);
                wagerLabel = amount;
            }
        }
    }
    return true;
}
