// The end of a course: the scorecard between holes, the course result with its awards and Ruvu
// Zir, the power-up announcement and the unlock confirmation, and where other screens open them.
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCTouchDispatcher.h"
#include "CCTransition.h"
#include "CCUserDefault.h"
#include "ConfirmBuyPowerupLayer.h"
#include "CurrencyController.h"
#include "DataController.h"
#include "FinishedScene.h"
#include "GameLink.h"
#include "GameState.h"
#include "HomeScene.h"
#include "IChallengeCompleter.h"
#include "LoadingScene.h"
#include "MusicController.h"
#include "NoticeLayer.h"
#include "NotificationNode.h"
#include "PowerSelectScene.h"
#include "PowerUnlockLayer.h"
#include "ScoreScene.h"
#include "ScreensTestSupport.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Every award of the game, the list the 30-awards rule counts over.
const int kAllAwards[] = {1155542, 1155572, 1155582, 1155592, 1155602, 1155612, 1155622, 1155632, 1155642, 1155652,
                          1155692, 1155702, 1155712, 1155722, 1155732, 1155742, 1155752, 1155762, 1155772, 1155792,
                          1155802, 1155812, 1155822, 1155832, 1155842, 1155922, 1155932, 1155942, 1155952, 1155962,
                          1155972, 1155982, 1155992, 1156002, 1156012, 1156022, 1156032, 1156042, 1156052};

// The scorecard shows level par in white, while the result card shows it in green. Red is for over
// par on both.
const ccColor3B kGreen = {19, 215, 16};
const ccColor3B kRed = {216, 18, 18};
const ccColor3B kWhite = {255, 255, 255};

