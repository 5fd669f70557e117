/*
 * Generates the pictures, sheet, font and particle data that drawing tests load, and runs the
 * shared director on a software renderer. A ResourceFolder paints PNGs through SDL surfaces,
 * writes the text resources beside them and then points CCFileUtils at the folder; a SoftwareStage
 * hands its renderer to the director, draws frames and reads pixels back. Both change process-wide
 * singletons, which their destructors reset. The rectangles in the embedded text and those painted
 * by the constructor describe the same pixels, so they have to change together.
 */
#include "DrawFixtures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace cocos2d;

namespace drawtest {

// The extern declaration in the header gives these const objects external linkage; without it they
// would be private to this source file and the tests would not link.
const ccColor4B kRed{255, 0, 0, 255};
const ccColor4B kGreen{0, 255, 0, 255};
const ccColor4B kBlue{0, 0, 255, 255};
const ccColor4B kWhite{255, 255, 255, 255};
const ccColor4B kYellow{255, 255, 0, 255};

namespace {

// SDL_FillRect overwrites pixels, alpha included, and does not blend. A fill with alpha 0
// therefore really leaves the area transparent.
void fill(SDL_Surface* s, int x, int y, int w, int h, ccColor4B c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

// The frame rectangles count from the top left of a 64 x 32 picture and must match the fills for
// sheet.png. Turned.png is the one entry with rotated set to true, and it reuses the first 8 x 8
// pixels of A.png.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>A.png</key>
    <dict><key>frame</key><string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,32}}</string>
      <key>sourceSize</key><string>{32,32}</string></dict>
    <key>B.png</key>
    <dict><key>frame</key><string>{{32,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{16,16}}</string>
      <key>sourceSize</key><string>{16,16}</string></dict>
    <key>C.png</key>
    <dict><key>frame</key><string>{{32,16},{32,16}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,16}}</string>
      <key>sourceSize</key><string>{32,16}</string></dict>
    <key>Turned.png</key>
    <dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/><key>sourceSize</key><string>{8,8}</string></dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{64,32}</string>
  </dict>
</dict>
</plist>
)";

// Character ids are decimal code points, so 233 is U+00E9. The space has an advance but an empty
// rectangle, and the kerning line applies to A followed by B, not to the reverse: "AB" measures 9
// - 1 + 7 = 15.
const char* kFont =
    "info face=\"tiny\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"tiny_0.png\"\n"
    "chars count=4\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n"
    "char id=66 x=10 y=0 width=6 height=10 xoffset=0 yoffset=1 xadvance=7 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n"
    "char id=233 x=20 y=0 width=5 height=10 xoffset=0 yoffset=1 xadvance=6 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-1\n";

// The texture name has to stay that of the 8 x 8 white picture written by the ResourceFolder
// constructor.
const char* kBurst = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>maxParticles</key><real>50.7</real>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>2.0</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>emitterType</key><integer>0</integer>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>10</real>
  <key>speed</key><real>100</real>
  <key>speedVariance</key><real>5</real>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-50</real>
  <key>sourcePositionx</key><real>300</real>
  <key>sourcePositiony</key><real>200</real>
  <key>sourcePositionVariancex</key><real>4</real>
  <key>sourcePositionVariancey</key><real>0</real>
  <key>startParticleSize</key><real>8</real>
  <key>startParticleSizeVariance</key><real>0</real>
  <key>finishParticleSize</key><real>2</real>
  <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
  <key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>
  <key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>white.png</string>
</dict>
</plist>
)";

}  // namespace

// The right part takes w - w / 2 columns so that an odd width is still fully covered: 5 splits
// into 2 and 3. Returns false when the surface cannot be created or the PNG cannot be saved.
bool writePng(const std::string& path, int w, int h, ccColor4B left, ccColor4B right) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    fill(s, 0, 0, w / 2, h, left);
    fill(s, w / 2, 0, w - w / 2, h, right);
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

