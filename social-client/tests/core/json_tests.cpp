// JSON writer, reader front, object bindings and the file reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sc_json.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Writer

struct Writer {
    // Both handles belong to this struct. The builder writes into the buffer, so the text so far
    // can be read at any moment, even with levels still open.
    SC_StringBuffer* buffer = nullptr;
    SC_JSONBuilder* builder = nullptr;
    // The buffer has to exist first because the builder is created on top of it. Starting at 16
    // bytes with steps of 16 makes longer outputs grow the buffer: the first test's 22 characters
    // already pass the initial size.
    Writer() {
        SC_StringBuffer_New(&buffer, 16, 16);
        SC_JSONBuilder_New(&builder, buffer);
    }
    // Reverse order of creation, so the builder never outlives the buffer it was given.
    ~Writer() {
        SC_JSONBuilder_Delete(builder);
        SC_StringBuffer_Delete(buffer);
    }
    // Returns a copy, so a result that was taken earlier is not changed by later writes or a
    // reset.
    std::string text() const { return SC_StringBuffer_CharPtr(buffer); }
};

// Builds two documents with one builder and compares the whole text, so a comma too many or too
// few between members, elements or closed levels fails the test.
TEST(JSONBuilder, WritesObjectsArraysAndValues) {
    Writer w;
    ASSERT_EQ(SC_JSONBuilder_StartObject(w.builder), SC_OK);
    SC_JSONBuilder_AddString(w.builder, "a", "x");
    SC_JSONBuilder_AddInt(w.builder, "b", 2);
    // AddKey writes a key alone; the value started next, here an empty array, becomes its value
    // without a comma in between.
    SC_JSONBuilder_AddKey(w.builder, "c");
    SC_JSONBuilder_StartArray(w.builder);
    SC_JSONBuilder_CloseArray(w.builder);
    SC_JSONBuilder_CloseObject(w.builder);
    EXPECT_EQ(w.text(), R"({"a":"x","b":2,"c":[]})");

    // Reset has to empty the buffer as well as forget the builder's position, otherwise the second
    // document would follow the first one in the text.
    SC_JSONBuilder_Reset(w.builder);
    EXPECT_EQ(w.text(), "");
    SC_String* s = nullptr;
    ASSERT_EQ(SC_String_New(&s, "zir"), SC_OK);
    SC_JSONBuilder_StartArray(w.builder);
    // Array elements have no key, so null is passed in its place. Floats are written with six
    // decimals, which turns 1.5 into 1.500000.
    SC_JSONBuilder_AddFloat(w.builder, nullptr, 1.5);
    SC_JSONBuilder_AddBoolean(w.builder, nullptr, SC_TRUE);
    SC_JSONBuilder_AddBoolean(w.builder, nullptr, SC_FALSE);
    SC_JSONBuilder_AddNull(w.builder, nullptr);
    // Does not fit in 32 bits, so a writer that narrowed the value to an int would print another
    // number.
    SC_JSONBuilder_AddLong(w.builder, nullptr, -9000000000L);
    SC_JSONBuilder_AddScString(w.builder, nullptr, s);
    SC_JSONBuilder_StartObject(w.builder);
    SC_JSONBuilder_AddKey(w.builder, "o");
    SC_JSONBuilder_StartObject(w.builder);
    SC_JSONBuilder_CloseObject(w.builder);
    // Follows a closed inner object: the comma must come back at the outer level, giving
    // {"o":{},"n":-1}.
    SC_JSONBuilder_AddInt(w.builder, "n", -1);
    SC_JSONBuilder_CloseObject(w.builder);
    SC_JSONBuilder_StartArray(w.builder);
    SC_JSONBuilder_CloseArray(w.builder);
    SC_JSONBuilder_CloseArray(w.builder);
    EXPECT_EQ(w.text(), R"([1.500000,true,false,null,-9000000000,"zir",{"o":{},"n":-1},[]])");
    // Gives up the reference from SC_String_New; the builder has already written the characters
    // into the buffer.
    SC_String_Release(s);
}

// Runs each text once as a value and once as a key, against the same expected spelling. That holds
// both paths to one escaping rule.
TEST(JSONBuilder, EscapesStringsAndKeysAlike) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"\"\\\t\x01", R"("\"\\\t\u0001")"},
        {"\b\n\r\x0c\x1f\x7f", R"("\b\n\r\u000c\u001f\u007f")"},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"plain", R"("plain")"},
        {"", R"("")"},
    };
    for (const Case& c : cases) {
        Writer w;
        SC_JSONBuilder_StartArray(w.builder);
        SC_JSONBuilder_AddString(w.builder, nullptr, c.text);
        SC_JSONBuilder_CloseArray(w.builder);
        EXPECT_EQ(w.text(), std::string("[") + c.written + "]");
        // A key from outside (a context key read from a reply) is escaped the same way, so it
        // cannot end the key early or add members.
        Writer k;
        SC_JSONBuilder_StartObject(k.builder);
        SC_JSONBuilder_AddString(k.builder, c.text, "v");
        SC_JSONBuilder_CloseObject(k.builder);
        EXPECT_EQ(k.text(), std::string("{") + c.written + ":\"v\"}");
    }
}