bool sameColour(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The store key of an award is "Ach" followed by its number, such as "Ach1155842".
std::string mark(int award) { return "Ach" + std::to_string(award); }

class CourseEndTest : public screenstest::ScreensTest {
protected:
    // The resource files must be written before DataController is reset and reads the levels
    // again, or the tests would run on the unchanged fixture list.
    void SetUp() override {
        ScreensTest::SetUp();
        // The fixture level list plus the courses the course awards name (par 4 a hole, 36 in all)
        // and every award in the award list.
        std::string levels = frametest::fixtureLevelsPlist();
        std::string awards = "<key>Achievements</key><array>";
        for (int a : kAllAwards) awards += "<string>" + std::to_string(a) + "</string>";
        awards += "</array>";
        // The pattern is lazy, so it stops at the first closing tag and leaves later arrays alone.
        // A dot does not match a line break here, so the fixture has to keep its award list on one
        // line.
        levels = std::regex_replace(levels, std::regex("<key>Achievements</key><array>.*?</array>"), awards);
        std::string extra;
        for (const char* w : {"World4", "World5", "World16", "World32", "World34"})
            for (int n = 1; n <= 9; ++n)
                extra += std::string("<key>") + w + "/Level" + std::to_string(n) + "/Par</key><string>4</string>\n";
        // For this course the loop adds holes 1 to 8 and leaves the ninth alone.
        for (int n = 1; n <= 8; ++n)
            extra += "<key>World35/Level" + std::to_string(n) + "/Par</key><string>4</string>\n";
        // The new entries go in front of the last closing tags, inside the outermost dictionary.
        // If those tags were not found, insert() would throw and the test would fail at once.
        levels.insert(levels.rfind("</dict></plist>"), extra);
        writeResource("Levels.plist", levels);
        writeResource("strings.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n"
                      "<string name=\"tvl_world1\">Dapper Dunes</string>\n"
                      "<string name=\"tvl_power1_name\">Sticky Ball</string>\n"
                      "<string name=\"tvl_score_overall_par_label\">Overall par:</string>\n"
                      "<string name=\"tvl_score_even\">even</string>\n"
                      "<string name=\"tvl_saving_score\">Saving score...</string>\n"
                      "</resources>\n");
        DataController::resetForTests();
        DataController::initLevels();
        banners = new NotificationNode();
        banners->init();
        CCDirector::sharedDirector()->setNotificationNode(banners);
        // The director holds its own reference to the node, so the one from new is given up here.
        // The member stays a plain pointer, valid while the director keeps the node.
        banners->release();
        // GameState is a singleton and the announcements set this mark, so it is cleared to keep
        // one test from affecting the next.
        GameState::instance()->setIsPaused(false);
    }

    static CCString* s(const std::string& text) { return CCString::stringWithString(text); }
    // Writes the best total straight to the store, such as "World5Score", which sets up an earlier
    // result without playing a course or triggering rewards.
    static void storeTotal(const std::string& world, int total) {
        CCUserDefault::sharedUserDefault()->setIntegerForKey((world + "Score").c_str(), total);
    }
    // n awards held, never the nitro award itself nor those of except.
    static void holdAwards(int n, std::set<int> except = {}) {
        int held = 0;
        // The set is taken by value so that the nitro award can be added to it. If that award were
        // already held, the thirty-award rule would have nothing left to grant.
        except.insert(1155842);
        // Awards are taken from the front of the list. It has 39 entries, so 30 can still be
        // reached with the nitro award and one more left out.
        for (int a : kAllAwards)
            if (held < n && !except.count(a)) {
                CCUserDefault::sharedUserDefault()->setBoolForKey(mark(a).c_str(), true);
                ++held;
            }
    }
    static std::set<int> heldAwards() {
        std::set<int> out;
        // Reads the flags from the store. A test takes this set before and after a result and
        // compares them to find what was newly granted.
        for (int a : kAllAwards)
            if (CCUserDefault::sharedUserDefault()->getBoolForKey(mark(a).c_str(), false)) out.insert(a);
        return out;
    }
    // Hole scores of the course being played: strokes of holes 1, 2, ... (-1 leaves a hole out).
    static void setHoles(const std::vector<int>& strokes) {
        // Strokes are stored as strings under "Level1", "Level2" and so on. A hole left out has no
        // entry at all, which is not the same as an entry of 0.
        auto* scores = new CCMutableDictionary<std::string, CCObject*>();
        for (size_t i = 0; i < strokes.size(); ++i)
            if (strokes[i] >= 0)
                scores->setObject(s(std::to_string(strokes[i])), "Level" + std::to_string(i + 1));
        GameState::instance()->setWorldScores(scores);
        // GameState keeps its own reference, so the one from new is released here.
        scores->release();
    }

    ScoreLayer* scorecard(const std::string& world, const std::string& current) {
        // The current hole is set before the scene is built, because the card covers the course up
        // to that hole.
        GameState::instance()->setCurrentLevel(current);
        ScoreScene* scene = new ScoreScene();
        EXPECT_TRUE(scene->initWithWorld(world));
        scene->autorelease();
        CCDirector::sharedDirector()->runWithScene(scene);
        frametest::stepFrames(1);
        return find<ScoreLayer>();
    }
    // The course result run as the only scene (its fade-in done).
    FinishedLayer* finish(const std::string& world, int score) {
        FinishedScene* scene = new FinishedScene();
        EXPECT_TRUE(scene->initWithWorld(s(world), score));
        scene->autorelease();
        CCDirector* director = CCDirector::sharedDirector();
        // runWithScene() is for starting the director; once a scene is running the new one has to
        // replace it. Tests that call this helper in a loop take the second path from the second
        // case on.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        // Without a transition around the scene it enters fully within this frame, and that is
        // when the result is stored and the rewards are paid.
        frametest::stepFrames(1);
        return find<FinishedLayer>();
    }
    // Files and frames of the sprites under node.
    static std::vector<std::string> pictures(CCNode* node) {
        std::vector<std::string> out;
        // Buttons are sprites too, so they are left out; what remains are the plain pictures that
        // have a resource name.
        for (CCSprite* sp : ct::findNodesOfClass<CCSprite>(node))
            if (!dynamic_cast<MenuItemSprite*>(sp) && !sp->getResourceName().empty()) out.push_back(sp->getResourceName());
        return out;
    }
    static CCSprite* picture(CCNode* node, const std::string& name) {
        // The name is matched as part of the resource name, so a path in front of it does no harm.
        // The first match wins, and null means that the picture is not shown.
        for (CCSprite* sp : ct::findNodesOfClass<CCSprite>(node))
            if (sp->getResourceName().find(name) != std::string::npos && !dynamic_cast<MenuItemSprite*>(sp)) return sp;
        return nullptr;
    }
    static bool shows(CCNode* node, const std::string& name) { return picture(node, name) != nullptr; }
    // The texts of the banners shown from now on, in order, until none is left.
    std::vector<std::string> bannerTexts() {
        std::vector<std::string> out;
        CCNode* last = nullptr;
        // The limit is 1800 frames, or 30 seconds at 60 frames a second, so a banner that never
        // leaves ends the loop instead of hanging the test.
        for (int i = 0; i < 60 * 30; ++i) {
            CCNode* now = banners->getCurrentNotification();
            // A banner is noted once, when the current node changes. Because nodes are compared
            // and not texts, two banners with the same words count as two.
            if (now && now != last) {
                std::string text;
                for (CCLabelBMFont* l : ct::findNodesOfClass<CCLabelBMFont>(now)) text += l->getString();
                out.push_back(text);
            }
            last = now;
            // Between two banners there can be a moment with none on screen, so an empty queue is
            // required as well before the loop ends.
            if (!now && banners->getQueuedCount() == 0) break;
            frametest::stepFrames(1);
        }
        return out;
    }
    // Searches the whole running scene, so it finds announcements whether they hang on the scene
    // itself or on one of its layers.
    std::vector<PowerUnlockLayer*> announcements() { return ct::findNodesOfClass<PowerUnlockLayer>(ct::runningScene()); }

    NotificationNode* banners = nullptr;
};

// Keeps each reported score and course in order, so a test can also see that a result was reported
// exactly once.
class Completer : public IChallengeCompleter {
public:
    void setPlayerScore(long score) override { scores.push_back(score); }
    void setWorld(CCString* world) override { worlds.push_back(world ? world->m_sString : "(null)"); }
    std::vector<long> scores;
    std::vector<std::string> worlds;
};

// ================================================================ scorecard

TEST_F(CourseEndTest, ScorecardAfterTheFirstHole) {
    setHoles({2});
    ScoreLayer* card = scorecard("World1", "Level1");  // par 3 a hole, 6 on the ninth, 30 in all
    ASSERT_NE(card, nullptr);
    const char* header[] = {"Hole", "Par", "Score"};
    for (int c = 0; c < 3; ++c) EXPECT_STREQ(card->getGridLabel(c, 0)->getString(), header[c]);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(card->getGridLabel(0, n)->getString(), std::to_string(n));
        // Eight holes of par 3 and a ninth of par 6 add up to 30.
        EXPECT_STREQ(card->getGridLabel(1, n)->getString(), n < 9 ? "3" : "6");
        EXPECT_STREQ(card->getGridLabel(2, n)->getString(), n == 1 ? "2" : "");
        // Rows go down the window by 1.3 label heights.
        EXPECT_LT(card->getGridLabel(0, n)->getPosition().y, card->getGridLabel(0, n - 1)->getPosition().y);
    }
    EXPECT_TRUE(sameColour(card->getGridLabel(2, 1)->getColor(), kGreen));
    EXPECT_FLOAT_EQ(card->getGridLabel(1, 0)->getPosition().x, 0.25f * 1024);
    EXPECT_STREQ(card->getOverallParLabel()->getString(), "Overall par: 30");
    EXPECT_STREQ(card->getTotalLabel()->getString(), "2");
    // The difference counts only the holes played so far: 2 strokes against par 3 for the first
    // hole, not against the 30 of the course.
    EXPECT_STREQ(card->getDifferenceLabel()->getString(), "(-1)");
    EXPECT_TRUE(sameColour(card->getDifferenceLabel()->getColor(), kGreen));
    EXPECT_EQ(card->getTotal(), 2);
    EXPECT_TRUE(shows(ct::runningScene(), "HomeBg.png"));
}

