// Readers of the drawing layer: bitmap fonts, UTF-8, sheet geometry, frames of a sheet, and the
// particle arithmetic.
#include <gtest/gtest.h>

#include <filesystem>

#include "BMFontConfig.h"
#include "DrawFixtures.h"
#include "ParticleEmitter.h"
#include "SheetGeometry.h"
#include "cocos2d.h"

using namespace cocos2d;
using namespace cocos2d::draw_detail;

// Checks the readers and the particle arithmetic beneath the drawing code, mostly on plain values
// with no renderer. The font, UTF-8 and frame-entry tests hand text to a parse function and
// compare the result, with tables that put accepted input beside refused input. The frame cache
// tests go through files in a temporary resource folder and the shared caches, so their fixture
// empties those caches after each test. The emitter tests step a ParticleEmitter in sixtieths of a
// second and compare counts and positions with values worked out by hand from rate, life and
// speed.
TEST(BMFontParse, ReadsCommonPagesGlyphsAndKerning) {
    // The text mixes what the reader must cope with: CRLF line ends, quoted values that contain a
    // space, runs of spaces between fields, a key it can pass over (chnl), and a glyph id above
    // 255.
    const std::string text =
        "info face=\"x y\" size=32\r\n"
        "common lineHeight=40 base=31 scaleW=256 scaleH=128 pages=2\r\n"
        "page id=0 file=\"font_0.png\"\r\n"
        "page id=1 file=\"font 1.png\"\r\n"
        "chars count=2\r\n"
        "char id=65   x=3 y=4 width=20 height=25 xoffset=-1 yoffset=6 xadvance=19 page=1 chnl=15\r\n"
        "char id=8364 x=30 y=4 width=18 height=25 xoffset=0 yoffset=6 xadvance=20 page=0 chnl=15\r\n"
        "kernings count=1\r\n"
        "kerning first=65 second=8364 amount=-2\r\n";
    BMFontConfig font;
    std::string error;
    ASSERT_TRUE(parseBMFont(text, &font, &error)) << error;
    EXPECT_EQ(40, font.lineHeight);
    EXPECT_EQ(31, font.base);
    EXPECT_EQ(256, font.scaleW);
    // ASSERT, not EXPECT, because the next line indexes pages[1] and must not run on a shorter
    // list.
    ASSERT_EQ(2u, font.pages.size());
    EXPECT_EQ("font 1.png", font.pages[1]);
    // The count comes before operator[], which would insert an empty glyph for a missing id and
    // hide the failure.
    ASSERT_EQ(1u, font.glyphs.count(65));
    const BMFontGlyph& a = font.glyphs[65];
    EXPECT_EQ(3, a.x);
    EXPECT_EQ(25, a.height);
    EXPECT_EQ(-1, a.xoffset);
    EXPECT_EQ(19, a.xadvance);
    EXPECT_EQ(1, a.page);
    EXPECT_EQ(1u, font.glyphs.count(8364));
    EXPECT_EQ(-2, font.kerning(65, 8364));
    // Kerning belongs to the ordered pair: 65 then 8364 was given as -2, while the reverse pair
    // was never listed and reads as 0.
    EXPECT_EQ(0, font.kerning(8364, 65));
}

