// Search specifications: order, condition suffixes, the reference user and the range.
#include <gtest/gtest.h>

#include "model_test_support.h"
#include "sc_search.h"

using scmodel::Ref;

namespace {

// Turns the spec into its JSON text, so the tests compare member order as well as content. A
// failed write also comes back as text, which is what the "<error 10>" comparison below relies on.
std::string written(SC_SearchSpec* spec) {
    return scmodel::write([&](SC_JSONBuilder* b) { return SC_SearchSpec_ToJson(spec, b); });
}

TEST(SearchSpec, OrderOnly) {
    Ref<SC_SearchOrder> order;
    ASSERT_EQ(SC_SearchOrder_New(order.out(), "login", SC_SEARCH_ORDER_ASCENDING), SC_OK);
    Ref<SC_SearchSpec> spec;
    ASSERT_EQ(SC_SearchSpec_New(spec.out(), order, 0, 0, "UserLoginSearch", nullptr), SC_OK);
    EXPECT_EQ(written(spec), R"({"order_by":"login","order_as":"ASC"})");
    // The zero passed at creation wrote no per_page. A length of 20 does, and it goes ahead of the
    // order members.
    SC_SearchSpec_SetLength(spec, 20);
    order->direction = SC_SEARCH_ORDER_DESCENDING;
    EXPECT_EQ(written(spec), R"({"per_page":20,"order_by":"login","order_as":"DESC"})");
    // A direction outside the enum does not fail the write; marker text takes the place of ASC or
    // DESC.
    order->direction = 7;
    EXPECT_EQ(written(spec), R"({"per_page":20,"order_by":"login","order_as":"<<invalid order>>"})");
    EXPECT_STREQ(SC_String_GetData(SC_SearchSpec_GetSearchListName(spec)), "UserLoginSearch");
}

TEST(SearchSpec, ConditionsWithSuffixesThenTheReferenceUser) {
    Ref<SC_User> reference;
    ASSERT_EQ(SC_User_New(reference.out()), SC_OK);
    SC_User_SetIdentifier(reference, "u7");
    Ref<SC_SearchSpec> spec;
    ASSERT_EQ(SC_SearchSpec_New(spec.out(), nullptr, 0, 0, "x", reference), SC_OK);
    EXPECT_EQ(written(spec), "{}"); // no condition: no reference user either
    struct Case {
        int op;
        const char* key;
    } cases[] = {{0, "login"},
                 {1, "login_like"},
                 {2, "login_begins_with"},
                 {3, "login_equals"},
                 {4, "login_greater_than"},
                 {5, "login_less_than"},
                 {6, "login_does_not_equal"},
                 {7, "login_equals_any"},
                 {8, "login<<invalid search condition>>"}};
    // Conditions add up within a spec, so each operator gets a fresh one. Operator 0 leaves the
    // field name bare, and 8, one past the last, puts marker text into the key. The quote in the
    // value must come out escaped.
    for (const Case& c : cases) {
        Ref<SC_SearchSpec> one;
        ASSERT_EQ(SC_SearchSpec_New(one.out(), nullptr, 0, 0, "x", nullptr), SC_OK);
        ASSERT_EQ(SC_SearchSpec_AddCondition(one, "login", c.op, "ann\""), SC_OK);
        EXPECT_EQ(written(one), std::string(R"({"conditions":{")") + c.key + R"(":"ann\""}})") << c.op;
    }
    ASSERT_EQ(SC_SearchSpec_AddCondition(spec, "login", SC_SEARCH_OPERATOR_BEGINS_WITH, "an"), SC_OK);
    ASSERT_EQ(SC_SearchSpec_AddCondition(spec, "skills_game_id", SC_SEARCH_OPERATOR_EQUALS, "g1"), SC_OK);
    // Conditions keep the order in which they were added, and the reference user closes the
    // object.
    EXPECT_EQ(written(spec),
              R"({"conditions":{"login_begins_with":"an","skills_game_id_equals":"g1","reference_user_id":"u7"}})");
    // A reference user the service does not know yet cannot be written.
    SC_User_SetIdentifier(reference, nullptr);
    // The identifier was cleared after the spec was made, so this failure shows that the spec
    // looks at the user when it is written.
    EXPECT_EQ(written(spec), "<error 10>");
    EXPECT_EQ(SC_SearchSpec_AddCondition(spec, nullptr, 0, "v"), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_SearchSpec_AddCondition(spec, "f", 0, nullptr), SC_INVALID_ARGUMENT);
}

} // namespace