TEST_F(CourseEndTest, ScorecardWithoutALevelListShowsEmptyParCells) {
    setHoles({2});
    DataController::resetForTests(); // as after a level list that could not be read
    ScoreLayer* card = scorecard("World1", "Level1");
    ASSERT_NE(card, nullptr);
    for (int n = 1; n <= 9; ++n) EXPECT_STREQ(card->getGridLabel(1, n)->getString(), "");
    // The strokes come from GameState and not from the level list, so they still appear when the
    // par values are gone.
    EXPECT_STREQ(card->getGridLabel(2, 1)->getString(), "2");
}

TEST_F(CourseEndTest, ScorecardColoursAndDifferences) {
    const struct {
        std::vector<int> strokes;
        const char* current;
        const char* difference;
        ccColor3B colour;
        std::vector<ccColor3B> holeColours;
    } cases[] = {
        {{3, 3}, "Level2", "(even)", kWhite, {kWhite, kWhite}},
        {{4, 5}, "Level2", "(+3)", kRed, {kRed, kRed}},
        {{2, 4, 3}, "Level3", "(even)", kWhite, {kGreen, kRed, kWhite}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, "Level9", "(-21)", kGreen, {kGreen}},
    };
    // With par 3 a hole, 4 and 5 strokes are 9 against 6, or +3; 2, 4 and 3 are 9 against 9, or
    // even. Nine aces are 9 against the full 30, or -21.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difference);
        setHoles(c.strokes);
        ScoreLayer* card = scorecard("World1", c.current);
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card->getDifferenceLabel()->getString(), c.difference);
        EXPECT_TRUE(sameColour(card->getDifferenceLabel()->getColor(), c.colour));
        // Only the holes listed in the case are compared, so the row with nine aces checks the
        // colour of its first hole alone.
        for (size_t i = 0; i < c.holeColours.size(); ++i)
            EXPECT_TRUE(sameColour(card->getGridLabel(2, int(i) + 1)->getColor(), c.holeColours[i])) << i;
        int sum = 0;
        for (int v : c.strokes) sum += v;
        EXPECT_EQ(card->getTotal(), sum);
    }
}

TEST_F(CourseEndTest, ContinueLoadsTheNextHole) {
    setHoles({3, 3, 3});
    ScoreLayer* card = scorecard("World1", "Level3");
    // The current hole is the third, so the button has to set "Level4" and keep the course.
    tapAndStep(card->getContinueButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
    EXPECT_NE(dynamic_cast<LoadingScene*>(ct::runningScene()), nullptr);
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level4");
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World1");
}

TEST_F(CourseEndTest, ContinueAfterTheNinthHoleOpensTheCourseResult) {
    setHoles({3, 3, 3, 3, 3, 3, 3, 3, 5});
    ScoreLayer* card = scorecard("World1", "Level9");
    tapAndStep(card->getContinueButton());
    // While the fade runs, the running scene is the transition, so the result is taken from the
    // scene it leads to.
    CCScene* next = fadeTarget();
    ASSERT_NE(dynamic_cast<FinishedScene*>(next), nullptr);
    auto layers = ct::findNodesOfClass<FinishedLayer>(next);
    ASSERT_EQ(layers.size(), 1u);
    // Eight holes of 3 and one of 5 give 29, the total the scorecard hands on.
    EXPECT_EQ(layers[0]->getScore(), 29);
    EXPECT_EQ(layers[0]->getTheWorld()->m_sString, "World1");
    // Nothing is written before the result's fade-in ends.
    EXPECT_TRUE(DataController::getScoreForWorld(s("World1"))->isEmpty());
    // Storing waits for the end of the fade, so the same lookup that was empty a moment ago now
    // gives the new total.
    frametest::runFor(0.6f);
    EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->m_sString, "29");
}

TEST_F(CourseEndTest, ThirtyAwardsOpenNitroOnTheScorecardOnce) {
    holdAwards(30);
    setHoles({3});
    scorecard("World1", "Level1");
    auto shown = announcements();
    ASSERT_EQ(shown.size(), 1u);
    // Power type 5 is the nitro, opened together with award 1155842.
    EXPECT_EQ(shown[0]->getPower(), 5);
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155842"));
    // The second card finds that award already held, so nothing is announced again.
    scorecard("World1", "Level1");
    EXPECT_TRUE(announcements().empty());
}

// ================================================================ course result