// A font needs a lineHeight, at least one page with a non-empty file, and an id on each char line.
// Every text here breaks one of these rules, except the empty one, which has nothing at all; each
// must give false and a message.
TEST(BMFontParse, RefusesFontsWithoutCommonOrPage) {
    const char* cases[] = {
        "",
        "info face=x\npage id=0 file=\"a.png\"\n",                   // no common
        "common lineHeight=10 base=8\n",                             // no page
        "common base=8\npage id=0 file=\"a.png\"\n",                  // no lineHeight
        "common lineHeight=10\npage id=0 file=\"\"\n",                // empty page file
        "common lineHeight=10\npage id=0 file=\"a.png\"\nchar x=1\n",  // char without id
    };
    for (const char* text : cases) {
        // Both are made anew for each text, so a message left by one case cannot satisfy the next.
        BMFontConfig font;
        std::string error;
        EXPECT_FALSE(parseBMFont(text, &font, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Numbers too big for the field are clamped, and the font still loads. The bound is 1000000 in
// either direction, so width=4000000000 becomes 1000000 and amount=-5000000000 becomes -1000000.
TEST(BMFontParse, OutOfRangeNumbersAreHeldToALimit) {
    const std::string text =
        "common lineHeight=-7 base=99999999999999999999\n"
        "page id=0 file=\"f.png\"\n"
        "char id=65 x=1 y=2 width=4000000000 height=5 xoffset=-99999999999 yoffset=0 xadvance=123456789 page=0\n"
        "kerning first=65 second=65 amount=-5000000000\n";
    BMFontConfig font;
    std::string error;
    ASSERT_TRUE(parseBMFont(text, &font, &error)) << error;
    // lineHeight has a floor of 0, unlike the offsets, which may go negative: -7 becomes 0 here,
    // yet a missing lineHeight is refused outright in the test above.
    EXPECT_EQ(0, font.lineHeight);
    EXPECT_EQ(1000000, font.base);
    const BMFontGlyph& a = font.glyphs[65];
    EXPECT_EQ(1000000, a.width);
    EXPECT_EQ(-1000000, a.xoffset);
    EXPECT_EQ(1000000, a.xadvance);
    EXPECT_EQ(-1000000, font.kerning(65, 65));
}

// Invalid bytes yield no code point and no replacement character, and decoding picks up again at
// the next good byte. In the valid case E2 82 AC the payload bits 2, 02 and 2C join to 0x20AC.
TEST(UTF8, DecodesAndSkipsInvalidSequences) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // Literals such as "\xFF" "B" are split on purpose: a hex escape takes in all the hex digits
    // that follow, so "\xFFB" would be read as one oversized escape.
    const Case cases[] = {
        {"AB", {65, 66}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"A\xFF" "B", {65, 66}},                  // bad lead byte
        {"A\xC3", {65}},                          // truncated at the end
        {"\xC0\xAF" "A", {65}},                   // overlong
        {"\xED\xA0\x80" "A", {65}},               // surrogate
        {"\xF4\x90\x80\x80" "A", {65}},           // past U+10FFFF
        {"\x80\x80" "A", {65}},                   // stray continuation bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, decodeUTF8(c.text)) << c.text;
        // The length counts decoded characters, not bytes, and has to agree with the decoder on
        // bad input too: F0 9F 98 80 is four bytes but length 1, and "A\xC3" has length 1.
        EXPECT_EQ(c.expected.size(), utf8Length(c.text)) << c.text;
    }
}

// The result is a number of bytes, counted back from the end of the string to the start of its
// last character; an empty string gives 0, so there is nothing to step back over.
TEST(UTF8, LastCharacterLength) {
    EXPECT_EQ(0u, utf8LastCharBytes(""));
    EXPECT_EQ(1u, utf8LastCharBytes("ab"));
    EXPECT_EQ(2u, utf8LastCharBytes("a\xC3\xA9"));
    EXPECT_EQ(3u, utf8LastCharBytes("\xE2\x82\xAC"));
    EXPECT_EQ(4u, utf8LastCharBytes("x\xF0\x9F\x98\x80"));
    EXPECT_EQ(1u, utf8LastCharBytes("a\x82"));  // a stray byte goes alone
}

// A frame entry is accepted if it is a plain, untrimmed, unrotated rectangle. The frame string is
// required, while the other four may be empty, and when they are given they must agree with the
// frame: a source size of {32,40} for a 30 wide frame means trimming and is refused.
TEST(SheetGeometry, FrameEntries) {
    struct Case {
        const char* frame;
        const char* offset;
        const char* rotated;
        const char* colorRect;
        const char* sourceSize;
        bool ok;
    };
    const Case cases[] = {
        {"{{10,20},{30,40}}", "{0,0}", "false", "{{0,0},{30,40}}", "{30,40}", true},
        {"{ { 10 , 20 } , { 30 , 40 } }", "", "", "", "", true},
        {"{{10,20},{30,40}}", "{0,0}", "true", "", "{30,40}", false},   // rotated
        {"{{10,20},{30,40}}", "{1,0}", "false", "", "{30,40}", false},  // trimmed offset
        {"{{10,20},{30,40}}", "{0,0}", "false", "", "{32,40}", false},  // trimmed size
        {"{{10,20},{30,40}}", "", "", "{{1,0},{30,40}}", "", false},    // trimmed colour rect
        {"{{10,20},{30}}", "", "", "", "", false},                      // three numbers
        {"{{10,20},{-3,40}}", "", "", "", "", false},                   // negative size
        {"{{10,20},{30,40}", "", "", "", "", false},                    // unbalanced
        {"{{a,20},{30,40}}", "", "", "", "", false},                    // not a number
        {"{{1e12,20},{30,40}}", "", "", "", "", false},                 // out of range
        {"{{10,20},{inf,40}}", "", "", "", "", false},                  // not finite
        {"", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SheetFrame f;
        std::string error;
        // The five strings go in the order of the struct's fields. The message is printed on a
        // mismatch, so a case refused for an unexpected reason can be told apart.
        EXPECT_EQ(c.ok, parseSheetFrame(c.frame, c.offset, c.rotated, c.colorRect, c.sourceSize, &f, &error))
            << c.frame << " " << error;
        // The accepted cases share one rectangle, so fixed numbers will do; f is not looked at
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(10, f.x);
            EXPECT_EQ(20, f.y);
            EXPECT_EQ(30, f.w);
            EXPECT_EQ(40, f.h);
            // This holds for the second case as well, where sourceSize is empty: the source width
            // then falls back to the frame's own width of 30.
            EXPECT_EQ(30, f.sourceW);
        }
    }
}

// The caches are process-wide singletons, so what one test loads would still be there for the
// next; the counts of 0 and 1 checked below depend on starting empty.
class FrameCacheTest : public ::testing::Test {
protected:
    // The body runs before the folder member is destroyed. The caches let go of their objects
    // first, then the pool is popped to drop the autoreleased ones.
    ~FrameCacheTest() override {
        purgeDrawCaches();
        CCPoolManager::sharedPoolManager()->pop();
    }
    drawtest::ResourceFolder folder;
};

TEST_F(FrameCacheTest, SheetFramesHaveTheirRectsAndShareTheMetadataTexture) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCLogCapture log;
    // The sheet holds a fourth entry, Turned.png, which is rotated. Skipping it costs neither the
    // other three nor the call, and the return value counts the frames that were added.
    EXPECT_EQ(3, cache->addSpriteFramesWithFile("sheet-hd.plist"));  // the rotated one is skipped
    EXPECT_TRUE(log.contains("Turned.png"));
    struct Expect {
        const char* name;
        CCRect rect;
    };
    const Expect expected[] = {
        {"A.png", CCRectMake(0, 0, 32, 32)},
        {"B.png", CCRectMake(32, 0, 16, 16)},
        {"C.png", CCRectMake(32, 16, 32, 16)},
    };
    // The texture is the one the metadata names, not one derived from the plist's name.
    CCTexture2D* sheet = CCTextureCache::sharedTextureCache()->addImage("sheet.png");
    ASSERT_NE(nullptr, sheet);
    for (const Expect& e : expected) {
        CCSpriteFrame* frame = cache->spriteFrameByName(e.name);
        ASSERT_NE(nullptr, frame) << e.name;
        EXPECT_EQ(e.rect, frame->getRect()) << e.name;
        EXPECT_EQ(e.rect.size, frame->getOriginalSize()) << e.name;
        EXPECT_FALSE(frame->isRotated());
        // Pointer equality shows that the frames use the cached texture itself and not a second
        // copy of the same image.
        EXPECT_EQ(sheet, frame->getTexture()) << e.name;
    }
    // Still one texture after both the sheet and the addImage call above, so the two resolved to
    // the same cache key.
    EXPECT_EQ(1u, CCTextureCache::sharedTextureCache()->count());
}

// The metadata gives a bare "Pack.png" and the picture lies in packs/, so the name has to be
// resolved against the folder of the plist.
TEST_F(FrameCacheTest, TheSheetTextureIsFoundBesideThePlist) {
    // The subfolder must exist before either file is written into it.
    std::filesystem::create_directory(folder.file("packs"));
    ASSERT_TRUE(drawtest::writePng(folder.file("packs/Pack.png"), 16, 16, drawtest::kRed, drawtest::kRed));
    folder.write("packs/Pack-hd.plist",
                 "<plist><dict><key>frames</key><dict><key>P.png</key><dict><key>frame</key>"
                 "<string>{{0,0},{16,16}}</string></dict></dict><key>metadata</key><dict>"
                 "<key>textureFileName</key><string>Pack.png</string></dict></dict></plist>");
    EXPECT_EQ(1, CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("packs/Pack-hd.plist"));
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("P.png");
    ASSERT_NE(nullptr, frame);
    // textureForKey looks up without loading, so a match means that loading the sheet itself put
    // this full path in the cache.
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(folder.file("packs/Pack.png").c_str()),
              frame->getTexture());
}

TEST_F(FrameCacheTest, UnknownFramesAndBadSheetsGiveNullAndALogLine) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCLogCapture log;
    // Quiet mode does not hide lines from the capture: the contains checks below still find
    // theirs.
    CCLogSetQuiet(true);
    EXPECT_EQ(nullptr, cache->spriteFrameByName("Outline7.png"));
    EXPECT_TRUE(log.contains("Outline7.png"));
    EXPECT_EQ(nullptr, CCSprite::spriteWithSpriteFrameName("Outline7.png"));

    // Three ways to fail, each returning 0: no such file, XML that breaks off early, and a
    // well-formed sheet whose texture cannot be found.
    EXPECT_EQ(0, cache->addSpriteFramesWithFile("missing.plist"));
    folder.write("broken.plist", "<plist><dict><key>frames</key>");
    EXPECT_EQ(0, cache->addSpriteFramesWithFile("broken.plist"));
    folder.write("notexture.plist",
                 "<plist><dict><key>frames</key><dict><key>X.png</key><dict><key>frame</key>"
                 "<string>{{0,0},{1,1}}</string></dict></dict><key>metadata</key><dict>"
                 "<key>textureFileName</key><string>nothere.png</string></dict></dict></plist>");
    EXPECT_EQ(0, cache->addSpriteFramesWithFile("notexture.plist"));
    EXPECT_TRUE(log.contains("nothere.png"));
    // X.png had a valid entry, but without its texture nothing from that sheet may stay behind in
    // the cache.
    EXPECT_EQ(0u, cache->count());
    // The quiet flag outlives the test, so it is switched back here; the checks above are EXPECTs,
    // which do not return early.
    CCLogSetQuiet(false);
}

