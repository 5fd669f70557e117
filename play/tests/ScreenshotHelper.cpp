/*
 * Renders the running scene off screen at 1024 x 600 and reports on the result. Each drawing swaps
 * a temporary software renderer into the director and puts the previous one back afterwards, so
 * the test's own renderer carries on unchanged. takeScreenshot() goes through a full director
 * frame and saves a file, while the two measuring functions share drawRunningScene(), which visits
 * the nodes directly and returns raw pixels to count or compare.
 */
#include "ScreenshotHelper.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "CCSDLBackend.h"
#include "cocos2d.h"
#include "engine_testing.h"

using namespace cocos2d;

namespace playtest {

// When no renderer can be made, this returns before touching the probe, so the caller's colour
// keeps its old value.
bool takeScreenshot(const std::string& path, const CCPoint* probePoint, ccColor4B* probe) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    CCSoftwareRenderer* renderer = CCSoftwareRenderer::create(1024, 600);
    if (!renderer) return false;
    CCDirector* director = CCDirector::sharedDirector();
    CCRenderer* previous = director->getRenderer();
    director->setRenderer(renderer);
    // The request has to be made before the draw, since the picture is taken from the frame drawn
    // next.
    renderer->requestScreenshot(path);
    director->drawScene(0);
    bool ok = renderer->lastRequestedScreenshotOk();
    // Read before the renderer is deleted, because the pixels belong to it.
    if (probePoint && probe) *probe = renderer->probe(*probePoint);
    director->setRenderer(previous);
    delete renderer;
    return ok;
}

namespace {

// The running scene drawn as it is now into a 1024 x 600 frame, one 32-bit value per pixel.
std::vector<Uint32> drawRunningScene() {
    std::vector<Uint32> pixels;
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director->getRunningScene();
    if (!scene) return pixels;
    CCSoftwareRenderer* renderer = CCSoftwareRenderer::create(1024, 600);
    if (!renderer) return pixels;
    CCRenderer* previous = director->getRenderer();
    director->setRenderer(renderer);
    renderer->beginFrame();
    scene->visit();
    if (CCNode* notification = director->getNotificationNode()) notification->visit();
    renderer->endFrame();
    SDL_Surface* surface = renderer->surface();
    SDL_LockSurface(surface);
    // Rows are copied one at a time because the pitch of a surface may be larger than its width in
    // bytes. The result has no gaps, so pixel (x, y) is at y * width + x.
    pixels.resize(static_cast<size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        std::copy(row, row + surface->w, pixels.begin() + static_cast<size_t>(y) * surface->w);
    }
    SDL_UnlockSurface(surface);
    director->setRenderer(previous);
    delete renderer;
    return pixels;
}

}  // namespace

PictureSummary summarizeRunningScene() {
    PictureSummary summary;
    const std::vector<Uint32> pixels = drawRunningScene();
    // Leaves drawn false when there was no scene or renderer, and avoids dividing by zero below.
    if (pixels.empty()) return summary;
    summary.drawn = true;
    std::unordered_map<Uint32, size_t> counts;
    size_t black = 0;
    for (Uint32 p : pixels) {
        // The top byte is masked off, so pixels that differ just there count as one colour.
        ++counts[p & 0xFFFFFF];
        if (((p >> 16) & 0xFF) < 16 && ((p >> 8) & 0xFF) < 16 && (p & 0xFF) < 16) ++black;
    }
    size_t commonest = 0;
    for (const auto& entry : counts) commonest = std::max(commonest, entry.second);
    summary.colours = counts.size();
    // A frame of one flat colour gives 0. If 460800 of the 614400 pixels share a colour, the
    // result is 0.25.
    summary.notCommonest = static_cast<double>(pixels.size() - commonest) / pixels.size();
    summary.nearBlack = static_cast<double>(black) / pixels.size();
    return summary;
}

// Draws the scene twice, with and without the node, and counts the pixels that differ inside its
// box.
double shareDrawnBy(CCNode* node) {
    if (!node) return 0;
    const CCRect box = cocos2d::testing::worldBoundingBox(node);
    // Design points (y up) to frame pixels (y down), clipped to the frame.
    const int x0 = std::max(0, static_cast<int>(std::ceil(box.origin.x)));
    // Low edges round up and high edges round down, so partly covered border pixels are left out.
    // A box from x 10.4 to 30.4 gives columns 11 to 29.
    const int x1 = std::min(1024, static_cast<int>(std::floor(box.origin.x + box.size.width)));
    // A box at y 100 with height 50 becomes rows 450 to 499 of the frame.
    const int y0 = std::max(0, static_cast<int>(std::ceil(600 - (box.origin.y + box.size.height))));
    const int y1 = std::min(600, static_cast<int>(std::floor(600 - box.origin.y)));
    if (x1 <= x0 || y1 <= y0) return 0;
    const std::vector<Uint32> with = drawRunningScene();
    const bool visible = node->getIsVisible();
    node->setIsVisible(false);
    const std::vector<Uint32> without = drawRunningScene();
    // Restores the earlier setting rather than true, so a node that was already hidden stays
    // hidden and scores 0.
    node->setIsVisible(visible);
    if (with.empty() || with.size() != without.size()) return 0;
    size_t changed = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = static_cast<size_t>(y) * 1024 + x;
            if ((with[i] & 0xFFFFFF) != (without[i] & 0xFFFFFF)) ++changed;
        }
    }
    // Divides by the clipped box, so a node half off the screen can still reach 1.
    return static_cast<double>(changed) / (static_cast<double>(x1 - x0) * (y1 - y0));
}

}  // namespace playtest
