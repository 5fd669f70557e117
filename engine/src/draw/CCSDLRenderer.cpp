#include "CCSDLBackend.h"

#include "CCLog.h"
#include "CCTexture2D.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace cocos2d {

namespace {

const float kDesignWidth = 1024.0f;
const float kDesignHeight = 600.0f;

SDL_BlendMode blendModeFor(const ccBlendFunc& blend) {
    if (blend.src == GL_ONE && blend.dst == GL_ZERO) return SDL_BLENDMODE_NONE;
    if (blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE_MINUS_SRC_ALPHA) return SDL_BLENDMODE_BLEND;
    if (blend.src == GL_SRC_ALPHA && blend.dst == GL_ONE) return SDL_BLENDMODE_ADD;
    static std::set<std::pair<unsigned, unsigned>> logged;
    if (logged.insert({blend.src, blend.dst}).second) {
        CCLog("renderer: blend pair (%u, %u) is drawn as normal alpha blending", blend.src, blend.dst);
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color sdlColor(const ccColor4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// SDL's software renderer draws two triangles that make an upright rectangle, shared diagonal from
// its top-left to its bottom-right corner and one colour, as a copy of the texture rectangle (or a
// rectangle fill), many times faster than rasterising the triangles. The copy cuts the rectangle
// and the texture coordinates down to whole pixels and texels, and it cannot turn the picture.
//
// When v is such a rectangle on screen and its texture runs along the screen's axes (flipped or
// not, never turned by a quarter), this lists it from its top-left corner, puts its edges on whole
// pixels (where the triangles would have covered pixel centres) and its texture edges that lie on
// a texel border just past it in the direction SDL cuts them, and returns true. Otherwise v is
// left as it is.
bool listAsRectangle(SDL_Vertex v[4], SDL_Texture* texture) {
    const float kEps = 0.01f;
    auto same = [kEps](float a, float b) { return std::fabs(a - b) < kEps; };
    // Consecutive corners share y, then x, then y, then x (or the other way round).
    const bool firstEdgeAcross = same(v[0].position.y, v[1].position.y);
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint& a = v[i].position;
        const SDL_FPoint& b = v[(i + 1) % 4].position;
        const bool across = (i % 2 == 0) == firstEdgeAcross;
        if (across ? !same(a.y, b.y) || same(a.x, b.x) : !same(a.x, b.x) || same(a.y, b.y)) return false;
        if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
    }
    int topLeft = 0;
    for (int i = 1; i < 4; ++i) {
        if (v[i].position.x + v[i].position.y < v[topLeft].position.x + v[topLeft].position.y) topLeft = i;
    }
    SDL_Vertex tl = v[topLeft], tr, br = v[(topLeft + 2) % 4], bl;
    tr = same(v[(topLeft + 1) % 4].position.y, tl.position.y) ? v[(topLeft + 1) % 4] : v[(topLeft + 3) % 4];
    bl = same(v[(topLeft + 1) % 4].position.y, tl.position.y) ? v[(topLeft + 3) % 4] : v[(topLeft + 1) % 4];
    float left = std::round(tl.position.x), top = std::round(tl.position.y);
    float right = std::round(br.position.x), bottom = std::round(br.position.y);
    float uLeft = tl.tex_coord.x, uRight = br.tex_coord.x, vTop = tl.tex_coord.y, vBottom = br.tex_coord.y;
    if (texture) {
        // Along the top edge only u may change and down the left edge only v.
        auto sameTexel = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
        if (!sameTexel(tl.tex_coord.y, tr.tex_coord.y) || !sameTexel(tl.tex_coord.x, bl.tex_coord.x) ||
            !sameTexel(tr.tex_coord.x, br.tex_coord.x) || !sameTexel(bl.tex_coord.y, br.tex_coord.y)) {
            return false;
        }
        int w = 0, h = 0;
        if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        // Less than a texel across (an edge texel stretched) would be cut to nothing.
        if (std::fabs(uRight - uLeft) * w < 1.0f || std::fabs(vBottom - vTop) * h < 1.0f) return false;
        // SDL cuts the first coordinate down to a texel and the span towards zero, and takes no
        // coordinate outside 0..1 (where the texture's own edges are exact).
        auto nudge = [](float t, int size, float direction) {
            const float x = t * size, border = std::round(x);
            if (std::fabs(x - border) >= 0.01f) return t;
            if (border <= 0) return 0.0f;
            if (border >= size) return 1.0f;
            return (border + 0.01f * direction) / size;
        };
        const float uFrom = nudge(uLeft, w, 1), vFrom = nudge(vTop, h, 1);
        uRight = nudge(uRight, w, uRight >= uLeft ? 1.0f : -1.0f);
        vBottom = nudge(vBottom, h, vBottom >= vTop ? 1.0f : -1.0f);
        uLeft = uFrom;
        vTop = vFrom;
    }
    const SDL_Color colour = v[0].color;
    auto corner = [&colour](float x, float y, float u, float t) {
        SDL_Vertex out;
        out.position.x = x;
        out.position.y = y;
        out.tex_coord.x = u;
        out.tex_coord.y = t;
        out.color = colour;
        return out;
    };
    v[0] = corner(left, top, uLeft, vTop);
    v[1] = corner(right, top, uRight, vTop);
    v[2] = corner(right, bottom, uRight, vBottom);
    v[3] = corner(left, bottom, uLeft, vBottom);
    return true;
}

}  // namespace

CCPoint CCDesignViewport::toPixels(const CCPoint& design) const {
    return CCPoint(offsetX + design.x * scale, offsetY + (kDesignHeight - design.y) * scale);
}

CCPoint CCDesignViewport::toDesignYDown(float px, float py) const {
    const float s = scale > 0 ? scale : 1.0f;
    return CCPoint((px - offsetX) / s, (py - offsetY) / s);
}

CCDesignViewport ccDesignViewportFor(int width, int height) {
    CCDesignViewport v;
    if (width <= 0 || height <= 0) {
        v.scale = 1.0f;
        v.offsetX = 0;
        v.offsetY = 0;
        return v;
    }
    v.scale = std::min(width / kDesignWidth, height / kDesignHeight);
    v.offsetX = (width - kDesignWidth * v.scale) / 2.0f;
    v.offsetY = (height - kDesignHeight * v.scale) / 2.0f;
    return v;
}

// ---------------------------------------------------------------------------------------------
// CCSDLRenderer

CCSDLRenderer::CCSDLRenderer(SDL_Renderer* renderer)
    : m_pRenderer(renderer), m_bFrameOpen(false), m_quads(0), m_fills(0), m_rects(0), m_lastScreenshotOk(false) {
    m_viewport = ccDesignViewportFor(outputWidth(), outputHeight());
}

CCSDLRenderer::~CCSDLRenderer() {
    if (m_pRenderer) {
        CCTexture2D::forgetRenderer(m_pRenderer);
        SDL_DestroyRenderer(m_pRenderer);
    }
}

int CCSDLRenderer::outputWidth() const {
    int w = 0, h = 0;
    if (m_pRenderer) SDL_GetRendererOutputSize(m_pRenderer, &w, &h);
    return w;
}

int CCSDLRenderer::outputHeight() const {
    int w = 0, h = 0;
    if (m_pRenderer) SDL_GetRendererOutputSize(m_pRenderer, &w, &h);
    return h;
}

int CCSDLRenderer::maxTextureSize() const {
    SDL_RendererInfo info;
    if (!m_pRenderer || SDL_GetRendererInfo(m_pRenderer, &info) != 0) return 4096;
    int side = std::min(info.max_texture_width, info.max_texture_height);
    if (side <= 0) side = std::max(info.max_texture_width, info.max_texture_height);
    return side > 0 ? side : 4096;
}

void CCSDLRenderer::beginFrame() {
    if (!m_pRenderer) return;
    const int w = outputWidth(), h = outputHeight();
    m_viewport = ccDesignViewportFor(w, h);
    SDL_RenderSetClipRect(m_pRenderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_pRenderer);
    // Nothing may spill into the bars.
    SDL_Rect clip;
    clip.x = static_cast<int>(std::lround(m_viewport.offsetX));
    clip.y = static_cast<int>(std::lround(m_viewport.offsetY));
    clip.w = static_cast<int>(std::lround(kDesignWidth * m_viewport.scale));
    clip.h = static_cast<int>(std::lround(kDesignHeight * m_viewport.scale));
    if (clip.w > 0 && clip.h > 0) SDL_RenderSetClipRect(m_pRenderer, &clip);
    m_quads = 0;
    m_fills = 0;
    m_rects = 0;
    m_bFrameOpen = true;
}

void CCSDLRenderer::endFrame() {
    if (!m_pendingScreenshot.empty()) {
        std::string path;
        path.swap(m_pendingScreenshot);
        m_lastScreenshotOk = saveScreenshot(path.c_str());
    }
    presentIfPending();
}

void CCSDLRenderer::presentIfPending() {
    if (!m_bFrameOpen || !m_pRenderer) return;
    m_bFrameOpen = false;
    SDL_RenderPresent(m_pRenderer);
}

void CCSDLRenderer::drawTexturedQuad(CCTexture2D* texture, const CCPoint corners[4], const float uv[8],
                                     const ccColor4B colors[4], ccBlendFunc blend) {
    if (!m_pRenderer || !texture) return;
    SDL_Texture* device = texture->sdlTextureFor(m_pRenderer);
    if (!device) return;
    SDL_SetTextureBlendMode(device, blendModeFor(blend));
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const CCPoint p = m_viewport.toPixels(corners[i]);
        v[i].position.x = p.x;
        v[i].position.y = p.y;
        v[i].tex_coord.x = uv[2 * i];
        v[i].tex_coord.y = uv[2 * i + 1];
        v[i].color = sdlColor(colors[i]);
    }
    if (listAsRectangle(v, device)) {
        ++m_rects;
        if (SDL_RenderGeometry(m_pRenderer, device, v, 4, kQuadIndices, 6) == 0) ++m_quads;
        return;
    }
    // A quad whose texture is turned by a quarter (its u axis runs up or down the screen) must not
    // reach SDL's copy path, which would draw the picture unturned: it goes as four triangles
    // around the centre, which SDL never takes for a rectangle.
    const bool quarterTurned = std::fabs(v[1].position.x - v[0].position.x) < 0.01f &&
                               std::fabs(v[1].position.y - v[0].position.y) >= 0.01f;
    if (quarterTurned) {
        SDL_Vertex fan[5] = {v[0], v[1], v[2], v[3], v[0]};
        SDL_Vertex& centre = fan[4];
        centre.position.x = (v[0].position.x + v[2].position.x) / 2;
        centre.position.y = (v[0].position.y + v[2].position.y) / 2;
        centre.tex_coord.x = (v[0].tex_coord.x + v[2].tex_coord.x) / 2;
        centre.tex_coord.y = (v[0].tex_coord.y + v[2].tex_coord.y) / 2;
        centre.color.r = static_cast<Uint8>((colors[0].r + colors[1].r + colors[2].r + colors[3].r) / 4);
        centre.color.g = static_cast<Uint8>((colors[0].g + colors[1].g + colors[2].g + colors[3].g) / 4);
        centre.color.b = static_cast<Uint8>((colors[0].b + colors[1].b + colors[2].b + colors[3].b) / 4);
        centre.color.a = static_cast<Uint8>((colors[0].a + colors[1].a + colors[2].a + colors[3].a) / 4);
        static const int kFanIndices[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
        if (SDL_RenderGeometry(m_pRenderer, device, fan, 5, kFanIndices, 12) == 0) ++m_quads;
        return;
    }
    if (SDL_RenderGeometry(m_pRenderer, device, v, 4, kQuadIndices, 6) == 0) ++m_quads;
}

void CCSDLRenderer::fillQuad(const CCPoint corners[4], const ccColor4B& color) {
    if (!m_pRenderer || color.a == 0) return;
    SDL_SetRenderDrawBlendMode(m_pRenderer, SDL_BLENDMODE_BLEND);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const CCPoint p = m_viewport.toPixels(corners[i]);
        v[i].position.x = p.x;
        v[i].position.y = p.y;
        v[i].tex_coord.x = 0;
        v[i].tex_coord.y = 0;
        v[i].color = sdlColor(color);
    }
    if (listAsRectangle(v, nullptr)) ++m_rects;
    if (SDL_RenderGeometry(m_pRenderer, nullptr, v, 4, kQuadIndices, 6) == 0) ++m_fills;
}

SDL_Surface* CCSDLRenderer::readFrame() {
    if (!m_pRenderer) return nullptr;
    const int w = outputWidth(), h = outputHeight();
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!shot) return nullptr;
    if (SDL_Surface* frame = frameSurface()) {
        SDL_Rect all{0, 0, w, h};
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(frame, &all, shot, nullptr);
        return shot;
    }
    SDL_RenderSetClipRect(m_pRenderer, nullptr);
    int rc = SDL_RenderReadPixels(m_pRenderer, nullptr, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch);
    if (rc != 0) {
        CCLog("renderer: cannot read the frame back: %s", SDL_GetError());
        SDL_FreeSurface(shot);
        return nullptr;
    }
    return shot;
}

