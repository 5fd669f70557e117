/*
 * Keeps an image as an RGBA surface in memory and makes an SDL texture from it when a renderer
 * first needs one. The surface stays as the source, so the device texture can be dropped and
 * rebuilt, for instance for another renderer. A texture object has at most one device texture, and
 * m_pDeviceOwner tells which renderer it belongs to. forgetRenderer must run before that renderer
 * is destroyed, since it still destroys textures made by it.
 */
#include "CCTexture2D.h"

#include "CCLog.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <set>

namespace cocos2d {

namespace {

CCTexture2DPixelFormat g_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;

// Every live texture, so a renderer going away can free its device copies first.
std::set<CCTexture2D*>& liveTextures() {
    // Allocated once and never freed, so texture objects destroyed during program exit can still
    // remove themselves from the set.
    static std::set<CCTexture2D*>* textures = new std::set<CCTexture2D*>();
    return *textures;
}

}  // namespace

CCTexture2D::CCTexture2D()
    : m_pSurface(nullptr),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_tTexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
      m_ePixelFormat(g_defaultAlphaPixelFormat),
      m_pDeviceOwner(nullptr),
      m_pDeviceTexture(nullptr),
      m_bDeviceLinear(true) {
    liveTextures().insert(this);
}

CCTexture2D::~CCTexture2D() {
    liveTextures().erase(this);
    releaseDeviceTextures();
    if (m_pSurface) SDL_FreeSurface(m_pSurface);
}

bool CCTexture2D::initWithImageFile(const char* fullPath) {
    if (!fullPath || !*fullPath) {
        CCLog("CCTexture2D: no image path given");
        return false;
    }
    SDL_Surface* loaded = IMG_Load(fullPath);
    if (!loaded) {
        CCLog("CCTexture2D: cannot load image %s: %s", fullPath, IMG_GetError());
        return false;
    }
    m_path = fullPath;
    // initWithSurface takes over the loaded surface, on failure too, so it must not be freed here.
    return initWithSurface(loaded);
}

// Takes ownership of the surface: it is either kept or freed on every path. The previous image is
// replaced only after the new one is ready, so a failed call leaves it in place.
bool CCTexture2D::initWithSurface(SDL_Surface* surface) {
    if (!surface) return false;
    if (surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        return false;
    }
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // Conversion makes a separate surface, so the source is freed whether or not the
        // conversion worked.
        SDL_FreeSurface(surface);
        if (!rgba) {
            CCLog("CCTexture2D: cannot convert image: %s", SDL_GetError());
            return false;
        }
    }
    // The device texture was built from the old pixels, so it goes too, and the next sdlTextureFor
    // call builds a new one.
    releaseDeviceTextures();
    if (m_pSurface) SDL_FreeSurface(m_pSurface);
    m_pSurface = rgba;
    m_uPixelsWide = static_cast<unsigned int>(rgba->w);
    m_uPixelsHigh = static_cast<unsigned int>(rgba->h);
    m_ePixelFormat = g_defaultAlphaPixelFormat;
    return true;
}

CCSize CCTexture2D::getContentSize() const {
    return CCSizeMake(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
}

CCSize CCTexture2D::getContentSizeInPixels() const { return getContentSize(); }

void CCTexture2D::setTexParameters(ccTexParams* params) {
    if (params) m_tTexParams = *params;
}

void CCTexture2D::setAntiAliasTexParameters() {
    // Only the stored parameters change here; the device texture picks them up in sdlTextureFor.
    m_tTexParams.minFilter = GL_LINEAR;
    m_tTexParams.magFilter = GL_LINEAR;
}

void CCTexture2D::setAliasTexParameters() {
    m_tTexParams.minFilter = GL_NEAREST;
    m_tTexParams.magFilter = GL_NEAREST;
}

bool CCTexture2D::repeatsS() const { return m_tTexParams.wrapS == GL_REPEAT; }
bool CCTexture2D::repeatsT() const { return m_tTexParams.wrapT == GL_REPEAT; }

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) { g_defaultAlphaPixelFormat = format; }

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }

// The returned pointer stays owned by this object. It ends when the image is replaced, another
// renderer asks for it or the device texture is released.
SDL_Texture* CCTexture2D::sdlTextureFor(SDL_Renderer* renderer) {
    if (!renderer || !m_pSurface) return nullptr;
    if (m_pDeviceOwner != renderer) {
        releaseDeviceTextures();
        m_pDeviceTexture = SDL_CreateTextureFromSurface(renderer, m_pSurface);
        // On failure the owner is still null, so the next call tries again.
        if (!m_pDeviceTexture) {
            CCLog("CCTexture2D: cannot make a device texture for %s: %s", m_path.c_str(), SDL_GetError());
            return nullptr;
        }
        m_pDeviceOwner = renderer;
        m_bDeviceLinear = !m_bDeviceLinear;  // force the scale mode below
    }
    // An SDL texture has a single scale mode, so magFilter alone decides it and minFilter is not
    // consulted.
    const bool linear = m_tTexParams.magFilter != GL_NEAREST;
    if (linear != m_bDeviceLinear) {
        SDL_SetTextureScaleMode(m_pDeviceTexture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        m_bDeviceLinear = linear;
    }
    return m_pDeviceTexture;
}

void CCTexture2D::releaseDeviceTextures() {
    if (m_pDeviceTexture) SDL_DestroyTexture(m_pDeviceTexture);
    m_pDeviceTexture = nullptr;
    // Clearing the owner together with the texture is what makes the next sdlTextureFor call
    // rebuild it.
    m_pDeviceOwner = nullptr;
}

void CCTexture2D::forgetRenderer(SDL_Renderer* renderer) {
    for (CCTexture2D* texture : liveTextures()) {
        if (texture->m_pDeviceOwner == renderer) texture->releaseDeviceTextures();
    }
}

}  // namespace cocos2d
