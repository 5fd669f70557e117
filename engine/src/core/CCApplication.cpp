#include "CCApplication.h"

#include <chrono>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCLog.h"
#include "bps.h"

namespace cocos2d {

static CCApplication* s_sharedApplication = nullptr;

CCApplication::CCApplication() : m_dLastFrame(0), m_bHaveLastFrame(false) { s_sharedApplication = this; }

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
    const double now = nowSeconds();
    const double interval = director->isPaused() ? 0.25 : 0.016;
    if (!m_bHaveLastFrame || now - m_dLastFrame > interval) {
        m_dLastFrame = now;
        m_bHaveLastFrame = true;
        director->drawScene(director->calculateDeltaTime(now));
    }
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