// JSON has no spelling for NaN or infinity, so those are refused; finite doubles are written in
// full decimal notation however many digits that takes.
TEST(JSONBuilder, RefusesNonFiniteFloatsAndWritesLargeOnesWhole) {
    Writer w;
    SC_JSONBuilder_StartArray(w.builder);
    EXPECT_EQ(SC_JSONBuilder_AddFloat(w.builder, nullptr, NAN), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_JSONBuilder_AddFloat(w.builder, nullptr, INFINITY), SC_INVALID_ARGUMENT);
    // A refused value must leave no trace, not even a comma. The next accepted float is therefore
    // still the first element and directly follows the bracket.
    EXPECT_EQ(w.text(), "[");
    EXPECT_EQ(SC_JSONBuilder_AddFloat(w.builder, nullptr, 1e24), SC_OK);
    // The largest negative finite double has 309 digits before the point. With the sign and six
    // decimals that is 317 characters for one number, which a small fixed text buffer would cut.
    EXPECT_EQ(SC_JSONBuilder_AddFloat(w.builder, nullptr, -1.7976931348623157e308), SC_OK);
    SC_JSONBuilder_CloseArray(w.builder);
    std::string text = w.text();
    // rfind with position 0 tests for a prefix. The first number shows the exact value of the
    // double nearest to 1e24, which is slightly below it.
    EXPECT_EQ(text.rfind("[999999999999999983222784.000000,-17976931348623157", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 8), ".000000]");
}

// Opens as many levels as allowed, tries one more of each kind, then closes them all. The literal
// below has ten brackets on each side, so changing SC_JSON_BUILDER_MAX_DEPTH means changing it
// too.
TEST(JSONBuilder, RefusesAnEleventhOpenLevel) {
    Writer w;
    for (int i = 0; i < SC_JSON_BUILDER_MAX_DEPTH; ++i) ASSERT_EQ(SC_JSONBuilder_StartArray(w.builder), SC_OK);
    EXPECT_EQ(SC_JSONBuilder_StartArray(w.builder), SC_INVALID_STATE);
    EXPECT_EQ(SC_JSONBuilder_StartObject(w.builder), SC_INVALID_STATE);
    // Each close still succeeds, which shows that the two refused starts neither wrote a bracket
    // nor counted as open levels.
    for (int i = 0; i < SC_JSON_BUILDER_MAX_DEPTH; ++i) ASSERT_EQ(SC_JSONBuilder_CloseArray(w.builder), SC_OK);
    EXPECT_EQ(w.text(), "[[[[[[[[[[]]]]]]]]]]");
    // With no level open, a close is refused instead of writing an unmatched bracket.
    EXPECT_EQ(SC_JSONBuilder_CloseArray(w.builder), SC_INVALID_STATE);
}

// ---------------------------------------------------------------------------------------------
// Reader: a target that records what the handlers receive.

struct Target {
    // One entry per handler call, in call order and written as "field=value", so a single vector
    // comparison checks ids, values and order together.
    std::vector<std::string> events;
};