// ---- particle arithmetic

namespace {
// Rate times life equals the capacity, 50 * 2 = 100, so the emitter fills up just as its first
// particles are due to expire. A duration of -1 keeps it emitting until stop() is called.
EmitterConfig steadyConfig() {
    EmitterConfig c;
    c.totalParticles = 100;
    c.life = 2.0f;
    c.emissionRate = 50.0f;  // 100 / 2 s
    c.duration = -1;
    c.startSize = 4;
    c.endSize = -1;
    c.speed = 10;
    c.angle = 90;
    return c;
}
}  // namespace

TEST(ParticleEmitter, EmitsAtTheRateOverASteppedSecondAndRetiresAtLifeEnd) {
    ParticleEmitter e;
    e.config = steadyConfig();
    // 60 steps of 1/60 s at 50 per second give 50 particles, none of them old enough to expire.
    for (int i = 0; i < 60; ++i) e.update(1.0f / 60.0f, Vec2{});
    EXPECT_EQ(50u, e.particles.size());
    for (int i = 0; i < 60; ++i) e.update(1.0f / 60.0f, Vec2{});
    EXPECT_EQ(100u, e.particles.size());  // full: 100 max
    e.stop();
    EXPECT_FALSE(e.active);
    for (int i = 0; i < 60; ++i) e.update(1.0f / 60.0f, Vec2{});
    EXPECT_LT(e.particles.size(), 100u);  // nothing new, the oldest have gone
    // One step more than a second leaves room for rounding: the last particles came just before
    // stop(), and their life of 2 s has to be used up by the summed steps.
    for (int i = 0; i < 61; ++i) e.update(1.0f / 60.0f, Vec2{});
    EXPECT_EQ(0u, e.particles.size());
}

