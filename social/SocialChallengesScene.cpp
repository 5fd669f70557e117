/*
 * Shows the player's latest challenge, leads to the other challenge screens and settles the wagers
 * of finished challenges. init() asks the bridge for the history; the reply fills the box, enables
 * the buttons, goes through the unsent scores and asks for the user context, whose reply pays out.
 * The two passes split by role: settleUnsentScores() settles where the player is the contestant,
 * loadedUserContext() where the player is the contender, and both check the ledger's settled marks
 * first. For a new challenge the layer gathers opponent and course through its setters, and
 * setPlayerScore() opens the create screen.
 */
#include "SocialChallengesScene.h"

#include <cstdio>

#include "AchievementInterface.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCTransition.h"
#include "ChallengeLedger.h"
#include "CoursePackSelectScene.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "EventHandler.h"
#include "HomeScene.h"
#include "MenuFurniture.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "ScreenLayer.h"
#include "SocialChallengeBuddyScene.h"
#include "SocialChallengeScene.h"
#include "SocialChallengeSummarySprite.h"
#include "SocialHistoryScene.h"
#include "SocialPendingChallengesScene.h"
#include "sc_challenge.h"
#include "sc_context.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_user.h"

using namespace cocos2d;

namespace {

const int kRecentContentTag = 4;  // the row or the "No Challenges" text in the box

// Year, month, day, hour, minute and second, the most significant first, so that a comparison
// field by field orders the times.
struct DateFields {
    int f[6] = {0, 0, 0, 0, 0, 0};
};

bool parseDate(const char* text, DateFields& out) {
    if (!text) return false;
    DateFields d;
    // A text that stops early still counts: with a date alone the time fields stay 0, which reads
    // as midnight. A null text or one that gives no first number fails, and then out is left as it
    // was.
    int n = sscanf(text, "%d-%d-%dT%d:%d:%d+0000", &d.f[0], &d.f[1], &d.f[2], &d.f[3], &d.f[4], &d.f[5]);
    if (n <= 0) return false;
    out = d;
    return true;
}

const char* textOf(SC_String* s) { return s ? SC_String_GetData(s) : nullptr; }
const char* createdText(SC_Challenge* c) { return c ? textOf(SC_Challenge_GetCreatedAt(c)) : nullptr; }
const char* completedText(SC_Challenge* c) { return c ? textOf(SC_Challenge_GetCompletedAt(c)) : nullptr; }

bool hasWager(SC_Challenge* c) { return ChallengeLedger::wagerOf(c) > 0; }

// format must take exactly one int. When the director's notification node is no NotificationNode
// the message is dropped; the balance is not touched here in either case.
void ruvuZirBanner(const char* format, int amount) {
    char text[96];
    snprintf(text, sizeof text, format, amount);
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addGolfBuxNotification(text);
}

void pushWithFade(CCScene* scene) {
    if (scene) CCDirector::sharedDirector()->pushScene(CCTransitionFade::transitionWithDuration(0.5f, scene));
}

}  // namespace

// Orders newest first: negative means a is the later one. The first differing field decides, so
// day 12 against day 9 of the same month gives -1 whatever the hours. A readable time comes before
// an unreadable one, and two unreadable ones count as equal.
int ChallengeDateTextCompare(const char* a, const char* b) {
    DateFields da, db;
    bool ha = parseDate(a, da), hb = parseDate(b, db);
    if (!ha || !hb) return ha == hb ? 0 : ha ? -1 : 1;
    for (int i = 0; i < 6; ++i) {
        if (da.f[i] > db.f[i]) return -1;
        if (da.f[i] < db.f[i]) return 1;
    }
    return 0;
}

int ChallengeDateCompare(SC_Challenge* a, SC_Challenge* b) { return ChallengeDateTextCompare(createdText(a), createdText(b)); }

int ChallengeDateCompletedCompare(SC_Challenge* a, SC_Challenge* b) {
    return ChallengeDateTextCompare(completedText(a), completedText(b));
}

// ---- scene

SocialChallengesScene::SocialChallengesScene()
    : mainLayer(nullptr), challengeHistory(nullptr), historyLoaded(false), settlementDue(false), shown(nullptr) {
    // Registered with the bridge by the observer base, for the scene's whole life.
}

