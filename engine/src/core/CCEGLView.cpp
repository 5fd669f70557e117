/*
 * Ties a window backend to the engine: it scales between window pixels and the 1024 x 600 design
 * space, tracks fingers as CCTouch objects and turns platform events into engine calls. Input from
 * the push functions is queued under m_inputMutex, and drainInputQueue, called by processEvents,
 * hands it to the dispatchers in order on the calling thread. Create makes the backend and points
 * the director at this view and its renderer. The newest live view is the shared one, and when it
 * dies the director goes back to the one before.
 */
#include "CCEGLView.h"

#include <algorithm>
#include <vector>

#include "CCApplication.h"
#include "CCDirector.h"
#include "CCIMEDispatcher.h"
#include "CCKeypadDispatcher.h"
#include "CCLog.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "bps.h"

namespace cocos2d {

// Live views, oldest first; the shared view is the newest.
static std::vector<CCEGLView*>& liveViews() {
    // A function-local static is built on first use, so views and factories do not depend on the
    // order in which source files are initialised.
    static std::vector<CCEGLView*> views;
    return views;
}

static std::function<CCWindowBackend*()>& backendFactory() {
    static std::function<CCWindowBackend*()> factory;
    return factory;
}

CCEGLView::CCEGLView()
    : m_pBackend(nullptr),
      m_pEventHandler(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_fScale(1),
      m_fOffsetX(0),
      m_fOffsetY(0),
      m_bInBackground(false),
      m_bActive(true),
      m_bIMEKeyboardOpen(false) {
    liveViews().push_back(this);
}

// The order matters: the dispatcher forgets the touches before they are released, and the director
// stops using this view and its renderer before the backend that owns the renderer is deleted. The
// existing... accessors are used so that teardown does not create new singletons.
CCEGLView::~CCEGLView() {
    for (auto& entry : m_touches) {
        if (CCTouchDispatcher* dispatcher = CCTouchDispatcher::existingDispatcher()) dispatcher->forgetTouch(entry.second);
        entry.second->release();
    }
    m_touches.clear();
    auto& views = liveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    if (CCDirector* director = CCDirector::existingDirector()) {
        // The director falls back to the view made before this one (if any).
        CCEGLView* previous = views.empty() ? nullptr : views.back();
        // The director may already have been given another renderer, which must then be left
        // alone.
        bool usedOurRenderer = m_pBackend && director->getRenderer() == m_pBackend->renderer();
        if (director->getOpenGLView() == this) director->setOpenGLView(previous);
        if (usedOurRenderer) {
            director->setRenderer(previous && previous->m_pBackend ? previous->m_pBackend->renderer() : nullptr);
        }
    }
    delete m_pBackend;
    m_pBackend = nullptr;
}

CCEGLView* CCEGLView::sharedOpenGLView() {
    auto& views = liveViews();
    return views.empty() ? nullptr : views.back();
}

// Each destructor takes its view out of the list, which ends the loop. Views must therefore have
// been made with new.
void CCEGLView::purgeSharedOpenGLView() {
    auto& views = liveViews();
    while (!views.empty()) delete views.back();
}

void CCEGLView::setBackendFactory(std::function<CCWindowBackend*()> factory) { backendFactory() = std::move(factory); }
bool CCEGLView::hasBackendFactory() { return static_cast<bool>(backendFactory()); }

// May be called again on the same view. The old backend is deleted before the new one is made, so
// a failure at that stage leaves the view with no backend; a bad size is refused earlier and
// changes nothing.
bool CCEGLView::Create(int width, int height) {
    if (width <= 0 || height <= 0) {
        CCLog("CCEGLView::Create: a window of %d x %d cannot be made", width, height);
        return false;
    }
    if (m_pBackend) {
        CCDirector* director = CCDirector::existingDirector();
        // The director holds a plain pointer to the old renderer, so it is cleared before the
        // delete.
        if (director && director->getRenderer() == m_pBackend->renderer()) director->setRenderer(nullptr);
        delete m_pBackend;
        m_pBackend = nullptr;
    }
    CCWindowBackend* backend = nullptr;
    if (backendFactory()) backend = backendFactory()();
    // Without a factory, or when the factory returns null, the view runs on the headless backend.
    if (!backend) backend = new CCHeadlessBackend();
    if (!backend->create(width, height) || !backend->renderer()) {
        CCLog("CCEGLView::Create: the window or its renderer could not be made");
        delete backend;
        return false;
    }
    m_pBackend = backend;
    m_nWidth = width;
    m_nHeight = height;
    float sx = width / 1024.0f;
    float sy = height / 600.0f;
    // The smaller scale fits the whole design area, and the offsets centre it between bars. A 1280
    // x 800 window gives 1.25 and 1.333, so the scale is 1.25, the picture 1280 x 750 and the
    // offsets 0 and 25.
    m_fScale = sx < sy ? sx : sy;
    m_fOffsetX = (width - 1024.0f * m_fScale) / 2.0f;
    m_fOffsetY = (height - 600.0f * m_fScale) / 2.0f;
    CCDirector* director = CCDirector::sharedDirector();
    director->setRenderer(backend->renderer());
    director->setOpenGLView(this);
    return true;
}

CCRect CCEGLView::getViewPortRect() const {
    return CCRect(m_fOffsetX, m_fOffsetY, 1024.0f * m_fScale, 600.0f * m_fScale);
}

// With a 1280 x 800 window, pixel (640, 400) maps to (512, 300). Points in the bars fall outside
// the design area: y = 0 maps to -20. The y axis is not flipped here.
CCPoint CCEGLView::windowToDesign(float px, float py) const {
    if (m_fScale <= 0) return CCPoint(px, py);
    return CCPoint((px - m_fOffsetX) / m_fScale, (py - m_fOffsetY) / m_fScale);
}

CCPoint CCEGLView::designToWindow(const CCPoint& p) const {
    return CCPoint(p.x * m_fScale + m_fOffsetX, p.y * m_fScale + m_fOffsetY);
}

// ---- input queue

void CCEGLView::pushTouch(ccTouchPhase phase, int id, float x, float y) {
    // The entry is built before the lock is taken, which keeps the lock short. dispatch reads only
    // the fields that belong to the kind, so the key given here has no effect.
    Input input{Input::Touch, phase, id, x, y, kCCKeyBack, {}};
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_input.push_back(std::move(input));
}

void CCEGLView::pushKey(ccKey key) {
    Input input{Input::Key, kCCTouchPhaseBegan, 0, 0, 0, key, {}};
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_input.push_back(std::move(input));
}

void CCEGLView::pushText(const std::string& utf8) {
    Input input{Input::Text, kCCTouchPhaseBegan, 0, 0, 0, kCCKeyBack, utf8};
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_input.push_back(std::move(input));
}

void CCEGLView::pushDeleteBackward() {
    Input input{Input::DeleteBackward, kCCTouchPhaseBegan, 0, 0, 0, kCCKeyBack, {}};
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_input.push_back(std::move(input));
}

// Closing goes through the queue too, so input pushed earlier is dispatched before the director is
// told to end.
void CCEGLView::requestClose() {
    Input input{Input::Close, kCCTouchPhaseBegan, 0, 0, 0, kCCKeyBack, {}};
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_input.push_back(std::move(input));
}

size_t CCEGLView::pendingInput() const {
    std::lock_guard<std::mutex> lock(m_inputMutex);
    return m_input.size();
}

void CCEGLView::drainInputQueue() {
    // Polling first means that whatever the backend pushes in this call is dispatched in the same
    // drain.
    if (m_pBackend) m_pBackend->pollInput(this);
    for (;;) {
        Input input;
        {
            // The lock covers only the removal. Handlers run by dispatch may push input
            // themselves, which would lock the same mutex twice if it were still held; such input
            // is handled before this drain returns.
            std::lock_guard<std::mutex> lock(m_inputMutex);
            if (m_input.empty()) return;
            input = std::move(m_input.front());
            m_input.pop_front();
        }
        dispatch(input);
    }
}

void CCEGLView::dispatch(const Input& input) {
    switch (input.kind) {
        case Input::Touch: {
            int id = input.id;
            float x = input.x, y = input.y;
            handleTouches(input.phase, 1, &id, &x, &y);
            break;
        }
        case Input::Key:
            handleKey(input.key);
            break;
        case Input::Text:
            CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(input.text.data(), static_cast<int>(input.text.size()));
            break;
        case Input::DeleteBackward:
            CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
            break;
        case Input::Close:
            CCDirector::sharedDirector()->end();
            break;
    }
}

CCTouch* CCEGLView::touchForId(int id) const {
    auto it = m_touches.find(id);
    return it == m_touches.end() ? nullptr : it->second;
}

// m_touches owns one reference for each finger that is down. A began phase creates the touch, the
// other phases update it, and ended or cancelled ones leave the map before the dispatch but are
// released only after it, since the delegates still use them.
void CCEGLView::handleTouches(ccTouchPhase phase, int num, const int ids[], const float xs[], const float ys[]) {
    CCSet* set = new CCSet();
    std::vector<CCTouch*> finished;
    for (int i = 0; i < num; ++i) {
        auto it = m_touches.find(ids[i]);
        if (phase == kCCTouchPhaseBegan) {
            if (it != m_touches.end()) {
                // A new touch with the id of one that never ended (its end was lost): the old one
                // is cancelled first, so whoever holds it lets go.
                CCTouch* old = it->second;
                m_touches.erase(it);
                CCSet* cancelled = new CCSet();
                cancelled->addObject(old);
                CCEvent* event = new CCEvent();
                CCTouchDispatcher::sharedDispatcher()->touches(cancelled, event, CCTOUCHCANCELLED);
                event->release();
                cancelled->release();
                CCTouchDispatcher::sharedDispatcher()->forgetTouch(old);
                old->release();
            }
            CCTouch* touch = new CCTouch(ids[i], xs[i], ys[i]);
            m_touches[ids[i]] = touch;
            set->addObject(touch);
        } else {
            // Unknown ids are skipped. This is how the later moves of a finger are ignored after
            // cancelTouchesInProgress has emptied the map.
            if (it == m_touches.end()) continue;
            CCTouch* touch = it->second;
            touch->setTouchInfo(ids[i], xs[i], ys[i]);
            set->addObject(touch);
            if (phase == kCCTouchPhaseEnded || phase == kCCTouchPhaseCancelled) {
                finished.push_back(touch);
                m_touches.erase(it);
            }
        }
    }
    if (set->count() > 0) {
        CCEvent* event = new CCEvent();
        // The phase is passed on as the dispatcher's touch code, so the two sets of values must
        // keep the same numbering.
        CCTouchDispatcher::sharedDispatcher()->touches(set, event, static_cast<unsigned int>(phase));
        event->release();
    }
    for (CCTouch* touch : finished) {
        // The dispatcher must drop its pointer before the release, which may destroy the touch.
        CCTouchDispatcher::sharedDispatcher()->forgetTouch(touch);
        touch->release();
    }
    set->release();
}

void CCEGLView::cancelTouchesInProgress() {
    if (m_touches.empty()) return;
    std::map<int, CCTouch*> touches;
    // Emptying the map before the dispatch makes a nested call return at once and stops the
    // fingers still on the screen from reaching delegates until they go down again.
    touches.swap(m_touches);
    CCSet* set = new CCSet();
    for (auto& entry : touches) set->addObject(entry.second);
    CCTouchDispatcher::sharedDispatcher()->cancelTouches(set);
    set->release();
    for (auto& entry : touches) {
        CCTouchDispatcher::sharedDispatcher()->forgetTouch(entry.second);
        entry.second->release();
    }
}

bool CCEGLView::handleKey(ccKey key) {
    switch (key) {
        case kCCKeyBack: return CCKeypadDispatcher::sharedDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
        case kCCKeyMenu: return CCKeypadDispatcher::sharedDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    }
    return false;
}

// ---- platform events

int CCEGLView::windowEventDomain() {
    // The domain is registered once, on first use; posting and handling must share it for the
    // comparison in handleWindowEvent to match.
    static const int domain = bps_register_domain();
    return domain;
}

int CCEGLView::postWindowEvent(ccWindowEvent code) {
    bps_event_t* event = nullptr;
    if (bps_event_create(&event, windowEventDomain(), static_cast<unsigned int>(code), nullptr, nullptr) != BPS_SUCCESS) {
        return BPS_FAILURE;
    }
    return bps_push_event(event);
}

void CCEGLView::handleWindowEvent(bps_event_t* event) {
    if (!event || bps_event_get_domain(event) != windowEventDomain()) return;
    CCApplication* app = CCApplication::sharedApplication();
    switch (bps_event_get_code(event)) {
        case kCCWindowEventMinimized:
        case kCCWindowEventHidden:
            // The flag turns repeated events into one callback: Minimized, Hidden, Restored, Shown
            // gives one applicationDidEnterBackground and one applicationWillEnterForeground.
            if (!m_bInBackground) {
                m_bInBackground = true;
                if (app) app->applicationDidEnterBackground();
            }
            break;
        case kCCWindowEventRestored:
        case kCCWindowEventShown:
            if (m_bInBackground) {
                m_bInBackground = false;
                if (app) app->applicationWillEnterForeground();
            }
            break;
        case kCCWindowEventActive:
            m_bActive = true;
            break;
        case kCCWindowEventInactive:
            m_bActive = false;
            break;
        default:  // swipe-down and anything else: nothing to do
            break;
    }
}

// Waits up to waitMs for the first event only. Events taken by the handler are followed by another
// fetch without waiting; the first one it leaves, or an empty queue, ends the call after one drain
// of the input. If the handler takes two of three events, the third goes to handleWindowEvent and
// the result is 3.
int CCEGLView::processEvents(int waitMs) {
    int taken = 0;
    int wait = waitMs;
    for (;;) {
        bps_event_t* event = nullptr;
        if (bps_get_event(&event, wait) != BPS_SUCCESS) event = nullptr;
        wait = 0;
        if (event) {
            ++taken;
            if (m_pEventHandler && m_pEventHandler->HandleBPSEvent(event)) continue;
            handleWindowEvent(event);
        }
        drainInputQueue();
        return taken;
    }
}

// ---- keyboard, present

void CCEGLView::setIMEKeyboardState(bool open) {
    // The state is recorded even when no handler is set.
    m_bIMEKeyboardOpen = open;
    if (m_imeHandler) m_imeHandler(open);
}

void CCEGLView::swapBuffers() {
    if (m_pBackend) m_pBackend->present();
}

}  // namespace cocos2d
