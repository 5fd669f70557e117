// The selection state the menus build before a hole, the end of a challenge round, and the
// hand-off to the loading card.
#include "CCDirector.h"
#include "CCTransition.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "IChallengeCompleter.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

class CourseSelectionTest : public frametest::FrameTest {};

// Records the calls a challenge round's end makes.
class RecordingCompleter : public IChallengeCompleter {
public:
    // Besides noting the score, this samples isChallengeMode at the moment of the call, so a test
    // can tell whether the mode ended before or after the score was handed over.
    void setPlayerScore(long score) override {
        calls.push_back("score " + std::to_string(score));
        modeDuringCall = DataController::isChallengeMode();
    }
    // Goes into the same list as the score, so comparing the list with an expected one checks the
    // order of the two calls as well as their values.
    void setWorld(CCString* world) override { calls.push_back("world " + world->m_sString); }
    bool isPlayerContender() override { return contender; }
    std::vector<std::string> calls;
    bool contender = false;
    bool modeDuringCall = false;
};

// Starts from the reset state, where the three getters return null and not an empty text, then
// follows one selection through setters, self-assignment and loadLevel.
TEST_F(CourseSelectionTest, NamesAreCopiesAndEachSetterTouchesOnlyItsOwn) {
    EXPECT_EQ(DataController::getToLevelPack(), nullptr);
    EXPECT_EQ(DataController::getToWorld(), nullptr);
    EXPECT_EQ(DataController::getToLevel(), nullptr);
    CCString world("World12"), level("Level3");
    DataController::setToWorld(&world);
    DataController::setToLevel(&level);
    // The caller's string is altered after the setter ran. Had the controller kept the pointer,
    // the next check would read "changed".
    world.m_sString = "changed";
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World12");
    // Choosing a pack afterwards keeps course and hole.
    DataController::setToLevelPack(CCString::stringWithString("LevelGroup1"));
    EXPECT_EQ(DataController::getToLevelPack()->m_sString, "LevelGroup1");
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World12");
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level3");
    // Handing back the held text itself (the scorecard does) keeps it intact.
    DataController::setToWorld(DataController::getToWorld());
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World12");
    // Both arguments are the controller's own strings, so loadLevel must not let go of the old
    // text before it has taken the new one.
    DataController::loadLevel(DataController::getToLevel(), DataController::getToWorld());
    EXPECT_EQ(DataController::getToLevel()->m_sString, "Level3");
    EXPECT_EQ(DataController::getToWorld()->m_sString, "World12");
}

TEST_F(CourseSelectionTest, PracticeModeStaysAsSet) {
    EXPECT_FALSE(DataController::isPracticeMode());
    DataController::setPracticeMode(true);
    EXPECT_TRUE(DataController::isPracticeMode());
    // Choosing a course must leave the practice flag alone; only setPracticeMode is expected to
    // change it here.
    DataController::setToWorld(CCString::stringWithString("World1"));
    EXPECT_TRUE(DataController::isPracticeMode());
    DataController::setPracticeMode(false);
    EXPECT_FALSE(DataController::isPracticeMode());
}

TEST_F(CourseSelectionTest, ChallengeCompleteGivesWorldThenScoreAndEndsTheChallenge) {
    RecordingCompleter completer;
    EXPECT_FALSE(DataController::isChallengeMode());
    // Registering a completer is what switches challenge mode on. The completer lives on this
    // test's stack, so the controller must be done with it before the test returns; the null
    // registration at the end sees to that.
    DataController::setChallengeCompleter(&completer);
    EXPECT_TRUE(DataController::isChallengeMode());
    EXPECT_FALSE(DataController::isPlayerContender());
    // The flag changes after registration and the controller's answer follows, so the question has
    // to be passed to the completer each time and not stored.
    completer.contender = true;
    EXPECT_TRUE(DataController::isPlayerContender());

    DataController::challengeComplete(CHALLENGE_FORFEIT_SCORE, DataController::getCurrentWorldSelection());
    // No course was chosen in this test, so World32 is what getCurrentWorldSelection gives by
    // itself here. The score text is 2^32 - 1 in full, which needs a long wider than 32 bits.
    std::vector<std::string> expected = {"world World32", "score 4294967295"};
    EXPECT_EQ(completer.calls, expected);
    EXPECT_TRUE(completer.modeDuringCall);  // ended after the score was handed over
    EXPECT_FALSE(DataController::isChallengeMode());
    // Called again once the round has ended (a second press before the scene changed): nothing.
    DataController::challengeComplete(31, DataController::getCurrentWorldSelection());
    EXPECT_EQ(completer.calls, expected);

    DataController::setChallengeCompleter(&completer);
    DataController::setChallengeCompleter(nullptr);
    EXPECT_FALSE(DataController::isChallengeMode());
}

// The names are compared as an ordered list, so the courses must come out in the order of the
// pack's array. LevelGroup7 has no entry in the fixture and must give an empty array, just as when
// no pack is chosen; the loop would fail on a null.
TEST_F(CourseSelectionTest, CurrentLevelPackListsTheChosenPacksCourses) {
    // The list has to be on disk before initLevels runs, as each test starts with an empty
    // resource folder.
    writeResource("Levels.plist", frametest::fixtureLevelsPlist());
    DataController::initLevels();
    EXPECT_EQ(DataController::getCurrentLevelPack()->count(), 0u);  // none chosen
    struct Case {
        const char* pack;
        std::vector<std::string> worlds;
    } cases[] = {{"LevelGroup0", {"World1", "World2", "World3"}},
                 {"LevelGroup1", {"World11", "World13"}},
                 {"LevelGroup7", {}}};
    for (const Case& c : cases) {
        DataController::setToLevelPack(CCString::stringWithString(c.pack));
        CCArray* worlds = DataController::getCurrentLevelPack();
        std::vector<std::string> names;
        for (unsigned i = 0; i < worlds->count(); ++i)
            names.push_back(static_cast<CCString*>(worlds->objectAtIndex(i))->m_sString);
        EXPECT_EQ(names, c.worlds) << c.pack;
    }
}


}  // namespace
