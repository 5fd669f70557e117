// Labels: bitmap-font layout and drawing, TrueType labels and the text field with its delegate.
#include <gtest/gtest.h>

#include "DrawFixtures.h"
#include "cocos2d.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace cocos2d;
using drawtest::describe;
using drawtest::near;

namespace {

// GoogleTest builds a new fixture object for every test, so a test may delete or add resource
// files without affecting the next one.
class LabelTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The resource path is therefore set
    // before the director gets its renderer, and the folder still exists while the stage shuts
    // down.
    drawtest::ResourceFolder folder;
    drawtest::SoftwareStage stage;
};

// The colour expected at points where no glyph has been drawn.
const ccColor4B kBlack{0, 0, 0, 255};

}  // namespace

// Width is the widest line's sum of advances and kerning, and height is 12 for each line: in
// "A\nBB" the second line gives 7 + 7 = 14 against 9. The empty string is the exception, with
// height 0 rather than 12. One literal is split before its last A because a hex escape would
// otherwise take that letter as another digit.
TEST_F(LabelTest, BitmapFontSizesFollowAdvancesKerningAndLines) {
    struct Case {
        const char* text;
        CCSize size;
        unsigned int glyphs;
    };
    // tiny.fnt: lineHeight 12; A 8x10 adv 9; B 6x10 adv 7; kerning A,B -1; space adv 4; e-acute adv 6.
    const Case cases[] = {
        {"A", CCSizeMake(9, 12), 1},
        {"AB", CCSizeMake(15, 12), 2},       // 9 - 1 + 7
        {"BA", CCSizeMake(16, 12), 2},       // no kerning that way
        {"A A", CCSizeMake(22, 12), 2},      // the space has no quad
        {"A\nBB", CCSizeMake(14, 24), 3},    // widest line x two lines
        {"A?Z", CCSizeMake(9, 12), 1},       // no glyphs: skipped
        {"A\xFF\xC3" "A", CCSizeMake(18, 12), 2},  // invalid UTF-8 skipped
        {"\xC3\xA9", CCSizeMake(6, 12), 1},  // U+00E9
        {"", CCSizeMake(0, 0), 0},
    };
    for (const Case& c : cases) {
        CCLabelBMFont* label = CCLabelBMFont::labelWithString(c.text, "tiny.fnt");
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.size, label->getContentSize()) << c.text;
        EXPECT_EQ(c.glyphs, label->glyphCount()) << c.text;
        // The label hands back the text as given, including characters that were skipped in the
        // layout.
        EXPECT_STREQ(c.text, label->getString());
    }
}

TEST_F(LabelTest, BitmapFontDrawsItsGlyphsWhereTheLayoutPutsThem) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB\nA", "tiny.fnt");
    ASSERT_NE(nullptr, label);
    // With the anchor at the lower left corner, a screen point is simply the position plus the
    // point inside the label.
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(100, 100));
    // The glyph blocks are white, so tinting them gives exactly the label's colour.
    label->setColor(ccc3(255, 255, 0));
    CCScene* scene = CCScene::node();
    scene->addChild(label);
    stage.show(scene);
    // Size 15 x 24. First line (top, y 112..124): A at x 0..8, yoffset 1 so y 113..123; B at 8..14.
    EXPECT_TRUE(near(drawtest::kYellow, stage.probe(104, 118))) << describe(stage.probe(104, 118));
    // B starts at 108, as the kerning takes 1 off A's advance of 9, and so covers x 108 to 114.
    EXPECT_TRUE(near(drawtest::kYellow, stage.probe(112, 118)));
    EXPECT_TRUE(near(kBlack, stage.probe(104, 123.5f)));  // the glyph's top offset
    // Second line (y 100..112) centred: "A" is 9 wide in 15 -> shifted by 3: x 103..111.
    EXPECT_TRUE(near(drawtest::kYellow, stage.probe(104, 106))) << describe(stage.probe(104, 106));
    // This point is inside the label, which begins at x 100, but left of the shifted second line.
    // It would be yellow if that line were aligned left.
    EXPECT_TRUE(near(kBlack, stage.probe(101.5f, 106)));
    // One quad for each of the three letters; the line break adds none.
    EXPECT_EQ(3u, stage.renderer()->quadsThisFrame());

    label->setOpacity(128);
    // Property changes show up in the next drawn frame, so a frame is needed before probing again.
    // Half opacity over black turns yellow's 255 into about 128.
    stage.frame();
    EXPECT_TRUE(near(ccColor4B{128, 128, 0, 255}, stage.probe(104, 118), 3)) << describe(stage.probe(104, 118));
    label->setString("B");
    stage.frame();
    EXPECT_EQ(1u, stage.renderer()->quadsThisFrame());
    // The width is B's advance of 7, not its 6 pixel glyph.
    EXPECT_EQ(CCSizeMake(7, 12), label->getContentSize());
}

