// Resource paths, file reading, property lists and the SAX parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_base.h"
#include "temp_dir.h"

using namespace cocos2d;

namespace {

// Checks resource path lookup, whole-file reads, property lists turned into dictionaries, the
// events the SAX parser hands to its delegator, and the reset of the engine's shared objects. Each
// test gets its own temporary folder, which SetUp makes the resource path, so a file written there
// is found again by its bare name. Failing input is judged by two things together: the returned
// null or false, and the number of log lines caught. TearDown resets the engine while the folder
// still exists, as the folder goes only when the fixture object is destroyed.
class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCLogSetQuiet(true);
        CCFileUtils::setResourcePath(dir.path().c_str());
    }
    void TearDown() override {
        CCResetEngineBaseForTests();
        CCLogSetQuiet(false);
    }
    TempDir dir;
};

// The cast gives null both for an absent value and for one of another type, so a check on the
// result covers the two at once.
CCString* str(CCObject* o) {
    return dynamic_cast<CCString*>(o);
}

}  // namespace

TEST_F(EngineFilesTest, FullPathJoinsBareNamesAndKeepsFullOnes) {
    std::string root = dir.path();
    EXPECT_EQ(std::string(CCFileUtils::fullPathFromRelativePath("ButtonSound.ogg")), root + "/ButtonSound.ogg");
    // A slash inside a relative name does not make it a full path; only the leading one in the
    // next case does, and that path comes back unchanged.
    EXPECT_EQ(CCFileUtils::fullPath("World32/Level3"), root + "/World32/Level3");
    EXPECT_EQ(CCFileUtils::fullPath("/abs/x.ogg"), "/abs/x.ogg");
    // Resolving twice changes nothing.
    EXPECT_EQ(CCFileUtils::fullPath(CCFileUtils::fullPath("a.png")), root + "/a.png");
    // Setting a prefix path must leave lookups as they were: the result is still the resource
    // folder plus the name.
    CCFileUtils::setPrefixPath("ignored");
    EXPECT_EQ(CCFileUtils::fullPath("a.png"), root + "/a.png");
    // A relative resource folder is taken against the working directory.
    std::string cwd = std::filesystem::current_path().string();
    // The folder is given with a trailing slash, yet the joined path must hold just one slash
    // before the name.
    CCFileUtils::setResourcePath("app/native/Resources/");
    EXPECT_EQ(CCFileUtils::fullPath("x"), cwd + "/app/native/Resources/x");
}

TEST_F(EngineFilesTest, FileDataIsExactBytesNotTerminated) {
    // The explicit length keeps the bytes after the embedded zero; without it the string would
    // stop at "ab" and the test would miss a read that ends early.
    std::string bytes("ab\0cd", 5);
    std::string p = dir.write("bin.dat", bytes);
    EXPECT_TRUE(CCFileUtils::fileExists(p.c_str()));
    EXPECT_FALSE(CCFileUtils::fileExists(dir.path().c_str()));  // a folder is no file
    // Starts at a value that is neither 5 nor 0, so both results below must have been written by
    // the call.
    unsigned long size = 99;
    unsigned char* data = CCFileUtils::getFileData(p.c_str(), "rb", &size);
    ASSERT_NE(data, nullptr);
    // Compares by the reported size, because the buffer has no terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), bytes);
    // The caller owns the buffer and frees it with the array form of delete.
    delete[] data;

    CCLogCapture log;
    EXPECT_EQ(CCFileUtils::getFileData(dir.file("none").c_str(), "rb", &size), nullptr);
    // A failed read sets the size to 0 instead of leaving the 5 from the read before.
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(CCFileUtils::fileExists(dir.file("none").c_str()));
    // The single line comes from the failed read; asking whether the missing file exists must log
    // nothing.
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(log.contains("none"));
}

