// Test support for the drawing tests: a temporary resource folder filled with small generated
// pictures, a sheet, a bitmap font and a particle file, and a software renderer installed on the
// director.
#pragma once

#include "cocos2d.h"

#include <string>

namespace drawtest {

// Colours used by the generated pictures.
extern const cocos2d::ccColor4B kRed, kGreen, kBlue, kWhite, kYellow;

// Writes a w x h PNG filled with one colour; the left half in `left` and the right half in `right`
// when they differ.
bool writePng(const std::string& path, int w, int h, cocos2d::ccColor4B left, cocos2d::ccColor4B right);

class ResourceFolder {
public:
    ResourceFolder();   // mkdtemp, fills it, sets it as the resource path
    ~ResourceFolder();  // removes it
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};

// What a fixture folder holds:
//  "halves.png"   40 x 20: left half red, right half blue
//  "white.png"    8 x 8 white
//  "tile.png"     4 x 4: left half green, right half yellow
//  "updown.png"   20 x 20: top half green, bottom half yellow
//  "sheet.png"    64 x 32 sheet; "sheet-hd.plist" names it ("A.png" 32x32 red at 0,0; "B.png" 16x16
//                 green at 32,0; "C.png" 32x16 blue at 32,16)
//  "tiny.fnt"     bitmap font, page "tiny_0.png" (white glyph blocks): lineHeight 12; 'A' 8x10
//                 advance 9; 'B' 6x10 advance 7 (kerning A,B -1); ' ' advance 4; U+00E9 5x10 adv 6
//  "burst.plist"  gravity particles: 50 max, life 2 s, duration -1, texture "white.png"

// Boots the director on a software renderer of w x h; tears everything down at the end.
class SoftwareStage {
public:
    explicit SoftwareStage(int w = 1024, int h = 600);
    ~SoftwareStage();
    cocos2d::CCSoftwareRenderer* renderer() const { return m_renderer; }
    // Runs scene (first frame) or draws one more frame of the running scene.
    void show(cocos2d::CCScene* scene);
    void frame(float dt = 1.0f / 60.0f);
    cocos2d::ccColor4B probe(float x, float y) const;  // design point, y up

private:
    cocos2d::CCSoftwareRenderer* m_renderer;
};

// True when every channel is within tolerance.
bool near(const cocos2d::ccColor4B& a, const cocos2d::ccColor4B& b, int tolerance = 3);
std::string describe(const cocos2d::ccColor4B& c);

}  // namespace drawtest
