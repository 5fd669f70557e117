// The challenge summary row: the lines, texts and colours per challenge state, the lock, the
// wager, and the box the row measures from its children.
#include <gtest/gtest.h>

#include "AchievementInterface.h"
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "ChallengeBuilder.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "ScreensTestSupport.h"
#include "SocialChallengeSummarySprite.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;
using challengetest::ChallengeBuilder;

namespace {

// Builds challenge summary rows and score lines as live nodes, then reads back their labels,
// colours, scales, positions and boxes. For a row, a ChallengeBuilder makes the users and turns a
// Spec into a challenge, and spriteWithChallenge builds the row from it; score lines and name
// texts are also checked directly. The fixture keeps the service off and drops the shared
// AchievementInterface instance before and after a test, so that no state passes from one test to
// the next.
class ChallengeSummaryRowTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The last argument overwrites a value already in the environment, so a developer's own
        // setting cannot switch the service on.
        setenv("RUVU_SERVICE_SETTINGS", (resources + "/absent.conf").c_str(), 1);  // the service is off
        AchievementInterface::destroyInstanceForTests();
        frametest::writePng(resources + "/BuxBig.png", 40, 40);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        AchievementInterface::destroyInstanceForTests();
        // Removed last, so the base teardown and the destruction of the instance still run with
        // the service off.
        unsetenv("RUVU_SERVICE_SETTINGS");
    }
};

// Lists the label strings in the order the search finds them. A null line gives an empty list, so
// a missing line fails the comparison instead of crashing; it also looks like a line without
// labels, which is why the absent contestant is checked against nullptr separately.
std::vector<std::string> texts(PlayerScoreLabel* line) {
    std::vector<std::string> out;
    if (!line) return out;
    for (CCLabelTTF* label : ct::findNodesOfClass<CCLabelTTF>(line)) out.push_back(label->getString());
    return out;
}

// Matches the whole string, so the caller must include the colon and trailing space, as in "alice:
// ". Returns the first match, or null if no label has that text.
CCLabelTTF* labelWith(PlayerScoreLabel* line, const std::string& text) {
    for (CCLabelTTF* label : ct::findNodesOfClass<CCLabelTTF>(line))
        if (text == label->getString()) return label;
    return nullptr;
}