SocialChallengesScene::~SocialChallengesScene() {
    if (challengeHistory) SC_ChallengeList_Release(challengeHistory);
}

bool SocialChallengesScene::init() {
    if (!CCScene::init()) return false;
    // The layer comes before the request, because the reply puts its row in the layer's box.
    mainLayer = addScreenLayer<SocialChallengesLayer>(this);
    AchievementInterface::instance()->loadChallengeHistory();
    return true;
}

// One pass finds the latest created and the latest completed challenge, and the later of the two
// events wins. If A was completed on day 9 and B created on day 7, A is returned; had A been
// completed on day 5, B would be. A tie goes to the created one. The result points into the list,
// so it is valid only while the list is held.
SC_Challenge* SocialChallengesScene::mostRecentChallenge(SC_ChallengeList* list) {
    if (!list) return nullptr;
    SC_Challenge* newestCreated = nullptr;
    SC_Challenge* newestCompleted = nullptr;
    for (unsigned i = 0; i < SC_ChallengeList_GetChallengesCount(list); ++i) {
        SC_Challenge* c = SC_ChallengeList_GetChallenge(list, i);
        if (!c) continue;
        if (!newestCreated || ChallengeDateCompare(c, newestCreated) < 0) newestCreated = c;
        if (SC_Challenge_IsComplete(c) && (!newestCompleted || ChallengeDateCompletedCompare(c, newestCompleted) < 0))
            newestCompleted = c;
    }
    if (newestCreated && newestCompleted &&
        ChallengeDateTextCompare(completedText(newestCompleted), createdText(newestCreated)) < 0)
        return newestCompleted;
    return newestCreated;
}

void SocialChallengesScene::loadedChallengeHistory(SC_ChallengeList* list) {
    CCSize win = screens::winSize();
    if (!list) {
        if (challengeHistory) return;  // a later failure leaves what was shown
        screens::addCentredLabel(this, "Error loading\nhistory", 0.6f);
        return;
    }
    CCLayer* box = mainLayer ? mainLayer->recentLayer() : nullptr;
    // A list that comes again replaces the old one and its row (which refers to it).
    if (box) box->removeChildByTag(kRecentContentTag, true);
    // Retained before the old one is released, so the same list coming a second time is not freed
    // in between.
    SC_ChallengeList_Retain(list);
    if (challengeHistory) SC_ChallengeList_Release(challengeHistory);
    challengeHistory = list;
    historyLoaded = true;
    // Arms one payout in loadedUserContext(), which clears the flag again.
    settlementDue = true;

    shown = mostRecentChallenge(list);
    if (box) {
        CCSize boxSize = box->getContentSizeScaled();
        if (shown) {
            if (SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(shown)) {
                row->setPosition(ccp(boxSize.width / 1.8f, boxSize.height / 2));
                row->setTag(kRecentContentTag);
                box->addChild(row);
            }
        } else if (SC_ChallengeList_GetChallengesCount(list) == 0) {
            if (CCLabelBMFont* none = screens::label("No Challenges")) {
                none->setScale(0.4f);
                none->setPosition(ccp(box->getContentSize().width / 2, box->getContentSize().height / 2));
                none->setTag(kRecentContentTag);
                box->addChild(none);
            }
        }
    }
    if (mainLayer) {
        mainLayer->stopLoaderSprite();
        mainLayer->enableButtons();
    }
    settleUnsentScores();
    AchievementInterface::instance()->loadUserContext();
}