// Field handlers get the target, the id from the field table and a pointer to the value. The
// pointer is null when the document holds null, and otherwise its real type follows the row's
// type: int32_t for integers.
SC_Error_t onInt(void* t, int field, const void* v) {
    static_cast<Target*>(t)->events.push_back(std::to_string(field) + "=" +
                                              (v ? std::to_string(*static_cast<const int32_t*>(v)) : "null"));
    return SC_OK;
}
SC_Error_t onString(void* t, int field, const void* v) {
    // Quotes around the text keep the string "null" apart from a JSON null, which is recorded
    // without them.
    static_cast<Target*>(t)->events.push_back(std::to_string(field) + "=" +
                                              (v ? "'" + std::string(static_cast<const char*>(v)) + "'" : "null"));
    return SC_OK;
}
// Booleans arrive as a single byte, so the pointer must not be read as an int.
SC_Error_t onBool(void* t, int field, const void* v) {
    static_cast<Target*>(t)->events.push_back(std::to_string(field) + "=" +
                                              (v ? (*static_cast<const uint8_t*>(v) ? "true" : "false") : "null"));
    return SC_OK;
}
SC_Error_t onFloat(void* t, int field, const void* v) {
    // Starts out as "null" and is overwritten only when there is a value. %g drops trailing zeros,
    // so 1.5 is recorded as "4=1.5".
    char text[64] = "null";
    if (v) std::snprintf(text, sizeof text, "%g", *static_cast<const double*>(v));
    static_cast<Target*>(t)->events.push_back(std::to_string(field) + "=" + text);
    return SC_OK;
}
// Stands in the closing row of kFields and is called when the object is complete. A parse that
// fails earlier leaves no "finish" entry.
SC_Error_t onFinish(void* t) {
    static_cast<Target*>(t)->events.push_back("finish");
    return SC_OK;
}
// Fails on purpose, to show that a handler's own error code comes back from the parse unchanged.
SC_Error_t onRefuse(void*, int, const void*) { return SC_INVALID_ARGUMENT; }