TEST_F(EngineFilesTest, PlistNestedValues) {
    // The last key stands after nested dictionaries and arrays, so a reader that loses its place
    // when a container closes would drop it or file it under the wrong parent.
    dir.write("Levels.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Example//DTD PLIST 1.0//EN" "http://127.0.0.1:9/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>LevelGroup0</key>
  <array><string>World1</string><string>World2</string></array>
  <key>World1/Level1/Par</key><integer>3</integer>
  <key>gravity</key><real>-9.81</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>empty</key><string/>
  <key>amp</key><string>A &amp; B &lt;c&gt;</string>
  <key>frames</key>
  <dict>
    <key>ball.png</key>
    <dict><key>frame</key><string>{{0,0},{16,16}}</string><key>rotated</key><false/></dict>
  </dict>
  <key>nested</key>
  <array><array><integer>1</integer></array><dict><key>k</key><string>v</string></dict></array>
  <key>after</key><string>still read</string>
</dict>
</plist>)");
    CCPlistDictionary* d = CCFileUtils::dictionaryWithContentsOfFile("Levels.plist");
    ASSERT_NE(d, nullptr);
    // Keys come back in document order, and only those of the top level: "ball.png" and "k" belong
    // to inner dictionaries and must not show up here.
    EXPECT_EQ(d->allKeys(), std::vector<std::string>({"LevelGroup0", "World1/Level1/Par", "gravity", "on", "off",
                                                      "empty", "amp", "frames", "nested", "after"}));
    auto* group = dynamic_cast<CCPlistArray*>(d->objectForKey("LevelGroup0"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count(), 2u);
    EXPECT_EQ(str(group->getObjectAtIndex(1))->m_sString, "World2");

    // Scalars of each kind are stored as strings: the integer as "3", the real as "-9.81", the
    // booleans as "true" and "false". An empty element gives an empty string object, not a missing
    // key, and XML entities are already decoded.
    struct Scalar {
        const char* key;
        const char* text;
    } scalars[] = {{"World1/Level1/Par", "3"}, {"gravity", "-9.81"}, {"on", "true"}, {"off", "false"},
                   {"empty", ""},              {"amp", "A & B <c>"}, {"after", "still read"}};
    for (const Scalar& s : scalars) {
        ASSERT_NE(str(d->objectForKey(s.key)), nullptr) << s.key;
        EXPECT_EQ(str(d->objectForKey(s.key))->m_sString, s.text) << s.key;
    }
    // Numbers are converted from the stored text when asked for.
    EXPECT_EQ(str(d->objectForKey("World1/Level1/Par"))->toInt(), 3);
    EXPECT_FLOAT_EQ(str(d->objectForKey("gravity"))->toFloat(), -9.81f);

    auto* frames = dynamic_cast<CCPlistDictionary*>(d->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    auto* ball = dynamic_cast<CCPlistDictionary*>(frames->objectForKey("ball.png"));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(str(ball->objectForKey("frame"))->m_sString, "{{0,0},{16,16}}");
    EXPECT_EQ(str(ball->objectForKey("rotated"))->m_sString, "false");

    auto* nested = dynamic_cast<CCPlistArray*>(d->objectForKey("nested"));
    ASSERT_NE(nested, nullptr);
    // The outer array must count its two direct children, not the values inside them.
    ASSERT_EQ(nested->count(), 2u);
    auto* inner = dynamic_cast<CCPlistArray*>(nested->getObjectAtIndex(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(str(inner->getObjectAtIndex(0))->m_sString, "1");
    EXPECT_EQ(str(dynamic_cast<CCPlistDictionary*>(nested->getObjectAtIndex(1))->objectForKey("k"))->m_sString, "v");

    // Stays mutable; autoreleased (retain to keep it past the frame).
    d->setObject(CCString::stringWithCString("override"), "gravity");
    EXPECT_EQ(str(d->objectForKey("gravity"))->m_sString, "override");
    // One reference with one pending autorelease means the pool is the only owner, so the
    // dictionary dies at the next drain unless retained.
    EXPECT_EQ(d->retainCount(), 1u);
    EXPECT_EQ(d->autoreleaseCount(), 1u);
}

TEST_F(EngineFilesTest, PlistBadFilesGiveNullAndOneLogLine) {
    // Some contents fail as XML: empty, cut off, garbage, crossed tags, invalid UTF-8. The others
    // are well formed but break the property list rules: a root that is an array, a value without
    // a key, a key without a value, an unknown tag, a second root.
    struct Case {
        const char* name;
        const char* contents;  // null: no file
    } cases[] = {
        {"missing.plist", nullptr},
        {"empty.plist", ""},
        {"truncated.plist", "<plist><dict><key>a</key><string>b</string>"},
        {"garbage.plist", "\x01\x02 not xml at all"},
        {"mismatched.plist", "<plist><dict><key>a</key><string>b</dict></string></plist>"},
        {"rootarray.plist", "<plist><array><string>a</string></array></plist>"},
        {"keyless.plist", "<plist><dict><string>b</string></dict></plist>"},
        {"dangling-key.plist", "<plist><dict><key>a</key></dict></plist>"},
        {"unknown.plist", "<plist><dict><key>a</key><blob>b</blob></dict></plist>"},
        {"two-roots.plist", "<plist><dict/><dict/></plist>"},
        {"bad-utf8.plist", "<plist><dict><key>a</key><string>\xff\xfe</string></dict></plist>"},
    };
    for (const Case& c : cases) {
        if (c.contents) dir.write(c.name, c.contents);
        // A new capture for each file, so the count of one belongs to this load alone.
        CCLogCapture log;
        EXPECT_EQ(CCFileUtils::dictionaryWithContentsOfFile(c.name), nullptr) << c.name;
        EXPECT_EQ(log.count(), 1u) << c.name;
        EXPECT_TRUE(log.contains(c.name)) << c.name;
    }
}

namespace {

// Collects events; joins text chunks per element.
struct Recorder : CCSAXDelegator {
    // Attributes arrive as a flat list of name, value, name, value, ended by null, hence the step
    // of two. The list itself is null when the element has none, which is recorded so that tests
    // can tell it from an empty list. Starting a child also drops text gathered so far for its
    // parent.
    void startElement(void* ctx, const char* name, const char** atts) override {
        std::string e = std::string("<") + name;
        if (!atts) e += " (no attributes)";
        for (const char** a = atts; a && *a; a += 2) e += std::string(" ") + a[0] + "=" + a[1];
        events.push_back(e);
        text.clear();
        chunks = 0;
    }
    // Adds two events, the gathered text and then the close. The chunk count is left alone here;
    // only the next start sets it to 0.
    void endElement(void*, const char* name) override {
        events.push_back("text:" + text + " chunks>1:" + (chunks > 1 ? "yes" : "no"));
        events.push_back(std::string("/") + name);
        text.clear();
    }
    // Appends exactly len bytes rather than looking for a terminator. One run of text may come in
    // several calls, so the pieces are joined until the element ends.
    void textHandler(void*, const char* s, int len) override {
        text.append(s, len);
        ++chunks;
    }
    std::vector<std::string> events;
    std::string text;
    int chunks = 0;
};

}  // namespace

TEST_F(EngineFilesTest, SaxNullAttributesAndChunkedText) {
    std::string p = dir.write("strings.xml",
                              "<strings><string name=\"Hi\" lang='en'>Hello &amp; \\'welcome\\'\nback</string>"
                              "<e/></strings>");
    Recorder r;
    CCSAXParser parser;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&r);
    ASSERT_TRUE(parser.parse(p.c_str()));
    // The entity splits the text into more than one chunk, and a delegator must be ready to join
    // them. Backslashes stay in the text as written, and both quote styles give the same kind of
    // attribute. Closing the outer element reports no text, because its children's text was
    // cleared.
    std::vector<std::string> want = {"<strings (no attributes)",
                                     "<string name=Hi lang=en",
                                     "text:Hello & \\'welcome\\'\nback chunks>1:yes",
                                     "/string",
                                     "<e (no attributes)",
                                     "text: chunks>1:no",
                                     "/e",
                                     "text: chunks>1:no",
                                     "/strings"};
    EXPECT_EQ(r.events, want);
    // An encoding name that is not known makes init fail, and the result tells so.
    EXPECT_FALSE(parser.init("EBCDIC-9"));
}

TEST_F(EngineFilesTest, SaxMissingEmptyMalformedReturnFalse) {
    // In order: no file, an empty file, crossed tags, an undefined entity, a repeated attribute.
    const char* bodies[] = {nullptr, "", "<a><b></a>", "<a>&undefined;</a>", "<a x='1' x='2'/>"};
    int i = 0;
    for (const char* body : bodies) {
        // The name is built even when nothing is written, so the null body leaves f0.xml missing
        // while the others become f1.xml to f4.xml.
        std::string p = dir.file("f" + std::to_string(i++) + ".xml");
        if (body) dir.write(std::filesystem::path(p).filename().string(), body);
        Recorder r;
        CCSAXParser parser;
        parser.init("UTF-8");
        parser.setDelegator(&r);
        CCLogCapture log;
        EXPECT_FALSE(parser.parse(p.c_str())) << (body ? body : "(missing)");
        EXPECT_EQ(log.count(), 1u);
    }
    CCSAXParser noDelegate;
    noDelegate.init("UTF-8");
    EXPECT_TRUE(noDelegate.parse(dir.write("ok.xml", "<a>t</a>").c_str()));  // a null delegate is fine
}

TEST_F(EngineFilesTest, ExternalEntitiesAreNotExpanded) {
    std::string secret = dir.write("secret.txt", "TOPSECRET");
    // The document points at the local file twice: through a general entity used in the body and
    // through a parameter entity used inside the DOCTYPE.
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                      "\"> <!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]>\n<r>[&x;]</r>";
    std::string p = dir.write("xxe.xml", doc);
    Recorder r;
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&r);
    // Accepted with the reference skipped: nothing is read in.
    EXPECT_TRUE(parser.parse(p.c_str()));
    // The brackets around the reference arrive as text with nothing between them, which shows that
    // only the reference was skipped.
    EXPECT_EQ(r.events, std::vector<std::string>({"<r (no attributes)", "text:[] chunks>1:yes", "/r"}));

    // The same in a property list.
    dir.write("xxe.plist", "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + secret +
                               "\">]><plist><dict><key>k</key><string>&x;</string></dict></plist>");
    CCPlistDictionary* d = CCFileUtils::dictionaryWithContentsOfFile("xxe.plist");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(str(d->objectForKey("k")), nullptr);
    // The key stays, with an empty string as its value.
    EXPECT_EQ(str(d->objectForKey("k"))->m_sString, "");
}

TEST_F(EngineFilesTest, EntityExpansionIsBounded) {
    // Each level refers ten times to the one below it: a0 is 32 bytes, a1 320, a2 3200, and so on
    // up to a9.
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i) {
        std::string body;
        for (int k = 0; k < 10; ++k) body += "&a" + std::to_string(i - 1) + ";";
        doc += "<!ENTITY a" + std::to_string(i) + " \"" + body + "\">";
    }
    doc += "]><r>&a9;</r>";  // 32 * 10^9 bytes if expanded
    struct Counter : CCSAXDelegator {
        void startElement(void*, const char*, const char**) override {}
        void endElement(void*, const char*) override {}
        void textHandler(void*, const char*, int len) override { total += len; }
        // Wide enough that a full expansion could not wrap round to a small number and pass the
        // limit below.
        unsigned long long total = 0;
    } counter;
    CCSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&counter);
    // The parse must fail, and the text delivered before it gave up must stay under 10 MiB, far
    // below the full size.
    EXPECT_FALSE(parser.parse(dir.write("bomb.xml", doc).c_str()));
    EXPECT_LT(counter.total, 10ull * 1024 * 1024);
}

