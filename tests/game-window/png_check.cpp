// Checks that a screenshot shows a drawn picture: the PNG loads, has the expected size when one is
// given, and is not one flat colour (at least the given share of its pixels differs from the
// commonest colour).
//   game_window_png_check <file.png> [min-share] [width height]
// Exit status 0 when the picture passes, 1 otherwise.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file.png> [min-share] [width height]\n", argv[0]);
        return 2;
    }
    const double minShare = argc > 2 ? std::atof(argv[2]) : 0.0;
    const int wantW = argc > 4 ? std::atoi(argv[3]) : 0;
    const int wantH = argc > 4 ? std::atoi(argv[4]) : 0;

    SDL_Surface* loaded = IMG_Load(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "%s: cannot be read as an image: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        std::fprintf(stderr, "%s: cannot convert the pixels: %s\n", argv[1], SDL_GetError());
        return 1;
    }

    std::unordered_map<Uint32, long> counts;
    for (int y = 0; y < rgba->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < rgba->w; ++x) ++counts[row[x]];
    }
    const long total = static_cast<long>(rgba->w) * rgba->h;
    long commonest = 0;
    for (const auto& entry : counts)
        if (entry.second > commonest) commonest = entry.second;
    const double share = total > 0 ? static_cast<double>(total - commonest) / total : 0.0;
    std::printf("%s: %dx%d, %zu colours, %.2f%% of the pixels differ from the commonest colour\n", argv[1],
                rgba->w, rgba->h, counts.size(), share * 100.0);

    bool ok = true;
    if (wantW > 0 && (rgba->w != wantW || rgba->h != wantH)) {
        std::fprintf(stderr, "expected a %dx%d picture\n", wantW, wantH);
        ok = false;
    }
    if (counts.size() < 2 || share < minShare) {
        std::fprintf(stderr, "the picture is (nearly) one flat colour\n");
        ok = false;
    }
    SDL_FreeSurface(rgba);
    return ok ? 0 : 1;
}