// "items": an array of strings, read by a delegate of its own.
struct Items {
    // Not owned. The Items object itself lives on the heap and is freed by itemsPopping, or by
    // onItems when the push fails.
    Target* target;
};
// Levels count from where this delegate was pushed, so its own array is level 0 wherever it sits
// in the document. Any object or nested array inside it is refused with a parse error.
SC_Error_t itemsScope(SC_JSONParser* parser, void* context, int event, int level) {
    if (event == SC_JSON_ARRAY_BEGIN && level == 0) return SC_OK;
    if (event == SC_JSON_ARRAY_END && level == 0) {
        // Popping runs itemsPopping, which deletes the context, so nothing may use context after
        // this call.
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    return SC_PARSE_ERROR;
}
SC_Error_t itemsString(SC_JSONParser*, void* context, const char* text) {
    static_cast<Items*>(context)->target->events.push_back(std::string("item ") + text);
    return SC_OK;
}
void itemsPopping(SC_JSONParser*, void* context) { delete static_cast<Items*>(context); }
// Slots are positional: scope comes first, key second, 32-bit integer fifth, string seventh and
// the popping hook eighth. The unused ones are null.
const SC_JSONParserDelegate kItemsDelegate = {itemsScope, nullptr, nullptr, nullptr, nullptr, nullptr, itemsString,
                                              itemsPopping};
// A custom field's handler gets the parser in place of a value and must push a delegate that reads
// the value. The parser owns items once the push has succeeded; if it fails, the popping hook will
// not run and items is deleted here.
SC_Error_t onItems(void* t, int, SC_JSONParser* parser) {
    auto* items = new Items{static_cast<Target*>(t)};
    SC_Error_t e = SC_JSONParser_PushDelegate(parser, &kItemsDelegate, items);
    if (e != SC_OK) delete items;
    return e;
}

// Ids 10 and 11 differ from the outer table's, so events show which object a value came from. The
// closing row has no finish handler, so the single "finish" entry belongs to the outer object.
const SC_JSONField kAddressFields[] = {
    {"city", 10, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_STRING, onString},
    {"zip", 11, 0, SC_JSON_TYPE_INTEGER, onInt},
    {nullptr, 0, 0, 0, nullptr},
};

// What the last column holds depends on the type: a value handler, a nested table for an object, a
// parser-taking handler for a custom field, and in the closing row the finish handler. The key
// "ignored" is declared an integer but flagged as skipped, so neither its type nor its handler
// comes into play.
const SC_JSONField kFields[] = {
    {"id", 1, SC_JSON_FIELD_MANDATORY, SC_JSON_TYPE_INTEGER, onInt},
    {"name", 2, SC_JSON_FIELD_NULLABLE, SC_JSON_TYPE_STRING, onString},
    {"flag", 3, 0, SC_JSON_TYPE_BOOLEAN, onBool},
    {"ratio", 4, 0, SC_JSON_TYPE_FLOAT, onFloat},
    {"address", 5, 0, SC_JSON_TYPE_OBJECT, kAddressFields},
    {"ignored", 6, SC_JSON_FIELD_SKIP, SC_JSON_TYPE_INTEGER, onInt},
    {"items", 7, 0, SC_JSON_TYPE_CUSTOM, onItems},
    {"refused", 8, 0, SC_JSON_TYPE_INTEGER, onRefuse},
    {nullptr, 0, 0, 0, onFinish},
};

// For example, 2 levels around "x" give "[[x]]".
std::string nested(int levels, const std::string& inner) {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

// One row of the reader table: the input, how to bind it and what must come out.
struct Document {
    const char* name;
    std::string text;
    // Extra binding flags; parseInPieces adds SC_JSON_BINDING_DELETE_ON_POP itself.
    unsigned flags;
    SC_Error_t expected;
    std::vector<std::string> events; // checked when the parse succeeds
    const char* logLine;             // a line that must be logged, or null
};

// The enclosing object counts towards the depth, so 18 nested arrays make 19 levels, which pass,
// and 19 make 20, which do not. Numbers are typed by spelling: 1e2 is whole but still a float, and
// 2 is not accepted for a float field. The error number 9 in the last row is SC_INVALID_ARGUMENT,
// as returned by onRefuse.
const std::vector<Document>& documents() {
    static const std::vector<Document> docs = {
        {"all field kinds",
         R"({"id":5,"name":"Bo","flag":true,"ratio":1.5,"address":{"city":"Oslo","zip":123},)"
         R"("ignored":{"x":[1,2]},"items":["a","b"]})",
         0, SC_OK,
         {"1=5", "2='Bo'", "3=true", "4=1.5", "10='Oslo'", "11=123", "item a", "item b", "finish"}, nullptr},
        {"duplicate key", R"({"id":1,"id":2})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"missing mandatory key", R"({"name":"x"})", 0, SC_PARSE_ERROR, {}, "Mandatory field 'id' missing"},
        {"missing mandatory nested key", R"({"id":1,"address":{"zip":1}})", 0, SC_PARSE_ERROR, {},
         "Mandatory field 'city' missing"},
        {"null for a nullable string", R"({"id":1,"name":null})", 0, SC_OK, {"1=1", "2=null", "finish"}, nullptr},
        {"null for a field without the null flag", R"({"id":1,"flag":null})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"integer for a float field", R"({"id":1,"ratio":2})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"float for an integer field", R"({"id":1.5})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"exponent is a float", R"({"id":1e2})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"string for an integer field", R"({"id":"1"})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"structure for a scalar field", R"({"id":[1]})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"unknown keys skipped however deep",
         R"({"zzz":{"a":[{"b":{"c":[1,{"d":2}]}}]},"id":1,"yyy":[[],{}],"qqq":"s","nul":null})", 0, SC_OK,
         {"1=1", "finish"}, nullptr},
        {"unknown key under a strict binding", R"({"id":1,"other":2})", SC_JSON_BINDING_STRICT, SC_PARSE_ERROR, {},
         nullptr},
        {"skipped row", R"({"id":1,"ignored":7})", 0, SC_OK, {"1=1", "finish"}, nullptr},
        {"comments", "{/* block */\"id\":1 // line\n,\"flag\":false}", 0, SC_OK, {"1=1", "3=false", "finish"},
         nullptr},
        {"unfinished document", R"({"id":1,"name":"x")", 0, SC_PARSE_ERROR, {}, nullptr},
        {"empty document", "", 0, SC_PARSE_ERROR, {}, nullptr},
        {"trailing garbage", R"({"id":1} x)", 0, SC_PARSE_ERROR, {}, nullptr},
        {"depth 19 accepted", "{\"id\":1,\"deep\":" + nested(18, "") + "}", 0, SC_OK, {"1=1", "finish"}, nullptr},
        {"depth 20 refused", "{\"id\":1,\"deep\":" + nested(19, "") + "}", 0, SC_PARSE_ERROR, {}, nullptr},
        {"smallest 32-bit integer", R"({"id":-2147483648})", 0, SC_OK, {"1=-2147483648", "finish"}, nullptr},
        {"largest 32-bit integer", R"({"id":2147483647})", 0, SC_OK, {"1=2147483647", "finish"}, nullptr},
        {"integer above 32 bits", R"({"id":2147483648})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"integer below 32 bits", R"({"id":-2147483649})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"integer beyond 64 bits", R"({"id":123456789012345678901234567890})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"top level is not an object", R"([{"id":1}])", 0, SC_PARSE_ERROR, {}, nullptr},
        {"nested value is not an object", R"({"id":1,"address":"Oslo"})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"nested value is an array", R"({"id":1,"address":[]})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"embedded NUL in a string", R"({"id":1,"name":"a\u0000b"})", 0, SC_PARSE_ERROR, {}, nullptr},
        {"unicode escapes decoded", R"({"id":1,"name":"caf\u00e9 \ud83d\ude00"})", 0, SC_OK,
         {"1=1", "2='caf\xc3\xa9 \xf0\x9f\x98\x80'", "finish"}, nullptr},
        {"handler error is the result", R"({"id":1,"refused":3})", 0, SC_INVALID_ARGUMENT, {},
         "JSON error - delegate returned an error: 9"},
    };
    return docs;
}

// What one run produced. Events are kept for failed parses too, so runs can be compared up to the
// point of failure.
struct Outcome {
    SC_Error_t result;
    std::vector<std::string> events;
};

// Feeds the document in the given pieces (the last one flagged) through a binding.
Outcome parseInPieces(const Document& doc, const std::vector<size_t>& cuts) {
    // The binding holds a pointer to this target, so it is declared before the parser and outlives
    // it.
    Target target;
    SC_JSONParser* parser = nullptr;
    EXPECT_EQ(SC_JSONParser_New(&parser), SC_OK);
    SC_JSONObjectBinding* binding = nullptr;
    // The binding puts itself on the parser's delegate stack. With DELETE_ON_POP it is freed when
    // it leaves that stack, so this function never deletes it.
    EXPECT_EQ(SC_JSONObjectBinding_New(&binding, &target, parser, kFields, doc.flags | SC_JSON_BINDING_DELETE_ON_POP),
              SC_OK);
    SC_Error_t result = SC_OK;
    size_t start = 0;
    // n cuts make n + 1 pieces: a 7-byte text with cuts 3 and 5 is fed as bytes 0-2, 3-4 and 5-6.
    // Feeding stops at the first error, whose code becomes the result.
    for (size_t i = 0; i <= cuts.size() && result == SC_OK; ++i) {
        size_t end = i < cuts.size() ? cuts[i] : doc.text.size();
        bool last = i == cuts.size();
        // Only the final piece carries the end flag, and it may be empty. An empty document is
        // therefore one call with zero bytes and the flag set.
        result = SC_JSONParser_ParseChunk(parser, doc.text.data() + start, end - start, last ? SC_TRUE : SC_FALSE);
        start = end;
    }
    SC_JSONParser_Delete(parser); // also deletes a binding still on the stack
    return {result, target.events};
}

// Results and events must not depend on where the input is cut, even inside a number, an escape or
// a multi-byte character. The run in one piece is checked against the table, and the split runs
// against that run.
TEST(JSONReader, DocumentTableWholeByteByByteAndInRandomPieces) {
    for (const Document& doc : documents()) {
        sctest::LogCapture capture;
        Outcome whole = parseInPieces(doc, {});
        EXPECT_EQ(whole.result, doc.expected) << doc.name;
        if (doc.expected == SC_OK) {
            EXPECT_EQ(whole.events, doc.events) << doc.name;
        }
        if (doc.logLine) {
            EXPECT_TRUE(capture.has(doc.logLine)) << doc.name << ": no line " << doc.logLine;
        }
        // Logs must not repeat document text. The search includes the double quotes, so the
        // reader's own message naming 'id' in single quotes does not match.
        for (const std::string& line : capture.snapshot()) {
            EXPECT_EQ(line.find("\"id\""), std::string::npos) << "input quoted in the log: " << line;
        }

        std::vector<size_t> everyByte;
        // Cuts at 1 to size - 1, so no piece is empty. Documents of zero or one byte get no cuts
        // and are fed in one piece again.
        for (size_t i = 1; i < doc.text.size(); ++i) everyByte.push_back(i);
        Outcome bytes = parseInPieces(doc, everyByte);
        EXPECT_EQ(bytes.result, whole.result) << doc.name << " byte by byte";
        EXPECT_EQ(bytes.events, whole.events) << doc.name << " byte by byte";

        for (unsigned seed = 1; seed <= 5; ++seed) {
            // Fixed seeds make the same cuts on each run, so a failure can be repeated from the
            // seed in its message.
            std::mt19937 random(seed);
            std::vector<size_t> cuts;
            size_t at = 0;
            // Moves on by 1 to 7 bytes until the end is reached; the break ends the loop. The
            // condition only keeps texts of zero or one byte from entering it.
            while (doc.text.size() > 1) {
                at += 1 + random() % 7;
                if (at >= doc.text.size()) break;
                cuts.push_back(at);
            }
            if (random() % 2) cuts.push_back(doc.text.size()); // an empty last piece
            Outcome pieces = parseInPieces(doc, cuts);
            EXPECT_EQ(pieces.result, whole.result) << doc.name << " seed " << seed;
            EXPECT_EQ(pieces.events, whole.events) << doc.name << " seed " << seed;
        }
    }
}

// A binding that starts inside the object gets its level from the delegate that saw the brace.
SC_Error_t outerScope(SC_JSONParser* parser, void* context, int event, int level) {
    // Sees the opening brace itself and then hands over to a binding that must not wait for
    // another one. The binding also consumes the closing brace, which would be an error if it
    // arrived here.
    if (event == SC_JSON_OBJECT_BEGIN && level == 0) {
        SC_JSONObjectBinding* binding = nullptr;
        return SC_JSONObjectBinding_New(&binding, context, parser, kFields,
                                        SC_JSON_BINDING_STARTS_INSIDE | SC_JSON_BINDING_DELETE_ON_POP);
    }
    return SC_PARSE_ERROR;
}
const SC_JSONParserDelegate kOuter = {outerScope, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Feeds the whole object without the end flag, so the delegate stack can be inspected and popped
// before the document is declared finished.
TEST(JSONReader, BindingStartingInsideTheObject) {
    Target target;
    SC_JSONParser* parser = nullptr;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    ASSERT_EQ(SC_JSONParser_PushDelegate(parser, &kOuter, &target), SC_OK);
    const char text[] = R"({"id":3,"address":{"city":"Rome"}})";
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, text, sizeof text - 1, SC_FALSE), SC_OK);
    EXPECT_EQ(parser->depth, 1); // the outer delegate stays
    // The outer delegate does not pop itself, so this happens by hand before the empty final piece
    // ends the document.
    SC_JSONParser_PopDelegate(parser);
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, "", 0, SC_TRUE), SC_OK);
    EXPECT_EQ(target.events, (std::vector<std::string>{"1=3", "10='Rome'", "finish"}));
    // Reset starts a fresh document.
    SC_JSONParser_Reset(parser);
    // The parser is used again with a new binding, as the first one was deleted when its object
    // ended.
    SC_JSONObjectBinding* binding = nullptr;
    ASSERT_EQ(SC_JSONObjectBinding_New(&binding, &target, parser, kFields, SC_JSON_BINDING_DELETE_ON_POP), SC_OK);
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, R"({"id":9})", 8, SC_TRUE), SC_OK);
    EXPECT_EQ(target.events.back(), "finish");
    SC_JSONParser_Delete(parser);
}

