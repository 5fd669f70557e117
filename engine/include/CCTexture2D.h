// A picture in memory, shared by sprites, frames, font pages and particles.
//
// Pixels are kept as straight-alpha RGBA (SDL surface). Each renderer that draws the texture makes
// its own device copy on first use and keeps it until the texture or the renderer goes away, so one
// texture serves the window and the software (screenshot) renderer alike.
//
// Pixel formats: the format in force when a texture is made is recorded on it (getPixelFormat) so
// tests can check which format a picture was loaded in; pixels are not converted.
#pragma once

#include "CCObject.h"
#include "CCGeometry.h"
#include "ccTypes.h"

#include <string>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace cocos2d {

typedef enum {
    kCCTexture2DPixelFormat_Automatic = 0,
    kCCTexture2DPixelFormat_RGBA8888 = 1,
    kCCTexture2DPixelFormat_RGB888 = 2,
    kCCTexture2DPixelFormat_RGB565 = 3,
    kCCTexture2DPixelFormat_A8 = 4,
    kCCTexture2DPixelFormat_I8 = 5,
    kCCTexture2DPixelFormat_AI88 = 6,
    kCCTexture2DPixelFormat_RGBA4444 = 7,
    kCCTexture2DPixelFormat_RGB5A1 = 8,
    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
} CCTexture2DPixelFormat;

class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    virtual ~CCTexture2D();

    // Loads a PNG (or any format SDL_image reads) from a full path. False and a log line on failure.
    bool initWithImageFile(const char* fullPath);
    // Takes ownership of the surface (converted to RGBA). False when null or empty.
    bool initWithSurface(SDL_Surface* surface);

    unsigned int getPixelsWide() const { return m_uPixelsWide; }
    unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    // The content scale factor is 1, so points equal pixels.
    CCSize getContentSize() const;
    CCSize getContentSizeInPixels() const;

    void setTexParameters(ccTexParams* params);
    void setTexParameters(const ccTexParams& params) { m_tTexParams = params; }
    const ccTexParams& getTexParams() const { return m_tTexParams; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool repeatsS() const;
    bool repeatsT() const;

    CCTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    bool getHasPremultipliedAlpha() const { return false; }

    // The path the texture was loaded from (empty for textures made from a surface).
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();

    // Drawing support.
    SDL_Surface* getSurface() const { return m_pSurface; }
    // The device copy for renderer (made on first use); null when it cannot be made.
    SDL_Texture* sdlTextureFor(SDL_Renderer* renderer);
    // Called by a renderer before it is destroyed: frees that renderer's device copies.
    static void forgetRenderer(SDL_Renderer* renderer);

private:
    void releaseDeviceTextures();

    SDL_Surface* m_pSurface;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    ccTexParams m_tTexParams;
    CCTexture2DPixelFormat m_ePixelFormat;
    std::string m_path;
    SDL_Renderer* m_pDeviceOwner;
    SDL_Texture* m_pDeviceTexture;
    bool m_bDeviceLinear;
};

}  // namespace cocos2d