bool sameColour(const ccColor3B& a, const ccColor3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

// The limit counts characters, not bytes: twelve two-byte characters (24 bytes) pass whole. From
// thirteen on, the first ten are kept and three dots added, so "abcdefghijklm" becomes
// "abcdefghij...: ".
TEST(PlayerScoreLabelNames, CutByCharacterAfterTwelve) {
    std::string e = "\xc3\xa9", twelve, thirteen, ten;
    for (int i = 0; i < 13; ++i) thirteen += e;
    for (int i = 0; i < 12; ++i) twelve += e;
    for (int i = 0; i < 10; ++i) ten += e;
    const struct {
        std::string in, out;
    } cases[] = {{"abcdefghijkl", "abcdefghijkl: "},
                 {"abcdefghijklm", "abcdefghij...: "},
                 {"", ": "},
                 {twelve, twelve + ": "},
                 {thirteen, ten + "...: "},
                 {"%s%n%x", "%s%n%x: "}};
    // The name with percent signs must come out unchanged, which holds only while a player's name
    // is never used as a format string.
    for (const auto& c : cases) EXPECT_EQ(PlayerScoreLabel::nameText(c.in.c_str()), c.out) << c.in;
}

TEST_F(ChallengeSummaryRowTest, LinesPerChallengeState) {
    ChallengeBuilder b;
    SC_User* alice = b.user("alice");
    SC_User* bob = b.user("bob");
    // World1 has a total par of 30.
    struct Case {
        const char* what;
        // Filled by position below: level, contender and strokes, contestant and strokes, winner,
        // complete flag, wager. Reordering the fields of Spec would change what the cases mean.
        ChallengeBuilder::Spec spec;
        std::vector<std::string> contender, contestant;  // empty contestant: no line
        bool contenderWins, contestantWins;
    };
    // The bracketed figure is strokes minus par with its sign always shown: 34 gives (+4), 28
    // gives (-2), 30 gives (+0) and -1 gives (-31). The strokes value 4294967295 marks a forfeit
    // and shows "Quit" with no figure after it. A real total of -1 has the same low 32 bits, so
    // the two must be told apart before any narrowing. In the open case bob is set but the
    // challenge is not complete, so he gets no line.
    const Case cases[] = {
        {"open", {1, alice, 34, bob, 0, nullptr, false, "10"}, {"alice: ", "34 ", "(+4)"}, {}, false, false},
        {"won by the contestant",
         {1, alice, 34, bob, 28, bob, true, "10"},
         {"alice: ", "34 ", "(+4)"},
         {"bob: ", "28 ", "(-2)"},
         false,
         true},
        {"contestant quit",
         {1, alice, 30, bob, 4294967295.0, alice, true, nullptr},
         {"alice: ", "30 ", "(+0)"},
         {"bob: ", "Quit"},
         true,
         false},
        {"totals below zero",
         {1, alice, -1, bob, -3, bob, true, nullptr},
         {"alice: ", "-1 ", "(-31)"},
         {"bob: ", "-3 ", "(-33)"},
         false,
         true},
        {"complete without a winner",
         {1, alice, 30, bob, 30, nullptr, true, nullptr},
         {"alice: ", "30 ", "(+0)"},
         {"bob: ", "30 ", "(+0)"},
         false,
         false},
    };
    const ccColor3B winnerBlue = ccc3(0, 181, 245), white = ccc3(255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(b.add(c.spec));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(texts(row->getContenderLine()), c.contender);
        if (c.contestant.empty()) {
            EXPECT_EQ(row->getContestantLine(), nullptr);
        } else {
            EXPECT_EQ(texts(row->getContestantLine()), c.contestant);
        }
        CCLabelTTF* contenderName = labelWith(row->getContenderLine(), "alice: ");
        ASSERT_NE(contenderName, nullptr);
        EXPECT_TRUE(sameColour(contenderName->getColor(), c.contenderWins ? winnerBlue : white));
        // The winner's line is drawn at one and a half times the normal scale: 0.35 * 1.5 = 0.525.
        EXPECT_FLOAT_EQ(row->getContenderLine()->getContainer()->getScale(), c.contenderWins ? 0.525f : 0.35f);
        if (!c.contestant.empty()) {
            CCLabelTTF* name = labelWith(row->getContestantLine(), "bob: ");
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(sameColour(name->getColor(), c.contestantWins ? winnerBlue : white));
            // The contestant's line sits below the contender's.
            EXPECT_LT(row->getContestantLine()->getPosition().y, row->getContenderLine()->getPosition().y);
        }
        // The icon must exist exactly when the challenge carries a wager, whatever its state.
        EXPECT_EQ(row->getWagerIcon() != nullptr, c.spec.wager != nullptr);
    }
}

// The third label is coloured by the score relative to par: green below, white at zero, red above.
TEST_F(ChallengeSummaryRowTest, ScoreColoursAndLabelsSideBySide) {
    const struct {
        int score;
        ccColor3B colour;
    } cases[] = {{-3, ccc3(0, 255, 0)}, {0, ccc3(255, 255, 255)}, {5, ccc3(255, 0, 0)}};
    for (const auto& c : cases) {
        // Built as a non-winner, which is why the height check below uses the scale 0.35.
        PlayerScoreLabel* line = PlayerScoreLabel::labelWithPlayerStrokesScoreWinner("amy", 40, c.score, false);
        ASSERT_NE(line, nullptr);
        auto labels = ct::findNodesOfClass<CCLabelTTF>(line);
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_TRUE(sameColour(labels[2]->getColor(), c.colour)) << c.score;
        // Left to right, each starting where the one before ends.
        EXPECT_FLOAT_EQ(labels[1]->getPosition().x, labels[0]->getContentSize().width);
        EXPECT_FLOAT_EQ(labels[2]->getPosition().x, labels[1]->getPosition().x + labels[1]->getContentSize().width);
        // The line is as high as the scaled name.
        EXPECT_FLOAT_EQ(line->getContentSize().height, labels[0]->getContentSize().height * 0.35f);
        // The line reports no width even though its labels run to the right, so a layout that
        // needs the extent of the text cannot take it from here.
        EXPECT_FLOAT_EQ(line->getContentSize().width, 0);
    }
}

TEST_F(ChallengeSummaryRowTest, LockWagerAndCoursesThatAreNotOurs) {
    ChallengeBuilder b;
    SC_User* alice = b.user("alice");
    const struct {
        int level;
        const char* wager;
        bool locked;
        // Null means that neither the icon nor the label may exist.
        const char* amount;
    } cases[] = {
        {1, "25l", false, " x 25"},  // the first course is open; stored wagers end in a letter
        {2, "5", true, " x 5"},      // World2 needs a round of World1
        {40, nullptr, true, nullptr},  // in no pack
        {-7, "10", true, " x 10"},     // a level the service made up
        {123456, nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A fresh Spec for each case, so no wager or level carries over from the one before.
        ChallengeBuilder::Spec spec;
        spec.level = c.level;
        spec.contender = alice;
        spec.contenderStrokes = 20;
        spec.wager = c.wager;
        SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(b.add(spec));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isCourseLocked(), c.locked);
        ASSERT_NE(row->getPicture(), nullptr);
        EXPECT_EQ(row->getPicture()->getParent(), row);
        // The search counts the picture itself, so an open course gives one sprite and a locked
        // one two. Unknown levels still get a picture, with the lock on it.
        EXPECT_EQ(ct::findNodesOfClass<CCSprite>(row->getPicture()).size(), c.locked ? 2u : 1u);  // itself + lock
        if (c.amount) {
            ASSERT_NE(row->getWagerLabel(), nullptr);
            // The cast is unchecked and holds only while the row makes its wager label a
            // CCLabelBMFont.
            EXPECT_STREQ(static_cast<CCLabelBMFont*>(row->getWagerLabel())->getString(), c.amount);
        } else {
            EXPECT_EQ(row->getWagerIcon(), nullptr);
            EXPECT_EQ(row->getWagerLabel(), nullptr);
        }
    }
    // Once World1 is played within its par, World2 opens.
    DataController::saveScoreForWorld(30, CCString::stringWithCString("World1"));
    ChallengeBuilder::Spec spec;
    spec.level = 2;
    spec.contender = alice;
    SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(b.add(spec));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isCourseLocked());
}

