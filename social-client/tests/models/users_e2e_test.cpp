// The user controller against the local service: profile, update with validation, context with
// conflicts and failed uploads, buddies, failures and cancellation.
#include "ruvu_service/users_family.h"
#include "sc_user_controller.h"
#include "service_fixture.h"

using nlohmann::json;

namespace {

std::string text(SC_String* s) { return s ? SC_String_GetData(s) : "<null>"; }

// Adds a user controller to the client of the base fixture. Its completions go to the shared
// recorder, so the count covers every controller a test uses.
class UsersTest : public scmodel::ServiceTest {
protected:
    void addFamilies(ruvu::service::Emulator& e) override { ruvu::service::addUsersFamily(e); }
    void SetUp() override {
        ServiceTest::SetUp();
        // A failed assertion in the base SetUp returns from that function only. The null client is
        // how this one learns of it, and without the check it would make a controller on nothing.
        if (!client) return;
        ASSERT_EQ(SC_Client_CreateUserController(client, &users, scmodel::onComplete, &completion), SC_OK);
    }
    // The base TearDown calls this between its last run of the event loop and the release of the
    // client, so the controller does not outlive the client.
    void releaseControllers() override { SC_UserController_Release(users); }

    // The user the controller is set to, which is the session's player only until a test chooses
    // another. After SC_UserController_SetUser or a request by identifier, this and myId() speak
    // of that other user.
    SC_User* me() { return SC_UserController_GetUser(users); }
    std::string myId() { return text(SC_User_GetIdentifier(me())); }
    std::string gameUsers() { return std::string("/service/games/") + kGameId + "/users/"; }

    // Signs in (one user get) and adds other players.
    void signIn() {
        // This is the first completion of most tests, which is why they go on with callbacks(2)
        // and statuses[1]. The assertions here leave only this helper, not the test that called
        // it.
        ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
        ASSERT_TRUE(callbacks(completion.statuses.size() + 1));
        ASSERT_EQ(completion.statuses.back(), SC_OK);
        emulator->withState([](ruvu::service::ServiceState& s) {
            // Puts the players straight into the service's state without a request. "o1" owns the
            // login and the e-mail address that the validation cases collide with.
            s.users["o1"] = json{{"id", "o1"}, {"login", "taken"}, {"state", "active"}, {"email", "t@x.org"}};
            s.users["o2"] = json{{"id", "o2"}, {"login", "bea"}, {"state", "active"}};
        });
    }

    SC_UserController* users = nullptr;
};

TEST_F(UsersTest, ProfileOfTheSessionPlayer) {
    SC_User* before = me();
    ASSERT_NE(before, nullptr);
    // The player object exists before signing in, but it has no identifier until the service has
    // answered.
    EXPECT_EQ(SC_User_GetIdentifier(before), nullptr); // not signed in yet
    ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    // The reply is read into the object that was already there, so pointers taken before the
    // request stay good.
    EXPECT_EQ(me(), before);
    EXPECT_EQ(myId(), SC_Session_GetUserIdentifier(SC_Client_GetSession(client)));
    EXPECT_EQ(me(), SC_Session_GetUser(SC_Client_GetSession(client))); // the session's own player
    // The expected login is "player" followed by the identifier without its first character.
    EXPECT_EQ(text(SC_User_GetLogin(me())), "player" + myId().substr(1));
    json get = lastMessage(gameUsers() + myId(), "GET");
    ASSERT_TRUE(get.is_object());
    EXPECT_FALSE(get.contains("data"));
    // Another controller of the same session shares the player.
    SC_UserController* other = nullptr;
    // Made without a callback or cookie, which is allowed.
    ASSERT_EQ(SC_Client_CreateUserController(client, &other, nullptr, nullptr), SC_OK);
    EXPECT_EQ(SC_UserController_GetUser(other), me());
    // Setting no user does not leave the controller empty; it falls back to the session's player.
    SC_UserController_SetUser(other, nullptr);
    EXPECT_EQ(SC_UserController_GetUser(other), me());
    SC_UserController_Release(other);
}

TEST_F(UsersTest, MoneyOfTheClientAndTheSession) {
    SC_Money* money = nullptr;
    // The test gives only the amount. The currency is the "DBB" that the fixture passed when it
    // made the client.
    ASSERT_EQ(SC_Client_CreateMoney(client, &money, 25), SC_OK);
    EXPECT_EQ(SC_Money_GetAmount(money), 25);
    EXPECT_EQ(text(SC_Money_GetCurrency(money)), "DBB");
    SC_Money_Release(money);
    EXPECT_EQ(SC_Session_GetChallangeStakes(SC_Client_GetSession(client)), nullptr); // nothing known before signing in
    signIn();
    // The balance arrives with the profile of the signed-in player.
    EXPECT_EQ(SC_Money_GetAmount(SC_User_GetBalance(me())), 1000);
    SC_MoneyList* stakes = SC_Session_GetChallangeStakes(SC_Client_GetSession(client));
    ASSERT_NE(stakes, nullptr);
    // Checking the first and the last of the six stakes shows that the list is whole and in order.
    ASSERT_EQ(SC_MoneyList_GetCount(stakes), 6u);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 0)), 100);
    EXPECT_EQ(SC_Money_GetAmount(SC_MoneyList_GetMoney(stakes, 5)), 5000);
    EXPECT_EQ(text(SC_Money_GetCurrency(SC_MoneyList_GetMoney(stakes, 5))), "DBB");
}

