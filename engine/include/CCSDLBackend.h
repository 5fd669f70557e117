// Drawing backends on SDL2: the window renderer, the software renderer (an offscreen 1024 x 600
// surface, or any size, used for screenshots and pixel tests) and a null renderer that only counts.
//
// Every SDL renderer maps the 1024 x 600 design frame onto its output scaled by the smaller of the
// two ratios and centred; the rest of the output (the bars) stays black. Quads go through
// SDL_RenderGeometry, so any affine transform, per-corner colour and alpha draw the same in a window
// and offscreen.
//
// Blend pairs: {GL_ONE, GL_ZERO} draws opaque, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA} normal,
// {GL_SRC_ALPHA, GL_ONE} additive; any other pair draws as normal and is logged once.
#pragma once

#include "CCRenderer.h"
#include "CCGeometry.h"
#include "ccTypes.h"

#include <functional>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace cocos2d {

class CCTexture2D;
class CCEGLView;

// How the design frame sits in an output of width x height pixels.
struct CCDesignViewport {
    float scale;    // output pixels per design point
    float offsetX;  // left bar width in pixels
    float offsetY;  // top bar height in pixels
    // Output pixel (y down) of a design point (y up).
    CCPoint toPixels(const CCPoint& design) const;
    // Design point (y down, as the view's input queue takes it) of an output pixel.
    CCPoint toDesignYDown(float px, float py) const;
};
CCDesignViewport ccDesignViewportFor(int width, int height);

// Shared by the window and the software renderer.
class CCSDLRenderer : public CCRenderer {
public:
    // Takes ownership of renderer (destroyed with this object).
    explicit CCSDLRenderer(SDL_Renderer* renderer);
    virtual ~CCSDLRenderer();

    void beginFrame() override;
    void endFrame() override;
    void drawTexturedQuad(CCTexture2D* texture, const CCPoint corners[4], const float uv[8],
                          const ccColor4B colors[4], ccBlendFunc blend) override;
    void fillQuad(const CCPoint corners[4], const ccColor4B& color) override;

    SDL_Renderer* sdlRenderer() const { return m_pRenderer; }
    int outputWidth() const;
    int outputHeight() const;
    CCDesignViewport viewport() const { return m_viewport; }

    // Reads the frame drawn so far back (before it is presented for a window) and writes it as PNG.
    bool saveScreenshot(const char* path);
    // Asks for a screenshot of the next completed frame; written by endFrame before presenting.
    void requestScreenshot(const std::string& path) { m_pendingScreenshot = path; }
    bool lastRequestedScreenshotOk() const { return m_lastScreenshotOk; }
    // Colour of an output pixel (y down); black with alpha 0 outside the output.
    ccColor4B pixelAt(int x, int y);
    // Colour of the pixel under a design point (y up).
    ccColor4B probe(const CCPoint& designPoint);

    // Counters of the last frame (for tests and the benchmark).
    unsigned int quadsThisFrame() const { return m_quads; }
    unsigned int fillsThisFrame() const { return m_fills; }
    // Quads and fills of the last frame handed to SDL as upright rectangles listed from their
    // top-left corner (its software renderer copies those instead of rasterising triangles).
    unsigned int rectsThisFrame() const { return m_rects; }

    // The largest texture side this renderer takes (0 from SDL means no limit: 4096).
    int maxTextureSize() const;

protected:
    // Surface holding the frame for read-back; null means read from the renderer.
    virtual SDL_Surface* frameSurface() { return nullptr; }
    void presentIfPending();
    SDL_Surface* readFrame();

    SDL_Renderer* m_pRenderer;
    CCDesignViewport m_viewport;
    bool m_bFrameOpen;
    unsigned int m_quads;
    unsigned int m_fills;
    unsigned int m_rects;
    std::string m_pendingScreenshot;
    bool m_lastScreenshotOk;

    friend class CCSDLWindowBackend;
};

// Draws into an SDL surface in memory; works with no display at all.
class CCSoftwareRenderer : public CCSDLRenderer {
public:
    static CCSoftwareRenderer* create(int width = 1024, int height = 600);
    virtual ~CCSoftwareRenderer();
    SDL_Surface* surface() const { return m_pSurface; }

protected:
    SDL_Surface* frameSurface() override { return m_pSurface; }

private:
    CCSoftwareRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    SDL_Surface* m_pSurface;
};

// Offscreen backend: a software renderer of the window size, no window and no input.
class CCSoftwareBackend : public CCWindowBackend {
public:
    CCSoftwareBackend();
    virtual ~CCSoftwareBackend();
    bool create(int width, int height) override;
    CCRenderer* renderer() override;
    void pollInput(CCEGLView* view) override {}
    void present() override;
    CCSoftwareRenderer* softwareRenderer() const { return m_pRenderer; }

private:
    CCSoftwareRenderer* m_pRenderer;
    CCNullRenderer m_null;
};

// The game's window: resizable, letterboxed, fed by mouse, touch, keyboard and window events.
//  - left mouse button: touch id 0 (began on press, moved while held, ended on release);
//  - fingers: touch ids 1, 2, ... in the order they go down;
//  - Escape (and the Android-style AC Back key) -> back, the Menu/Application key and F1 -> menu;
//  - text input events -> the IME (insert), Backspace -> delete backward, Return -> "\n";
//  - minimised/hidden, restored/shown, focus gained/lost -> platform window events on the main
//    channel; window close or quit -> requestClose().
// Developer screenshots: with RUVU_SCREENSHOT=<file.png> in the environment the window writes its
// frame number RUVU_SCREENSHOT_FRAME (default 120) to that file, and with RUVU_SCREENSHOT_QUIT=1
// it then closes (so a run under Xvfb can show what a screen looks like).
class CCSDLWindowBackend : public CCWindowBackend {
public:
    CCSDLWindowBackend();
    virtual ~CCSDLWindowBackend();
    bool create(int width, int height) override;
    CCRenderer* renderer() override;
    void pollInput(CCEGLView* view) override;
    void present() override;

    SDL_Window* window() const { return m_pWindow; }
    CCSDLRenderer* sdlRenderer() const { return m_pRenderer; }
    // Maps one SDL event into the view's input queue (used by pollInput; public for tests).
    void handleEvent(const SDL_Event& event, CCEGLView* view);

private:
    int touchIdForFinger(long long fingerId, bool create);
    CCPoint windowToDesign(float x, float y) const;

    SDL_Window* m_pWindow;
    CCSDLRenderer* m_pRenderer;
    CCNullRenderer m_null;
    std::string m_screenshotPath;
    unsigned long m_screenshotFrame;
    bool m_bQuitAfterScreenshot;
    unsigned long m_framesShown;
    bool m_bCloseRequested;
    bool m_bMouseDown;
    long long m_fingerIds[16];
    bool m_bWeInitedVideo;
};

// Installs the SDL window backend as the view's backend factory (called by main).
void installSDLBackend();
// Installs the software backend (tests and screenshot tools); the returned pointer is valid while
// the view keeps the backend it made last (null until CCEGLView::Create ran).
void installSoftwareBackend();
CCSoftwareBackend* currentSoftwareBackend();

// Renderer of the running director as an SDL renderer (null for other renderers).
CCSDLRenderer* currentSDLRenderer();
// Writes the frame last drawn by the current SDL renderer as PNG. False without one.
bool saveScreenshot(const char* path);
// Draws the running scene (and the notification node) as it is now, without stepping anything,
// and writes that frame as PNG. False without an SDL renderer or a running scene.
bool saveScreenshotOfRunningScene(const char* path);

}  // namespace cocos2d