TEST_F(EngineFilesTest, ResetRestoresEveryBaseSingleton) {
    // This and the next steps move each shared object away from its default, so that the checks
    // after the reset have something to see.
    CCConfiguration::sharedConfiguration()->setMaxTextureSize(512);
    CCUserDefault::setFilePathForTests(dir.file("ud.xml"));
    CCUserDefault::sharedUserDefault()->setStringForKey("k", "v");
    CocosDenshion::SimpleAudioEngine::installRecordingBackend();
    // Reports its death through a pointer, since the object cannot be asked once it is gone. The
    // flag must outlive it.
    struct Tracked : CCObject {
        explicit Tracked(bool* gone) : gone(gone) {}
        ~Tracked() override { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    (new Tracked(&gone))->autorelease();

    // TearDown runs the same reset again, so it has to stand being called twice in a row.
    CCResetEngineBaseForTests();
    EXPECT_EQ(CCConfiguration::sharedConfiguration()->getMaxTextureSize(), 2048);
    EXPECT_STREQ(CCFileUtils::getResourcePath(), "");
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), std::filesystem::current_path().string() + "/data/UserDefault.xml");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ud.xml")));  // dropped unflushed
    EXPECT_TRUE(gone);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->pendingCount(), 0u);
    // The dummy driver lets the engine start without a sound device. The last argument 0 keeps a
    // driver already chosen in the environment. It has to be set before the shared engine is asked
    // for below.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The cast gives null when the backend is not the recording one, so null here shows that the
    // installed backend was dropped.
    EXPECT_EQ(dynamic_cast<CocosDenshion::RecordingAudioBackend*>(
                  CocosDenshion::SimpleAudioEngine::sharedEngine()->backend()),
              nullptr);
}