TEST_F(UsersTest, UpdateSendsTheProfileAndTheServiceValidatesIt) {
    signIn();
    SC_User_SetLogin(me(), "golfer_one");
    SC_User_SetEmail(me(), "g@one.org");
    SC_User_SetPassword(me(), "secret-pw");
    ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    // Looks at what reached the service, not at the local user, which would hold the new login
    // even if it had never been sent.
    json sent = lastMessage(gameUsers() + myId(), "PUT")["data"]["user"];
    EXPECT_EQ(sent["login"], "golfer_one");
    EXPECT_EQ(sent["email"], "g@one.org");
    EXPECT_EQ(sent["password"], "secret-pw");
    EXPECT_EQ(text(SC_User_GetLogin(me())), "golfer_one");
    // The password went out once.
    EXPECT_EQ(me()->password, nullptr);
    ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_FALSE(lastMessage(gameUsers() + myId(), "PUT")["data"]["user"].contains("password"));

    // Refused: login and e-mail taken, e-mail invalid.
    struct Case {
        // The expected value is a set of bits, and several can be raised at once: the first row
        // has both login and e-mail taken and gives 4 | 1 = 5. Each later row breaks one rule and
        // gives a single bit.
        const char* login;
        const char* email;
        int bits;
    } cases[] = {{"taken", "t@x.org", 4 | 1}, {"ok_name", "nope", 2}, {"ab", "g@one.org", 16}, {"bad name!", "g@one.org", 8}};
    size_t n = 3;
    for (const Case& c : cases) {
        SC_User_SetLogin(me(), c.login);
        SC_User_SetEmail(me(), c.email);
        ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK);
        // Advances the running total by one per request, because callbacks() counts from the start
        // of the test.
        ASSERT_TRUE(callbacks(++n));
        EXPECT_EQ(completion.statuses.back(), SC_USER_VALIDATION_FAILED) << c.login;
        // Each refusal replaces the bits of the one before, so the second row gives 2 and not 7.
        EXPECT_EQ(SC_UserController_GetValidationErrors(users), c.bits) << c.login;
    }
    // Another error code is no validation failure, and the bits stay.
    emulator->addScript([&] {
        auto s = scmodel::script(gameUsers() + myId(), "PUT");
        // Turns the real reply into an error with another code, so the refusal takes the general
        // path and not that of validation.
        s.edit = [](json& reply) {
            reply[0]["ext"]["status"] = "500";
            reply[0]["data"] = ruvu::service::errorData(77, "broken");
        };
        return s;
    }());
    ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK);
    ASSERT_TRUE(callbacks(++n));
    EXPECT_EQ(completion.statuses.back(), SC_UNEXPECTED_STATUS);
    // The 8 is left over from the last row above. The bits therefore mean something only when the
    // status is SC_USER_VALIDATION_FAILED.
    EXPECT_EQ(SC_UserController_GetValidationErrors(users), 8);
}

TEST_F(UsersTest, LoginChangedBeforeSigningInIsStillSent) {
    // Set while there is no session. The update has to sign in first, and what it learns about the
    // player must not overwrite this login before it is sent.
    SC_User_SetLogin(me(), "early_bird");
    ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK);
    // Signing in on the way adds no completion of its own; the caller hears once, when the update
    // is done.
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    EXPECT_EQ(lastMessage(gameUsers() + myId(), "PUT")["data"]["user"]["login"], "early_bird");
    EXPECT_EQ(text(SC_User_GetLogin(me())), "early_bird");
}