TEST_F(CourseEndTest, ResultCardBadgesAndRewards) {
    // World1: total par 30. The balance starts at 10.
    const struct {
        // The scores sit on the borders of the badges for par 30: 26 is -4 and still bronze, 25 is
        // -5 and silver, 21 is -9 and still silver, 20 is -10 and gold.
        int score;
        bool usedPower;
        const char* difference;
        ccColor3B colour;
        const char* rank;  // "" for none
        bool ball;
        // Gold pays 10 and the clean ball pays 10, so 20 strokes without power-ups earn 20 and
        // with them only 10. Over par neither is paid, even without power-ups.
        int zir;
        std::vector<std::string> banners;
    } cases[] = {
        {30, false, "(-)", kGreen, "RankBronze.png", true, 10, {"Clean ball! You get 10 Ruvu Zir!"}},
        {30, true, "(-)", kGreen, "RankBronze.png", false, 0, {}},
        {26, false, "(-4)", kGreen, "RankBronze.png", true, 10, {"Clean ball! You get 10 Ruvu Zir!"}},
        {25, false, "(-5)", kGreen, "RankSilver.png", true, 10, {"Clean ball! You get 10 Ruvu Zir!"}},
        {21, true, "(-9)", kGreen, "RankSilver.png", false, 0, {}},
        {20, false, "(-10)", kGreen, "RankGold.png", true, 20,
         {"Gold star! You get 10 Ruvu Zir!", "Clean ball! You get 10 Ruvu Zir!"}},
        {20, true, "(-10)", kGreen, "RankGold.png", false, 10, {"Gold star! You get 10 Ruvu Zir!"}},
        {31, false, "(+1)", kRed, "", false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + (c.usedPower ? " with power-ups" : ""));
        // An empty string clears the stored result, so each case counts as a first finish.
        CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", "");
        // This reset has to come before usePowerup(), as it would otherwise wipe the mark the case
        // needs. Without it the mark of the case before would carry over.
        DataController::resetAchievementStorage();
        if (c.usedPower) DataController::usePowerup();
        CurrencyController::saveBalance(10);
        FinishedLayer* result = finish("World1", c.score);
        ASSERT_NE(result, nullptr);
        CCSprite* card = result->getCard();
        ASSERT_NE(card, nullptr);
        std::vector<std::string> texts;
        CCLabelBMFont* diff = nullptr;
        for (CCLabelBMFont* l : ct::findNodesOfClass<CCLabelBMFont>(card)) {
            texts.push_back(l->getString());
            // The difference is the one text that starts with a bracket, which is how it is told
            // apart from the par and the score.
            if (l->getString()[0] == '(') diff = l;
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"30", std::to_string(c.score), c.difference}));
        ASSERT_NE(diff, nullptr);
        EXPECT_TRUE(sameColour(diff->getColor(), c.colour));
        CCSize size = card->getContentSize();
        CCSprite* rank = nullptr;
        // All three badges are looked for, so a wrong badge fails the comparison with the expected
        // name and a missing one is caught after the loop.
        for (const char* r : {"RankGold.png", "RankSilver.png", "RankBronze.png"})
            if (CCSprite* found = picture(card, r)) {
                EXPECT_EQ(r, std::string(c.rank));
                rank = found;
            }
        EXPECT_EQ(rank != nullptr, *c.rank != 0);
        CCSprite* ball = picture(card, "BallAward.png");
        EXPECT_EQ(ball != nullptr, c.ball);
        // Together the badges stand at 0.37 and 0.45 of the card width, evenly to both sides of
        // 0.41, where a rank without a ball stands.
        if (ball && rank) {
            EXPECT_FLOAT_EQ(ball->getPosition().x, 0.37f * size.width);
            EXPECT_FLOAT_EQ(rank->getPosition().x, 0.45f * size.width);
        } else if (rank) {
            EXPECT_FLOAT_EQ(rank->getPosition().x, 0.41f * size.width);
        }
        EXPECT_EQ(CurrencyController::getBalance(), 10 + c.zir);
        // Reading the banners also runs them to the end, so the next case starts with none
        // waiting.
        EXPECT_EQ(bannerTexts(), c.banners);
    }
}

TEST_F(CourseEndTest, StoredBestNewBestMarkAndUnlockedNotice) {
    // A value no result can have marks "nothing stored", because 0 is itself a valid stored best.
    const int kNone = INT_MIN;
    // World1 (par 30) opens World2 when its best is at or under par.
    const struct {
        int previous;  // kNone: none stored
        int score;
        int storedAfter;
        // The unlocked notice needs a change from closed to open. Going from 29 to 27 is a new
        // best, but World2 was open before, so only the first mark appears.
        bool newBest, unlocked;
    } cases[] = {
        {kNone, 28, 28, true, true},    // first finish
        {kNone, 33, 33, true, false},   // first finish over par opens nothing
        {0, 5, 0, false, false},        // a stored 0 is a best: kept, World2 stays open
        {28, 28, 28, false, false}, // equal to the best
        {29, 27, 27, true, false},  // better, but World2 was open already
        {35, 30, 30, true, true},   // better, and now at par
        {28, 31, 28, false, false}, // worse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " then " + std::to_string(c.score));
        CCUserDefault::sharedUserDefault()->setStringForKey("World1Score", "");
        if (c.previous != kNone) storeTotal("World1", c.previous);
        FinishedLayer* result = finish("World1", c.score);
        EXPECT_EQ(shows(result, "NewBest.png"), c.newBest);
        EXPECT_EQ(shows(result, "CourseCompleteUnlocked.png"), c.unlocked);
        // Written to the file when the result is shown.
        reloadStore();
        // The total is compared after the store has been read again, so a value kept only in
        // memory would not pass.
        EXPECT_EQ(DataController::getScoreForWorld(s("World1"))->toInt(), c.storedAfter);
        EXPECT_EQ(DataController::isWorldUnlocked(s("World2")), c.storedAfter <= 30);
    }
    // A score of 1 beats the 28 left by the last case, so this result carries the new-best mark.
    if (CCSprite* best = picture(finish("World1", 1), "NewBest.png")) EXPECT_FLOAT_EQ(best->getRotation(), 10);
}

