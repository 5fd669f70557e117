// The modal text entry: the keyboard while it is open, the length limit, OK and Cancel with the
// owner's tag, and every other touch kept from the screen beneath.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCIMEDispatcher.h"
#include "CCScene.h"
#include "CCTouchDispatcher.h"
#include "MenuItemSprite.h"
#include "SimpleAudioEngine.h"
#include "TextFieldLabel.h"
#include "TextFieldListener.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace t = cocos2d::testing;

namespace {

// A failed ASSERT here leaves this function alone; SetUp carries on and would then fail later,
// where the entry looks for its button pictures.
void writePng(const std::string& path, int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 90, 200, 90, 255));
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << path;
    SDL_FreeSurface(surface);
}

// The owner: closes the entry in both results, as the profile screen does.
class Owner : public TextFieldListener {
public:
    void editComplete(const char* text, int tag) override {
        // The text goes into a std::string here, so later checks do not depend on the entry's own
        // buffer, which changes when it is opened again.
        completed.push_back({text, tag});
        // This runs inside the entry's own callback. The entry survives it because the fixture
        // still holds the reference from new, and passing false leaves its actions and schedules
        // in place for the next opening.
        entry->removeFromParentAndCleanup(false);
    }
    void editCanceled(int tag) override {
        canceled.push_back(tag);
        entry->removeFromParentAndCleanup(false);
    }
    TextFieldLabel* entry = nullptr;
    std::vector<std::pair<std::string, int>> completed;
    std::vector<int> canceled;
};

// Claims every touch it is offered: stands for the screen beneath the entry.
class Beneath : public CCObject, public CCTargetedTouchDelegate {
public:
    // Returning true claims the touch, so a touch that slips past the entry shows up in the count.
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class TextFieldLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session comes first, since the resource folder lies in its temporary directory, and
        // it is deleted last, after the entry is released.
        session = new t::EngineSession();
        resources = session->tempDir() + "/Resources";
        std::filesystem::create_directories(resources);
        writePng(resources + "/button-ok.png", 120, 60);
        writePng(resources + "/button-cancel.png", 120, 60);
        // The path must be set before the entry is initialised below, or the two button pictures
        // would not be found.
        CCFileUtils::setResourcePath(resources.c_str());
        audio = CocosDenshion::SimpleAudioEngine::installRecordingBackend();
        scene = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(scene);
        // The director takes up a new scene on the next frame, so one frame is stepped before the
        // test goes on.
        t::stepFrame();
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(&beneath, 0, true);

        // The reference from new is kept until TearDown, so taking the entry off the scene does
        // not destroy it and a test can open it repeatedly.
        entry = new TextFieldLabel();
        ASSERT_TRUE(entry->initWithListener(&owner));
        // Both callbacks of the owner dereference this pointer, so it must be set before a button
        // is tapped.
        owner.entry = entry;
        ASSERT_NE(entry->getOkButton(), nullptr);
        ASSERT_NE(entry->getCancelButton(), nullptr);
    }
    void TearDown() override {
        // The delegate is a member of the fixture, not a heap object; the dispatcher has to let go
        // of it before the fixture is destroyed.
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(&beneath);
        entry->release();
        delete session;
    }
    // The entry must have no parent when this is called, because a node cannot be added twice.
    // Tests therefore close it before opening it again.
    void open(const char* text, int tag, int maximum) {
        scene->addChild(entry);
        entry->showWithString(text, tag, 0, maximum);
        t::stepFrame();
    }
    std::string text() { return entry->getTextField()->getString(); }

    t::EngineSession* session = nullptr;
    std::string resources;
    CocosDenshion::RecordingAudioBackend* audio = nullptr;
    CCScene* scene = nullptr;
    Beneath beneath;
    Owner owner;
    TextFieldLabel* entry = nullptr;
};

