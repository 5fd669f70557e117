/*
 * Measures how much of a running scene can be seen by drawing it into a renderer that only stores
 * quads, then sampling those quads pixel by pixel on the CPU. A node is tied to its quads by
 * hiding it, drawing again and finding the gap in the full list, so the scene must not change
 * between draws. layoutFaults drives this chain: it records the full frame, finds a node's run in
 * it, turns the run into a pixel mask and lays the later quads over that mask. Indices into that
 * one recorded frame link the steps. saveScreen is a separate path that renders real pixels. Both
 * paths swap the director's shared renderer for the draw and then put the old one back.
 */
#include "LayoutProbe.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCLayerColor.h"
#include "CCRenderer.h"
#include "CCSDLBackend.h"
#include "CCScene.h"
#include "CCTexture2D.h"
#include "MenuItemSprite.h"
#include "ScrollLayer.h"

using namespace cocos2d;

namespace gallery {

namespace {

const int kW = 1024, kH = 600;      // the design frame, one pixel per point
// The limit applies to the combined alpha of texture and quad, so a fill at alpha 100 neither
// counts as part of a button nor hides one.
const int kOpaque = 128;            // alpha from which a pixel counts as seen
const float kLeastInside = 0.9f;    // share of a button's or label's pixels inside the window
const float kMostCovered = 0.02f;   // share of a button's pixels on screen others may cover

// Nothing is rasterised here: the order of the calls becomes the order of the quads, and a later
// index means drawn on top. The blend function is dropped, so visibility is judged by alpha alone.
class RecordingRenderer : public CCRenderer {
public:
    void beginFrame() override { quads.clear(); }
    void endFrame() override {}
    void drawTexturedQuad(CCTexture2D* texture, const CCPoint corners[4], const float uv[8], const ccColor4B colors[4],
                          ccBlendFunc) override {
        DrawnQuad q;
        // Kept as a bare pointer without a retain, so a recorded frame is usable only while the
        // scene's textures live.
        q.texture = texture;
        std::copy(corners, corners + 4, q.corners);
        std::copy(uv, uv + 8, q.uv);
        std::copy(colors, colors + 4, q.colors);
        quads.push_back(q);
    }
    void fillQuad(const CCPoint corners[4], const ccColor4B& color) override {
        // Value-initialised so that uv holds zeros; a fill has no texture coordinates to copy.
        DrawnQuad q{};
        q.texture = nullptr;
        std::copy(corners, corners + 4, q.corners);
        for (auto& c : q.colors) c = color;
        quads.push_back(q);
    }
    std::vector<DrawnQuad> quads;
};

// Draws the running scene, then the banners of the notification node; returns how many quads
// the scene drew when the renderer records them.
void drawWith(CCRenderer* renderer, size_t* sceneQuads = nullptr) {
    CCDirector* director = CCDirector::sharedDirector();
    CCRenderer* previous = director->getRenderer();
    director->setRenderer(renderer);
    renderer->beginFrame();
    if (CCScene* scene = director->getRunningScene()) scene->visit();
    // The cast is unchecked, so sceneQuads may be passed only along with a RecordingRenderer.
    // Taken before the banners draw, the count is also the index of the first banner quad.
    if (sceneQuads) *sceneQuads = static_cast<RecordingRenderer*>(renderer)->quads.size();
    if (CCNode* banners = director->getNotificationNode()) banners->visit();
    renderer->endFrame();
    director->setRenderer(previous);
}

// Every node of the tree under root, parents first.
void collect(CCNode* root, std::vector<CCNode*>& out) {
    // A null root adds nothing, so callers need not check for a missing scene or notification
    // node.
    if (!root) return;
    out.push_back(root);
    CCArray* children = root->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        collect(static_cast<CCNode*>(children->objectAtIndex(i)), out);
}

// The ancestors count too, because an invisible parent keeps its whole subtree from being drawn.
bool shown(CCNode* node) {
    for (CCNode* n = node; n; n = n->getParent())
        if (!n->getIsVisible()) return false;
    return true;
}

// Indices into one recorded frame; a count of 0 means that the node drew nothing.
struct Block {
    size_t first = 0, count = 0;
};

// The quads the node (with its children) adds to the frame: the frame drawn without it is the
// full frame less one run of quads.
Block blockOf(CCNode* node, const std::vector<DrawnQuad>& full) {
    RecordingRenderer rec;
    node->setIsVisible(false);
    drawWith(&rec);
    // Visibility is set to true, not restored from a saved value, so callers pass only nodes for
    // which shown() holds. A hidden node would come out visible.
    node->setIsVisible(true);
    Block b;
    if (rec.quads.size() >= full.size()) return b;
    // The first mismatch marks the start of the run. With A B C D E in full and A D E without the
    // node, B differs from D at index 1, so first is 1 and count is 5 - 3 = 2.
    size_t i = 0;
    while (i < rec.quads.size() && rec.quads[i] == full[i]) ++i;
    b.first = i;
    b.count = full.size() - rec.quads.size();
    return b;
}

// Alpha of the quad at the design point (x, y), 0 outside it.
struct QuadSampler {
    // Treats the quad as a parallelogram spanned from corner 0: e1 runs along the bottom, e2 up
    // the left side, and det is their cross product, negative for a mirrored quad. Corner 2 enters
    // only the bounds and the mean alpha.
    explicit QuadSampler(const DrawnQuad& q) : q(q) {
        e1 = CCPoint(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y);
        e2 = CCPoint(q.corners[3].x - q.corners[0].x, q.corners[3].y - q.corners[0].y);
        det = e1.x * e2.y - e1.y * e2.x;
        alpha = (q.colors[0].a + q.colors[1].a + q.colors[2].a + q.colors[3].a) / 4.0f;
        surface = q.texture ? q.texture->getSurface() : nullptr;
        minX = maxX = q.corners[0].x;
        minY = maxY = q.corners[0].y;
        for (const CCPoint& c : q.corners) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
    }
    // Must hold before at() is called, which divides by det and reads the surface. It fails for a
    // quad squashed to a line, such as a node scaled to zero width, and for a texture without a
    // surface.
    bool usable() const { return std::fabs(det) > 1e-4f && (q.texture == nullptr || surface != nullptr); }
    int at(float x, float y) const {
        float dx = x - q.corners[0].x, dy = y - q.corners[0].y;
        // Solves point = corner 0 + s * e1 + t * e2 by Cramer's rule. With corner 0 at (100, 50),
        // e1 (200, 0) and e2 (0, 100), det is 20000 and the point (150, 75) gives s = 5000 / 20000
        // = 0.25 and t = 0.25.
        float s = (dx * e2.y - dy * e2.x) / det, t = (e1.x * dy - e1.y * dx) / det;
        if (s < 0 || s > 1 || t < 0 || t > 1) return 0;
        if (!q.texture) return static_cast<int>(alpha);
        // uv holds pairs in corner order, so 0, 2 and 6 are the u values of bottom-left,
        // bottom-right and top-left. The top-right pair is not needed for a parallelogram.
        float u = q.uv[0] + s * (q.uv[2] - q.uv[0]) + t * (q.uv[6] - q.uv[0]);
        float v = q.uv[1] + s * (q.uv[3] - q.uv[1]) + t * (q.uv[7] - q.uv[1]);
        if (q.texture->repeatsS()) u -= std::floor(u);
        if (q.texture->repeatsT()) v -= std::floor(v);
        // The clamp handles the far edge: u = 1 on a texture 64 wide gives 64, one past the last
        // column, and becomes 63.
        int px = std::clamp(static_cast<int>(u * surface->w), 0, surface->w - 1);
        int py = std::clamp(static_cast<int>(v * surface->h), 0, surface->h - 1);
        // pitch is the length of a row in bytes, padding included, so it steps between rows where
        // the width would not.
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + py * surface->pitch;
        Uint32 pixel;
        std::memcpy(&pixel, row + px * surface->format->BytesPerPixel, sizeof pixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
        // Both alphas multiply: a texel of 200 in a quad of alpha 128 gives 100, which is below
        // kOpaque.
        return static_cast<int>(a * alpha / 255.0f);
    }
    // Only a reference, so the sampler must not outlive the quad it was built from.
    const DrawnQuad& q;
    CCPoint e1, e2;
    float det, alpha;
    SDL_Surface* surface;
    float minX, maxX, minY, maxY;
};

// Goes by the bounds of an untextured quad, with half a point of slack at each edge. Its alpha is
// not looked at, and a window-sized picture does not qualify.
bool isDimLayer(const DrawnQuad& q) {
    if (q.texture) return false;
    QuadSampler s(q);
    return s.minX <= 0.5f && s.minY <= 0.5f && s.maxX >= kW - 0.5f && s.maxY >= kH - 0.5f;
}

// The opaque pixels of a run of quads: those on screen as a mask over their box, and counts.
struct Pixels {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box on screen, [x0, x1) x [y0, y1)
    // 0 marks a pixel of the box where the node is not opaque.
    std::vector<unsigned char> mask;      // 1 = opaque, 2 = opaque and covered
    long inside = 0, outside = 0;
    // Takes window coordinates, not offsets into the box, and does no range check.
    unsigned char& at(int x, int y) { return mask[(y - y0) * (x1 - x0) + (x - x0)]; }
};

Pixels opaquePixels(const std::vector<DrawnQuad>& frame, const Block& b) {
    Pixels p;
    // The box starts inside out, so a run without quads ends with x0 = kW and x1 = 0, and no mask
    // is allocated.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (size_t i = b.first; i < b.first + b.count; ++i) {
        QuadSampler s(frame[i]);
        minX = std::min(minX, s.minX), maxX = std::max(maxX, s.maxX);
        minY = std::min(minY, s.minY), maxY = std::max(maxY, s.maxY);
    }
    p.x0 = std::clamp(static_cast<int>(std::floor(minX)), 0, kW);
    p.x1 = std::clamp(static_cast<int>(std::ceil(maxX)), 0, kW);
    p.y0 = std::clamp(static_cast<int>(std::floor(minY)), 0, kH);
    p.y1 = std::clamp(static_cast<int>(std::ceil(maxY)), 0, kH);
    if (p.x1 > p.x0 && p.y1 > p.y0) p.mask.assign(static_cast<size_t>(p.x1 - p.x0) * (p.y1 - p.y0), 0);
    // The second pass needs the finished box of the first, because the mask is laid out by its
    // width.
    for (size_t i = b.first; i < b.first + b.count; ++i) {
        QuadSampler s(frame[i]);
        if (!s.usable()) continue;
        int qx0 = static_cast<int>(std::floor(s.minX)), qx1 = static_cast<int>(std::ceil(s.maxX));
        int qy0 = static_cast<int>(std::floor(s.minY)), qy1 = static_cast<int>(std::ceil(s.maxY));
        for (int y = qy0; y < qy1; ++y)
            for (int x = qx0; x < qx1; ++x) {
                // A window pixel within this quad's bounds also lies in the mask's box, which is
                // the union of the quads' bounds cut to the window. That makes the index in at()
                // valid.
                bool in = x >= 0 && x < kW && y >= 0 && y < kH;
                // Quads of one node may overlap; a window pixel already marked is not counted
                // again.
                if (in && p.at(x, y)) continue;
                // Sampled at the pixel's centre, hence the half point.
                if (s.at(x + 0.5f, y + 0.5f) < kOpaque) continue;
                if (in) {
                    p.at(x, y) = 1;
                    ++p.inside;
                } else {
                    ++p.outside;
                }
            }
    }
    return p;
}

// Covers the pixels that quad q hides; returns how many it newly covered.
long cover(Pixels& p, const DrawnQuad& q) {
    QuadSampler s(q);
    if (!s.usable() || p.mask.empty()) return 0;
    int x0 = std::max(p.x0, static_cast<int>(std::floor(s.minX))), x1 = std::min(p.x1, static_cast<int>(std::ceil(s.maxX)));
    int y0 = std::max(p.y0, static_cast<int>(std::floor(s.minY))), y1 = std::min(p.y1, static_cast<int>(std::ceil(s.maxY)));
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y) == 1 && s.at(x + 0.5f, y + 0.5f) >= kOpaque) {
                // Only pixels at 1 can change, so one hidden by several later quads is credited to
                // the first of them, and the sum over many calls cannot exceed p.inside.
                p.at(x, y) = 2;
                ++n;
            }
    return n;
}

