// Localised strings from a fixture "strings.xml".
#include <string>

#include "FrameTestSupport.h"
#include "Locale.h"

namespace {

class LocaleTest : public frametest::FrameTest {
protected:
    // A table of its own read from the given file contents.
    Locale* load(const std::string& xml) {
        writeResource("strings.xml", xml);
        return new Locale();
    }
};

TEST_F(LocaleTest, FileCases) {
    Locale* locale = load(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>\n"
        "<string name=\"plain\">Swipe to scroll</string>\n"
        "<string name=\"apostrophe\">Don\\'t stop</string>\n"
        "<string name=\"double\">a\\\\'b</string>\n"
        "<string name=\"backslash\">C:\\games</string>\n"
        "<string name=\"dup\">first</string>\n"
        "<string name=\"dup\">second</string>\n"
        "<string name=\"nested\">before<b>inside</b>after</string>\n"
        "<string>no key</string>\n"
        "<string id=\"other attribute\">any first attribute</string>\n"
        "<string name=\"lines\">one\ntwo</string>\n"
        "<string name=\"utf8\">Ruvu Zir \xC3\xA9t\xC3\xA9</string>\n"
        "<other name=\"ignored\">x</other>\n"
        "</resources>\n");
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"plain", "Swipe to scroll"},
        {"apostrophe", "Don't stop"},
        {"double", "a'b"},  // replaced until none is left
        {"backslash", "C:\\games"},
        {"dup", "second"},
        {"nested", "before"},
        {"other attribute", "any first attribute"},
        {"lines", "one\ntwo"},
        {"utf8", "Ruvu Zir \xC3\xA9t\xC3\xA9"},
        {"missing_key", "missing_key"},
        {"ignored", "ignored"},
        {"Plain", "Plain"},  // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(locale->getString(c.key)->m_sString, c.text);
    }
    // A table entry is the table's own object; a missing key is a new one each time.
    EXPECT_EQ(locale->getString("plain"), locale->getString("plain"));
    delete locale;
}

TEST_F(LocaleTest, ChunksAreJoinedAndEscapesAcrossChunksResolved) {
    Locale* locale = load("<resources/>");
    const char* atts[] = {"name", "k", nullptr};
    locale->startElement(nullptr, "string", atts);
    locale->textHandler(nullptr, "It\\", 3);
    locale->textHandler(nullptr, "'s here", 7);
    locale->endElement(nullptr, "string");
    EXPECT_EQ(locale->getString("k")->m_sString, "It's here");
    locale->textHandler(nullptr, "late", 4);  // outside any string element
    EXPECT_EQ(locale->getString("k")->m_sString, "It's here");
    delete locale;
}

TEST_F(LocaleTest, MissingOrBrokenFileGivesKeys) {
    Locale* missing = new Locale();  // no strings.xml
    EXPECT_EQ(missing->getString("tvl_swipe_to_scroll")->m_sString, "tvl_swipe_to_scroll");
    EXPECT_EQ(missing->getString(nullptr)->m_sString, "");
    delete missing;
    // A file broken part-way gives keys: neither the half-read text nor the entries before it.
    Locale* broken = load("<resources><string name=\"b\">whole</string><string name=\"a\">unclosed");
    EXPECT_EQ(broken->getString("a")->m_sString, "a");
    EXPECT_EQ(broken->getString("b")->m_sString, "b");
    delete broken;
}

}  // namespace