TEST_F(LabelTest, BitmapFontIsCachedAndPagesSurviveTexturePurges) {
    CCLabelBMFont* first = CCLabelBMFont::labelWithString("A", "tiny.fnt");
    ASSERT_NE(nullptr, first);
    // A second label does not read the file again: remove it and make another.
    std::remove(folder.file("tiny.fnt").c_str());
    // Uses a different letter from the first label, so the glyph has to come from the cached font
    // data and not from anything laid out earlier.
    CCLabelBMFont* second = CCLabelBMFont::labelWithString("B", "tiny.fnt");
    ASSERT_NE(nullptr, second);
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_NE(nullptr, CCTextureCache::sharedTextureCache()->textureForKey("tiny_0.png"));

    CCLogCapture log;
    // The failures below are expected, so their log output is silenced; the capture still has to
    // see the message. The switch is global and is turned back afterwards for the tests that
    // follow.
    CCLogSetQuiet(true);
    EXPECT_EQ(nullptr, CCLabelBMFont::labelWithString("A", "nofont.fnt"));
    EXPECT_TRUE(log.contains("nofont.fnt"));
    // This font file exists and can be read, but its page picture does not, so label creation has
    // to fail at the texture and not at the font file.
    folder.write("nopage.fnt", "common lineHeight=10 base=8\npage id=0 file=\"absent.png\"\n");
    EXPECT_EQ(nullptr, CCLabelBMFont::labelWithString("A", "nopage.fnt"));
    CCLogSetQuiet(false);
}

TEST_F(LabelTest, TrueTypeLabelRendersWithTheArialStandIn) {
    const std::string file = CCLabelTTF::fontFileForName("Arial");
    // Stops here when no face is found, because the measurements below depend on one.
    ASSERT_FALSE(file.empty()) << "fonts-liberation is not installed";
    EXPECT_NE(std::string::npos, file.find("LiberationSans-Regular.ttf"));

    CCLabelTTF* label = CCLabelTTF::labelWithString("Golf", "Arial", 40);
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("Golf", label->getString());
    const CCSize size = label->getContentSize();
    // Ranges are used instead of exact sizes, as TrueType metrics can differ slightly between
    // setups.
    EXPECT_GT(size.width, 60);
    EXPECT_LT(size.width, 110);
    EXPECT_GT(size.height, 35);
    EXPECT_LT(size.height, 60);

    CCLabelTTF* longer = CCLabelTTF::labelWithString("Golf Golf", "Arial", 40);
    // More than double, because the space between the words has a width of its own.
    EXPECT_GT(longer->getContentSize().width, 2 * size.width);
    CCLabelTTF* twoLines = CCLabelTTF::labelWithString("Golf\nGolf", "Arial", 40);
    EXPECT_GT(twoLines->getContentSize().height, 1.8f * size.height);
    // Characters the face lacks and broken UTF-8 are dropped, not drawn as boxes.
    CCLabelTTF* odd = CCLabelTTF::labelWithString("Golf\xFF\xF0\x9F\x82\xA1", "Arial", 40);
    // The byte FF can never occur in UTF-8, while the four bytes after it form the valid character
    // U+1F0A1. Both ways of being dropped are thus covered, and neither may add to the size.
    EXPECT_EQ(size, odd->getContentSize());

    label->setColor(ccc3(0, 255, 0));
    label->setPosition(ccp(512, 300));
    CCScene* scene = CCScene::node();
    scene->addChild(label);
    stage.show(scene);
    // Walks along the middle row of the label, one probe per unit of width. The thresholds count
    // clearly green points and leave out the darker blended edges of the glyphs; a handful is
    // enough to show that text was drawn.
    int green = 0;
    for (float x = 512 - size.width / 2; x < 512 + size.width / 2; x += 1) {
        const ccColor4B c = stage.probe(x, 300);
        if (c.g > 128 && c.r < 40 && c.b < 40) ++green;
    }
    EXPECT_GT(green, 5);
}