// The update kept a pointer to the user's image bytes, which a new image freed before the
// message was written.
TEST_F(UsersTest, UpdateSendsTheImageAsItWasWhenAskedFor) {
    ASSERT_EQ(SC_User_SetImageFromData(me(), "abc", 3, "image/png"), SC_OK);
    ASSERT_EQ(SC_UserController_UpdateUser(users), SC_OK); // waits for the session first
    // Replaces the image after the request was made but before the event loop has run, so the
    // message is not yet on its way. What is sent must still be the first image: "abc", or "YWJj"
    // in base64, as image/png.
    ASSERT_EQ(SC_User_SetImageFromData(me(), "something else", 14, "image/jpeg"), SC_OK);
    ASSERT_TRUE(callbacks(1));
    ASSERT_EQ(completion.statuses[0], SC_OK);
    json image = lastMessage(gameUsers() + myId(), "PUT")["data"]["user"]["image"];
    EXPECT_EQ(image, (json{{"source", "social"}, {"mime_type", "image/png"}, {"data", "YWJj"}}));
}

TEST_F(UsersTest, ContextLoadUpdateAndConflict) {
    signIn();
    ASSERT_EQ(SC_UserController_RequestUserContext(users), SC_OK);
    // The context is absent while the request runs, so code that uses it has to wait for the
    // callback.
    EXPECT_EQ(SC_User_GetContext(me()), nullptr);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    ASSERT_NE(SC_User_GetContext(me()), nullptr);
    // A player who has stored nothing gets an empty context with version 0 and not a null one.
    EXPECT_EQ(SC_User_GetContextVersion(me()), 0);

    SC_String* date = nullptr;
    SC_String_New(&date, "2026-12-18T20:00:00+0000");
    // Changes the context in place; there is no call that sets it again before the upload.
    SC_Context_Put(SC_User_GetContext(me()), "last_payout_date", date);
    SC_String_Release(date);
    ASSERT_EQ(SC_UserController_UpdateUserContext(users), SC_OK);
    EXPECT_EQ(SC_User_GetContext(me()), nullptr); // while it runs
    ASSERT_TRUE(callbacks(3));
    ASSERT_EQ(completion.statuses[2], SC_OK);
    // The upload names the version it was based on, here 0, and a success moves the local version
    // to 1.
    EXPECT_EQ(SC_User_GetContextVersion(me()), 1);
    json sent = lastMessage(gameUsers() + myId() + "/context", "POST")["data"];
    EXPECT_EQ(sent, (json{{"version", 0}, {"context", {{"last_payout_date", "2026-12-18T20:00:00+0000"}}}}));

    // Someone else wrote in between: the service's version and context win, ours is kept aside.
    std::string uid = myId();
    emulator->withState([&](ruvu::service::ServiceState& s) {
        // Raises the stored version to 5 behind the client's back. The client still holds 1, so
        // its next upload is out of date.
        s.family("contexts")[uid] = json{{"version", 5}, {"context", {{"last_payout_date", "later"}}}};
    });
    SC_String* mine = nullptr;
    SC_String_New(&mine, "mine");
    SC_Context_Put(SC_User_GetContext(me()), "last_payout_date", mine);
    SC_String_Release(mine);
    ASSERT_EQ(SC_UserController_UpdateUserContext(users), SC_OK);
    ASSERT_TRUE(callbacks(4));
    EXPECT_EQ(completion.statuses[3], SC_CONTEXT_CONFLICT);
    // After a conflict the user already holds the service's version and context, so a caller can
    // merge its own values from the outdated context and upload again without loading first.
    EXPECT_EQ(SC_User_GetContextVersion(me()), 5);
    SC_String* value = nullptr;
    ASSERT_EQ(SC_Context_Get(SC_User_GetContext(me()), "last_payout_date", &value), SC_OK);
    EXPECT_EQ(text(value), "later");
    ASSERT_NE(SC_User_GetOutdatedContext(me()), nullptr);
    ASSERT_EQ(SC_Context_Get(SC_User_GetOutdatedContext(me()), "last_payout_date", &value), SC_OK);
    EXPECT_EQ(text(value), "mine");
}

