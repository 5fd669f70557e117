// What the game has done with the Ruvu Zir of challenges, kept in the user defaults so that it
// outlives a lost reply and a restart:
//  - the challenges whose money has been settled (the winner paid, the loser charged), by the
//    service's identifier, the most recent few hundred; a challenge is recorded (and the record
//    flushed) before its money moves, so no challenge is paid twice whatever order replies come in;
//  - the player's scores as contestant that the service has not confirmed (the submission failed,
//    timed out or lost its reply), with their challenge, to be sent again.
// The wager of a challenge is read here too: only a whole number from 1 to 1,000,000 (written
// with or without the trailing letter l) is a wager; any other text moves no money.
#pragma once

#include <string>
#include <vector>

struct SC_Challenge;

namespace ChallengeLedger {

constexpr int kMaxWager = 1000000;
constexpr size_t kKeptSettlements = 300;

// The wager of a "wager" text: 1 to kMaxWager, or 0 when the text is none of those.
int parseWager(const char* text);
// The wager of a challenge's context, 0 when it has none or an unreadable one.
int wagerOf(SC_Challenge* challenge);

// The challenge's identifier as the service sent it, "" when it has none the ledger can keep.
std::string idOf(SC_Challenge* challenge);

bool isSettled(const std::string& id);
// Records the challenge as settled and flushes the store; false (nothing recorded) for an id
// that cannot be kept.
bool markSettled(const std::string& id);

struct UnsentScore {
    std::string challengeId;
    long result;
};
std::vector<UnsentScore> unsentScores();
// Keeps (or replaces) the unconfirmed score of a challenge, flushed.
void keepUnsentScore(const std::string& id, long result);
void dropUnsentScore(const std::string& id);

}  // namespace ChallengeLedger
