/*
 * Shows a leaderboard page by page with filters, and lets the player befriend or challenge the
 * people on it. The filter and page buttons only change the shared state; updateUIForState then
 * schedules a short delay, after which reloadCurrentState sends the request and loadedLeaderboard
 * builds the rows from the answer. The first page is requested only after the buddy list has
 * answered, because the rows need it to know who is already a friend. A challenge leaves this
 * screen for the course selection and comes back through setWorld and then setPlayerScore, which
 * opens the challenge screen with the remembered contestant.
 */
#include "SocialLeaderboardScene.h"

#include <cstdio>

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCLabelTTF.h"
#include "CCLog.h"
#include "CCSpriteBatchNode.h"
#include "CCTextureCache.h"
#include "CCTransition.h"
#include "ScreenLayer.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "SocialChallengeScene.h"
#include "SocialScene.h"
#include "sc_score.h"
#include "sc_user.h"

using namespace cocos2d;

namespace {
// Indexes into filters. The order differs from the searchList values (0 global, 1 today, 2
// country), so updateUIForState translates between the two.
enum { kCountry, kGlobal, kToday, kFriends, kEveryone };

void notice(CCNode* parent, const char* text) {
    if (NoticeLayer* layer = NoticeLayer::layerWithString(text)) parent->addChild(layer);
}

// Number of bytes of the first n code points of a UTF-8 text (the whole text when shorter).
size_t codePointPrefix(const std::string& text, size_t n) {
    // The lead byte gives the length of each character: 0xC3 >> 5 is 6, so two bytes are skipped.
    // A byte that is no valid lead counts as one character of one byte, which keeps the loop
    // moving. A sequence cut off at the end can carry i past the text, hence the clamp on return.
    size_t i = 0, count = 0;
    while (i < text.size() && count < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i += len;
        ++count;
    }
    return i < text.size() ? i : text.size();
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so the two bytes C3 A9
// count as one character.
size_t codePoints(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}
}  // namespace

bool SocialLeaderboardScene::initWithMode(int mode, const char* title) {
    if (!CCScene::init()) return false;
    SocialLeaderboardLayer* layer = new SocialLeaderboardLayer();
    layer->initWithMode(mode, title);
    layer->autorelease();
    addChild(layer);
    return true;
}

SocialLeaderboardLayer::SocialLeaderboardLayer()
    : state{0, false, 0, 0, 20}, scores(nullptr), buddies(nullptr), reloadPending(false), filters{}, prevButton(nullptr),
      nextButton(nullptr), spinner(nullptr), world(nullptr), contestant(nullptr), spacing(0) {}

// Gives back the references taken in loadedLeaderboard, loadedBuddyList and challengeClicked.
SocialLeaderboardLayer::~SocialLeaderboardLayer() {
    if (scores) SC_ScoreList_Release(scores);
    if (buddies) SC_UserList_Release(buddies);
    if (contestant) SC_User_Release(contestant);
}

// Keeps logins of up to 17 characters whole; one of 18 becomes its first 17 plus "...". The cut is
// made at a character boundary, so a multi-byte character is never split. Null gives an empty
// name.
std::string SocialLeaderboardLayer::rowName(const char* login) {
    std::string name = login ? login : "";
    if (codePoints(name) > 17) name = name.substr(0, codePointPrefix(name, 17)) + "...";
    return name;
}

// Only positive scores need a sign added: 3 gives "+3", 0 gives "0" and -2 gives "-2".
std::string SocialLeaderboardLayer::scoreText(int score) {
    char text[24];
    snprintf(text, sizeof text, score < 1 ? "%d" : "+%d", score);
    return text;
}

// Builds the fixed furniture and asks for the buddy list, not for scores. Until the first page
// arrives the filters are disabled, the page buttons hidden and the spinner turning.
bool SocialLeaderboardLayer::initWithMode(int mode, const char* title) {
    if (!ScrollLayer::init()) return false;
    state = SCLeaderboardState{0, false, static_cast<unsigned>(mode), 0, 20};
    reloadPending = false;
    CCSize win = screens::winSize();

    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialLeaderboardLayer::backButtonClicked));
    float backW = back ? back->getContentSizeScaled().width : 0;
    float backH = back ? back->getContentSizeScaled().height : 0;
    CCPoint backPos = back ? back->getPosition() : ccp(10, win.height - 10);
    if (CCLabelBMFont* label = screens::label(title ? title : "")) {
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setPosition(ccp(backW + 20, backPos.y - backH / 2));
        addChild(label);
    }
    // The page buttons and the spinner use frames of this sheet and are drawn together through the
    // batch. If the batch cannot be made, the layer itself becomes their parent and the code below
    // stays the same.
    CCNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    if (batch) addChild(batch);
    else batch = this;

    // The filter column in the bottom right corner, each button left of its label.
    CCPoint countryPos = ccp(0.96f * win.width, 0.05f * win.height);
    CCLabelBMFont* country = screens::label("Country");
    float countryW = 0;
    // This label fixes the column for all the others, as its scaled width places both the buttons
    // and the left edge of the labels. With a window 480 wide and a label 60 wide, its right edge
    // is at 460.8, the buttons end at 396 and the other labels start at 400.8.
    if (country) {
        country->setScale(0.25f);
        country->setAnchorPoint(ccp(1, 0));
        country->setPosition(countryPos);
        addChild(country);
        countryW = country->getContentSizeScaled().width;
    }
    float buttonX = countryPos.x - 1.08f * countryW;
    filters[kCountry] = screens::addButton(this, CCSprite::spriteWithFile("filter-off.png"), this,
                                           menu_selector(SocialLeaderboardLayer::countryButtonClicked), ccp(1, 0),
                                           ccp(buttonX, countryPos.y));
    // The height of one step in the column. The rows sit at steps 0, 1, 2, 4 and 5; the empty step
    // 3 separates the choice of list from the Friends and Everyone pair.
    float a = 1.12f * (filters[kCountry] ? filters[kCountry]->getContentSizeScaled().height : 0);
    float labelX = countryPos.x - countryW;
    const struct {
        const char* text;
        int filter;
        float y;
        SEL_MenuHandler handler;
    } rows[] = {
        {"Global", kGlobal, countryPos.y + a, menu_selector(SocialLeaderboardLayer::globalButtonClicked)},
        {"Today", kToday, countryPos.y + 2 * a, menu_selector(SocialLeaderboardLayer::twentyFourButtonClicked)},
        {"Friends", kFriends, countryPos.y + 4 * a, menu_selector(SocialLeaderboardLayer::buddyButtonClicked)},
        {"Everyone", kEveryone, countryPos.y + 5 * a, menu_selector(SocialLeaderboardLayer::buddyButtonClicked)},
    };
    for (const auto& row : rows) {
        if (CCLabelBMFont* label = screens::label(row.text)) {
            label->setScale(0.25f);
            label->setAnchorPoint(ccp(0, 0));
            label->setPosition(ccp(labelX, row.y));
            addChild(label);
        }
        filters[row.filter] = screens::addButton(this, CCSprite::spriteWithFile("filter-off.png"), this, row.handler,
                                                 ccp(1, 0), ccp(buttonX, row.y));
    }
    nextButton = screens::addButton(batch, CCSprite::spriteWithSpriteFrameName("RightArrowButton.png"), this,
                                    menu_selector(SocialLeaderboardLayer::nextButtonClicked), ccp(0, 1), ccp(0, 0));
    prevButton = screens::addButton(batch, CCSprite::spriteWithSpriteFrameName("LeftArrowButton.png"), this,
                                    menu_selector(SocialLeaderboardLayer::prevButtonClicked), ccp(0, 1), ccp(0, 0));
    for (MenuItemSprite* page : {nextButton, prevButton})
        if (page) {
            page->setScale(0.6f);
            setPageButton(page, false);
        }
    spinner = screens::addFrame(batch, "Loader.png", ccp(0.5f, 0.5f), ccp(win.width / 2, win.height / 2));
    if (spinner) spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
    CCTextureCache::sharedTextureCache()->addImage("filter-on.png");

    // Passing false sets the filter pictures without scheduling a load; loadedBuddyList starts the
    // first one.
    updateUIForState(false);
    setFiltersEnabled(false);
    // The first page waits for the buddy list (a refused request answers at once).
    AchievementInterface::instance()->loadBuddyList();
    return true;
}