// The deepest node whose run of quads holds quad index i (for naming what covers a button).
CCNode* ownerOf(size_t i, const std::vector<DrawnQuad>& frame, const std::vector<CCNode*>& nodes) {
    CCNode* best = nullptr;
    size_t bestCount = 0;
    for (CCNode* n : nodes) {
        // Also needed because blockOf leaves the node it is given visible.
        if (!shown(n)) continue;
        // Draws the whole scene again for each shown node, which is why layoutFaults asks for an
        // owner only once the covered share is over its limit.
        Block b = blockOf(n, frame);
        // The smallest run wins, and <= lets a later node win a tie. Parents come first in nodes,
        // so a container with a single sprite loses to that sprite.
        if (b.count && i >= b.first && i < b.first + b.count && (!best || b.count <= bestCount)) {
            best = n;
            bestCount = b.count;
        }
    }
    return best;
}

// The name of the main sheet's frame at a texture rectangle ("" when none is there).
std::string sheetFrameAt(const CCRect& r) {
    // Filled on first use and kept for later calls, keyed by x, y, width and height. If the file
    // yields no entries, the map stays empty and the next call reads it again.
    static std::map<std::tuple<int, int, int, int>, std::string> frames;
    if (frames.empty()) {
        std::ifstream in(CCFileUtils::fullPathFromRelativePath("MainSpriteSheet-hd.plist"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        static const std::regex entry(
            "<key>([^<]+)</key>\\s*<dict>\\s*<key>frame</key>\\s*<string>\\{\\{(\\d+),(\\d+)\\},\\{(\\d+),(\\d+)\\}\\}</string>");
        for (auto it = std::sregex_iterator(all.begin(), all.end(), entry); it != std::sregex_iterator(); ++it)
            frames[{std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])}] = (*it)[1];
    }
    // Rounded to the nearest integer, so a coordinate stored as 63.9999 still finds the entry for
    // 64.
    auto found = frames.find({static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                              static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))});
    return found == frames.end() ? std::string() : found->second;
}