TEST_F(CourseEndTest, CourseAwardRules) {
    const struct {
        // The number in front of each name groups the rows that try the same rule, with rows that
        // grant the award next to rows that just miss it.
        const char* name;
        // Runs after the fresh SetUp() and before the result is opened. It can set earlier totals
        // as well as the events of the round: in the row with a stored best of 30, the finish at
        // par still earns the award.
        std::function<void()> prepare;
        const char* world;
        // The total is passed apart from the hole scores. In the first two bogey rows both rounds
        // add up to 30, but 4 strokes on a par 3 lose the award in the second, so the rule must
        // look at single holes. With a hole missing, even a total of 27 does not earn it.
        int score;
        std::set<int> awards;
        // The power types in the order they are announced, which is also the order of the layers
        // on the scene.
        std::vector<int> announced;
    } cases[] = {
        {"1 dry Funky Town", [] {}, "World5", 35, {1155582}, {}},
        {"1 wet", [] { DataController::hitWater(); }, "World5", 35, {}, {}},
        {"1 at par", [] {}, "World5", 36, {}, {}},
        {"1 from the stored best", [] { storeTotal("World5", 30); }, "World5", 36, {1155582}, {}},
        {"2 at par counts", [] {}, "World34", 36, {1155952}, {}},
        {"3 all aces", [] {}, "World32", 9, {1155972}, {}},
        {"3 with power-ups", [] { DataController::usePowerup(); }, "World32", 9, {}, {}},
        {"4 no sand", [] {}, "World4", 35, {1155592}, {}},
        {"4 sand", [] { DataController::hitSand(); }, "World4", 35, {}, {}},
        {"5 no bogey", [] { setHoles({3, 3, 3, 3, 3, 3, 3, 3, 6}); }, "World2", 30, {1155602}, {}},
        {"5 one bogey", [] { setHoles({3, 3, 3, 4, 3, 3, 3, 3, 5}); }, "World2", 30, {}, {}},
        {"5 a hole missing", [] { setHoles({3, 3, 3, -1, 3, 3, 3, 3, 6}); }, "World2", 27, {}, {}},
        {"6 five courses open",
         [] {
             // World1 and World2 are stored at exactly par, and the finish of World11 at 27, which
             // is its par, completes the condition. The award opens power type 1.
             storeTotal("World1", 30);
             storeTotal("World2", 30);
         },
         "World11", 27, {1155792}, {1}},
        {"7 ten under on World11", [] {}, "World11", 17, {1155822}, {6}},
        {"7 nine under", [] {}, "World11", 18, {}, {}},
        {"8 six courses far under par",
         [] {
             // These five totals are ten under their par of 36, and World1 at 19 is eleven under
             // its 30, which makes six courses. World16 is among them, so its own rule, at par or
             // better, grants 1155802 as well.
             for (const char* w : {"World4", "World5", "World16", "World32", "World34"}) storeTotal(w, 26);
             storeTotal("World1", 19);
         },
         "World3", 12, {1155812, 1155802}, {3, 2}},
        {"8 five are not enough",
         [] {
             // The same setup without World16: only five courses are far under par, and the award
             // that belongs to World16 is gone too.
             for (const char* w : {"World4", "World5", "World32", "World34"}) storeTotal(w, 26);
             storeTotal("World1", 19);
         },
         "World3", 12, {}, {}},
        {"9 World16 at par", [] { storeTotal("World16", 36); }, "World3", 13, {1155802}, {2}},
        {"10 thirty awards", [] { holdAwards(30); }, "World3", 13, {1155842}, {5}},
        {"11 dry Parkland 2", [] {}, "World35", 35, {1156022}, {}},
        {"11 wet", [] { DataController::hitWater(); }, "World35", 35, {}, {}},
        {"12 two clean courses", [] { DataController::setWorldPassedWithoutPower(s("World2"), true); }, "World1", 30,
         {1155942}, {}},
        {"12 one is not enough", [] {}, "World1", 30, {}, {}},
        {"6 and 10 stack",
         [] {
             // Award 1155792 is left out of the thirty so that this result can still grant it. The
             // result then meets both rules, and type 1 is announced before type 5.
             holdAwards(30, {1155792});
             storeTotal("World1", 30);
             storeTotal("World2", 30);
         },
         "World11", 27, {1155792, 1155842}, {1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Awards, totals and the marks of the round outlast a result, so each row gets a
        // completely fresh setup; otherwise a row could pass or fail because of the one before it.
        TearDown();
        SetUp();
        c.prepare();
        // Taken after prepare(), so awards handed out by the setup are not counted as earned by
        // the result.
        std::set<int> before = heldAwards();
        FinishedLayer* result = finish(c.world, c.score);
        ASSERT_NE(result, nullptr);
        std::set<int> now;
        for (int a : heldAwards())
            if (!before.count(a)) now.insert(a);
        EXPECT_EQ(now, c.awards);
        EXPECT_EQ(result->getAnnounced(), c.announced);
        std::vector<int> stacked;
        // Goes through the direct children of the scene in their order, which shows that each
        // announcement was really put on screen and in the same order as the recorded list.
        for (CCObject* child : *ct::runningScene()->getChildren())
            if (auto* a = dynamic_cast<PowerUnlockLayer*>(child)) stacked.push_back(a->getPower());
        EXPECT_EQ(stacked, c.announced);
        for (int p : c.announced) EXPECT_TRUE(DataController::isPowerUnlocked(p)) << p;
    }
}

TEST_F(CourseEndTest, AwardsAndRewardsOfARepeatedResultArePaidOnce) {
    // Funky Town under par and dry: the award with its Ruvu Zir (10, no entry in the list) and the
    // clean ball; the next finish pays the clean ball only.
    CurrencyController::saveBalance(0);
    finish("World5", 35);
    // The first finish pays 10 for the award and 10 for the clean ball.
    EXPECT_EQ(CurrencyController::getBalance(), 20);
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155582"));
    reloadStore();  // the award and the balance reached the file
    EXPECT_TRUE(DataController::isAchievementUnlocked("1155582"));
    EXPECT_EQ(CurrencyController::getBalance(), 20);
    // Runs the banners of the first finish to the end, so that the list read after the second
    // finish holds only its own.
    bannerTexts();
    finish("World5", 35);
    EXPECT_EQ(CurrencyController::getBalance(), 30);
    EXPECT_EQ(bannerTexts(), (std::vector<std::string>{"Clean ball! You get 10 Ruvu Zir!"}));
}

TEST_F(CourseEndTest, ResultStopsTheMusicAndSwapsTheSavingTextForItsButtons) {
    // The scene is built by hand here, not through finish(), because the state before it enters
    // has to be seen: the saving text is there and the continue button is not.
    FinishedScene* scene = new FinishedScene();
    ASSERT_TRUE(scene->initWithWorld(s("World1"), 30));
    scene->autorelease();
    auto layers = ct::findNodesOfClass<FinishedLayer>(scene);
    ASSERT_EQ(layers.size(), 1u);
    FinishedLayer* result = layers[0];
    ASSERT_NE(result->getSavingLabel(), nullptr);
    EXPECT_STREQ(result->getSavingLabel()->getString(), "Saving score...");
    EXPECT_EQ(result->getContinueButton(), nullptr);
    CCDirector::sharedDirector()->runWithScene(scene);
    frametest::stepFrames(1);
    EXPECT_EQ(result->getSavingLabel(), nullptr);
    // The saving text was a label of the layer; once it is gone, the par, score and difference on
    // the card are what is left.
    EXPECT_TRUE(ct::findNodesOfClass<CCLabelBMFont>(result).size() == 3u);  // only the card's three
    ASSERT_NE(result->getContinueButton(), nullptr);
    // The button stands 10 units in from the right border of the window, which is 1024 wide.
    EXPECT_FLOAT_EQ(result->getContinueButton()->getPosition().x, 1024 - 10);
    EXPECT_EQ(result->getChallengeButton(), nullptr);  // the service is off
    EXPECT_GE(audio->callsOf("stopBackgroundMusic").size(), 1u);
}

TEST_F(CourseEndTest, ContinueGoesHome) {
    FinishedLayer* result = finish("World1", 30);
    // Clears what was recorded while the result opened, so the sound list holds the button press
    // alone.
    audio->clear();
    tapAndStep(result->getContinueButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
    EXPECT_NE(dynamic_cast<HomeScene*>(fadeTarget()), nullptr);
}

TEST_F(CourseEndTest, ContinueInAChallengeReturnsToTheChallengeFlow) {
    // The total goes to the challenge as it stands: one below zero is not the forfeit mark.
    for (int total : {25, -1, -7}) {
        SCOPED_TRACE(total);
        Completer completer;
        DataController::setChallengeCompleter(&completer);
        CCScene* online = runEmptyScene();
        FinishedScene* scene = new FinishedScene();
        ASSERT_TRUE(scene->initWithWorld(s("World11"), total));
        scene->autorelease();
        // The result is pushed over the challenge's scene, so that leaving it pops back there
        // instead of opening the home screen.
        CCDirector::sharedDirector()->pushScene(scene);
        frametest::stepFrames(1);
        FinishedLayer* result = find<FinishedLayer>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getChallengeButton(), nullptr);
        // (A total under par grants awards whose announcements cover the button: pressed directly.)
        if (total > 0)
            tapAndStep(result->getContinueButton());
        else {
            // Calls the handler that the continue button leads to, so the path tested is the same
            // as with a tap.
            result->goButtonClicked(nullptr);
            frametest::stepFrames(1);
        }
        EXPECT_EQ(ct::runningScene(), online);
        // For -1 the expected value is -1 itself. The forfeit is reported as 4294967295, so the
        // two stay apart.
        EXPECT_EQ(completer.scores, (std::vector<long>{total}));
        EXPECT_EQ(completer.worlds, (std::vector<std::string>{"World11"}));
        // The completer lives only inside the loop body, so the challenge has to be over before
        // the iteration ends.
        EXPECT_FALSE(DataController::isChallengeMode());
    }
}

TEST_F(CourseEndTest, AChallengeNeedsSixRuvuZir) {
    FinishedLayer* result = finish("World1", 31);
    const struct {
        // The two balances lie on either side of the limit: 5 is refused and 6 is enough.
        int balance;
        bool refused;
    } cases[] = {{5, true}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        // Takes away the notice left by the case before, so that the count below starts from zero.
        for (NoticeLayer* n : ct::findNodesOfClass<NoticeLayer>(result)) n->removeFromParentAndCleanup(true);
        CurrencyController::saveBalance(c.balance);
        audio->clear();
        result->challengeButtonClicked(nullptr);
        EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
        auto notices = ct::findNodesOfClass<NoticeLayer>(result);
        EXPECT_EQ(notices.size(), c.refused ? 1u : 0u);
        if (!notices.empty()) EXPECT_STREQ(frametest::labelIn(notices[0])->getString(), FinishedLayer::kTooFewZirForChallenge);
        // Pressing the button takes no Ruvu Zir in either case.
        EXPECT_EQ(CurrencyController::getBalance(), c.balance);
    }
}

// ================================================================ power-up announcement

TEST_F(CourseEndTest, AnnouncementPopsInPausesAndClaimsEveryTouch) {
    CCScene* scene = runEmptyScene();
    frametest::TouchProbe probe;
    // The probe listens at priority 0. Lower numbers are asked first, so a layer at -123 that
    // swallows touches has to keep the tap from reaching it.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(&probe, 0, true);
    PowerUnlockLayer* layer = new PowerUnlockLayer();
    ASSERT_TRUE(layer->initWithPower(3));
    layer->autorelease();
    scene->addChild(layer);
    frametest::stepFrames(1);
    EXPECT_TRUE(GameState::instance()->getIsPaused());  // the hole's own mark
    CCTouchRegistration reg;
    ASSERT_TRUE(ct::touchRegistrationOf(layer, &reg));
    EXPECT_EQ(reg.priority, -123);
    EXPECT_TRUE(reg.swallows);
    // The buttons come before their own layer, which would otherwise claim the touch first and
    // leave them dead.
    EXPECT_EQ(layer->getBackButton()->getTouchPriority(), -125);
    EXPECT_EQ(layer->getInstructionsButton()->getTouchPriority(), -125);
    EXPECT_EQ(layer->getPicture()->getResourceName().find("Power3ScreenUnlocked.png") != std::string::npos, true);
    EXPECT_FALSE(layer->getInstructionsPage()->getIsVisible());
    // The first frame of an interval action counts as time zero, so the picture still has its
    // starting scale here.
    EXPECT_FLOAT_EQ(layer->getPicture()->getScale(), 0.3f);
    // Instructions button below the picture: 0.3 of its height under the centre.
    EXPECT_FLOAT_EQ(layer->getInstructionsButton()->getPosition().y, 300 - 0.3f * 300 * CCNode::getMinResIndScale());
    frametest::runFor(0.2f);
    EXPECT_GT(layer->getPicture()->getScale(), 1.0f);  // overshoot
    // The pop-in grows past full size by 0.2 seconds and has settled at exactly 1 by about 0.4
    // seconds.
    frametest::runFor(0.2f);
    EXPECT_FLOAT_EQ(layer->getPicture()->getScale(), 1.0f);
    EXPECT_EQ(layer->getOpacity(), 255);
    frametest::tap(900, 100);  // nowhere near a button
    EXPECT_EQ(probe.began, 0);
    // The probe is a local variable, so the dispatcher must let go of it before the test returns.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(&probe);
}

TEST_F(CourseEndTest, AnnouncementInstructionsThenBack) {
    CCScene* scene = runEmptyScene();
    PowerUnlockLayer* layer = new PowerUnlockLayer();
    ASSERT_TRUE(layer->initWithPower(1));
    layer->autorelease();
    scene->addChild(layer);
    // Lets the pop-in finish, so that no running action changes scale or opacity during the
    // checks.
    frametest::runFor(0.5f);
    ct::tap(layer->getInstructionsButton());
    EXPECT_TRUE(effects().empty());  // no sound
    EXPECT_FALSE(layer->getInstructionsButton()->getIsVisible());
    EXPECT_FALSE(layer->getPicture()->getIsVisible());
    // The instructions page takes the place of the picture and of the button that opened it; the
    // back button stays.
    EXPECT_TRUE(layer->getInstructionsPage()->getIsVisible());
    EXPECT_EQ(layer->getInstructionsPage()->getOpacity(), 255);
    ct::tap(layer->getBackButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
    // The pause ends with the press, while the layer itself stays for the fade: still there after
    // 0.3 seconds and gone by 0.5.
    EXPECT_FALSE(GameLink::getIsPaused());
    frametest::runFor(0.3f);
    EXPECT_EQ(announcements().size(), 1u);  // still fading
    frametest::runFor(0.2f);
    EXPECT_TRUE(announcements().empty());
}

TEST_F(CourseEndTest, AnnouncementWithoutItsPicturesStillCloses) {
    CCScene* scene = runEmptyScene();
    PowerUnlockLayer* layer = new PowerUnlockLayer();
    ASSERT_TRUE(layer->initWithPower(9));  // no "Power9Screen..." pictures exist
    layer->autorelease();
    scene->addChild(layer);
    frametest::runFor(0.5f);
    // Both picture pointers are null here, yet the two buttons exist. Pressing them shows that
    // opening the page and closing the layer cope without pictures.
    EXPECT_EQ(layer->getPicture(), nullptr);
    EXPECT_EQ(layer->getInstructionsPage(), nullptr);
    ct::tap(layer->getInstructionsButton());
    ct::tap(layer->getBackButton());
    frametest::runFor(0.5f);
    EXPECT_TRUE(announcements().empty());
    EXPECT_FALSE(GameLink::getIsPaused());
}

TEST_F(CourseEndTest, StackedAnnouncementsCloseTopFirst) {
    // The sticky ball's award is left out of the thirty, so this one result earns both it and the
    // nitro award.
    holdAwards(30, {1155792});
    storeTotal("World1", 30);
    storeTotal("World2", 30);
    finish("World11", 27);  // sticky ball, then nitro
    frametest::runFor(0.5f);
    auto shown = announcements();
    ASSERT_EQ(shown.size(), 2u);
    PowerUnlockLayer* top = shown.back();  // the later child draws and takes touches first
    EXPECT_EQ(top->getPower(), 5);
    ct::tap(top->getBackButton());
    // Waits for the fade of the upper layer to end; until then it would still be counted.
    frametest::runFor(0.5f);
    shown = announcements();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getPower(), 1);
    // Closing the upper announcement already ends the pause, although the lower one is still open.
    EXPECT_FALSE(GameLink::getIsPaused());
}

// ================================================================ unlock confirmation

class ConfirmTest : public CourseEndTest {
protected:
    // The bag centred on the power-up at list position i (1 is power type 1, the sticky ball).
    PowerSelectLayer* bagOn(int i) {
        // Must come before the scene is built, because the bag decides then whether to show its
        // tip.
        DataController::setHasPassedTip(7, true);  // the bag's own tip is not up
        show<PowerSelectScene>();
        PowerSelectLayer* bag = find<PowerSelectLayer>();
        SnapScrollList& list = bag->getList();
        list.getContainer()->setPosition(ccp(0, list.getLowerBound() + i * list.getSpacing()));
        bag->snapToPosition();
        frametest::runFor(0.6f);
        return bag;
    }
};

TEST_F(ConfirmTest, TheBagAsksBeforeUnlocking) {
    // The balance equals the price, the smallest amount for which the bag asks the question
    // instead of refusing.
    CurrencyController::saveBalance(40);
    PowerSelectLayer* bag = bagOn(1);
    audio->clear();
    bag->manualUnlockClicked(nullptr);
    auto dialogs = ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag);
    ASSERT_EQ(dialogs.size(), 1u);
    ConfirmBuyPowerupLayer* dialog = dialogs[0];
    EXPECT_EQ(dialog->getPower(), 1);
    EXPECT_STREQ(dialog->getQuestion()->getString(), "Unlock the Sticky Ball for 40 ruvu zir?");
    EXPECT_EQ(CurrencyController::getBalance(), 40);  // nothing paid yet
    frametest::runFor(0.35f);
    // The dialog fades in to 245 and not to the full 255.
    EXPECT_EQ(dialog->getOpacity(), 245);
    CCTouchRegistration reg;
    ASSERT_TRUE(ct::touchRegistrationOf(dialog, &reg));
    EXPECT_EQ(reg.priority, -148);
    // The buttons are asked five steps before the dialog itself, and both come before the bag's
    // ordinary touches.
    EXPECT_EQ(dialog->getYesButton()->getTouchPriority(), -153);
    EXPECT_EQ(dialog->getCancelButton()->getTouchPriority(), -153);
    // The dialog claims no touch: a tap outside its buttons reaches what lies below.
    frametest::TouchProbe probe;
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(&probe, 0, true);
    frametest::tap(20, 20);
    EXPECT_EQ(probe.began, 1);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(&probe);
}

TEST_F(ConfirmTest, YesPaysUnlocksAndShowsTheBagAnew) {
    const struct {
        const char* name;
        bool held;
        // The first case pays 40 from 40 and gets 10 back for the new award. The second pays 40
        // from 100 and ends at 60, since an award already held pays nothing again.
        int balance, after;
        bool announced;
    } cases[] = {
        // 40 paid, 10 back with the new award.
        {"new award", false, 40, 10, true},
        {"award already held", true, 100, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the power-up open and its award held, so the second needs a fresh
        // store.
        TearDown();
        SetUp();
        // Setting the flag directly gives the award without opening the power-up, so the purchase
        // still has something to open.
        if (c.held) CCUserDefault::sharedUserDefault()->setBoolForKey("Ach1155792", true);
        CurrencyController::saveBalance(c.balance);
        PowerSelectLayer* bag = bagOn(1);
        // Opened directly: the bag itself offers no unlock for a power-up whose award is held.
        ConfirmBuyPowerupLayer* dialog = ConfirmBuyPowerupLayer::layerWithPowerupNum(1);
        ASSERT_NE(dialog, nullptr);
        bag->addChild(dialog);
        frametest::runFor(0.35f);
        audio->clear();
        CCScene* before = ct::runningScene();
        tapAndStep(dialog->getYesButton());
        // Only the first sound is compared, since it is the press itself that has to click.
        EXPECT_EQ(effects()[0], "ButtonSound.ogg");
        EXPECT_EQ(ct::runningTransition(), nullptr);  // no transition
        CCScene* now = ct::runningScene();
        // The bag is replaced by a newly built one, which then shows the power-up as open.
        EXPECT_NE(now, before);
        ASSERT_NE(dynamic_cast<PowerSelectScene*>(now), nullptr);
        auto shown = announcements();
        EXPECT_EQ(shown.size(), c.announced ? 1u : 0u);
        if (!shown.empty()) EXPECT_EQ(shown[0]->getPower(), 1);
        EXPECT_EQ(CurrencyController::getBalance(), c.after);
        // Reads the store again, so the checks after it show that the purchase, the award and the
        // balance were written and not just held in memory.
        reloadStore();
        EXPECT_TRUE(DataController::isPowerUnlocked(1));
        EXPECT_TRUE(DataController::isAchievementUnlocked("1155792"));
        EXPECT_EQ(CurrencyController::getBalance(), c.after);
    }
}

TEST_F(ConfirmTest, YesWhenTheZirWereSpentMeanwhileGrantsNothing) {
    // Two dialogs over one bag (the bag stays live below): the first spends the Ruvu Zir.
    CurrencyController::saveBalance(40);
    PowerSelectLayer* bag = bagOn(1);
    bag->manualUnlockClicked(nullptr);
    ConfirmBuyPowerupLayer* dialog = ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag).at(0);
    // Puts the balance one below the price after the dialog has opened, so the amount has to be
    // checked again when the purchase is confirmed.
    CurrencyController::saveBalance(39);
    dialog->confirmClicked(nullptr);
    frametest::stepFrames(1);
    // A single child means that no announcement was stacked on the scene.
    EXPECT_EQ(ct::runningScene()->getChildren()->count(), 1u);
    EXPECT_EQ(find<PowerSelectLayer>(), bag);  // the same screen
    // The dialog goes away on refusal too, and the notice takes its place on the same bag.
    EXPECT_TRUE(ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag).empty());
    auto notices = ct::findNodesOfClass<NoticeLayer>(bag);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_STREQ(frametest::labelIn(notices[0])->getString(), ConfirmBuyPowerupLayer::kTooFewZir);
    EXPECT_EQ(CurrencyController::getBalance(), 39);
    EXPECT_FALSE(DataController::isPowerUnlocked(1));
    EXPECT_FALSE(DataController::isAchievementUnlocked("1155792"));
}