// Users with buddies, each buddy read by a list delegate and a user binding of its own: two
// delegates for every two levels of the document, as deep as the depth limit allows.
SC_Error_t onBuddies(void* t, int, SC_JSONParser* parser);
// The table refers to itself through the custom field: onBuddies pushes kBuddies, whose scope
// handler binds each element to this same table. Without a finish handler, the events hold nothing
// but names.
const SC_JSONField kUserFields[] = {
    {"name", 1, 0, SC_JSON_TYPE_STRING, onString},
    {"buddies", 2, 0, SC_JSON_TYPE_CUSTOM, onBuddies},
    {nullptr, 0, 0, 0, nullptr},
};
// Like the service's buddy lists: the array opens at the list delegate's own level; each element
// object is read by a binding that starts inside it (the begin was counted by the list delegate,
// the end by the binding), and the array's end pops the list delegate.
SC_Error_t buddiesScope(SC_JSONParser* parser, void* context, int event, int level) {
    if (event == SC_JSON_ARRAY_BEGIN) return level == 0 ? SC_OK : SC_PARSE_ERROR;
    // Needs no level check: a nested array was refused at its begin, so this end can only be the
    // list's own.
    if (event == SC_JSON_ARRAY_END) {
        SC_JSONParser_PopDelegate(parser);
        return SC_OK;
    }
    if (event == SC_JSON_OBJECT_BEGIN) {
        SC_JSONObjectBinding* binding = nullptr;
        // Passes its own context on, so users at each depth record into the same Target.
        return SC_JSONObjectBinding_New(&binding, context, parser, kUserFields,
                                        SC_JSON_BINDING_STARTS_INSIDE | SC_JSON_BINDING_DELETE_ON_POP);
    }
    return SC_PARSE_ERROR;
}
const SC_JSONParserDelegate kBuddies = {buddiesScope, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// The context is the caller's Target and nothing is allocated for it, so kBuddies needs no popping
// hook.
SC_Error_t onBuddies(void* t, int, SC_JSONParser* parser) { return SC_JSONParser_PushDelegate(parser, &kBuddies, t); }

// Wraps from the inside out, so u0 is the innermost user: depth 2 gives
// {"name":"u1","buddies":[{"name":"u0"}]}. The nesting is 2 * depth - 1 levels, one object per
// user and one array between neighbours.
std::string buddyChain(int depth) {
    std::string text = R"({"name":"u0"})";
    for (int i = 1; i < depth; ++i) text = "{\"name\":\"u" + std::to_string(i) + "\",\"buddies\":[" + text + "]}";
    return text;
}

TEST(JSONReader, DeepBuddyListsFitTheDelegateStack) {
    // 10 users nest 19 levels deep and hold 19 delegates at the innermost user.
    std::string text = buddyChain(10);
    Target target;
    SC_JSONParser* parser = nullptr;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    SC_JSONObjectBinding* binding = nullptr;
    ASSERT_EQ(SC_JSONObjectBinding_New(&binding, &target, parser, kUserFields, SC_JSON_BINDING_DELETE_ON_POP), SC_OK);
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_TRUE), SC_OK);
    // One name per user, with no event from the lists themselves.
    EXPECT_EQ(target.events.size(), 10u);
    SC_JSONParser_Delete(parser);

    // Several buddies side by side, one with an empty list of its own.
    const char flat[] = R"({"name":"a","buddies":[{"name":"b"},{"name":"c","buddies":[]},{"name":"d"}]})";
    Target wide;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    ASSERT_EQ(SC_JSONObjectBinding_New(&binding, &wide, parser, kUserFields, SC_JSON_BINDING_DELETE_ON_POP), SC_OK);
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, flat, sizeof flat - 1, SC_TRUE), SC_OK);
    // Reaching 'd' after the empty list of 'c' shows that the inner list popped only itself and
    // the outer list went on reading.
    EXPECT_EQ(wide.events, (std::vector<std::string>{"1='a'", "1='b'", "1='c'", "1='d'"}));
    SC_JSONParser_Delete(parser);

    // One level more is refused by the depth limit, and nothing is left behind.
    text = buddyChain(11);
    Target deeper;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    ASSERT_EQ(SC_JSONObjectBinding_New(&binding, &deeper, parser, kUserFields, SC_JSON_BINDING_DELETE_ON_POP), SC_OK);
    // Eleven users would need 21 levels, so parsing stops with a whole stack of bindings and list
    // delegates still in place. Deleting the parser has to free those bindings.
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_TRUE), SC_PARSE_ERROR);
    SC_JSONParser_Delete(parser);
}