// A failed upload used to leave the player without the date the game had just put there.
TEST_F(UsersTest, FailedContextUploadKeepsTheLocalContext) {
    signIn();
    ASSERT_EQ(SC_UserController_RequestUserContext(users), SC_OK);
    ASSERT_TRUE(callbacks(2));
    SC_String* date = nullptr;
    SC_String_New(&date, "kept");
    SC_Context_Put(SC_User_GetContext(me()), "last_payout_date", date);
    SC_String_Release(date);
    // Makes the service answer this upload with HTTP status 503.
    emulator->addScript(scmodel::script(gameUsers() + myId() + "/context", "POST", 503));
    ASSERT_EQ(SC_UserController_UpdateUserContext(users), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_EQ(completion.statuses[2], SC_HTTP_ERROR);
    // The context was taken away while the upload ran, so it has to be put back on failure with
    // the new value in it. The version stays 0, so a second try is based on the same state.
    ASSERT_NE(SC_User_GetContext(me()), nullptr);
    SC_String* value = nullptr;
    ASSERT_EQ(SC_Context_Get(SC_User_GetContext(me()), "last_payout_date", &value), SC_OK);
    EXPECT_EQ(text(value), "kept");
    EXPECT_EQ(SC_User_GetContextVersion(me()), 0);

    // Without a context there is nothing to send.
    SC_User_ResetContext(me());
    // Empties the record, so the check below sees only what the next call sends.
    emulator->clearRequests();
    // The refusal is the return value itself. Nothing is sent and no callback follows, so a caller
    // must not wait for one; the short run gives either the time to appear.
    EXPECT_EQ(SC_UserController_UpdateUserContext(users), SC_INVALID_STATE);
    runFor(50);
    EXPECT_TRUE(emulator->requests().empty());
    EXPECT_EQ(completion.statuses.size(), 3u);
}

TEST_F(UsersTest, BuddiesAddListRemove) {
    signIn();
    // Without a user of its own the player would become their own buddy.
    EXPECT_EQ(SC_UserController_AddAsBuddy(users), SC_INVALID_ARGUMENT);
    // Naming the player outright is refused just like leaving the user unset.
    SC_UserController_SetUser(users, me());
    EXPECT_EQ(SC_UserController_AddAsBuddy(users), SC_INVALID_ARGUMENT);

    SC_User* bea = nullptr;
    ASSERT_EQ(SC_User_New(&bea), SC_OK);
    // Only the identifier is filled in, so the login seen after the reply must have come from the
    // service.
    SC_User_SetIdentifier(bea, "o2");
    SC_UserController_SetUser(users, bea);
    ASSERT_EQ(SC_UserController_AddAsBuddy(users), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    EXPECT_EQ(text(SC_User_GetLogin(bea)), "bea"); // the reply is read into the buddy
    // The channel carries the player's identifier, taken from the session because me() now returns
    // the buddy. The buddy appears in the data alone.
    EXPECT_EQ(lastMessage("/service/users/" + text(SC_User_GetIdentifier(SC_Session_GetUser(SC_Client_GetSession(client)))) + "/buddies", "POST")["data"],
              (json{{"buddyhood", {{"buddy_id", "o2"}}}}));

    // Back to the player, since the list requested is that of the controller's user.
    SC_UserController_SetUser(users, nullptr);
    ASSERT_EQ(SC_UserController_RequestBuddies(users), SC_OK);
    ASSERT_TRUE(callbacks(3));
    ASSERT_EQ(completion.statuses[2], SC_OK);
    SC_UserList* list = SC_User_GetBuddyUsers(me());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(SC_UserList_GetUsersCount(list), 1u);
    EXPECT_EQ(text(SC_User_GetLogin(SC_UserList_GetUser(list, 0))), "bea");

    // Removing works like adding: the controller's user is the buddy, not the owner of the list.
    SC_UserController_SetUser(users, bea);
    ASSERT_EQ(SC_UserController_RemoveAsBuddy(users), SC_OK);
    ASSERT_TRUE(callbacks(4));
    EXPECT_EQ(completion.statuses[3], SC_OK);
    SC_UserController_SetUser(users, nullptr);
    ASSERT_EQ(SC_UserController_RequestBuddies(users), SC_OK);
    ASSERT_TRUE(callbacks(5));
    // The list is read again and is now empty but not null.
    EXPECT_EQ(SC_UserList_GetUsersCount(SC_User_GetBuddyUsers(me())), 0u);
    // Gives up the test's own reference, after the controller has gone back to the player.
    SC_User_Release(bea);
}

TEST_F(UsersTest, OtherUsersAndTheirDetail) {
    signIn();
    EXPECT_EQ(SC_UserController_RequestUserWithIdentifier(users, nullptr), SC_INVALID_ARGUMENT);
    // The identifier becomes part of the channel, where a slash would lead to another resource:
    // "o1/context" would name the context of o1. Such identifiers are refused before anything is
    // sent.
    EXPECT_EQ(SC_UserController_RequestUserWithIdentifier(users, "../o1"), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UserController_RequestUserWithIdentifier(users, "o1/context"), SC_INVALID_ARGUMENT);
    ASSERT_EQ(SC_UserController_RequestUserWithIdentifier(users, "o1"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    // The request has made the fetched user the controller's user, so the detail request that
    // follows is about o1.
    SC_User* o1 = SC_UserController_GetUser(users);
    EXPECT_EQ(text(SC_User_GetLogin(o1)), "taken");
    EXPECT_FALSE(lastMessage(gameUsers() + "o1", "GET").contains("data"));

    ASSERT_EQ(SC_UserController_RequestUserDetail(users), SC_OK);
    ASSERT_TRUE(callbacks(3));
    ASSERT_EQ(completion.statuses[2], SC_OK);
    // The detail is read into the same object, so the pointer taken before the request shows the
    // new figures.
    EXPECT_DOUBLE_EQ(SC_UserDetails_GetWinningProbability(SC_User_GetDetail(o1)), 0.5);
    // Taken from the session and not with myId(), which would now give "o1".
    std::string mine = text(SC_User_GetIdentifier(SC_Session_GetUser(SC_Client_GetSession(client))));
    EXPECT_EQ(lastMessage(gameUsers() + "o1/detail", "GET")["data"], (json{{"reference_user_id", mine}}));

    // The player's own detail has no reference user and so no data.
    SC_UserController_SetUser(users, nullptr);
    ASSERT_EQ(SC_UserController_RequestUserDetail(users), SC_OK);
    ASSERT_TRUE(callbacks(4));
    EXPECT_FALSE(lastMessage(gameUsers() + mine + "/detail", "GET").contains("data"));

    // An unknown user.
    ASSERT_EQ(SC_UserController_RequestUserWithIdentifier(users, "nobody"), SC_OK);
    ASSERT_TRUE(callbacks(5));
    // The request itself is accepted; that the user does not exist is known only from the reply,
    // and so comes through the callback.
    EXPECT_EQ(completion.statuses[4], SC_UNEXPECTED_STATUS);
}

TEST_F(UsersTest, BadRepliesAndCancellation) {
    signIn();
    const std::string channel = gameUsers() + myId();
    // Builds a script that lets the service answer a profile request as usual and then changes the
    // reply, so each case differs from a good reply in a single member.
    auto edited = [&](std::function<void(json&)> edit) {
        auto s = scmodel::script(channel, "GET");
        s.edit = std::move(edit);
        return s;
    };
    emulator->addScript(edited([](json& reply) { reply[0]["data"]["user"]["state"] = "frozen"; }));
    ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
    ASSERT_TRUE(callbacks(2));
    // A reply that the user's parser refuses reaches the caller as SC_INVALID_RESPONSE, whatever
    // in it was wrong.
    EXPECT_EQ(completion.statuses[1], SC_INVALID_RESPONSE);
    emulator->addScript(edited([](json& reply) { reply[0]["data"]["user"]["login"] = nullptr; }));
    ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_EQ(completion.statuses[2], SC_INVALID_RESPONSE);

    auto stall = scmodel::script(channel, "GET");
    stall.stall = true;
    emulator->addScript(stall);
    ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
    // Waits until the service is holding the request. Cancelling earlier could stop it before it
    // was sent, and the case of a reply on its way would go untested.
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() > 0; }));
    EXPECT_EQ(SC_UserController_Cancel(users), SC_OK);
    // Now the late reply can arrive. The loop runs on for a while and the count must stay at 3.
    emulator->releaseStalls();
    runFor(300);
    EXPECT_EQ(completion.statuses.size(), 3u);

    // Releasing the controller while a request runs: no callback either.
    auto stall2 = scmodel::script(channel, "GET");
    stall2.stall = true;
    emulator->addScript(stall2);
    ASSERT_EQ(SC_UserController_RequestUser(users), SC_OK);
    ASSERT_TRUE(runUntil([&] { return emulator->stalledCount() > 0; }));
    SC_UserController_Release(users);
    // TearDown releases whatever this points to, so it is cleared to avoid a second release.
    users = nullptr;
    emulator->releaseStalls();
    runFor(300);
    EXPECT_EQ(completion.statuses.size(), 3u);
}

} // namespace

