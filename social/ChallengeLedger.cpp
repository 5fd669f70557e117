/*
 * Keeps two lists as plain text in the user defaults and reads wagers out of challenge contexts. A
 * list is parsed into a vector, changed there and written back whole as one space-separated
 * string; nothing is cached between calls. The format holds because keepable refuses identifiers
 * containing a space or an equals sign before anything is written. New entries go to the end, so
 * the front is the oldest part and the one that trimming removes.
 */
#include "ChallengeLedger.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "CCLog.h"
#include "CCUserDefault.h"
#include "sc_challenge.h"
#include "sc_context.h"
#include "sc_object.h"

using namespace cocos2d;

namespace {

const char* kSettledKey = "SettledChallenges";  // identifiers separated by spaces, oldest first
const char* kUnsentKey = "UnsentChallengeScores";  // "identifier=result" entries separated by spaces
constexpr size_t kKeptUnsent = 50;

CCUserDefault* store() { return CCUserDefault::sharedUserDefault(); }

// Identifiers are kept as words of a text: printable, without the separators.
bool keepable(const std::string& id) {
    // The empty identifier is refused too, so the "" that idOf returns for an unusable one is
    // never reported as settled and never stored.
    if (id.empty() || id.size() > 128) return false;
    for (unsigned char c : id)
        if (c <= ' ' || c >= 0x7f || c == '=') return false;
    return true;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

// Replaces the whole stored list, so entries that unsentScores skipped as unreadable vanish with
// the next write.
void writeUnsent(const std::vector<ChallengeLedger::UnsentScore>& scores) {
    std::vector<std::string> items;
    for (const auto& s : scores) items.push_back(s.challengeId + "=" + std::to_string(s.result));
    store()->setStringForKey(kUnsentKey, joined(items));
    store()->flush();
}

}  // namespace

namespace ChallengeLedger {

int parseWager(const char* text) {
    if (!text) return 0;
    const char* p = text;
    long long value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping at the eighth digit also keeps value far from overflow on a long run of digits.
        // Seven digits, as in 1000000, still reach the range check below.
        if (++digits > 7) return 0;  // above a million whatever follows
    }
    if (digits == 0) return 0;
    if (*p == 'l') ++p;  // the letter the game writes after the digits
    // "5000l" ends here and counts as 5000, while "5000ll" or "5000 x" leaves something over and
    // gives 0.
    if (*p != '\0') return 0;
    return value >= 1 && value <= kMaxWager ? static_cast<int>(value) : 0;
}

int wagerOf(SC_Challenge* challenge) {
    SC_Context* context = challenge ? SC_Challenge_GetContext(challenge) : nullptr;
    SC_String* text = nullptr;
    if (!context || SC_Context_Get(context, "wager", &text) != SC_OK || !text) return 0;
    return parseWager(SC_String_GetData(text));
}

std::string idOf(SC_Challenge* challenge) {
    SC_String* id = challenge ? SC_Challenge_GetIdentifier(challenge) : nullptr;
    const char* text = id ? SC_String_GetData(id) : nullptr;
    std::string out = text ? text : "";
    return keepable(out) ? out : std::string();
}

bool isSettled(const std::string& id) {
    if (!keepable(id)) return false;
    std::vector<std::string> settled = words(store()->getStringForKey(kSettledKey, ""));
    return std::find(settled.begin(), settled.end(), id) != settled.end();
}

bool markSettled(const std::string& id) {
    if (!keepable(id)) {
        CCLog("ChallengeLedger: a challenge without a usable identifier is not recorded");
        return false;
    }
    std::vector<std::string> settled = words(store()->getStringForKey(kSettledKey, ""));
    if (std::find(settled.begin(), settled.end(), id) == settled.end()) settled.push_back(id);
    // With 301 entries this erases just the first. An identifier dropped here is no longer known
    // to isSettled.
    if (settled.size() > kKeptSettlements) settled.erase(settled.begin(), settled.end() - kKeptSettlements);
    store()->setStringForKey(kSettledKey, joined(settled));
    store()->flush();
    return true;
}

std::vector<UnsentScore> unsentScores() {
    std::vector<UnsentScore> out;
    for (const std::string& w : words(store()->getStringForKey(kUnsentKey, ""))) {
        // "abc=120" splits into "abc" and 120. Entries without an equals sign, or with nothing
        // before it, are skipped.
        size_t eq = w.rfind('=');
        if (eq == std::string::npos || eq == 0) continue;
        char* end = nullptr;
        std::string number = w.substr(eq + 1);
        long result = std::strtol(number.c_str(), &end, 10);
        // The empty test is needed because strtol on an empty text also stops at the terminator,
        // which would let "abc=" pass as 0.
        if (number.empty() || *end != '\0') continue;
        out.push_back({w.substr(0, eq), result});
    }
    return out;
}

void keepUnsentScore(const std::string& id, long result) {
    if (!keepable(id)) return;
    std::vector<UnsentScore> scores = unsentScores();
    // The earlier entry goes first, so a challenge has one score here, and a replaced score moves
    // to the newest place, last in line for trimming.
    scores.erase(std::remove_if(scores.begin(), scores.end(), [&](const UnsentScore& s) { return s.challengeId == id; }),
                 scores.end());
    scores.push_back({id, result});
    if (scores.size() > kKeptUnsent) scores.erase(scores.begin(), scores.end() - kKeptUnsent);
    writeUnsent(scores);
}

void dropUnsentScore(const std::string& id) {
    std::vector<UnsentScore> scores = unsentScores();
    size_t before = scores.size();
    scores.erase(std::remove_if(scores.begin(), scores.end(), [&](const UnsentScore& s) { return s.challengeId == id; }),
                 scores.end());
    // The store is written and flushed only if an entry was really removed.
    if (scores.size() != before) writeUnsent(scores);
}

}  // namespace ChallengeLedger