// A delegate that pushes a copy of itself at every key: the stack fills without the document
// going any deeper.
SC_Error_t pushAtKey(SC_JSONParser* parser, void* context, const char*) {
    // The context is the delegate's own description, which lets the copy push further copies in
    // turn.
    return SC_JSONParser_PushDelegate(parser, static_cast<const SC_JSONParserDelegate*>(context), context);
}
SC_Error_t anyScope(SC_JSONParser*, void*, int, int) { return SC_OK; }
SC_Error_t anyInt(SC_JSONParser*, void*, int32_t) { return SC_OK; }
// Needs the integer handler because the value after a key goes to the copy that was just pushed.
const SC_JSONParserDelegate kGreedy = {anyScope, pushAtKey, nullptr, nullptr, anyInt, nullptr, nullptr, nullptr};

TEST(JSONReader, DelegateStackRefusesTheTwentyFifthDelegate) {
    SC_JSONParser* parser = nullptr;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    // A null context is fine here: nothing is parsed before the Reset, so pushAtKey never runs
    // with it.
    for (int i = 0; i < SC_JSON_PARSER_MAX_DELEGATES; ++i) ASSERT_EQ(SC_JSONParser_PushDelegate(parser, &kGreedy, nullptr), SC_OK);
    EXPECT_EQ(SC_JSONParser_PushDelegate(parser, &kGreedy, nullptr), SC_PARSE_ERROR);
    // A refused push leaves the stack as it was.
    EXPECT_EQ(parser->depth, SC_JSON_PARSER_MAX_DELEGATES);
    SC_JSONParser_Reset(parser);
    EXPECT_EQ(parser->depth, 0);

    // The context parameter is a plain void pointer, hence the cast; pushAtKey turns it back into
    // a const pointer and does not write through it.
    ASSERT_EQ(SC_JSONParser_PushDelegate(parser, &kGreedy, const_cast<SC_JSONParserDelegate*>(&kGreedy)), SC_OK);
    std::string text = "{";
    // Gives {"k0":1,"k1":1,...} with 30 keys, each pushing one more delegate while the nesting
    // stays at one level.
    for (int i = 0; i < 30; ++i) text += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":1";
    text += "}";
    sctest::LogCapture capture;
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_TRUE), SC_PARSE_ERROR);
    // 10000 is SC_PARSE_ERROR, the code of the refused push, which pushAtKey returned to the
    // parser.
    EXPECT_TRUE(capture.has("JSON error - delegate returned an error: 10000"));
    SC_JSONParser_Delete(parser);
}

