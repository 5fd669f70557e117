/*
 * Picks the service in use and provides the awards' local fallback: a banner for the player and a
 * mark in the user defaults that later queries read.
 */
#include "OnlineService.h"

#include "CCDirector.h"
#include "CCUserDefault.h"
#include "NotificationNode.h"

using namespace cocos2d;

namespace {
OnlineService offline;
OnlineService* (*finder)() = nullptr;
}  // namespace

OnlineService* OnlineService::current() {
    OnlineService* service = finder ? finder() : nullptr;
    // Falls back to the static object also when the finder returns null, so callers get a usable
    // service; they must not delete it.
    return service ? service : &offline;
}

void OnlineService::install(OnlineService* (*find)()) { finder = find; }

void OnlineService::unlockAchievement(int award) {
    showAwardBanner(award);
    setLocalMark(award);
}

// Award 7 gives "Ach7"; changing the format would lose sight of marks already stored.
std::string OnlineService::localMarkKey(int award) { return "Ach" + std::to_string(award); }

bool OnlineService::hasLocalMark(int award) {
    return CCUserDefault::sharedUserDefault()->getBoolForKey(localMarkKey(award).c_str(), false);
}

void OnlineService::setLocalMark(int award) {
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    store->setBoolForKey(localMarkKey(award).c_str(), true);
    store->flush();
}

void OnlineService::showAwardBanner(int award) {
    if (NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode()))
        banners->addAchievementNotification(award);
}