// Matches each stored score to its challenge in the history by id. A complete challenge has its
// outcome settled here; one still open gets the score sent again, at most one per call.
void SocialChallengesScene::settleUnsentScores() {
    AchievementInterface* bridge = AchievementInterface::instance();
    SC_User* me = bridge->getUser();
    bool resent = false;
    for (const ChallengeLedger::UnsentScore& unsent : ChallengeLedger::unsentScores()) {
        SC_Challenge* c = nullptr;
        for (unsigned i = 0; !c && i < SC_ChallengeList_GetChallengesCount(challengeHistory); ++i) {
            SC_Challenge* candidate = SC_ChallengeList_GetChallenge(challengeHistory, i);
            if (ChallengeLedger::idOf(candidate) == unsent.challengeId) c = candidate;
        }
        if (!c) continue;  // not in this history: kept for a later visit
        if (SC_Challenge_IsComplete(c)) {
            // The service took the score although its reply never came: the outcome is known.
            ChallengeLedger::dropUnsentScore(unsent.challengeId);
            // Only the contestant's side is settled here, and once per id. The stored score is
            // already dropped at this point, so a later visit does not come back to it.
            if (!SocialChallengeSummarySprite::sameUser(SC_Challenge_GetContestant(c), me) ||
                ChallengeLedger::isSettled(unsent.challengeId))
                continue;
            int wager = ChallengeLedger::wagerOf(c);
            bool won = SocialChallengeSummarySprite::sameUser(SC_Challenge_GetWinner(c), me);
            // Marked before the credit, so a stop in between cannot lead to a second payment. A
            // challenge without a wager is marked too and then left.
            ChallengeLedger::markSettled(unsent.challengeId);
            if (!wager) continue;
            if (won) {
                // A wager of 50 credits 100. A loss moves nothing here and is only announced.
                CurrencyController::credit(2 * wager);
                ruvuZirBanner("You won %i in a challenge!", 2 * wager);
            } else {
                ruvuZirBanner("You lost %i in a challenge", wager);
            }
        } else if (!resent) {
            // Still waiting for the score: it goes again (one at a time: the challenge requests
            // share one slot; the others go on a later visit).
            SC_Score* score = nullptr;
            // On failure resent stays false, so the next open score in the loop may still be
            // tried, and this one remains stored.
            if (SC_Score_New(&score) != SC_OK || !score) continue;
            SC_Score_SetResult(score, static_cast<double>(unsent.result));
            SC_Score_SetLevel(score, SC_Challenge_GetLevel(c));
            resent = true;
            bridge->submitContestantScoreForChallenge(score, c);
            SC_Score_Release(score);
        }
    }
}

void SocialChallengesScene::loadedUserContext() {
    // Settles once per history load: a user context that comes again (another screen's request)
    // must not pay the same challenges a second time.
    if (!challengeHistory || !settlementDue) return;
    settlementDue = false;
    AchievementInterface* bridge = AchievementInterface::instance();
    const char* stored = bridge->getLastPayoutDate();
    std::string last = stored ? stored : "";
    bool haveLast = stored != nullptr;

    // The challenges to settle and the newest completion among them.
    std::vector<SC_Challenge*> due;
    SC_Challenge* newest = nullptr;
    for (unsigned i = 0; i < SC_ChallengeList_GetChallengesCount(challengeHistory); ++i) {
        SC_Challenge* c = SC_ChallengeList_GetChallenge(challengeHistory, i);
        if (!c || !SC_Challenge_IsComplete(c)) continue;
        // A completion without a readable time could never be marked as settled: it waits.
        DateFields ignored;
        if (!parseDate(completedText(c), ignored)) continue;
        // Only completions strictly later than the stored date pass, so the one that set the date
        // is not taken again. Without a stored date each readable completion is due.
        if (haveLast && ChallengeDateTextCompare(completedText(c), last.c_str()) >= 0) continue;
        due.push_back(c);
        if (!newest || ChallengeDateCompletedCompare(c, newest) < 0) newest = c;
    }
    if (!newest) return;
    // The date first: should the game stop while paying, nothing is paid twice.
    bridge->setLastPayoutDate(completedText(newest));

    SC_User* me = bridge->getUser();
    for (SC_Challenge* c : due) {
        if (!SocialChallengeSummarySprite::sameUser(SC_Challenge_GetContender(c), me)) continue;  // we accepted it
        if (!hasWager(c)) continue;
        int wager = AchievementInterface::wagerOf(c);
        std::string id = ChallengeLedger::idOf(c);
        // The ledger guards by id where the date guards by time: a challenge already marked is
        // passed over even if its completion is later than the stored date.
        if (ChallengeLedger::isSettled(id)) continue;
        ChallengeLedger::markSettled(id);  // before any Ruvu Zir move
        if (SocialChallengeSummarySprite::sameUser(SC_Challenge_GetWinner(c), me)) {
            CurrencyController::credit(2 * wager);
            ruvuZirBanner("You won %i Ruvu Zir in a challenge!", 2 * wager);
        } else {
            // A balance below the wager gives what there is; the banner tells what was taken.
            int balance = CurrencyController::getBalance();
            // A wager of 50 takes 50 from a balance of 80, 30 from a balance of 30 and 0 from a
            // balance of zero or less, so the amount taken is never more than the player has.
            int taken = balance < wager ? (balance > 0 ? balance : 0) : wager;
            CurrencyController::debit(taken);
            ruvuZirBanner("You lost %i Ruvu Zir in a challenge.", taken);
        }
    }
}