TEST(JSONReader, KeysWrittenBackReadTheSame) {
    // Keys that need escaping, one with a two-byte character, and one made of JSON's own
    // punctuation, which must stay plain text inside quotes.
    const char* keys[] = {"we\"ird", "back\\slash", "tab\there", "caf\xc3\xa9", "}{,:"};
    Writer w;
    SC_JSONBuilder_StartObject(w.builder);
    for (const char* key : keys) SC_JSONBuilder_AddInt(w.builder, key, 1);
    SC_JSONBuilder_CloseObject(w.builder);
    struct Seen {
        std::vector<std::string> keys;
    } seen;
    // The lambda captures nothing, so it converts to the plain function pointer the slot expects
    // and reaches the vector through the context.
    const SC_JSONParserDelegate collect = {
        anyScope,
        [](SC_JSONParser*, void* c, const char* key) {
            static_cast<Seen*>(c)->keys.push_back(key);
            return SC_OK;
        },
        nullptr, nullptr, anyInt, nullptr, nullptr, nullptr};
    SC_JSONParser* parser = nullptr;
    ASSERT_EQ(SC_JSONParser_New(&parser), SC_OK);
    ASSERT_EQ(SC_JSONParser_PushDelegate(parser, &collect, &seen), SC_OK);
    std::string text = w.text();
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, text.data(), text.size(), SC_FALSE), SC_OK) << text;
    SC_JSONParser_PopDelegate(parser);
    EXPECT_EQ(SC_JSONParser_ParseChunk(parser, "", 0, SC_TRUE), SC_OK);
    EXPECT_EQ(seen.keys, std::vector<std::string>(std::begin(keys), std::end(keys)));
    SC_JSONParser_Delete(parser);
}