TEST_F(ChallengeSummaryRowTest, BoxOfTheChildrenAndAnchoredPlacing) {
    ChallengeBuilder b;
    ChallengeBuilder::Spec spec;
    spec.contender = b.user("alice");
    spec.contestant = b.user("bob");
    spec.complete = true;
    spec.wager = "10";
    SocialChallengeSummarySprite* row = SocialChallengeSummarySprite::spriteWithChallenge(b.add(spec));
    ASSERT_NE(row, nullptr);
    // Taken before the extra child is added, as the base for the growth checked below.
    CCSize size = row->getContentSize();
    // The course picture (400 x 120 at the origin) lies inside the box.
    EXPECT_GE(size.width, 400);
    EXPECT_GE(size.height, 120);
    EXPECT_FLOAT_EQ(row->getContentSizeScaled().width, size.width * DataController::getAbsoluteScaleFactor());

    // A child added later widens the box by its frame at that moment.
    CCNode* extra = CCNode::node();
    extra->setContentSize(CCSizeMake(10, 10));
    extra->setAnchorPoint(ccp(0.5f, 0.5f));
    extra->setPosition(ccp(-100, -50));
    row->addChild(extra);
    // The child is 10 wide and centred on x = -100, so its left edge is at -105 and the box grows
    // by 105. In the same way its bottom edge at -55 adds 55 to the height.
    EXPECT_FLOAT_EQ(row->getContentSize().width, size.width + 105);
    EXPECT_FLOAT_EQ(row->getContentSize().height, size.height + 55);
    extra->setPosition(ccp(-1000, -1000));  // moved afterwards: the box stays
    EXPECT_FLOAT_EQ(row->getContentSize().width, size.width + 105);

    row->setAnchorPoint(ccp(0.5f, 0.5f));
    CCSize box = row->getContentSize();
    row->setPosition(ccp(500, 300));
    // The row applies its anchor itself when placed, so getPosition returns the lower left corner
    // and not the point that was set. The anchor has to be set before the position, and the box
    // used is the one already widened by the extra child.
    EXPECT_FLOAT_EQ(row->getPosition().x, 500 - box.width / 2);
    EXPECT_FLOAT_EQ(row->getPosition().y, 300 - box.height / 2);
}
