// Display parameters every screen reads: the default texture pixel format, the bitmap font of
// all text labels, and the small naming helper of the heads-up display.
#pragma once

#include <string>

#include "CCTexture2D.h"

// The program's default texture pixel format (16-bit RGBA 4-4-4-4). Screens that load a
// full-screen background in RGB 5-6-5 set the engine's default back to this afterwards.
cocos2d::CCTexture2DPixelFormat retrievePixelFormat();

// Bitmap-font file of every text label, chosen at start-up. Until a name is set the first read
// settles on "schoolhouse-hd.fnt".
void setBMFFontName(const char* name);
std::string getBMFFontName();

// out := prefix + the sixth character of name (nothing when name has fewer than six characters)
// + suffix. Hole "Level3" with "Outline" and ".png" gives "Outline3.png".
void extractWorldNum(std::string& out, std::string name, const char* prefix, const char* suffix);

// Test support: back to the state before start-up (no font name chosen).
void resetGameParametersForTests();
