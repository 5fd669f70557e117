// The view: the window (through a backend), the mapping of the 1024 x 600 design frame onto it,
// the platform-event hook, and the input queue that the backend (or a test) fills.
//
// The design frame is scaled to the window by min(width / 1024, height / 600) and centred; the
// mapping is exposed so a backend can letterbox. Input arrives in design points with y down.
//
// Window events: a backend pushes them as platform events (platform/bps.h) on the main channel
// with the domain windowEventDomain() and one of the ccWindowEvent codes. The view handles the
// events the game's handler did not consume: minimised or hidden -> the application enters the
// background; restored or shown -> it comes back to the foreground (each only on a change);
// active and inactive are recorded; swipe-down is ignored.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "CCGeometry.h"
#include "CCRenderer.h"

struct bps_event_t;

namespace cocos2d {

class CCTouch;

enum ccWindowEvent {
    kCCWindowEventMinimized = 1,
    kCCWindowEventRestored = 2,
    kCCWindowEventHidden = 3,
    kCCWindowEventShown = 4,
    kCCWindowEventActive = 5,
    kCCWindowEventInactive = 6,
    kCCWindowEventSwipeDown = 7,
};

enum ccTouchPhase {
    kCCTouchPhaseBegan = 0,
    kCCTouchPhaseMoved = 1,
    kCCTouchPhaseEnded = 2,
    kCCTouchPhaseCancelled = 3,
};

enum ccKey {
    kCCKeyBack = 1,
    kCCKeyMenu = 2,
};

// No window: a null renderer, no input of its own, any size accepted.
class CCHeadlessBackend : public CCWindowBackend {
public:
    bool create(int width, int height) override { return width > 0 && height > 0; }
    CCRenderer* renderer() override { return &m_renderer; }
    void pollInput(CCEGLView*) override {}
    void present() override { ++m_presents; }
    unsigned long presents() const { return m_presents; }

private:
    CCNullRenderer m_renderer;
    unsigned long m_presents = 0;
};

class CCEGLView {
public:
    // The game's hook: every platform event is offered to it first; true means consumed.
    class EventHandler {
    public:
        virtual bool HandleBPSEvent(bps_event_t* event) = 0;
        virtual ~EventHandler() {}
    };

    CCEGLView();
    virtual ~CCEGLView();

    // Makes the window of width x height pixels through the backend; false when the window or
    // its renderer cannot be made (or the size is not positive). The renderer is handed to the
    // director.
    bool Create(int width, int height);
    bool isCreated() const { return m_pBackend != nullptr; }

    // The newest view alive (null when there is none).
    static CCEGLView* sharedOpenGLView();
    // Deletes every view (tests, end of run).
    static void purgeSharedOpenGLView();

    // Backend factory. Without one (or when it returns null) the headless backend is used.
    static void setBackendFactory(std::function<CCWindowBackend*()> factory);
    static bool hasBackendFactory();
    CCWindowBackend* getBackend() const { return m_pBackend; }

    void setEventHandler(EventHandler* handler) { m_pEventHandler = handler; }
    EventHandler* getEventHandler() const { return m_pEventHandler; }

    // ---- design frame mapping
    CCSize getFrameSize() const { return CCSize((float)m_nWidth, (float)m_nHeight); }
    CCSize getSize() const { return CCSize(1024, 600); }  // design points
    float getFrameScale() const { return m_fScale; }      // window pixels per design point
    // The design frame in window pixels (origin top-left, y down).
    CCRect getViewPortRect() const;
    // Window pixel (y down) -> design point (y down), and back.
    CCPoint windowToDesign(float px, float py) const;
    CCPoint designToWindow(const CCPoint& designYDown) const;

    // ---- input queue (design points, y down). Main thread.
    void pushTouch(ccTouchPhase phase, int id, float x, float y);
    void pushKey(ccKey key);
    void pushText(const std::string& utf8);
    void pushDeleteBackward();
    void requestClose();  // the window was closed: ends the run like popping the last scene
    size_t pendingInput() const;
    // Polls the backend, then dispatches everything queued, each item at once.
    void drainInputQueue();

    // Dispatches a set of touches at once (also used by the queue with one touch).
    void handleTouches(ccTouchPhase phase, int num, const int ids[], const float xs[], const float ys[]);
    bool handleKey(ccKey key);
    // Touches currently down, by id.
    CCTouch* touchForId(int id) const;
    // Cancels every touch in progress (a scene transition starts); their later moves and ends
    // are ignored.
    void cancelTouchesInProgress();

    // ---- platform events
    // A window event that the game's handler did not consume.
    void handleWindowEvent(bps_event_t* event);
    static int windowEventDomain();
    // Pushes a window event onto the calling thread's active channel (backends, tests).
    static int postWindowEvent(ccWindowEvent code);
    bool isInBackground() const { return m_bInBackground; }
    bool isActive() const { return m_bActive; }

    // Steps 1-3 of one loop pass: take a platform event (waiting at most waitMs), offer it to the
    // handler; consumed events are followed by the next one at once; after an unconsumed event
    // (given to handleWindowEvent) or none, drain the input queue and return. Returns the number
    // of events taken. Only the first get waits; after a consumed event the next is taken at once.
    int processEvents(int waitMs);

    // ---- IME keyboard (the backend starts/stops text input)
    void setIMEKeyboardState(bool open);
    bool isIMEKeyboardOpen() const { return m_bIMEKeyboardOpen; }
    void setIMEKeyboardHandler(std::function<void(bool open)> handler) { m_imeHandler = std::move(handler); }

    // Shows the frame (the director calls it after endFrame).
    void swapBuffers();
    void release() { delete this; }

private:
    struct Input {
        enum Kind { Touch, Key, Text, DeleteBackward, Close } kind;
        ccTouchPhase phase;
        int id;
        float x, y;
        ccKey key;
        std::string text;
    };
    void dispatch(const Input& input);

    CCWindowBackend* m_pBackend;
    EventHandler* m_pEventHandler;
    int m_nWidth, m_nHeight;
    float m_fScale;
    float m_fOffsetX, m_fOffsetY;
    bool m_bInBackground;
    bool m_bActive;
    bool m_bIMEKeyboardOpen;
    std::function<void(bool)> m_imeHandler;
    mutable std::mutex m_inputMutex;
    std::deque<Input> m_input;
    std::map<int, CCTouch*> m_touches;  // retained
};

}  // namespace cocos2d
