// Everything the game uses from the engine layer.
#pragma once

#if __has_include("engine_base.h")
#include "engine_base.h"
#endif
#if __has_include("engine_core.h")
#include "engine_core.h"
#endif
#if __has_include("engine_draw.h")
#include "engine_draw.h"
#endif