// The nearest ScrollLayer above the node decides. Its list container is not a row itself, but what
// lies inside the container is.
bool inScrollRow(CCNode* node) {
    for (CCNode* n = node->getParent(); n; n = n->getParent())
        if (auto* list = dynamic_cast<ScrollLayer*>(n)) return node != list->getListContainer();
    return false;
}

bool isButton(CCNode* n) { return dynamic_cast<MenuItemSprite*>(n) != nullptr; }
bool isLabel(CCNode* n) { return dynamic_cast<CCLabelBMFont*>(n) || dynamic_cast<CCLabelTTF*>(n); }

}  // namespace

// Leaves out uv and colours. Exact float comparison works because both draws compute the corners
// from the same unchanged node state.
bool DrawnQuad::operator==(const DrawnQuad& o) const {
    if (texture != o.texture) return false;
    for (int k = 0; k < 4; ++k)
        if (corners[k].x != o.corners[k].x || corners[k].y != o.corners[k].y) return false;
    return true;
}

std::vector<DrawnQuad> recordFrame() {
    RecordingRenderer rec;
    drawWith(&rec);
    return rec.quads;
}

namespace {

// Hands every quad to the software renderer in pieces of at most kPiece points a side: SDL's
// software triangle filler maps textures onto large triangles inaccurately (one half of a
// window-sized picture comes out shifted), small ones it draws right.
class PiecewiseRenderer : public CCRenderer {
public:
    explicit PiecewiseRenderer(CCRenderer* out) : out(out) {}
    void beginFrame() override { out->beginFrame(); }
    void endFrame() override { out->endFrame(); }
    void drawTexturedQuad(CCTexture2D* texture, const CCPoint c[4], const float uv[8], const ccColor4B colors[4],
                          ccBlendFunc blend) override {
        const float kPiece = 128;
        // Takes the longer of two opposite sides, so the piece limit also holds for uneven quads;
        // hypot keeps the lengths right for rotated ones.
        float w = std::max(std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), std::hypot(c[2].x - c[3].x, c[2].y - c[3].y));
        float h = std::max(std::hypot(c[3].x - c[0].x, c[3].y - c[0].y), std::hypot(c[2].x - c[1].x, c[2].y - c[1].y));
        // A 1024 x 600 picture gives nx = 8 and ny = 5, so 40 pieces of 128 x 120. The lower bound
        // of 1 keeps a quad without extent from vanishing.
        int nx = std::max(1, static_cast<int>(std::ceil(w / kPiece))), ny = std::max(1, static_cast<int>(std::ceil(h / kPiece)));
        if (nx == 1 && ny == 1) return out->drawTexturedQuad(texture, c, uv, colors, blend);
        // Bilinear in (s, t): s along bottom-left -> bottom-right, t along bottom-left -> top-left.
        auto at = [&](float s, float t, CCPoint& p, float& u, float& v, ccColor4B& col) {
            // The four weights add up to 1, and at a corner one of them is 1 and the rest are 0,
            // so the outer corners keep their exact values.
            float w0 = (1 - s) * (1 - t), w1 = s * (1 - t), w2 = s * t, w3 = (1 - s) * t;
            p = CCPoint(w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x, w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y);
            u = w0 * uv[0] + w1 * uv[2] + w2 * uv[4] + w3 * uv[6];
            v = w0 * uv[1] + w1 * uv[3] + w2 * uv[5] + w3 * uv[7];
            auto mix = [&](GLubyte ccColor4B::*m) {
                return static_cast<GLubyte>(std::lround(w0 * (colors[0].*m) + w1 * (colors[1].*m) + w2 * (colors[2].*m) + w3 * (colors[3].*m)));
            };
            col = ccColor4B{mix(&ccColor4B::r), mix(&ccColor4B::g), mix(&ccColor4B::b), mix(&ccColor4B::a)};
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Neighbouring pieces compute their shared edge from the same fractions, so no gap
                // opens between them. The corner order is that of DrawnQuad.
                const float s[4] = {float(i) / nx, float(i + 1) / nx, float(i + 1) / nx, float(i) / nx};
                const float t[4] = {float(j) / ny, float(j) / ny, float(j + 1) / ny, float(j + 1) / ny};
                CCPoint pc[4];
                float puv[8];
                ccColor4B pcol[4];
                for (int k = 0; k < 4; ++k) at(s[k], t[k], pc[k], puv[2 * k], puv[2 * k + 1], pcol[k]);
                out->drawTexturedQuad(texture, pc, puv, pcol, blend);
            }
    }
    // A fill has no texture to map, so it is passed on whole.
    void fillQuad(const CCPoint corners[4], const ccColor4B& color) override { out->fillQuad(corners, color); }

private:
    // Not owned; saveScreen deletes the renderer after the last draw.
    CCRenderer* out;
};

}  // namespace

