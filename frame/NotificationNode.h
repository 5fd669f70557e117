// Application-wide queue of sliding banners, drawn by the director above every scene. Each banner
// slides up from below the bottom edge in 0.8 s, stays 1 s and slides away in 0.75 s; queued
// banners follow one another without a gap. Scene changes do not touch it.
#pragma once

#include "CCArray.h"
#include "CCNode.h"

class NotificationNode : public cocos2d::CCNode {
public:
    NotificationNode();
    ~NotificationNode() override;

    bool init() override;

    void addGenericNotification(const char* text);
    void addGolfBuxNotification(const char* text);
    void addAchievementNotification(int award);
    void addNotification(cocos2d::CCNode* banner);

    void startNext();
    void showDone();
    void removeCurrentNotification();

    // Draws the current banner only.
    void visit() override;

    cocos2d::CCNode* getCurrentNotification() const { return current; }
    unsigned int getQueuedCount() const { return queue ? queue->count() : 0; }

private:
    cocos2d::CCArray* queue;   // retains its banners
    cocos2d::CCNode* current;  // retained; null when no banner is on screen
};