// ---------------------------------------------------------------------------------------------
// File reader

struct FileReader : ::testing::Test {
    // Members are initialised in this order and depend on it: home is built from dir, and
    // homeGuard takes its text from home.
    sctest::TempDir dir;
    std::string home = dir / "data";
    sctest::EnvGuard homeGuard{"HOME", home.c_str()};
    sctest::EnvGuard userGuard{"USER", nullptr};
    // The reader is given bare file names and looks under social in the HOME directory, so files
    // are placed there.
    void write(const std::string& name, const std::string& text) { sctest::writeFile(home + "/social/" + name, text); }
};

TEST_F(FileReader, ReadsAFileAcrossPieceBoundaries) {
    // Long enough for several 4096-byte pieces, with a string cut at a boundary.
    std::string padding(5000, 'p');
    // The name starts at byte 17 and runs to byte 5017, across the boundary at 4096. The spaces in
    // the skipped array cover the boundaries at 8192 and 12288.
    write("store.json", "{\"id\":12,\"name\":\"" + padding + "\",\"zzz\":[" + std::string(9000, ' ') +
                            "1],\"flag\":true}");
    Target target;
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("store.json", nullptr, kFields, &target, 0), SC_OK);
    EXPECT_EQ(target.events,
              (std::vector<std::string>{"1=12", "2='" + padding + "'", "3=true", "finish"}));
}

// Keeps the kinds of failure apart: no such file, a file whose content does not parse, and a path
// that exists but cannot be read as a file.
TEST_F(FileReader, MissingEmptyAndMalformedFiles) {
    Target target;
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("missing.json", nullptr, kFields, &target, 0), SC_FILE_NOT_FOUND);
    write("empty.json", "");
    // An existing file without content is a parse error, like the empty document in the reader
    // table, and not a missing file.
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("empty.json", nullptr, kFields, &target, 0), SC_PARSE_ERROR);
    write("bad.json", R"({"id":1,"name":)");
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("bad.json", nullptr, kFields, &target, 0), SC_PARSE_ERROR);
    write("strict.json", R"({"id":1,"what":1})");
    // The flags argument reaches the binding: the unknown key is refused only because strict is
    // requested.
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("strict.json", nullptr, kFields, &target, SC_JSON_BINDING_STRICT),
              SC_PARSE_ERROR);
    sctest::makeDirs(home + "/social/folder.json");
    EXPECT_EQ(SC_JSONFileReader_ReadWithBinding("folder.json", nullptr, kFields, &target, 0), SC_FILE_IO_ERROR);
}

TEST_F(FileReader, ReadsWithADelegate) {
    write("list.json", R"(["x","y"])");
    Target target;
    // Must come from new, since itemsPopping deletes it when the array ends. The test itself does
    // not free it.
    Items* items = new Items{&target};
    EXPECT_EQ(SC_JSONFileReader_ReadWithDelegate("list.json", nullptr, &kItemsDelegate, items), SC_OK);
    EXPECT_EQ(target.events, (std::vector<std::string>{"item x", "item y"}));
}

} // namespace
