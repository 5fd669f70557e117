#include "AchievementInterface.h"

#include <algorithm>
#include <string>

#include "CCDirector.h"
#include "CCUserDefault.h"
#include "NotificationNode.h"
#include "SocialObserver.h"

using namespace cocos2d;

namespace {
AchievementInterface* s_sharedState = nullptr;

std::string markKey(int award) { return "Ach" + std::to_string(award); }
}  // namespace

AchievementInterface* AchievementInterface::instance() {
    if (!s_sharedState) s_sharedState = new AchievementInterface();
    return s_sharedState;
}

AchievementInterface::AchievementInterface() : enabled(false) {
    // A refusal stored by an earlier run keeps the service off for this run.
    if (CCUserDefault::sharedUserDefault()->getBoolForKey("RejectedSocial", false)) return;
    // Without a refusal the service client is created here. The client library is not part of
    // the game yet, so the bridge stays off and stores nothing about it.
}

bool AchievementInterface::HandleBPSEvent(bps_event_t*) { return false; }

bool AchievementInterface::isAchievementUnlocked(int award) {
    return CCUserDefault::sharedUserDefault()->getBoolForKey(markKey(award).c_str(), false);
}

void AchievementInterface::unlockAchievement(int award) {
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addAchievementNotification(award);
    // Recorded locally in both states: an award held is never granted (and paid) twice.
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setBoolForKey(markKey(award).c_str(), true);
    store->flush();
}

void AchievementInterface::saveScore(int, int) {}

void AchievementInterface::syncAchievementsAndLeaderboards() {}

void AchievementInterface::addObserver(SocialObserver* observer) { observers.push_back(observer); }

void AchievementInterface::removeObserver(SocialObserver* observer) {
    auto it = std::find(observers.begin(), observers.end(), observer);
    if (it != observers.end()) observers.erase(it);
}
