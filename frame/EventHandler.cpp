/*
 * Passes platform events to the current online service and checks the network for the online
 * buttons, through one shared object.
 */
#include "EventHandler.h"

#include "CCDirector.h"
#include "NotificationNode.h"
#include "OnlineService.h"
#include "netstatus.h"

using namespace cocos2d;

namespace {
EventHandler* s_sharedState = nullptr;
}

// Created on the first call, without a lock; later calls return the same object.
EventHandler* EventHandler::instance() {
    if (!s_sharedState) s_sharedState = new EventHandler();
    return s_sharedState;
}

EventHandler::EventHandler() {}
EventHandler::~EventHandler() {}

bool EventHandler::HandleBPSEvent(bps_event_t* event) {
    return OnlineService::current()->HandleBPSEvent(event);
}

bool EventHandler::verifyNetworkAvailable() {
    // Starts as "no network", so a query that fails counts as no connection.
    bool available = false;
    netstatus_get_availability(&available);
    if (!available) {
        // If the notification node is absent or of another type the cast gives null: the banner is
        // skipped, but the answer stays false.
        NotificationNode* banners = dynamic_cast<NotificationNode*>(CCDirector::sharedDirector()->getNotificationNode());
        if (banners) banners->addGenericNotification("You do not currently have a network connection.");
        return false;
    }
    return true;
}
