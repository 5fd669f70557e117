// Drawing and window interfaces of the engine. engine_core draws everything through CCRenderer;
// the window backends (headless here, SDL and software ones in engine_draw) implement
// CCWindowBackend.
#pragma once

#include "CCGeometry.h"
#include "ccTypes.h"

namespace cocos2d {

class CCTexture2D;  // defined by engine_draw
class CCEGLView;

// Everything on screen is drawn through this. Coordinates are design points (1024 x 600, y up, the
// origin bottom-left), already transformed to world space by the caller.
class CCRenderer {
public:
    virtual ~CCRenderer() {}
    virtual void beginFrame() = 0;  // clears to black
    // Ends the frame. The view calls its backend's present() right after this, so a backend shows
    // the frame in exactly one of the two.
    virtual void endFrame() = 0;
    // corners: bottom-left, bottom-right, top-right, top-left. uv: u,v per corner in texture
    // space 0..1 (v = 0 at the top row of the image). colors: per corner, straight alpha.
    virtual void drawTexturedQuad(CCTexture2D* texture, const CCPoint corners[4], const float uv[8],
                                  const ccColor4B colors[4], ccBlendFunc blend) = 0;
    virtual void fillQuad(const CCPoint corners[4], const ccColor4B& color) = 0;  // alpha-blended
};

// Draws nothing. The director uses it until a view installs a real renderer.
class CCNullRenderer : public CCRenderer {
public:
    void beginFrame() override { ++m_frames; }
    void endFrame() override {}
    void drawTexturedQuad(CCTexture2D*, const CCPoint[4], const float[8], const ccColor4B[4],
                          ccBlendFunc) override {
        ++m_quads;
    }
    void fillQuad(const CCPoint[4], const ccColor4B&) override { ++m_fills; }
    unsigned long frames() const { return m_frames; }
    unsigned long quads() const { return m_quads; }
    unsigned long fills() const { return m_fills; }

private:
    unsigned long m_frames = 0;
    unsigned long m_quads = 0;
    unsigned long m_fills = 0;
};

// The view's window: created by CCEGLView::Create. The headless backend (engine_core) makes no
// window; engine_draw adds the SDL one and a software one for screenshots.
class CCWindowBackend {
public:
    virtual ~CCWindowBackend() {}
    virtual bool create(int width, int height) = 0;     // window pixels
    virtual CCRenderer* renderer() = 0;                 // never null after create (a null renderer is fine)
    virtual void pollInput(CCEGLView* view) = 0;        // feeds the view's input queue, never blocks
    virtual void present() = 0;
};

}  // namespace cocos2d