// Handles the bridge's answer to a contestant's score. It only shows a banner and moves no Ruvu
// Zir itself; after a confirmed score, a challenge without a wager, or none at all, ends without a
// banner.
void SocialChallengesScene::submittedContestantScore(bool ok) {
    AchievementInterface* bridge = AchievementInterface::instance();
    if (!ok) {
        // Not confirmed: the score is kept and goes again on the next visit; nothing is lost yet.
        if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
            banners->addGenericNotification(kScoreSentAgain);
        return;
    }
    SC_Challenge* challenge = bridge->getCurrentChallenge();
    if (!challenge || !hasWager(challenge)) return;
    int wager = AchievementInterface::wagerOf(challenge);
    if (SocialChallengeSummarySprite::sameUser(SC_Challenge_GetWinner(challenge), bridge->getUser()))
        ruvuZirBanner("You won %i in a challenge!", 2 * wager);
    else
        ruvuZirBanner("You lost %i in a challenge", wager);
}

// ---- layer

SocialChallengesLayer::SocialChallengesLayer() : recent(nullptr), world(nullptr) {}

SocialChallengesLayer::~SocialChallengesLayer() {
    if (world) world->release();
    if (contestant) SC_User_Release(contestant);
}

// Title and buttons take their places from the back button, with fallback values when it could not
// be made. A missing button ends the method early but still with true, so the screen opens with
// what it has.
bool SocialChallengesLayer::init() {
    if (!CCLayer::init()) return false;
    CCSize win = screens::winSize();
    screens::addHomeBackground(this);
    MenuItemSprite* back = screens::addBackButton(this, this, menu_selector(SocialChallengesLayer::backButtonClicked));
    float backW = back ? back->getContentSizeScaled().width : 0;
    float backH = back ? back->getContentSizeScaled().height : 0;
    CCPoint backPos = back ? back->getPosition() : ccp(10, win.height - 10);
    if (CCLabelBMFont* title = screens::label("Challenge!")) {
        title->setScale(0.92f);
        title->setAnchorPoint(ccp(0, 0.5f));
        title->setPosition(ccp(backW + 20, backPos.y - backH / 2));
        addChild(title);
    }

    recent = CCLayer::node();
    recent->setContentSize(CCSizeMake(0.6f * win.width, 0.5f * win.height));
    recent->setPosition(ccp(win.width / 2 - recent->getContentSizeScaled().width / 2, 50));
    addChild(recent);
    CCSize box = recent->getContentSize();
    if (CCLabelBMFont* heading = screens::label("Most Recent Challenge:")) {
        heading->setScale(0.5f);
        heading->setAnchorPoint(ccp(0, 1));
        heading->setPosition(ccp(20, box.height - 20));
        recent->addChild(heading);
    }
    if (CCSprite* spinner = screens::addFrame(recent, "Loader.png", ccp(0.5f, 0.5f), ccp(box.width / 2, box.height / 2))) {
        spinner->setTag(kSpinnerTag);
        // 36 degrees in 0.3 seconds make a full turn in 3 seconds. It runs until
        // stopLoaderSprite() removes the sprite by its tag, with cleanup, which ends the action.
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.3f, 36)));
    }

    MenuItemSprite* friendButton =
        screens::addButton(this, CCSprite::spriteWithFile("button-challengefriend.png"), this,
                           menu_selector(SocialChallengesLayer::challengeButtonClicked), ccp(1, 1),
                           ccp(win.width / 2 - 50, backPos.y - backH - 30));
    if (!friendButton) return true;
    friendButton->setTag(kFriendTag);
    CCPoint at = friendButton->getPosition();
    MenuItemSprite* pending = screens::addButton(this, CCSprite::spriteWithFile("button-pending.png"), this,
                                                 menu_selector(SocialChallengesLayer::pendingButtonClicked), ccp(1, 1), at);
    if (!pending) return true;
    // Moved after it is made, because its own width is needed. The anchor is the upper right
    // corner, so a neighbour's right edge at 190 and a width of 100 put this button's right edge
    // at 310 and leave a gap of 20.
    pending->setPosition(ccp(at.x + pending->getContentSizeScaled().width + 20, at.y));
    pending->setTag(kPendingTag);
    // Disabled and dimmed until enableButtons(), which runs when a history list has arrived. The
    // history button below is treated the same.
    pending->setIsEnabled(false);
    pending->setOpacity(100);
    at = pending->getPosition();
    MenuItemSprite* history = screens::addButton(this, CCSprite::spriteWithFile("button-history.png"), this,
                                                 menu_selector(SocialChallengesLayer::historyButtonClicked), ccp(1, 1), at);
    if (!history) return true;
    history->setPosition(ccp(at.x + history->getContentSizeScaled().width + 20, at.y));
    history->setTag(kHistoryTag);
    history->setIsEnabled(false);
    history->setOpacity(100);
    return true;
}