void SocialLeaderboardLayer::setFiltersEnabled(bool enabled) {
    for (MenuItemSprite* filter : filters)
        if (filter) filter->setIsEnabled(enabled);
}

void SocialLeaderboardLayer::setPageButton(MenuItemSprite* button, bool on) {
    if (!button) return;
    button->setIsEnabled(on);
    button->setIsVisible(on);
}

// Brings the filter pictures in line with state and, when reload is true, starts the delay before
// the request. Handlers must change state before they call this.
void SocialLeaderboardLayer::updateUIForState(bool reload) {
    // Dropping the pending timer restarts the delay on each tap, so three quick taps lead to one
    // request, made with the final state.
    if (reloadPending) {
        unschedule(schedule_selector(SocialLeaderboardLayer::reloadCurrentState));
        reloadPending = false;
    }
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    CCTexture2D* off = textures->addImage("filter-off.png");
    CCTexture2D* on = textures->addImage("filter-on.png");
    // Translates searchList into a filter index: 2, for example, lights the Country button.
    const int byList[] = {kGlobal, kToday, kCountry};
    for (int filter : {kGlobal, kToday, kCountry})
        if (filters[filter] && off) filters[filter]->setTexture(off);
    // The range is checked before byList is indexed; a value outside 0 to 2 leaves all three list
    // buttons off.
    if (state.searchList >= 0 && state.searchList <= 2 && filters[byList[state.searchList]] && on)
        filters[byList[state.searchList]]->setTexture(on);
    if (filters[kFriends] && on && off) filters[kFriends]->setTexture(state.buddiesOnly ? on : off);
    if (filters[kEveryone] && on && off) filters[kEveryone]->setTexture(state.buddiesOnly ? off : on);
    if (reload) {
        schedule(schedule_selector(SocialLeaderboardLayer::reloadCurrentState), 0.1f);
        reloadPending = true;
    }
}