ResourceFolder::ResourceFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "drawtest-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the finished
    // name is read back from the same string. m_path must be set before the first call to file(),
    // which prepends it.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_path = templ;
    writePng(file("halves.png"), 40, 20, kRed, kBlue);
    writePng(file("white.png"), 8, 8, kWhite, kWhite);
    writePng(file("tile.png"), 4, 4, kGreen, kYellow);
    {
        // Top half green, bottom half yellow.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
        // Surface rows count downwards from the top, whereas probe points count upwards.
        fill(s, 0, 0, 20, 10, kGreen);
        fill(s, 0, 10, 20, 10, kYellow);
        IMG_SavePNG(s, file("updown.png").c_str());
        SDL_FreeSurface(s);
    }
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        // Clears the sheet first, because the three frames do not cover it: the 16 x 16 block at
        // 48,0 stays transparent.
        fill(s, 0, 0, 64, 32, ccColor4B{0, 0, 0, 0});
        fill(s, 0, 0, 32, 32, kRed);
        fill(s, 32, 0, 16, 16, kGreen);
        fill(s, 32, 16, 32, 16, kBlue);
        IMG_SavePNG(s, file("sheet.png").c_str());
        SDL_FreeSurface(s);
    }
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
        fill(s, 0, 0, 64, 16, ccColor4B{0, 0, 0, 0});
        // These three blocks are the A, B and U+00E9 rectangles of kFont; the gaps between them
        // stay transparent.
        fill(s, 0, 0, 8, 10, kWhite);
        fill(s, 10, 0, 6, 10, kWhite);
        fill(s, 20, 0, 5, 10, kWhite);
        IMG_SavePNG(s, file("tiny_0.png").c_str());
        SDL_FreeSurface(s);
    }
    write("sheet-hd.plist", kSheet);
    write("tiny.fnt", kFont);
    write("burst.plist", kBurst);
    // Comes last, so the folder becomes the resource path once its contents are in place.
    CCFileUtils::setResourcePath(m_path.c_str());
}

ResourceFolder::~ResourceFolder() {
    CCFileUtils::resetForTests();
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, since an
    // exception leaving a destructor would end the whole test run.
    std::filesystem::remove_all(m_path, ec);
}

// Replaces an existing file of that name. Binary mode keeps the bytes unchanged, which matters for
// font data. A stream does not create directories, so a name such as "fonts/Arial.ttf" needs its
// subfolder made beforehand.
void ResourceFolder::write(const std::string& name, const std::string& contents) const {
    std::ofstream out(file(name), std::ios::binary);
    out << contents;
}

SoftwareStage::SoftwareStage(int w, int h) : m_renderer(CCSoftwareRenderer::create(w, h)) {
    if (!m_renderer) throw std::runtime_error("no software renderer");
    CCDirector::sharedDirector()->setRenderer(m_renderer);
}

// The renderer is deleted last: the director was given this pointer, so it is purged first,
// followed by the draw caches and the autoreleased objects in the current pool.
SoftwareStage::~SoftwareStage() {
    CCDirector::purgeSharedDirector();
    purgeDrawCaches();
    CCPoolManager::sharedPoolManager()->pop();
    delete m_renderer;
}

// The first scene has to start the director; later ones replace the running scene. The frame is
// drawn with a time step of 0, so a test can probe the scene at once without asking for time to
// pass.
void SoftwareStage::show(CCScene* scene) {
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->drawScene(0);
}

void SoftwareStage::frame(float dt) { CCDirector::sharedDirector()->drawScene(dt); }

ccColor4B SoftwareStage::probe(float x, float y) const { return m_renderer->probe(CCPointMake(x, y)); }

// The channels are promoted to int before subtraction, so a difference may be negative and abs
// works as expected. Alpha takes no part in the comparison.
bool near(const ccColor4B& a, const ccColor4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The longest result, "(255,255,255)", has 13 characters and fits the buffer with its terminator.
// Alpha is left out, as in near().
std::string describe(const ccColor4B& c) {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

}  // namespace drawtest
