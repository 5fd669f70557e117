// Shared drawing helpers of the drawable nodes. Internal to engine_draw.
#pragma once

#include "CCAffineTransform.h"
#include "CCGeometry.h"
#include "ccTypes.h"

namespace cocos2d {

class CCRenderer;
class CCTexture2D;

namespace draw_detail {

// The director's renderer, or null.
CCRenderer* currentRenderer();

// Draws the part texRect (texture pixels, y down) of texture over the node-space rectangle
// (0, 0)..(width, height) under world. A rect beyond the texture repeats (wrap GL_REPEAT) or
// stretches the edge (clamp), drawn as several quads. Nothing for a non-positive size.
void drawTextureRect(CCRenderer* renderer, CCTexture2D* texture, const CCAffineTransform& world, float width,
                     float height, const CCRect& texRect, bool flipX, bool flipY, const ccColor4B& color,
                     ccBlendFunc blend);

// Fills the node-space rectangle (x, y, w, h) under world.
void fillRect(CCRenderer* renderer, const CCAffineTransform& world, const CCRect& rect, const ccColor4B& color);

// Draws a texture part over an arbitrary node-space quad (bottom-left, bottom-right, top-right,
// top-left), no tiling.
void drawTexturedQuad(CCRenderer* renderer, CCTexture2D* texture, const CCAffineTransform& world,
                      const CCPoint corners[4], float u0, float v0, float u1, float v1, const ccColor4B& color,
                      ccBlendFunc blend);

}  // namespace draw_detail
}  // namespace cocos2d
