// The parts of the challenge completer that read the held challenge and the signed-in player.
#include "AchievementInterface.h"
#include "DataController.h"
#include "IChallengeCompleter.h"
#include "SocialChallengeSummarySprite.h"
#include "sc_challenge.h"

IChallengeCompleter::~IChallengeCompleter() {
    if (DataController::getChallengeCompleter() == this) DataController::setChallengeCompleter(nullptr);
}

SC_User* IChallengeCompleter::getContestant() { return challenge ? SC_Challenge_GetContestant(challenge) : nullptr; }

SC_User* IChallengeCompleter::getContender() { return challenge ? SC_Challenge_GetContender(challenge) : nullptr; }

bool IChallengeCompleter::isPlayerContender() {
    if (!challenge) return true;
    return SocialChallengeSummarySprite::sameUser(getContender(), AchievementInterface::instance()->getUser());
}