TEST_F(TextFieldLabelTest, KeyboardWhileOpenAndTypingWithinTheLimit) {
    EXPECT_EQ(entry->getTag(), -1);
    EXPECT_EQ(entry->getMaxLength(), 0);
    open("ab", 55, 5);
    EXPECT_TRUE(CCIMEDispatcher::sharedDispatcher()->isKeyboardShown());
    t::insertText("cd");
    EXPECT_EQ(text(), "abcd");
    t::insertText("ef");  // 4 + 2 > 5: refused whole
    EXPECT_EQ(text(), "abcd");
    t::insertText("\xC3\xA9");  // one character in two bytes: 5 characters fit
    EXPECT_EQ(text(), "abcd\xC3\xA9");
    t::insertText("g");
    // The text is now five characters but six bytes, so the count shows that the limit works on
    // characters.
    EXPECT_EQ(entry->getTextField()->getCharCount(), 5);
    // One delete must take both bytes of the last character. If one byte stayed behind, the text
    // after typing "h" would not be exactly "abcdh".
    CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    t::insertText("h");
    EXPECT_EQ(text(), "abcdh");

    entry->removeFromParentAndCleanup(false);  // closed: keyboard down
    EXPECT_FALSE(CCIMEDispatcher::sharedDispatcher()->isKeyboardShown());
    // Typing after the close must not reach the detached field, whose text stays readable through
    // the fixture's reference.
    t::insertText("x");
    EXPECT_EQ(text(), "abcdh");
}

TEST_F(TextFieldLabelTest, LimitAtTheEdge) {
    struct Case {
        std::string start;
        int maximum;
        bool accepted;
    };
    // With a limit of 40, a text of 39 takes one more letter and a text of 40 takes none. A limit
    // of 0 means no typing at all, not an unlimited field.
    const Case cases[] = {
        {std::string(40, 'a'), 40, false},
        {std::string(39, 'a'), 40, true},
        {std::string(45, 'a'), 40, false},  // given longer: shown whole, only typing refused
        {"", 0, false},
    };
    // One entry serves all four cases, so each opening also has to replace the text and limit left
    // by the case before.
    for (const Case& c : cases) {
        open(c.start.c_str(), 54, c.maximum);
        EXPECT_EQ(text(), c.start);
        t::insertText("z");
        EXPECT_EQ(text(), c.accepted ? c.start + "z" : c.start) << c.start.size() << " of " << c.maximum;
        entry->removeFromParentAndCleanup(false);
    }
}

TEST_F(TextFieldLabelTest, OkAndCancelReportWithTheTagAndPlayNoSound) {
    open("", 54, 40);  // OK passes the text even when empty
    t::tap(entry->getOkButton());
    t::stepFrame();
    ASSERT_EQ(owner.completed.size(), 1u);
    EXPECT_EQ(owner.completed[0], (std::pair<std::string, int>{"", 54}));
    EXPECT_EQ(entry->getParent(), nullptr);  // the owner closed it from inside the tap

    open("golfer", 55, 40);  // opened again: text and tag replaced
    t::insertText("99");
    t::tap(entry->getOkButton());
    t::stepFrame();
    ASSERT_EQ(owner.completed.size(), 2u);
    EXPECT_EQ(owner.completed[1], (std::pair<std::string, int>{"golfer99", 55}));

    open("mail", 54, 40);
    t::tap(entry->getCancelButton());
    t::stepFrame();
    EXPECT_EQ(owner.canceled, std::vector<int>{54});
    // Cancel reports the tag without the text, and the count of completed entries stays at the two
    // from OK.
    EXPECT_EQ(owner.completed.size(), 2u);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());
    EXPECT_EQ(beneath.began, 0);
}

TEST_F(TextFieldLabelTest, TouchesOutsideTheButtonsReachNothingBeneath) {
    open("x", 55, 40);
    t::tapAt(100, 100);
    t::tapAt(900, 550);
    EXPECT_EQ(beneath.began, 0);
    EXPECT_TRUE(owner.completed.empty());
    EXPECT_TRUE(owner.canceled.empty());
    entry->removeFromParentAndCleanup(false);
    t::stepFrame();
    t::tapAt(100, 100);  // closed: the screen beneath has its touches back
    // Exactly one of the three taps is counted: the last, made after the entry was closed.
    EXPECT_EQ(beneath.began, 1);
}

}  // namespace