TEST(ParticleEmitter, FiniteDurationEndsEmissionByItselfAndResetRestarts) {
    ParticleEmitter e;
    e.config = steadyConfig();
    e.config.duration = 0.2f;
    // Half a second passes the 0.2 s duration but not the 2 s life, so the list still holds
    // everything that was emitted: 50 * 0.2 = 10, give or take one for the step in which the time
    // runs out.
    for (int i = 0; i < 30; ++i) e.update(1.0f / 60.0f, Vec2{});
    EXPECT_FALSE(e.active);
    const size_t emitted = e.particles.size();
    EXPECT_GE(emitted, 9u);
    EXPECT_LE(emitted, 11u);
    e.reset();
    EXPECT_TRUE(e.active);
    e.update(1.0f / 60.0f, Vec2{});  // the old ones are retired at once
    // One step emits 50 / 60, less than one whole particle, so more than one left would mean that
    // old ones survived the reset.
    EXPECT_LE(e.particles.size(), 1u);
}

TEST(ParticleEmitter, GravityAndRadiusModesMoveAsConfigured) {
    ParticleEmitter g;
    g.config = steadyConfig();
    // With no speed of its own the particle is moved by gravity alone.
    g.config.speed = 0;
    g.config.gravity = Vec2{0, -100};
    // Added by hand before the first step, so it is particles[0] and has lived exactly the 60
    // steps when it is read. Velocity is updated before position, which gives -100 / 3600 * (60 *
    // 61 / 2) = -50.8, inside the tolerance of 2.
    g.addParticle(Vec2{});
    for (int i = 0; i < 60; ++i) g.update(1.0f / 60.0f, Vec2{});
    // Semi-implicit Euler over one second of gravity -100: about -50.
    EXPECT_NEAR(-50.0f, g.particles[0].pos.y, 2.0f);
    EXPECT_NEAR(0.0f, g.particles[0].pos.x, 1e-3f);

    ParticleEmitter r;
    r.config = steadyConfig();
    r.config.mode = EmitterConfig::Radius;
    r.config.startRadius = 100;
    r.config.endRadius = 0;
    r.config.angle = 0;
    r.config.rotatePerSecond = 90;
    // Over a life of 2 s the radius shrinks by 50 per second, and the angle grows by 90 degrees in
    // the first second. The expected point (0, -50) lies opposite the direction of that angle, so
    // the position is the negated polar vector.
    r.addParticle(Vec2{});
    for (int i = 0; i < 60; ++i) r.update(1.0f / 60.0f, Vec2{});
    // Half the life: radius 50, a quarter turn from angle 0.
    const Particle& p = r.particles[0];
    EXPECT_NEAR(50.0f, std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y), 1.0f);
    EXPECT_NEAR(0.0f, p.pos.x, 1.0f);
    EXPECT_NEAR(-50.0f, p.pos.y, 1.0f);
}

// Angle and speed vary here, so equal results depend on the random numbers. The two emitters are
// stepped alternately: if they drew from one shared generator, each would disturb the other's
// sequence and the values would part.
TEST(ParticleEmitter, SameSeedSameParticles) {
    ParticleEmitter a, b;
    a.config = b.config = steadyConfig();
    a.config.angleVar = b.config.angleVar = 45;
    a.config.speedVar = b.config.speedVar = 5;
    a.random.setSeed(7);
    b.random.setSeed(7);
    for (int i = 0; i < 30; ++i) {
        a.update(1.0f / 60.0f, Vec2{});
        b.update(1.0f / 60.0f, Vec2{});
    }
    // Equal sizes are required before the loop uses one index for both lists.
    ASSERT_EQ(a.particles.size(), b.particles.size());
    for (size_t i = 0; i < a.particles.size(); ++i) {
        // Exact comparison is right here, since both sides run the same operations on the same
        // inputs in the same order.
        EXPECT_EQ(a.particles[i].pos.x, b.particles[i].pos.x);
        EXPECT_EQ(a.particles[i].dir.y, b.particles[i].dir.y);
    }
}
