// The in-play layers that come with the heads-up display and the course background. Until their
// classes are part of the build, GameState holds their pointers without using them (they are
// always null then) and every use below is skipped.
#pragma once

#if __has_include("OverlayLayer.h")
#include "OverlayLayer.h"
#define PLAY_HAVE_OVERLAY_LAYER 1
#else
#define PLAY_HAVE_OVERLAY_LAYER 0
#endif

#if __has_include("BackgroundLayer.h")
#include "BackgroundLayer.h"
#define PLAY_HAVE_BACKGROUND_LAYER 1
#else
#define PLAY_HAVE_BACKGROUND_LAYER 0
#endif

#if __has_include("TipLayer.h")
#include "TipLayer.h"
#define PLAY_HAVE_TIP_LAYER 1
#else
#define PLAY_HAVE_TIP_LAYER 0
#endif

#if __has_include("PowerUnlockLayer.h")
#include "PowerUnlockLayer.h"
#define PLAY_HAVE_POWER_UNLOCK_LAYER 1
#else
#define PLAY_HAVE_POWER_UNLOCK_LAYER 0
#endif