// Puts the screen into its waiting state and sends the request. Touches, filters and page buttons
// stay off until loadedLeaderboard turns them on again, so the state cannot be changed from here
// while an answer is due.
void SocialLeaderboardLayer::reloadCurrentState(ccTime) {
    // A scheduled selector repeats, so without this the request would go out again every 0.1
    // seconds.
    unscheduleAllSelectors();
    setIsTouchEnabled(false);
    setFiltersEnabled(false);
    reloadPending = false;
    clearScroll();
    if (spinner) {
        // The old rotation is stopped first, as two running at once would add up and turn the
        // spinner too fast.
        spinner->stopAllActions();
        spinner->setIsVisible(true);
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
    }
    setPageButton(prevButton, false);
    setPageButton(nextButton, false);
    AchievementInterface::instance()->showLeaderboards(state);
}

void SocialLeaderboardLayer::globalButtonClicked(CCObject*) {
    state.searchList = 0;
    // Another list is shown from its top; the old offset belongs to the list just left. The other
    // filter handlers do the same.
    state.rangeStart = 0;
    updateUIForState(true);
}

void SocialLeaderboardLayer::twentyFourButtonClicked(CCObject*) {
    state.searchList = 1;
    state.rangeStart = 0;
    updateUIForState(true);
}

void SocialLeaderboardLayer::countryButtonClicked(CCObject*) {
    state.searchList = 2;
    state.rangeStart = 0;
    updateUIForState(true);
}

// Friends and Everyone share this handler. It flips the flag whichever of the two was tapped.
void SocialLeaderboardLayer::buddyButtonClicked(CCObject*) {
    state.buddiesOnly = !state.buddiesOnly;
    state.rangeStart = 0;
    updateUIForState(true);
}

// Quick taps before the reload could step past either end: the start stays within the pages the
// buttons can reach.
void SocialLeaderboardLayer::prevButtonClicked(CCObject*) {
    // With a rangeLength of 20, a start of 20 drops to 0, and another tap before the reload leaves
    // it at 0.
    state.rangeStart = std::max(0, state.rangeStart - state.rangeLength);
    updateUIForState(true);
}

void SocialLeaderboardLayer::nextButtonClicked(CCObject*) {
    state.rangeStart = std::min(kDeepestStart, state.rangeStart + state.rangeLength);
    updateUIForState(true);
}

// Starts a page load on every answer, a failed one included. With a null list buddies stays null,
// and makeRow then treats nobody as a friend.
void SocialLeaderboardLayer::loadedBuddyList(SC_UserList* list) {
    if (buddies) SC_UserList_Release(buddies);
    buddies = list ? SC_UserList_Retain(list) : nullptr;
    updateUIForState(true);
}

