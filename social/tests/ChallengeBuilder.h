// Challenges as the service's lists deliver them, made by hand for the challenge screens' tests.
#pragma once

#include <string>
#include <vector>

#include "sc_challenge.h"
#include "sc_context.h"
#include "sc_object.h"
#include "sc_score.h"
#include "sc_user.h"

namespace challengetest {

// Owns the users, challenges and the list it made.
class ChallengeBuilder {
public:
    // The null initializer of list runs before this body, so the pointer filled in here is the one
    // that stays. Tests hand it to screens directly.
    ChallengeBuilder() { SC_ChallengeList_New(&list, 4, 4); }
    ~ChallengeBuilder() {
        // These releases give up the builder's own references, so a pointer from user() or add()
        // is borrowed: it is good while the builder lives, and a holder that outlasts the builder
        // needs a reference of its own.
        for (SC_Challenge* c : challenges) SC_Challenge_Release(c);
        for (SC_Score* s : scores) SC_Score_Release(s);
        for (SC_User* u : users) SC_User_Release(u);
        SC_ChallengeList_Release(list);
    }
    // A copy would hold the same raw pointers, and both destructors would then release references
    // that were taken once.
    ChallengeBuilder(const ChallengeBuilder&) = delete;
    ChallengeBuilder& operator=(const ChallengeBuilder&) = delete;

    SC_User* user(const std::string& login, const std::string& id = "") {
        SC_User* u = nullptr;
        SC_User_New(&u);
        // Without an id the login supplies it: user("me") gets id-me. Calling twice with one login
        // makes two objects that share an identifier.
        SC_User_SetIdentifier(u, (id.empty() ? "id-" + login : id).c_str());
        SC_User_SetLogin(u, login.c_str());
        users.push_back(u);
        return u;
    }

    struct Spec {
        int level = 1;
        SC_User* contender = nullptr;
        double contenderStrokes = 0;
        SC_User* contestant = nullptr;  // with a score only when complete
        double contestantStrokes = 0;
        SC_User* winner = nullptr;
        bool complete = false;
        const char* wager = nullptr;     // the context's "wager" text, none when null
        const char* createdAt = nullptr;
        const char* completedAt = nullptr;
    };

    // The challenge, appended to the list.
    SC_Challenge* add(const Spec& s) {
        SC_Challenge* c = nullptr;
        SC_Challenge_New(&c, nullptr);
        SC_Challenge_SetLevel(c, s.level);
        SC_Challenge_SetMode(c, 0);
        if (s.contender) {
            SC_Challenge_SetContender(c, s.contender);
            SC_Challenge_SetContenderScore(c, score(s.contender, s.contenderStrokes));
        }
        if (s.contestant) {
            SC_Challenge_SetContestant(c, s.contestant);
            // An unfinished challenge gets no contestant score, so contestantStrokes is ignored
            // unless complete is set.
            if (s.complete) SC_Challenge_SetContestantScore(c, score(s.contestant, s.contestantStrokes));
        }
        // State, winner and times are written straight to the fields; the winner's reference is
        // therefore taken by hand here.
        c->state = s.complete ? SC_CHALLENGE_STATE_COMPLETE : SC_CHALLENGE_STATE_OPEN;
        if (s.winner) c->winner = SC_User_Retain(s.winner);
        if (s.createdAt) SC_String_New(&c->createdAt, s.createdAt);
        if (s.completedAt) SC_String_New(&c->completedAt, s.completedAt);
        if (s.wager) {
            SC_Context* context = nullptr;
            SC_Context_New(&context);
            SC_String* text = nullptr;
            SC_String_New(&text, s.wager);
            SC_Context_Put(context, "wager", text);
            // Unlike users and scores, the text and its context are not tracked: each local
            // reference is dropped once the object has been passed on.
            SC_String_Release(text);
            SC_Challenge_SetContext(c, context);
            SC_Context_Release(context);
        }
        SC_ChallengeList_Append(list, c);
        challenges.push_back(c);
        return c;
    }

    SC_ChallengeList* list = nullptr;

private:
    SC_Score* score(SC_User* owner, double strokes) {
        SC_Score* s = nullptr;
        SC_Score_New(&s);
        SC_Score_SetUser(s, owner);
        SC_Score_SetResult(s, strokes);
        scores.push_back(s);
        return s;
    }

    std::vector<SC_User*> users;
    std::vector<SC_Score*> scores;
    std::vector<SC_Challenge*> challenges;
};

}  // namespace challengetest
