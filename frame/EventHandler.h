// The game's hook into the platform-event loop, and the network check of the online buttons.
#pragma once

#include "CCEGLView.h"

struct bps_event_t;

class EventHandler : public cocos2d::CCEGLView::EventHandler {
public:
    static EventHandler* instance();

    // Hands the event to the service bridge; true when it was consumed there, so the view does
    // not handle it. The first event creates the bridge.
    bool HandleBPSEvent(bps_event_t* event) override;

    // Asks the platform whether a network is available. Without one (or when the platform cannot
    // tell) it queues the banner "You do not currently have a network connection." and answers
    // false.
    bool verifyNetworkAvailable();

    ~EventHandler() override;

private:
    EventHandler();
};