// Builds one row around y = 0, with x positions taken from the window width. The node is
// autoreleased, so the caller has to put it into the array that keeps it. A missing score still
// gives a row, with rank 0, no name and result 0.
CCNode* SocialLeaderboardLayer::makeRow(int index, SC_User* me) {
    CCSize win = screens::winSize();
    SC_Score* score = SC_ScoreList_GetScore(scores, static_cast<unsigned>(index));
    SC_User* user = score ? SC_Score_GetUser(score) : nullptr;
    CCNode* row = new CCNode();
    row->autorelease();
    float rankX = 0.015f * win.width;
    if (CCLabelBMFont* rank = screens::label(std::to_string(score ? SC_Score_GetRank(score) : 0))) {
        rank->setScale(0.4f);
        rank->setAnchorPoint(ccp(0, 0.5f));
        rank->setPosition(ccp(rankX, 0));
        row->addChild(rank);
    }
    float measure = 0;
    // Never shown: it only measures three digits, so the names start at the same x whatever the
    // length of the rank.
    if (CCLabelBMFont* probe = screens::label("888")) {
        probe->setScale(0.4f);
        measure = probe->getContentSizeScaled().width;
    }
    SC_String* login = user ? SC_User_GetLogin(user) : nullptr;
    std::string name = rowName(login ? SC_String_GetData(login) : "");
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(name.c_str(), "Arial", 40 * DataController::getAbsoluteScaleFactor())) {
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setPosition(ccp(rankX + 1.15f * measure, 0));
        row->addChild(label);
    }
    int result = score ? static_cast<int>(SC_Score_GetResult(score)) : 0;
    float scoreX = 0.53f * win.width;
    if (CCLabelBMFont* label = screens::label(scoreText(result))) {
        label->setScale(0.4f);
        label->setAnchorPoint(ccp(1, 0.5f));
        label->setPosition(ccp(scoreX, 0));
        // Below zero is green, above zero red and zero white.
        label->setColor(result < 0 ? ccc3(0, 255, 0) : result > 0 ? ccc3(255, 0, 0) : ccc3(255, 255, 255));
        row->addChild(label);
    }
    CCSprite* addPicture = CCSprite::spriteWithFile("button-addfriend.png");
    // Both buttons are placed by this width. With a window 480 wide and a picture 30 wide, the
    // score ends at 254.4, the friend button starts at 261.9 and the challenge button at 296.4.
    float addW = addPicture ? addPicture->getContentSizeScaled().width : 0;
    MenuItemSprite* add = screens::addButton(row, addPicture, this, menu_selector(SocialLeaderboardLayer::friendClicked),
                                             ccp(0, 0.5f), ccp(scoreX + 0.25f * addW, 0));
    MenuItemSprite* challenge =
        screens::addButton(row, CCSprite::spriteWithFile("button-challengesm.png"), this,
                           menu_selector(SocialLeaderboardLayer::challengeClicked), ccp(0, 0.5f),
                           ccp(scoreX + 0.25f * addW + 1.15f * addW, 0));
    // The tag is the index into scores, which friendClicked and challengeClicked use to find the
    // player again. It fits only the list the row was built from, so rows and scores have to be
    // replaced together.
    if (add) add->setTag(index);
    if (challenge) challenge->setTag(index);
    bool own = !user || (me && SC_User_Equals(me, user));  // a row without a player offers nothing
    bool buddy = false;
    if (user && buddies)
        for (unsigned i = 0; i < SC_UserList_GetUsersCount(buddies) && !buddy; ++i)
            buddy = SC_User_Equals(user, SC_UserList_GetUser(buddies, i));
    // The player's own row loses both buttons, a friend's row only the add button. They are made
    // invisible rather than removed, so the add button can still be measured below.
    for (MenuItemSprite* button : {add, challenge}) {
        if (!button) continue;
        if (own || (button == add && buddy)) {
            button->setIsEnabled(false);
            button->setOpacity(0);
        }
    }
    // The first add button of a page sets the row distance; loadedLeaderboard resets spacing to 0
    // so that each page measures anew.
    if (add && spacing == 0) spacing = 1.1f * add->getContentSizeScaled().height;
    return row;
}