void SocialChallengesLayer::enableButtons() {
    for (int tag : {kHistoryTag, kPendingTag}) {
        if (MenuItemSprite* button = dynamic_cast<MenuItemSprite*>(getChildByTag(tag))) {
            button->setIsEnabled(true);
            button->setOpacity(255);
        }
    }
}

void SocialChallengesLayer::stopLoaderSprite() {
    if (recent) recent->removeChildByTag(kSpinnerTag, true);
}

void SocialChallengesLayer::challengeButtonClicked(CCObject*) {
    screens::playClick();
    if (CurrencyController::getBalance() < 6) {
        if (NoticeLayer* notice = NoticeLayer::layerWithString("You do not have enough ruvu zir for a challenge"))
            addChild(notice);
        return;
    }
    // Set before the screens are made. The course screen goes on the stack first and the buddy
    // picker on top, so the player sees the picker first and finds the courses underneath when it
    // is popped.
    DataController::setChallengeCompleter(this);
    if (CoursePackSelectScene* packs = makeScreen<CoursePackSelectScene>()) CCDirector::sharedDirector()->pushScene(packs);
    SocialChallengeBuddyScene* buddies = new SocialChallengeBuddyScene();
    if (!buddies->initWithContestantGetter(this)) {
        buddies->release();
        return;
    }
    buddies->autorelease();
    pushWithFade(buddies);
}

// A null user means no opponent: the top scene is popped and an opponent set earlier stays.
void SocialChallengesLayer::setContestant(SC_User* user, bool) {
    if (!user) {
        CCDirector::sharedDirector()->popScene();
        return;
    }
    // Retained: the picker's list that held the player goes with the picker.
    SC_User_Retain(user);
    // Released after the new one is retained, so choosing the same player again does not free the
    // object in between.
    if (contestant) SC_User_Release(contestant);
    contestant = user;
}

void SocialChallengesLayer::setWorld(CCString* w) {
    if (w) w->retain();
    if (world) world->release();
    world = w;
}

// Opens the create screen, with the opponent fixed, from the course and opponent held by the
// layer, so setWorld() and setContestant() have to come first. A forfeited course makes no
// challenge.
void SocialChallengesLayer::setPlayerScore(long score) {
    if (score == CHALLENGE_FORFEIT_SCORE) return;
    SocialChallengeScene* create = new SocialChallengeScene();
    if (!create->initWithWorldAndScore(world, static_cast<int>(score))) {
        create->release();
        return;
    }
    create->setContestant(contestant, true);
    create->autorelease();
    pushWithFade(create);
}

void SocialChallengesLayer::pendingButtonClicked(CCObject*) {
    screens::playClick();
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    pushWithFade(makeScreen<SocialPendingChallengesScene>());
}

void SocialChallengesLayer::historyButtonClicked(CCObject*) {
    screens::playClick();
    if (!EventHandler::instance()->verifyNetworkAvailable()) return;
    // The scene is the history screen's source, so this layer has to be its direct child; with
    // another parent source is null.
    SocialChallengesScene* source = dynamic_cast<SocialChallengesScene*>(getParent());
    SocialHistoryScene* history = new SocialHistoryScene();
    if (!history->initWithChallengeHistorySource(source)) {
        history->release();
        return;
    }
    history->autorelease();
    pushWithFade(history);
}

void SocialChallengesLayer::backButtonClicked(CCObject*) {
    screens::playClick();
    screens::fadeToNew<HomeScene>();
}
