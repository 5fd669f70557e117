// The parts of the challenge completer that read the held challenge and the signed-in player.
#include <cstring>

#include "DataController.h"
#include "IChallengeCompleter.h"
#include "OnlineService.h"
#include "sc_challenge.h"
#include "sc_user.h"

IChallengeCompleter::~IChallengeCompleter() {
    // Clears the registration only when it points here, so destroying an older completer leaves a
    // newer one in place.
    if (DataController::getChallengeCompleter() == this) DataController::setChallengeCompleter(nullptr);
}

SC_User* IChallengeCompleter::getContestant() { return challenge ? SC_Challenge_GetContestant(challenge) : nullptr; }

SC_User* IChallengeCompleter::getContender() { return challenge ? SC_Challenge_GetContender(challenge) : nullptr; }

bool IChallengeCompleter::isPlayerContender() {
    if (!challenge) return true;
    return sameUser(getContender(), OnlineService::current()->getUser());
}

// Two separate objects can describe one player, so identifiers are compared by content. A missing
// or empty identifier matches nothing: two users without one count as different unless they are
// the same object.
bool IChallengeCompleter::sameUser(SC_User* a, SC_User* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    SC_String* idA = SC_User_GetIdentifier(a);
    SC_String* idB = SC_User_GetIdentifier(b);
    const char* ia = idA ? SC_String_GetData(idA) : nullptr;
    const char* ib = idB ? SC_String_GetData(idB) : nullptr;
    return ia && ib && *ia && strcmp(ia, ib) == 0;
}