// ---- User search ---------------------------------------------------------------------------------

#include "model_test_support.h"
#include "sc_game.h"
#include "sc_users_controller.h"

namespace {

using ruvu::service::Script;
using scmodel::Ref;

// Adds a search controller and four players whose logins share beginnings: three start with "an",
// two of those with "ann". Together with "taken" and "bea" from signIn, that makes six players
// besides the session's own.
class UserSearchTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        if (!client) return;
        ASSERT_EQ(SC_Client_CreateUsersController(client, &search, scmodel::onComplete, &completion), SC_OK);
        signIn();
        emulator->withState([](ruvu::service::ServiceState& s) {
            for (const char* login : {"anna", "annabel", "anton", "bob"})
                s.users[std::string("s-") + login] = json{{"id", std::string("s-") + login}, {"login", login}, {"state", "active"}};
        });
    }
    // Releases the search and then leaves the user controller to the base class, which would
    // otherwise not be released.
    void releaseControllers() override {
        SC_UsersController_Release(search);
        UsersTest::releaseControllers();
    }
    // Collects the logins in the order of the list. No list and an empty list both give an empty
    // result, so tests that care about the difference look at the list itself as well.
    std::vector<std::string> found() {
        std::vector<std::string> out;
        SC_UserList* list = SC_UsersController_GetUsers(search);
        for (unsigned i = 0; list && i < SC_UserList_GetUsersCount(list); ++i)
            out.push_back(text(SC_User_GetLogin(SC_UserList_GetUser(list, i))));
        return out;
    }
    SC_UsersController* search = nullptr;
};

