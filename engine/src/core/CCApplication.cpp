#include "CCApplication.h"

#include <chrono>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCLog.h"
#include "bps.h"

namespace cocos2d {

static CCApplication* s_sharedApplication = nullptr;

CCApplication::CCApplication() : m_dLastFrame(0), m_bHaveLastFrame(false), m_dBacklog(0) { s_sharedApplication = this; }

CCApplication::~CCApplication() {
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() { return s_sharedApplication; }

void CCApplication::setAnimationInterval(double interval) {
    CCDirector::sharedDirector()->setAnimationInterval(interval);
}

static std::function<double()>& clockHook() {
    static std::function<double()> hook;
    return hook;
}

void CCApplication::setClock(std::function<double()> clock) { clockHook() = std::move(clock); }

static double nowSeconds() {
    if (clockHook()) return clockHook()();
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

bool CCApplication::runOnePass(int waitMs) {
    CCDirector* director = CCDirector::sharedDirector();
    if (director->hasEnded()) return false;
    if (CCEGLView* view = CCEGLView::sharedOpenGLView()) {
        view->processEvents(waitMs);
    } else {
        bps_event_t* event = nullptr;
        bps_get_event(&event, waitMs);
    }
    if (director->hasEnded()) return false;
    const double now = nowSeconds();

    if (director->isPaused()) {
        // Nothing ticks; the screen is redrawn now and then. Time spent paused is not made up.
        m_dBacklog = 0;
        if (!m_bHaveLastFrame || now - m_dLastFrame > 0.25) {
            m_dLastFrame = now;
            m_bHaveLastFrame = true;
            director->drawScene(director->calculateDeltaTime(now));
        }
        return !director->hasEnded();
    }

    // The first frame, and the first after resume, come at once with dt 0.
    if (!m_bHaveLastFrame || director->isNextDeltaTimeZero()) {
        m_dLastFrame = now;
        m_bHaveLastFrame = true;
        m_dBacklog = 0;
        director->drawScene(director->calculateDeltaTime(now));
        return !director->hasEnded();
    }

    // Frames are paced to the animation interval, whatever the display does: real time piles up
    // (at most 0.1 s per pass), and every whole interval of it is one step of exactly that
    // interval. A present that waits for a slower screen leaves more than one interval behind;
    // the extra steps run without drawing, so timers and actions keep their real-time rate.
    double interval = director->getAnimationInterval();
    if (!(interval > 0)) interval = 1.0 / 60;
    m_dBacklog += director->calculateDeltaTime(now);
    const double slack = interval * 1e-3;
    if (m_dBacklog + slack < interval) return true;
    int steps = static_cast<int>((m_dBacklog + slack) / interval);
    const int maxSteps = static_cast<int>(0.1 / interval + 0.5) > 1 ? static_cast<int>(0.1 / interval + 0.5) : 1;
    if (steps > maxSteps) {
        steps = maxSteps;
        m_dBacklog = 0;  // a long stall is not made up
    } else {
        m_dBacklog -= steps * interval;
        if (m_dBacklog < 0) m_dBacklog = 0;
    }
    const ccTime dt = static_cast<ccTime>(interval);
    for (int i = 1; i < steps && !director->hasEnded(); ++i) director->stepWithoutDrawing(dt);
    m_dLastFrame = now;
    if (!director->hasEnded()) director->drawScene(dt);
    return !director->hasEnded();
}

int CCApplication::run() {
    bps_initialize();
    if (!initInstance() || !applicationDidFinishLaunching()) {
        CCLog("The application could not start");
        bps_shutdown();
        return 1;
    }
    while (runOnePass(1)) {
    }
    bps_shutdown();
    return 0;
}

}  // namespace cocos2d
