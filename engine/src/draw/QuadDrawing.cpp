/*
 * Turns rectangles in node space into world-space quads for the renderer. drawTextureRect cuts the
 * texture rect into segments along each axis and draws one quad for every pair of a vertical and a
 * horizontal segment. Repeating textures and rects that reach past the image are handled by this
 * cutting, so the renderer is not asked to wrap coordinates. fillRect does the same transform for
 * a plain colour. A null renderer draws nothing.
 */
#include "QuadDrawing.h"

#include "CCDirector.h"
#include "CCLog.h"
#include "CCRenderer.h"
#include "CCTexture2D.h"

#include <cmath>
#include <vector>

namespace cocos2d {
namespace draw_detail {

namespace {

// Most tiles drawn along one axis of one rect (a tiny texture over a huge rect would stall).
const int kMaxTilesPerAxis = 256;

// One piece of an axis: the first pair says where it lands on the node, the second which part of
// the texture fills it.
struct Segment {
    float from, to;    // node-space fraction 0..1 along the axis
    float tFrom, tTo;  // texture coordinate 0..1
};

// Splits the texture span [start, start + length] (pixels) of a texture `size` pixels long into
// pieces that each map inside 0..1.
bool segmentsFor(float start, float length, float size, bool repeat, std::vector<Segment>* out) {
    out->clear();
    if (size <= 0 || length <= 0) return false;
    const float end = start + length;
    std::vector<float> cuts;
    cuts.push_back(start);
    if (repeat) {
        // Cuts at each tile border inside the span. Start 50, length 100 and size 64 give cuts at
        // 50, 64, 128 and 150: the end of one tile, a whole tile and the start of a third.
        float k = std::floor(start / size) + 1;
        while (k * size < end) {
            cuts.push_back(k * size);
            // Giving up here makes the caller draw nothing at all, not a partly tiled rect.
            if (static_cast<int>(cuts.size()) > kMaxTilesPerAxis) return false;
            k += 1;
        }
    } else {
        // Without repeat there are at most three pieces: before, inside and after the image. Start
        // -10, length 84 and size 64 cut at -10, 0, 64 and 74.
        if (start < 0 && end > 0) cuts.push_back(0);
        if (start < size && end > size) cuts.push_back(size);
    }
    cuts.push_back(end);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const float a = cuts[i], b = cuts[i + 1];
        if (b <= a) continue;
        Segment s;
        s.from = (a - start) / length;
        s.to = (b - start) / length;
        if (repeat) {
            // The middle of the piece picks the tile, because its ends lie on tile borders where
            // rounding could select the neighbour. It also lets tTo reach 1 at the end of a tile
            // instead of wrapping to 0.
            const float k = std::floor((a + b) * 0.5f / size);
            s.tFrom = (a - k * size) / size;
            s.tTo = (b - k * size) / size;
        } else {
            // Past an edge the edge texel's centre is sampled (exactly 0 or 1 may fall outside).
            auto clampTo = [size](float v) {
                return v < 0 ? 0.5f / size : (v > size ? (size - 0.5f) / size : v / size);
            };
            s.tFrom = clampTo(a);
            s.tTo = clampTo(b);
        }
        out->push_back(s);
    }
    return !out->empty();
}

}  // namespace

CCRenderer* currentRenderer() { return CCDirector::sharedDirector()->getRenderer(); }

void drawTexturedQuad(CCRenderer* renderer, CCTexture2D* texture, const CCAffineTransform& world,
                      const CCPoint corners[4], float u0, float v0, float u1, float v1, const ccColor4B& color,
                      ccBlendFunc blend) {
    if (!renderer || !texture) return;
    CCPoint w[4];
    // All four corners are transformed, not just two, since the world transform may rotate or skew
    // the rect.
    for (int i = 0; i < 4; ++i) w[i] = CCPointApplyAffineTransform(corners[i], world);
    // bottom-left, bottom-right, top-right, top-left; v grows downwards in the image.
    const float uv[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
    const ccColor4B colors[4] = {color, color, color, color};
    renderer->drawTexturedQuad(texture, w, uv, colors, blend);
}

void drawTextureRect(CCRenderer* renderer, CCTexture2D* texture, const CCAffineTransform& world, float width,
                     float height, const CCRect& texRect, bool flipX, bool flipY, const ccColor4B& color,
                     ccBlendFunc blend) {
    if (!renderer || !texture) return;
    // Written as "not greater than zero" so that NaN is turned away along with zero and negative
    // sizes.
    if (!(texRect.size.width > 0) || !(texRect.size.height > 0) || !(width > 0) || !(height > 0)) return;
    // Infinite values pass the test above, but they would turn the segment fractions into NaN.
    if (!std::isfinite(texRect.origin.x) || !std::isfinite(texRect.origin.y) || !std::isfinite(texRect.size.width) ||
        !std::isfinite(texRect.size.height))
        return;
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    std::vector<Segment> xs, ys;
    if (!segmentsFor(texRect.origin.x, texRect.size.width, texW, texture->repeatsS(), &xs) ||
        !segmentsFor(texRect.origin.y, texRect.size.height, texH, texture->repeatsT(), &ys)) {
        // Logged once per run, since the same rect would otherwise repeat the message at every
        // draw.
        static bool logged = false;
        if (!logged) {
            logged = true;
            CCLog("sprite: texture rect %gx%g over a %gx%g texture needs too many tiles; not drawn",
                  texRect.size.width, texRect.size.height, texW, texH);
        }
        return;
    }
    for (const Segment& sy : ys) {
        // Texture rows run downwards, node y upwards: the texture's top maps to the top edge.
        float top = height * (1.0f - sy.from);
        // With a height of 10, a segment from 0 to 0.25 covers y from 10 down to 7.5.
        float bottom = height * (1.0f - sy.to);
        float vTop = sy.tFrom, vBottom = sy.tTo;
        if (flipY) {
            // Mirroring puts the edges in reverse order, so positions and coordinates are both
            // swapped to keep top above bottom. With a height of 10, the edges 10 and 7.5 become 0
            // and 2.5; after the swap top is 2.5, bottom is 0, and the image's first row sits at
            // the bottom.
            top = height - top;
            bottom = height - bottom;
            std::swap(top, bottom);
            std::swap(vTop, vBottom);
        }
        for (const Segment& sx : xs) {
            float left = width * sx.from;
            float right = width * sx.to;
            float uLeft = sx.tFrom, uRight = sx.tTo;
            if (flipX) {
                // The same mirroring along x: with a width of 10, a piece from 0 to 2.5 moves to
                // 7.5 to 10 with its u values exchanged.
                left = width - left;
                right = width - right;
                std::swap(left, right);
                std::swap(uLeft, uRight);
            }
            // The corner order must match the uv order in drawTexturedQuad: counter-clockwise from
            // the bottom left.
            const CCPoint corners[4] = {CCPoint(left, bottom), CCPoint(right, bottom), CCPoint(right, top),
                                        CCPoint(left, top)};
            drawTexturedQuad(renderer, texture, world, corners, uLeft, vTop, uRight, vBottom, color, blend);
        }
    }
}

void fillRect(CCRenderer* renderer, const CCAffineTransform& world, const CCRect& rect, const ccColor4B& color) {
    // The negated comparisons also reject NaN sizes, as in drawTextureRect.
    if (!renderer || !(rect.size.width > 0) || !(rect.size.height > 0)) return;
    const float x0 = rect.origin.x, y0 = rect.origin.y;
    const float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    const CCPoint local[4] = {CCPoint(x0, y0), CCPoint(x1, y0), CCPoint(x1, y1), CCPoint(x0, y1)};
    CCPoint w[4];
    for (int i = 0; i < 4; ++i) w[i] = CCPointApplyAffineTransform(local[i], world);
    renderer->fillQuad(w, color);
}

}  // namespace draw_detail
}  // namespace cocos2d