TEST_F(UserSearchTest, ByLoginPrefixOrExactGloballyOrInTheGame) {
    // By default the search matches beginnings: "ann" finds anna and annabel but not anton.
    ASSERT_EQ(SC_UsersController_SearchByLogin(search, "ann"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    EXPECT_EQ(found(), (std::vector<std::string>{"anna", "annabel"}));
    EXPECT_FALSE(SC_UsersController_IsOverLimit(search));
    EXPECT_EQ(SC_UsersController_GetUsersCount(search), 2);
    json data = lastMessage("/service/users", "GET")["data"];
    // The whole message is compared, so this also fixes the default limit of 25 and the absence of
    // an offset on the first page.
    EXPECT_EQ(data, (json{{"search_list",
                           {{"name", "UserLoginSearch"},
                            {"definition", {{"search", {{"order_by", "login"}, {"order_as", "ASC"},
                                                        {"conditions", {{"login_begins_with", "ann"}}}}}}}}},
                          {"limit", 25}}));

    // Here 1 asks for the exact login, written as a plain "login". This is not the numbering of
    // the spec's conditions, where 1 would give "login_like".
    ASSERT_EQ(SC_UsersController_SetLoginSearchOperator(search, 1), SC_OK);
    // A search that is not global goes to the game's own channel and gains a condition with the
    // game's identifier.
    ASSERT_EQ(SC_UsersController_SetSearchesGlobal(search, SC_FALSE), SC_OK);
    ASSERT_EQ(SC_UsersController_SearchByLogin(search, "anna"), SC_OK);
    ASSERT_TRUE(callbacks(3));
    EXPECT_EQ(found(), (std::vector<std::string>{"anna"}));
    json conditions = lastMessage(std::string("/service/games/") + kGameId + "/users", "GET")["data"]["search_list"]
                          ["definition"]["search"]["conditions"];
    EXPECT_EQ(conditions, (json{{"login", "anna"}, {"skills_game_id_equals", kGameId}}));
}

TEST_F(UserSearchTest, OverTheLimitOnlyTheNumberAndPagingMovesOn) {
    ASSERT_EQ(SC_UsersController_SetSearchLimit(search, 2), SC_OK);
    // Zero is refused and the limit stays at 2, as the offset further down confirms.
    EXPECT_EQ(SC_UsersController_SetSearchLimit(search, 0), SC_INVALID_ARGUMENT);
    // Three logins begin with "a", one more than the limit. The service then reports only the
    // number, so there is a count of 3 without a list.
    ASSERT_EQ(SC_UsersController_SearchByLogin(search, "a"), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    EXPECT_EQ(SC_UsersController_GetUsers(search), nullptr);
    EXPECT_EQ(SC_UsersController_GetUsersCount(search), 3);
    EXPECT_TRUE(SC_UsersController_IsOverLimit(search));

    ASSERT_EQ(SC_UsersController_SearchByLogin(search, "nobody"), SC_OK);
    ASSERT_TRUE(callbacks(3));
    // Nothing found is a different outcome from too many found: the list exists and is empty, and
    // the search is not over its limit.
    ASSERT_NE(SC_UsersController_GetUsers(search), nullptr);
    EXPECT_EQ(SC_UsersController_GetUsersCount(search), 0);
    EXPECT_FALSE(SC_UsersController_IsOverLimit(search));

    // The searches set no page length: the next range moves by the search limit.
    ASSERT_EQ(SC_UsersController_LoadNextRange(search), SC_OK);
    ASSERT_TRUE(callbacks(4));
    // One step of the limit 2 from the start gives offset 2, even though the last search found
    // nobody. Going back returns to 0, and an offset of 0 is left out of the message.
    EXPECT_EQ(lastMessage("/service/users", "GET")["data"]["offset"], 2);
    ASSERT_EQ(SC_UsersController_LoadPrevRange(search), SC_OK);
    ASSERT_TRUE(callbacks(5));
    EXPECT_FALSE(lastMessage("/service/users", "GET")["data"].contains("offset"));
}

// A user's buddies who play a game: the user's own channel with the game, the buddies the reply
// carries as the found users.
TEST_F(UserSearchTest, BuddiesPlayingTheGame) {
    emulator->withState([&](ruvu::service::ServiceState& s) {
        // Stored as bob before anna, against the alphabet, so the check below shows that the
        // service's order is kept.
        s.family("buddies")[myId()] = json::array({"s-bob", "s-anna"});
        s.family("buddies")["s-anna"] = json::array({"s-anton"});
    });
    SC_Game* game = SC_Client_GetGame(client);
    ASSERT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, me(), game), SC_OK);
    // Taken after the request but before the loop runs, so the new completion is not in it yet.
    // After signing in it is 1, and the reply makes 2.
    size_t n = completion.statuses.size();
    ASSERT_TRUE(callbacks(n + 1));
    ASSERT_EQ(completion.statuses.back(), SC_OK);
    EXPECT_EQ(found(), (std::vector<std::string>{"bob", "anna"}));
    EXPECT_FALSE(SC_UsersController_IsOverLimit(search));
    json sent = lastMessage("/service/users/" + myId() + "/games/" + kGameId + "/buddies", "GET")["data"];
    EXPECT_EQ(sent["search_list"]["name"], "UserGameBuddiesSearch");
    EXPECT_EQ(sent["limit"], 25);
    EXPECT_FALSE(sent.contains("offset"));

    // Paging repeats the same search one page on.
    ASSERT_EQ(SC_UsersController_LoadNextRange(search), SC_OK);
    ASSERT_TRUE(callbacks(n + 2));
    EXPECT_EQ(completion.statuses.back(), SC_OK);
    // The second page starts at 25, the default limit.
    EXPECT_EQ(lastMessage("/service/users/" + myId() + "/games/" + kGameId + "/buddies", "GET")["data"]["offset"], 25);
    // Counts the paging request, so that the offsets from n below go on from there: n is now 2 and
    // the next reply makes 4.
    n += 1;

    // Another player's buddies; a player without any.
    Ref<SC_User> anna;
    ASSERT_EQ(SC_User_New(anna.out()), SC_OK);
    SC_User_SetIdentifier(anna, "s-anna");
    ASSERT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, anna, game), SC_OK);
    ASSERT_TRUE(callbacks(n + 2));
    EXPECT_EQ(found(), std::vector<std::string>{"anton"});
    // Uses the same user object under another identifier. No buddies were stored for "s-bob", so
    // the answer is an empty list.
    SC_User_SetIdentifier(anna, "s-bob");
    ASSERT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, anna, game), SC_OK);
    ASSERT_TRUE(callbacks(n + 3));
    // Needed beside the comparison, because found() would give the same empty result for a null
    // list.
    ASSERT_NE(SC_UsersController_GetUsers(search), nullptr);
    EXPECT_EQ(found(), std::vector<std::string>{});

    // Replies in another form fail and leave no list.
    struct Case {
        // Each form is valid JSON but not the object with the buddies that is expected: an array,
        // an object without any member, and an object with a different one.
        const char* what;
        json data;
    } cases[] = {{"a list", json::array()}, {"no member", json::object()}, {"another key", {{"users", 1}}}};
    for (const Case& c : cases) {
        Script script;
        script.channel = ".*/games/.*/buddies";
        json data = c.data;
        // The data is captured by value, because the script runs only once the request reaches the
        // service and should not depend on the loop's variables.
        script.edit = [data](json& reply) { reply[0]["data"] = data; };
        emulator->addScript(script);
        size_t before = completion.statuses.size();
        ASSERT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, me(), game), SC_OK) << c.what;
        ASSERT_TRUE(callbacks(before + 1)) << c.what;
        EXPECT_EQ(completion.statuses.back(), SC_INVALID_RESPONSE) << c.what;
        // The users found by the search before must be gone, so a failure cannot be mistaken for
        // its result.
        EXPECT_EQ(SC_UsersController_GetUsers(search), nullptr) << c.what;
    }
    EXPECT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, nullptr, game), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UsersController_RequestBuddiesPlayingGame(search, me(), nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UsersController_RequestBuddiesPlayingGame(nullptr, me(), game), SC_INVALID_ARGUMENT);
}

