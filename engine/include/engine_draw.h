// Engine drawing: textures, sprites and sheets, colour layers, labels, text entry, particles, and
// the SDL window, software (screenshot) and input backends.
#pragma once

#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCAnimation.h"
#include "CCLayerColor.h"
#include "CCLabelBMFont.h"
#include "CCLabelTTF.h"
#include "CCTextFieldTTF.h"
#include "CCParticleSystemQuad.h"
#include "CCSDLBackend.h"

namespace cocos2d {
// Drops the frame, font and texture caches, closes the TrueType fonts and puts the default pixel
// format and the particle seed back (between tests; registered as an engine reset hook).
void purgeDrawCaches();
}  // namespace cocos2d
