// The application: the program derives its delegate from it and calls run().
//
// run(): starts the platform services, calls initInstance() and applicationDidFinishLaunching();
// when either returns false it logs and returns 1 without entering the loop. Otherwise it loops
// until the director ends (the last scene popped or the window closed): each pass takes platform
// events (1 ms wait) for the view's event handler, then the view's own input, and then frames:
// the loop is paced to the director's animation interval whatever the display's refresh rate.
// Real time piles up (at most 0.1 s a pass); each whole interval of it is a step with dt equal to
// the interval, and when more than one step is due the extra ones run without drawing (a vsynced
// present on a 50 Hz screen). The first frame, and the first one after resume, come at once with
// dt 0. While the director is paused nothing ticks and a frame is drawn at most every 250 ms.
// Returns 0.
#pragma once

#include <functional>

namespace cocos2d {

class CCApplication {
public:
    CCApplication();
    virtual ~CCApplication();

    virtual bool initInstance() = 0;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The application made last (null when none lives).
    static CCApplication* sharedApplication();

    int run();
    // One pass of the loop, waiting at most waitMs for the first platform event. Returns false
    // once the director has ended.
    bool runOnePass(int waitMs);
    void setAnimationInterval(double interval);
    // The loop's clock in seconds (tests install their own; null restores the steady clock).
    static void setClock(std::function<double()> clock);

protected:
    double m_dLastFrame;
    bool m_bHaveLastFrame;
    double m_dBacklog;  // real time not yet stepped, in seconds
};

}  // namespace cocos2d