TEST_F(UserSearchTest, ArgumentsAndBadReplies) {
    // No search has been made yet, so there is nothing whose next page could be loaded.
    EXPECT_EQ(SC_UsersController_LoadNextRange(search), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UsersController_SearchByLogin(search, nullptr), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UsersController_SearchByEmail(search, nullptr), SC_INVALID_ARGUMENT);
    // The networks are numbered 0 to 2, so 3 is the first number outside them.
    EXPECT_EQ(SC_UsersController_SearchBySocialProvider(search, 3), SC_INVALID_ARGUMENT);
    EXPECT_EQ(SC_UsersController_SearchByLocalAddressBook(search), SC_NOT_SUPPORTED);

    ASSERT_EQ(SC_UsersController_RequestRecommendedBuddies(search), SC_OK);
    ASSERT_TRUE(callbacks(2));
    ASSERT_EQ(completion.statuses[1], SC_OK);
    // The six are "taken" and "bea" from signIn and the four added by this fixture.
    EXPECT_EQ(found().size(), 6u); // everyone but the player
    // A search without conditions leaves the member out instead of sending an empty object.
    EXPECT_EQ(lastMessage("/service/users", "GET")["data"]["search_list"]["definition"]["search"].count("conditions"), 0u);

    struct Case {
        const char* name;
        // Each edit spoils a different layer of the reply: the count, the outer object, the
        // wrapper around a user, the user itself and the status beside the data.
        std::function<void(json&)> edit;
        SC_Error_t expected;
    } cases[] = {
        {"count as text", [](json& r) { r[0]["data"] = json{{"users_count", "3"}}; }, SC_INVALID_RESPONSE},
        {"empty object", [](json& r) { r[0]["data"] = json::object(); }, SC_INVALID_RESPONSE},
        {"wrapper key", [](json& r) { r[0]["data"] = json::array({json{{"person", json::object()}}}); }, SC_INVALID_RESPONSE},
        {"user without id", [](json& r) { r[0]["data"] = json::array({json{{"user", {{"login", "x"}}}}}); }, SC_INVALID_RESPONSE},
        {"status", [](json& r) { r[0]["ext"]["status"] = "404"; }, SC_UNEXPECTED_STATUS},
    };
    // Signing in and the recommended buddies have already completed.
    size_t n = 2;
    for (Case& c : cases) {
        auto s = scmodel::script("/service/users", "GET");
        s.edit = c.edit;
        emulator->addScript(s);
        ASSERT_EQ(SC_UsersController_SearchByEmail(search, "t@x.org"), SC_OK) << c.name;
        ASSERT_TRUE(callbacks(++n)) << c.name;
        EXPECT_EQ(completion.statuses.back(), c.expected) << c.name;
        // The six users of the earlier search must not remain after a failure, and neither must
        // their number.
        EXPECT_EQ(SC_UsersController_GetUsers(search), nullptr) << c.name;
        EXPECT_EQ(SC_UsersController_GetUsersCount(search), 0) << c.name;
    }
    // The same search without a new script succeeds, which shows that each script served one
    // request and that earlier failures leave the controller usable.
    ASSERT_EQ(SC_UsersController_SearchByEmail(search, "t@x.org"), SC_OK);
    ASSERT_TRUE(callbacks(++n));
    EXPECT_EQ(found(), std::vector<std::string>{"taken"});
}

} // namespace