TEST_F(ConfirmTest, CancelFadesTheDialogAway) {
    CurrencyController::saveBalance(40);
    PowerSelectLayer* bag = bagOn(1);
    bag->manualUnlockClicked(nullptr);
    ConfirmBuyPowerupLayer* dialog = ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag).at(0);
    // The fade-in is allowed to finish first, so the times measured below belong to the fade-out
    // alone.
    frametest::runFor(0.35f);
    audio->clear();
    ct::tap(dialog->getCancelButton());
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonSound.ogg"}));
    frametest::runFor(0.1f);
    // The dialog is still there 0.1 seconds after the press and gone after 0.25, so it fades and
    // is then removed.
    EXPECT_EQ(ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag).size(), 1u);
    frametest::runFor(0.15f);
    EXPECT_TRUE(ct::findNodesOfClass<ConfirmBuyPowerupLayer>(bag).empty());
    EXPECT_EQ(CurrencyController::getBalance(), 40);
    EXPECT_FALSE(DataController::isPowerUnlocked(1));
    EXPECT_EQ(find<PowerSelectLayer>(), bag);
}

// ================================================================ the home screen

TEST_F(CourseEndTest, HomeAnnouncesNitroOnceAfterThirtyAwards) {
    holdAwards(30);
    show<HomeScene>();
    // On the home screen the announcement hangs on the layer, so the search starts there; after a
    // course result it is a child of the scene.
    auto shown = ct::findNodesOfClass<PowerUnlockLayer>(find<HomeLayer>());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getPower(), 5);
    EXPECT_TRUE(DataController::isPowerUnlocked(5));
    // A second home screen is opened with the award now held, so the announcement must not come
    // back.
    show<HomeScene>();
    EXPECT_TRUE(announcements().empty());
}

}  // namespace