// Replaces the page with the answer and ends the waiting state set by reloadCurrentState. The new
// list must be in scores before makeRow runs, since makeRow reads from there.
void SocialLeaderboardLayer::loadedLeaderboard(SC_ScoreList* list, unsigned status) {
    CCSize win = screens::winSize();
    SC_User* me = AchievementInterface::instance()->getUser();
    if (scores) SC_ScoreList_Release(scores);
    scores = list ? SC_ScoreList_Retain(list) : nullptr;
    // A failure does not return early: the filters still have to be enabled again, or the player
    // could not try another list.
    if (status != 0) notice(this, "There was a problem loading the leadboard");

    int n = scores ? static_cast<int>(SC_ScoreList_GetScoresCount(scores)) : 0;
    CCArray* rows = CCArray::arrayWithCapacity(n > 0 ? n : 1);
    spacing = 0;
    // The rows are added from last to first because the scroller stacks upward, which puts the
    // best placed entry, index 0, on top.
    for (int i = n - 1; i >= 0; --i) rows->addObject(makeRow(i, me));
    if (n == 0) {
        if (CCLabelBMFont* label = screens::label("There are no more scores to show")) {
            label->setScale(0.37f);
            rows->addObject(label);
            // No row was made to measure, so the label supplies the spacing itself.
            spacing = label->getContentSizeScaled().height;
        }
    }
    setScrollNodes(rows, spacing, CCRectMake(0, -0.1f * win.height, win.width, 0.82f * win.height), true);
    setFiltersEnabled(true);
    if (spinner) {
        spinner->stopAllActions();
        spinner->setIsVisible(false);
    }
    // A full page suggests that more follows, so next appears only when n reaches rangeLength.
    // With a length of 20, 19 rows hide it; 20 rows show it at start 960 (960 < 979) but not at
    // start 980.
    setPageButton(nextButton, n >= state.rangeLength && state.rangeStart < 999 - state.rangeLength);
    setPageButton(prevButton, state.rangeStart > 0);
    setIsTouchEnabled(true);
}

// Moves the page buttons along with the given point. They are anchored at their top left corner,
// so with a spacing of 60 their top edge lies 40 below the point. The next button is placed by the
// width of the previous one, which is why nothing moves when that is missing.
void SocialLeaderboardLayer::positionChanged(CCPoint point) {
    if (!prevButton) return;
    float y = point.y - spacing / 1.5f;
    prevButton->setPosition(ccp(10, y));
    if (nextButton) nextButton->setPosition(ccp(10 + 1.25f * prevButton->getContentSizeScaled().width, y));
}

void SocialLeaderboardLayer::friendClicked(CCObject* sender) {
    CCNode* button = dynamic_cast<CCNode*>(sender);
    // A sender that is no node gives -1, which the range check below rejects along with tags
    // beyond the current list.
    int index = button ? button->getTag() : -1;
    if (!scores || index < 0 || index >= static_cast<int>(SC_ScoreList_GetScoresCount(scores))) return;
    SC_User* user = SC_Score_GetUser(SC_ScoreList_GetScore(scores, static_cast<unsigned>(index)));
    if (!user) return;
    AchievementInterface::instance()->addBuddy(user);
}

// The answer to friendClicked; a null user means that the friend was not added.
void SocialLeaderboardLayer::addedBuddy(SC_User* user) {
    notice(this, user ? "Your new friend has been added!" : "There was a problem while adding a friend.");
}

void SocialLeaderboardLayer::challengeClicked(CCObject* sender) {
    screens::playClick();
    // Checked before anything is remembered or opened: a balance of 5 is turned away, 6 goes on.
    // Nothing is deducted here.
    if (CurrencyController::getBalance() < 6) {
        notice(this, "You do not have enough ruvu zir for a challenge");
        return;
    }
    CCNode* button = dynamic_cast<CCNode*>(sender);
    int index = button ? button->getTag() : -1;
    if (!scores || index < 0 || index >= static_cast<int>(SC_ScoreList_GetScoresCount(scores))) return;
    SC_User* user = SC_Score_GetUser(SC_ScoreList_GetScore(scores, static_cast<unsigned>(index)));
    if (!user) return;
    // Kept for the whole round: the page may be reloaded or released meanwhile.
    SC_User_Retain(user);
    // The new reference is taken before the old one is given back, so challenging the same player
    // twice cannot free the user in between.
    if (contestant) SC_User_Release(contestant);
    contestant = user;
    // Registered before the course selection opens, so that the round's course and score are
    // reported to this layer.
    DataController::setChallengeCompleter(this);
    if (CCScene* packs = makeScreen<CoursePackSelectScene>())
        CCDirector::sharedDirector()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, packs));
}

void SocialLeaderboardLayer::setWorld(CCString* w) { world = w; }

// Needs the course from setWorld and the contestant from challengeClicked to be in place. A
// forfeited round ends here, without a challenge screen.
void SocialLeaderboardLayer::setPlayerScore(long score) {
    if (score == CHALLENGE_FORFEIT_SCORE) return;
    SocialChallengeScene* scene = new SocialChallengeScene();
    scene->initWithWorldAndScore(world, static_cast<int>(score));
    // The contestant was already chosen by the tapped row, so it is handed over as fixed.
    scene->setContestant(contestant, true);
    scene->autorelease();
    CCDirector::sharedDirector()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, scene));
}

void SocialLeaderboardLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    screens::fadeToNew<SocialScene>();
}