TEST_F(LabelTest, ATrueTypeLabelIsCutToTheLargestTextureTheRendererTakes) {
    ASSERT_FALSE(CCLabelTTF::fontFileForName("Arial").empty()) << "fonts-liberation is not installed";
    // A low limit lets fairly short texts exceed it. The setting is shared, so it is set to 2048
    // once the cases are done.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(1024);
    struct Case {
        const char* what;
        std::string text;
        bool cut;
    };
    // Makes 41 lines, far too tall for 1024 at size 90 although every line is narrow, so the
    // height limit is tested apart from the width.
    std::string manyLines;
    for (int i = 0; i < 40; ++i) manyLines += "Golf\n";
    manyLines += "Golf";
    const Case cases[] = {
        {"one long line", std::string(3000, 'W'), true},
        {"many short lines", manyLines, true},
        {"a long line among short ones", "Golf\n" + std::string(500, 'm') + "\nGolf", true},
        {"a line that fits", "Golf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created inside the loop so that a message from an earlier case does not count for the
        // line that fits.
        CCLogCapture log;
        CCLabelTTF* label = CCLabelTTF::labelWithString(c.text.c_str(), "Arial", 90);
        ASSERT_NE(nullptr, label);
        const CCSize size = label->getContentSize();
        EXPECT_LE(size.width, 1024);
        EXPECT_LE(size.height, 1024);
        EXPECT_GT(size.width, 100) << "the start of the text is kept";
        // Compares in both directions: a cut must be logged, and a text that fits must not be.
        EXPECT_EQ(c.cut, log.contains("cut to fit"));
        EXPECT_STREQ(c.text.c_str(), label->getString()) << "the label's text stays whole";
    }
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(2048);
}

TEST_F(LabelTest, ABundledFaceInTheResourcesComesBeforeTheSystemOne) {
    // Looked up before any face is bundled, to learn the system path that the later checks compare
    // against.
    const std::string system = CCLabelTTF::fontFileForName("Arial");
    ASSERT_FALSE(system.empty()) << "fonts-liberation is not installed";
    EXPECT_EQ(std::string::npos, system.find(folder.path()));
    // The game ships its own face as fonts/<name>.ttf.
    std::ifstream in(system, std::ios::binary);
    // Copies the system face byte for byte, so the bundled file is a real font that can also
    // render the label below.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::create_directories(folder.file("fonts"));
    folder.write("fonts/Arial.ttf", bytes.str());
    // The same name was already resolved to the system file above, so this also shows that the
    // earlier answer is not kept once a bundled face appears.
    EXPECT_EQ(folder.file("fonts/Arial.ttf"), CCLabelTTF::fontFileForName("Arial"));
    CCLabelTTF* label = CCLabelTTF::labelWithString("Golf", "Arial", 40);
    ASSERT_NE(nullptr, label);
    EXPECT_GT(label->getContentSize().width, 0);
    // A face the game does not ship falls back to the system one.
    EXPECT_EQ(system, CCLabelTTF::fontFileForName("Helvetica"));
}

namespace {

// Records each callback before answering it, so refused actions appear in the list as well. The
// refuse flags are returned as they are: true stops the field's own handling, false lets it go on.
// Attaching is always allowed.
struct RecordingDelegate : CCTextFieldDelegate {
    std::vector<std::string> events;
    bool refuseInsert = false;
    bool refuseDelete = false;
    bool refuseDetach = false;
    bool onTextFieldAttachWithIME(CCTextFieldTTF*) override {
        events.push_back("attach");
        return false;
    }
    bool onTextFieldDetachWithIME(CCTextFieldTTF*) override {
        events.push_back("detach");
        return refuseDetach;
    }
    // The length counts bytes, not characters: "J\xC3\xA9" is recorded with 3. The string is built
    // from pointer and length, so it does not rely on a terminator.
    bool onTextFieldInsertText(CCTextFieldTTF*, const char* text, int len) override {
        events.push_back("insert " + std::string(text, static_cast<size_t>(len)) + " " + std::to_string(len));
        return refuseInsert;
    }
    bool onTextFieldDeleteBackward(CCTextFieldTTF*, const char* text, int len) override {
        events.push_back("delete " + std::string(text, static_cast<size_t>(len)) + " " + std::to_string(len));
        return refuseDelete;
    }
};

}  // namespace

// Follows one field through typing, deleting, Return and detaching. The order of the steps
// matters, because the full list of delegate events is compared further down.
TEST_F(LabelTest, TextFieldTakesIMEInputThroughItsDelegate) {
    CCTextFieldTTF* field = CCTextFieldTTF::textFieldWithPlaceHolder("Name", "Arial", 40);
    ASSERT_NE(nullptr, field);
    RecordingDelegate delegate;
    field->setDelegate(&delegate);
    EXPECT_STREQ("", field->getString());
    EXPECT_TRUE(field->isShowingPlaceHolder());
    // Kept to check at the end that clearing the text brings back the same placeholder layout.
    const CCSize placeholderSize = field->getContentSize();
    EXPECT_GT(placeholderSize.width, 0);

    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(static_cast<CCIMEDelegate*>(field), ime->getAttachedDelegate());
    // A length of -1 means the text runs to its terminator; the delegate is told the real length
    // of 3.
    ime->dispatchInsertText("J\xC3\xA9", -1);
    EXPECT_STREQ("J\xC3\xA9", field->getString());
    // Counts characters, so the three bytes make 2.
    EXPECT_EQ(2, field->getCharCount());
    EXPECT_FALSE(field->isShowingPlaceHolder());

    delegate.refuseInsert = true;
    ime->dispatchInsertText("x", -1);
    EXPECT_STREQ("J\xC3\xA9", field->getString());
    delegate.refuseInsert = false;

    delegate.refuseDelete = true;
    ime->dispatchDeleteBackward();
    EXPECT_STREQ("J\xC3\xA9", field->getString());
    delegate.refuseDelete = false;
    ime->dispatchDeleteBackward();  // removes the whole two-byte character
    EXPECT_STREQ("J", field->getString());

    // Return goes to the delegate as inserted text, then ends input through a detach the
    // delegate may refuse; text after it goes on to the field while it keeps the keyboard.
    delegate.refuseDetach = true;
    // The text is handled in pieces: "o" is inserted, the line break is offered to the delegate
    // and then asks for a detach, which is refused, and "n" still arrives. The break itself is not
    // stored, which leaves "Jon".
    ime->dispatchInsertText("o\nn", -1);
    EXPECT_STREQ("Jon", field->getString());
    EXPECT_EQ(static_cast<CCIMEDelegate*>(field), ime->getAttachedDelegate());
    delegate.refuseDetach = false;
    ime->dispatchInsertText("\n", -1);
    EXPECT_STREQ("Jon", field->getString());
    EXPECT_EQ(nullptr, ime->getAttachedDelegate());

    // The deletion is listed twice because the first one was refused and the second carried out.
    // Likewise the first "detach" is the refused one and the last is the one that ended input.
    const std::vector<std::string> expected = {"attach",       "insert J\xC3\xA9 3", "insert x 1", "delete \xC3\xA9 2",
                                               "delete \xC3\xA9 2", "insert o 1",        "insert \n 1", "detach",
                                               "insert n 1",       "insert \n 1",       "detach"};
    EXPECT_EQ(expected, delegate.events);
    // A delegate that takes the Return itself keeps input going.
    ASSERT_TRUE(field->attachWithIME());
    // Refusing the line break means no detach is attempted, so the field stays attached even
    // though refuseDetach is false.
    delegate.refuseInsert = true;
    ime->dispatchInsertText("\n", -1);
    EXPECT_EQ(static_cast<CCIMEDelegate*>(field), ime->getAttachedDelegate());
    delegate.refuseInsert = false;
    EXPECT_TRUE(field->detachWithIME());

    // An explicit detach asks the delegate.
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_EQ("detach", delegate.events.back());

    field->setString("");
    EXPECT_TRUE(field->isShowingPlaceHolder());
    EXPECT_EQ(placeholderSize, field->getContentSize());
    // The delegate is a local object and goes away at the end of this body, while the stage is
    // shut down later, so the field must not keep a pointer to it.
    field->setDelegate(nullptr);
}
