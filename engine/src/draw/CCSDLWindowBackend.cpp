/*
 * Joins the engine's view to SDL with two backends: one draws into a memory surface, the other
 * into a desktop window. Each owns its renderer and hands out a null renderer while create() has
 * not succeeded, and each takes itself off the director before that renderer dies. For the window
 * backend a frame runs through pollInput(), which turns SDL events into touches, keys and text on
 * the view, and present(), which ends the frame and counts it for the automatic screenshot. The
 * free functions choose the backend factory, find the SDL renderer through the director and save
 * pictures from it.
 */
#include "CCSDLBackend.h"

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCLog.h"
#include "CCScene.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace cocos2d {

namespace {

// The software backend constructed last, not owned. It goes back to null when that one is
// destroyed, even if an older one is still alive.
CCSoftwareBackend* g_lastSoftwareBackend = nullptr;

// Passes on the renderer's own limit, which is 4096 when SDL reports none.
void publishMaxTextureSize(const CCSDLRenderer* renderer) {
    if (renderer) CCConfiguration::sharedConfiguration()->setMaxTextureSize(renderer->maxTextureSize());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Software backend

CCSoftwareBackend::CCSoftwareBackend() : m_pRenderer(nullptr) { g_lastSoftwareBackend = this; }

CCSoftwareBackend::~CCSoftwareBackend() {
    if (g_lastSoftwareBackend == this) g_lastSoftwareBackend = nullptr;
    if (CCDirector* director = CCDirector::existingDirector()) {
        // The director keeps a bare pointer, so it has to let go before the delete below; a
        // renderer that belongs to someone else is left in place.
        if (director->getRenderer() == m_pRenderer) director->setRenderer(nullptr);
    }
    delete m_pRenderer;
}

// May be called again for another size. The old renderer is deleted first, so callers must ask
// renderer() again afterwards; after a failure that gives the null renderer.
bool CCSoftwareBackend::create(int width, int height) {
    delete m_pRenderer;
    m_pRenderer = CCSoftwareRenderer::create(width, height);
    if (!m_pRenderer) return false;
    publishMaxTextureSize(m_pRenderer);
    return true;
}

// Never returns null, so callers can draw without a check. The result lives no longer than this
// backend.
CCRenderer* CCSoftwareBackend::renderer() {
    if (m_pRenderer) return m_pRenderer;
    return &m_null;
}

// endFrame() also writes a requested screenshot, so the picture is taken before the frame is
// presented.
void CCSoftwareBackend::present() {
    if (m_pRenderer) m_pRenderer->endFrame();
}

CCSoftwareBackend* currentSoftwareBackend() { return g_lastSoftwareBackend; }

void installSoftwareBackend() {
    CCEGLView::setBackendFactory([]() -> CCWindowBackend* { return new CCSoftwareBackend(); });
}

void installSDLBackend() {
    CCEGLView::setBackendFactory([]() -> CCWindowBackend* { return new CCSDLWindowBackend(); });
}

// Null when there is no director, when it has no renderer, or when its renderer is not an SDL one,
// such as the null renderer of a backend.
CCSDLRenderer* currentSDLRenderer() {
    CCDirector* director = CCDirector::existingDirector();
    if (!director) return nullptr;
    return dynamic_cast<CCSDLRenderer*>(director->getRenderer());
}

// Reads the frame as it stands and draws nothing itself; saveScreenshotOfRunningScene() is the one
// that draws first.
bool saveScreenshot(const char* path) {
    CCSDLRenderer* renderer = currentSDLRenderer();
    if (!renderer) {
        CCLog("screenshot: no SDL renderer is drawing");
        return false;
    }
    return renderer->saveScreenshot(path);
}

// Draws the scene afresh instead of relying on what the last present left behind. beginFrame()
// clears the target, so anything already drawn in an open frame is lost.
bool saveScreenshotOfRunningScene(const char* path) {
    CCSDLRenderer* renderer = currentSDLRenderer();
    CCDirector* director = CCDirector::existingDirector();
    if (!renderer || !director || !director->getRunningScene()) {
        CCLog("screenshot: no running scene on an SDL renderer");
        return false;
    }
    renderer->beginFrame();
    director->getRunningScene()->visit();
    if (CCNode* notification = director->getNotificationNode()) notification->visit();
    // Must come before endFrame(): SDL does not keep the back buffer's contents valid after a
    // present.
    const bool ok = renderer->saveScreenshot(path);
    renderer->endFrame();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Window backend

CCSDLWindowBackend::CCSDLWindowBackend()
    : m_pWindow(nullptr),
      m_pRenderer(nullptr),
      m_screenshotFrame(120),
      m_bQuitAfterScreenshot(false),
      m_framesShown(0),
      m_bCloseRequested(false),
      m_bMouseDown(false),
      m_bWeInitedVideo(false) {
    // -1 marks a free slot, see touchIdForFinger().
    for (long long& id : m_fingerIds) id = -1;
    if (const char* path = std::getenv("RUVU_SCREENSHOT")) m_screenshotPath = path;
    if (const char* frame = std::getenv("RUVU_SCREENSHOT_FRAME")) {
        const long n = std::atol(frame);
        // Text that is not a number reads as 0 and leaves the default of frame 120.
        if (n > 0) m_screenshotFrame = static_cast<unsigned long>(n);
    }
    if (const char* quit = std::getenv("RUVU_SCREENSHOT_QUIT")) m_bQuitAfterScreenshot = std::atoi(quit) != 0;
}

CCSDLWindowBackend::~CCSDLWindowBackend() {
    if (CCDirector* director = CCDirector::existingDirector()) {
        if (director->getRenderer() == m_pRenderer) director->setRenderer(nullptr);
    }
    // The renderer draws into the window, so it goes first, then the window, and the video
    // subsystem last.
    delete m_pRenderer;
    if (m_pWindow) SDL_DestroyWindow(m_pWindow);
    if (m_bWeInitedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool CCSDLWindowBackend::create(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            CCLog("window: cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        // Only a subsystem started here is shut down in the destructor; one that was already
        // running is left to whoever started it.
        m_bWeInitedVideo = true;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first one is
    // made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // These two hints stop SDL from making touches out of the mouse and mouse events out of
    // touches, which would report one press twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    m_pWindow = SDL_CreateWindow("Ruvu Golf", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_pWindow) {
        CCLog("window: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the window still works, drawn by the CPU.
    if (!renderer) renderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        CCLog("window: cannot make a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(m_pWindow);
        // Cleared so that the destructor does not destroy the window a second time.
        m_pWindow = nullptr;
        return false;
    }
    // Takes over the SDL renderer and destroys it in its own destructor.
    m_pRenderer = new CCSDLRenderer(renderer);
    publishMaxTextureSize(m_pRenderer);
    // Text input runs only while a text field is attached.
    SDL_StopTextInput();
    if (CCEGLView* view = CCEGLView::sharedOpenGLView()) {
        // Captures nothing, so the view may keep the handler longer than this backend lives.
        view->setIMEKeyboardHandler([](bool open) {
            if (open)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        });
    }
    return true;
}

CCRenderer* CCSDLWindowBackend::renderer() {
    if (m_pRenderer) return m_pRenderer;
    return &m_null;
}

void CCSDLWindowBackend::present() {
    if (!m_pRenderer) return;
    m_pRenderer->endFrame();
    ++m_framesShown;
    if (m_screenshotPath.empty()) return;
    // A request is carried out by the next endFrame(), so it is made one frame early. For frame
    // 120 it is made after the 119th present, written during the 120th and logged right after. For
    // frame 1 there is no earlier present, so the request follows the first and the picture shows
    // the second.
    if (m_framesShown + 1 == m_screenshotFrame || (m_screenshotFrame <= 1 && m_framesShown == 1)) {
        m_pRenderer->requestScreenshot(m_screenshotPath);  // written at the end of the next frame
    } else if (m_framesShown == m_screenshotFrame || (m_screenshotFrame <= 1 && m_framesShown == 2)) {
        CCLog("window: screenshot %s %s", m_screenshotPath.c_str(),
              m_pRenderer->lastRequestedScreenshotOk() ? "written" : "failed");
        // No view is at hand here, so the next pollInput() passes the request on.
        if (m_bQuitAfterScreenshot) m_bCloseRequested = true;
    }
}

// Without a view the events are still taken off the queue but dropped, while a pending close
// request waits for a call that has one.
void CCSDLWindowBackend::pollInput(CCEGLView* view) {
    if (m_bCloseRequested && view) {
        m_bCloseRequested = false;
        view->requestClose();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, view);
}

// Uses the window size and not the renderer's output size, because SDL gives mouse positions in
// window units and a high-DPI output has more pixels. In a 1024x800 window the scale is 1 and the
// bars are 100 high, so y = 100 becomes 0 and y = 50 becomes -50: points in the bars are not
// clamped.
CCPoint CCSDLWindowBackend::windowToDesign(float x, float y) const {
    int w = 0, h = 0;
    if (m_pWindow) SDL_GetWindowSize(m_pWindow, &w, &h);
    return ccDesignViewportFor(w, h).toDesignYDown(x, y);
}

// Maps SDL's arbitrary finger ids to touch ids 1 to 16; 0 is the mouse. Gives -1 for an unknown
// finger when create is false, or when all slots are taken.
int CCSDLWindowBackend::touchIdForFinger(long long fingerId, bool create) {
    for (int i = 0; i < 16; ++i)
        if (m_fingerIds[i] == fingerId) return i + 1;
    if (!create) return -1;
    for (int i = 0; i < 16; ++i) {
        if (m_fingerIds[i] == -1) {
            m_fingerIds[i] = fingerId;
            return i + 1;
        }
    }
    return -1;
}

void CCSDLWindowBackend::handleEvent(const SDL_Event& event, CCEGLView* view) {
    if (!view) return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        // A second press without a release is ignored, so each Began is followed by its Ended
        // before the next.
        if (!m_bMouseDown) {
            m_bMouseDown = true;
            const CCPoint p = windowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            view->pushTouch(kCCTouchPhaseBegan, 0, p.x, p.y);
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion without the button held is only hovering and makes no touch.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !m_bMouseDown) break;
        {
            const CCPoint p = windowToDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            view->pushTouch(kCCTouchPhaseMoved, 0, p.x, p.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (m_bMouseDown) {
            m_bMouseDown = false;
            const CCPoint p = windowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            view->pushTouch(kCCTouchPhaseEnded, 0, p.x, p.y);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int w = 0, h = 0;
        if (m_pWindow) SDL_GetWindowSize(m_pWindow, &w, &h);
        // SDL gives finger positions as fractions of the window: 0.5 in a window 2048 wide is x =
        // 1024.
        const CCPoint p = windowToDesign(event.tfinger.x * w, event.tfinger.y * h);
        const long long finger = static_cast<long long>(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            const int id = touchIdForFinger(finger, true);
            // A finger beyond the sixteenth gets no slot, so its later motion and release are
            // dropped too.
            if (id > 0) view->pushTouch(kCCTouchPhaseBegan, id, p.x, p.y);
        } else {
            const int id = touchIdForFinger(finger, false);
            if (id <= 0) break;
            if (event.type == SDL_FINGERMOTION) {
                view->pushTouch(kCCTouchPhaseMoved, id, p.x, p.y);
            } else {
                view->pushTouch(kCCTouchPhaseEnded, id, p.x, p.y);
                // Freed only after Ended has gone out; the next finger down may then get the same
                // id.
                m_fingerIds[id - 1] = -1;
            }
        }
        break;
    }
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            if (!event.key.repeat) view->pushKey(kCCKeyBack);
            break;
        case SDLK_MENU:
        case SDLK_APPLICATION:
        case SDLK_F1:
            if (!event.key.repeat) view->pushKey(kCCKeyMenu);
            break;
        case SDLK_BACKSPACE:
            // Repeats count here, unlike for the other keys, so holding the key goes on deleting.
            if (SDL_IsTextInputActive()) view->pushDeleteBackward();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // SDL sends no text event for Enter, so the line break is pushed by hand.
            if (SDL_IsTextInputActive() && !event.key.repeat) view->pushText("\n");
            break;
        default:
            break;
        }
        break;
    case SDL_TEXTINPUT:
        // The length is bounded by SDL's fixed buffer in case no terminator is found.
        view->pushText(std::string(event.text.text, strnlen(event.text.text, sizeof(event.text.text))));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            CCEGLView::postWindowEvent(kCCWindowEventMinimized);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            CCEGLView::postWindowEvent(kCCWindowEventRestored);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            CCEGLView::postWindowEvent(kCCWindowEventHidden);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            CCEGLView::postWindowEvent(kCCWindowEventShown);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            CCEGLView::postWindowEvent(kCCWindowEventActive);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            CCEGLView::postWindowEvent(kCCWindowEventInactive);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing the last window also makes SDL send SDL_QUIT, so requestClose() can be
            // called twice for one click.
            view->requestClose();
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        view->requestClose();
        break;
    default:
        break;
    }
}

}  // namespace cocos2d