bool saveScreen(const std::string& path, int width, int height) {
    CCSoftwareRenderer* renderer = CCSoftwareRenderer::create(width, height);
    if (!renderer) return false;
    PiecewiseRenderer pieces(renderer);
    // The request goes in before the frame is drawn, and its outcome is read only afterwards.
    renderer->requestScreenshot(path);
    drawWith(&pieces);
    bool ok = renderer->lastRequestedScreenshotOk();
    // By now drawWith has put the director's former renderer back, so no pointer to this one stays
    // there.
    delete renderer;
    return ok;
}

// The result is also the key that allowances and allowed overlaps are compared with, so a change
// of wording here stops them from matching. Labels are tested first because a CCLabelTTF is a
// CCSprite too and would otherwise be named by its texture.
std::string describe(CCNode* node) {
    if (auto* label = dynamic_cast<CCLabelBMFont*>(node)) return std::string("label \"") + label->getString() + "\"";
    if (auto* label = dynamic_cast<CCLabelTTF*>(node)) return std::string("label \"") + label->getString() + "\"";
    std::string kind = isButton(node) ? "button" : dynamic_cast<CCLayerColor*>(node) ? "colour layer" : "node";
    if (auto* sprite = dynamic_cast<CCSprite*>(node)) {
        if (!isButton(node)) kind = "sprite";
        std::string name = sprite->getResourceName();
        // A sprite cut from the main sheet would only carry the sheet's name, so its texture
        // rectangle is looked up instead. Without a match the sheet's own file name remains.
        if (name.size() >= 19 && name.compare(name.size() - 19, 19, "MainSpriteSheet.png") == 0) {
            std::string frame = sheetFrameAt(sprite->getTextureRect());
            if (!frame.empty()) name = frame;
        }
        size_t slash = name.rfind('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        return kind + " \"" + name + "\"";
    }
    return kind;
}

std::vector<std::string> layoutFaults(const std::vector<Allowance>& peeks, const std::vector<AllowedOverlap>& overlaps) {
    std::vector<std::string> faults;
    CCDirector* director = CCDirector::sharedDirector();
    std::vector<CCNode*> nodes;
    collect(director->getRunningScene(), nodes);
    collect(director->getNotificationNode(), nodes);
    RecordingRenderer rec;
    size_t sceneQuads = 0;
    drawWith(&rec, &sceneQuads);
    // The runs found from here on are indices into this list.
    const std::vector<DrawnQuad> frame = rec.quads;

    // Modal layers: a full-window colour layer starts a new stratum; nothing above it counts as
    // covering what lies below it.
    std::vector<size_t> boundaries;
    for (CCNode* n : nodes) {
        auto* layer = dynamic_cast<CCLayerColor*>(n);
        if (!layer || !shown(layer)) continue;
        CCSize s = layer->getContentSize();
        if (s.width < kW || s.height < kH) continue;
        Block b = blockOf(layer, frame);
        if (b.count) boundaries.push_back(b.first);
    }
    // The banners of the notification node pass over everything for a few seconds, by design.
    boundaries.push_back(sceneQuads);
    // Sorted so that the search below can stop at the first boundary past the button, which is
    // then the nearest.
    std::sort(boundaries.begin(), boundaries.end());

    char line[512];
    for (CCNode* n : nodes) {
        if (!(isButton(n) || isLabel(n)) || !shown(n)) continue;
        Block b = blockOf(n, frame);
        if (!b.count) continue;
        Pixels p = opaquePixels(frame, b);
        long total = p.inside + p.outside;
        // Also keeps the share below from dividing by zero, for instance for a node that is faded
        // out.
        if (!total) continue;
        const std::string name = describe(n);
        float least = kLeastInside;
        // There is no early exit, so the last matching allowance decides.
        for (const Allowance& a : peeks)
            if (a.what == name || (a.what == kScrollRows && inScrollRow(n))) least = a.leastInside;
        float inside = static_cast<float>(p.inside) / total;
        // The small slack keeps float rounding from reporting a node that sits exactly at its
        // limit.
        if (inside + 1e-6f < least) {
            std::snprintf(line, sizeof line, "%s: only %.0f%% of it is inside the window", name.c_str(), 100 * inside);
            faults.push_back(line);
        }
        // Labels are checked only against the window's edges; covering is measured for buttons
        // with pixels on screen.
        if (!isButton(n) || !p.inside) continue;
        size_t end = frame.size();
        // With 50 quads, a button at 10 to 12 and boundaries at 30 and 45, end becomes 30 and
        // quads 13 to 29 are tested. A button inside a modal layer starts after that layer's
        // boundary, so it is still tested against what follows it there.
        for (size_t bound : boundaries)
            if (bound > b.first) {
                end = std::min(end, bound);
                break;
            }
        long covered = 0;
        size_t worst = 0;
        long worstCount = 0;
        // Starts behind the button's own run, so its children cannot count as covering it.
        for (size_t i = b.first + b.count; i < end; ++i) {
            if (isDimLayer(frame[i])) continue;
            // Changes the mask in p, so the quads must be taken in drawing order, and p cannot be
            // used for a second measurement.
            long c = cover(p, frame[i]);
            covered += c;
            if (c > worstCount) worst = i, worstCount = c;
        }
        // With 4000 opaque pixels on screen, 60 covered ones (1.5 %) pass and 100 (2.5 %) go on to
        // the overlap check.
        if (covered > kMostCovered * p.inside) {
            CCNode* owner = ownerOf(worst, frame, nodes);
            std::string by = owner ? describe(owner) : "a node";
            bool allowed = false;
            // Only the node behind the single worst quad is compared, and both names must match; a
            // match then excuses the whole covered share, including what other nodes added.
            for (const AllowedOverlap& o : overlaps)
                if (o.button == name && o.cover == by) allowed = true;
            if (!allowed) {
                std::snprintf(line, sizeof line, "%s: %.0f%% of it is covered, most by %s", name.c_str(),
                              100.0f * covered / p.inside, by.c_str());
                faults.push_back(line);
            }
        }
    }
    return faults;
}

}  // namespace gallery