bool CCSDLRenderer::saveScreenshot(const char* path) {
    if (!path || !*path) return false;
    SDL_Surface* shot = readFrame();
    if (!shot) return false;
    const bool ok = IMG_SavePNG(shot, path) == 0;
    if (!ok) CCLog("renderer: cannot write screenshot %s: %s", path, IMG_GetError());
    SDL_FreeSurface(shot);
    return ok;
}

ccColor4B CCSDLRenderer::pixelAt(int x, int y) {
    ccColor4B out{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= outputWidth() || y >= outputHeight()) return out;
    if (SDL_Surface* frame = frameSurface()) {
        SDL_LockSurface(frame);
        const Uint8* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        Uint32 value = 0;
        SDL_memcpy(&value, row + x * frame->format->BytesPerPixel, frame->format->BytesPerPixel);
        SDL_UnlockSurface(frame);
        SDL_GetRGBA(value, frame->format, &out.r, &out.g, &out.b, &out.a);
        out.a = 255;
        return out;
    }
    SDL_Rect one{x, y, 1, 1};
    Uint32 value = 0;
    SDL_RenderSetClipRect(m_pRenderer, nullptr);
    if (SDL_RenderReadPixels(m_pRenderer, &one, SDL_PIXELFORMAT_RGBA32, &value, 4) == 0) {
        const Uint8* b = reinterpret_cast<const Uint8*>(&value);
        out = ccColor4B{b[0], b[1], b[2], 255};
    }
    return out;
}

ccColor4B CCSDLRenderer::probe(const CCPoint& designPoint) {
    const CCDesignViewport v = ccDesignViewportFor(outputWidth(), outputHeight());
    const CCPoint p = v.toPixels(designPoint);
    return pixelAt(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// ---------------------------------------------------------------------------------------------
// CCSoftwareRenderer

CCSoftwareRenderer* CCSoftwareRenderer::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        CCLog("software renderer: cannot make a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        CCLog("software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return new CCSoftwareRenderer(renderer, surface);
}

CCSoftwareRenderer::CCSoftwareRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : CCSDLRenderer(renderer), m_pSurface(surface) {
    // Start black, like a cleared frame.
    SDL_FillRect(m_pSurface, nullptr, SDL_MapRGB(m_pSurface->format, 0, 0, 0));
}

CCSoftwareRenderer::~CCSoftwareRenderer() {
    // The SDL renderer refers to the surface: destroy it first.
    if (m_pRenderer) {
        CCTexture2D::forgetRenderer(m_pRenderer);
        SDL_DestroyRenderer(m_pRenderer);
        m_pRenderer = nullptr;
    }
    SDL_FreeSurface(m_pSurface);
}

}  // namespace cocos2d
