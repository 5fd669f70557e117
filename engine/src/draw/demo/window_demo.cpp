// Opens the game's window, draws a small sprite scene for a few frames and writes a screenshot of
// the last one.
//   engine_window_demo <screenshot.png> [frames] [width height]
// Exit status 0 when the screenshot was written.
#include "cocos2d.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

using namespace cocos2d;

namespace {

// A 64 x 64 picture made in memory: four coloured quarters.
CCTexture2D* quartersTexture() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const Uint32 colours[4] = {SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
                               SDL_MapRGBA(s->format, 0, 0, 255, 255), SDL_MapRGBA(s->format, 255, 255, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        // The column is i % 2 and the row i / 2, so i = 1 fills the top right quarter at (32, 0)
        // and i = 2 the bottom left one at (0, 32).
        SDL_Rect r{(i % 2) * 32, (i / 2) * 32, 32, 32};
        SDL_FillRect(s, &r, colours[i]);
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithSurface(s)) {
        texture->release();
        return nullptr;
    }
    // The caller owns the reference made by new and has to release it.
    return texture;
}

}  // namespace

// Returns 2 when the path is missing and 1 when the window, the renderer or the screenshot fails.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <screenshot.png> [frames] [width height]\n", argv[0]);
        return 2;
    }
    // At least one frame is drawn, because the screenshot is requested on the last one; text that
    // is no number gives 0 from atoi and so becomes 1.
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // The size counts only when both numbers are given; a lone width is ignored.
    const int width = argc > 4 ? std::atoi(argv[3]) : 800;
    const int height = argc > 4 ? std::atoi(argv[4]) : 480;

    installSDLBackend();
    CCEGLView* view = new CCEGLView();
    if (!view->Create(width, height)) {
        std::fprintf(stderr, "cannot open a window\n");
        CCEGLView::purgeSharedOpenGLView();
        return 1;
    }
    CCSDLRenderer* renderer = currentSDLRenderer();
    if (!renderer) {
        std::fprintf(stderr, "no SDL renderer\n");
        CCEGLView::purgeSharedOpenGLView();
        return 1;
    }

    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(30, 60, 120, 255)));
    CCTexture2D* texture = quartersTexture();
    for (int i = 0; i < 3 && texture; ++i) {
        CCSprite* sprite = CCSprite::spriteWithTexture(texture);
        sprite->setPosition(ccp(256.0f + 256.0f * i, 300));
        // The three sprites differ in scale (1.5, 2, 2.5) and starting angle (0, 30, 60 degrees).
        sprite->setScale(1.5f + i * 0.5f);
        sprite->setRotation(i * 30.0f);
        sprite->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1.0f, 90)));
        scene->addChild(sprite);
    }
    // The sprites hold their own references, so the one from quartersTexture can go.
    if (texture) texture->release();
    director->runWithScene(scene);

    bool ok = false;
    for (int i = 0; i < frames; ++i) {
        view->processEvents(0);
        // Requested before drawScene so that this last frame is the one captured.
        if (i == frames - 1) renderer->requestScreenshot(argv[1]);
        director->drawScene(1.0f / 60.0f);
        // The loop is driven by hand here, so autoreleased objects have to be drained once a
        // frame.
        CCPoolManager::sharedPoolManager()->pop();
        SDL_Delay(10);
    }
    ok = renderer->lastRequestedScreenshotOk();
    if (!ok) std::fprintf(stderr, "the screenshot could not be written\n");

    // The scene goes first, then the cached drawing data, then what the pool still holds; the view
    // comes last so that it outlives them.
    CCDirector::purgeSharedDirector();
    purgeDrawCaches();
    CCPoolManager::sharedPoolManager()->pop();
    CCEGLView::purgeSharedOpenGLView();
    return ok ? 0 : 1;
}
