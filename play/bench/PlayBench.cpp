// One frame of a full hole (tick, physics, sprite sync, software draw) and the load of a hole,
// each reported per call; and on the shipped courses (run it from a build whose assets are made):
//   BM_HoleFrameSoftware   a frame of World2 Level1 drawn by the software renderer at 1024x600,
//   BM_HoleFrameBareDraw   the same frame's quads replayed straight into SDL (top-left corner
//                          first, same textures): the floor our frame is measured against,
//   BM_HoleFrameNoDraw     the same frame with nothing drawn (tick, physics, sprite sync),
//   BM_LoadEveryShippedHole every shipped hole loaded in turn: median and worst load (ms).
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "BackgroundLayer.h"
#include "BikeSprite.h"
#include "CourseReport.h"
#include "CCSDLBackend.h"
#include "GameScene.h"
#include "GameState.h"
#include "OverlayLayer.h"
#include "PlayTestSupport.h"
#include "cocos2d.h"
#include "engine_testing.h"

using namespace cocos2d;

namespace {

// A hole two screens wide with the usual furniture: hills, water, sand, bubbles, torches, an egg.
playtest::FixtureLevel fullHole() {
    playtest::FixtureLevel level;
    level.level = "Level2";
    level.dynamicText =
        "WIDTH{2048}\r\nSTART{100,380}\r\nFLAG{1800,408}\r\nGREEN{1650,400:12/300}\r\n"
        "WATER{500,400:24/160}\r\nWATER{1200,400:24/100}\r\nSAND{900,400:3/120}\r\n"
        "POWER{400,250:-1}\r\nPOWER{700,250:1}\r\nPOWER{1000,220:-2}\r\nTORCH{300,370}\r\nTORCH{1500,370}\r\n"
        "SUPER1{1400,300:5}\r\n";
    std::vector<std::vector<std::pair<float, float>>> pieces;
    std::vector<std::pair<float, float>> ground;
    // A rolling ground line of 200 points with a cup at x 1800.
    for (int i = 0; i <= 200; ++i) {
        float x = i * 2048.0f / 200.0f;
        if (x > 1790 && x < 1810) continue;
        float y = 400.0f + 6.0f * std::sin(x / 90.0f);
        if (std::fabs(x - 1800) < 60) y = 400;
        ground.push_back({x, y});
        if (i == 176) {
            ground.push_back({1790, 400});
            ground.push_back({1790, 410});
            ground.push_back({1810, 410});
            ground.push_back({1810, 400});
        }
    }
    ground.push_back({2048, 512});
    ground.push_back({0, 512});
    pieces.push_back(ground);
    pieces.push_back({{600, 250}, {680, 250}, {680, 270}, {600, 270}});
    pieces.push_back({{1300, 300}, {1340, 280}, {1380, 300}, {1340, 320}});
    level.geometryText = playtest::geometryOf(pieces);
    level.tiles = 4;
    return level;
}

// A headless engine over a resource folder: the fixture hole's, written afresh, or the shipped one.
struct Stage {
    std::string dir;
    cocos2d::testing::EngineSession* session = nullptr;
    CCSoftwareRenderer* renderer = nullptr;

    explicit Stage(const char* shippedResources = nullptr) {
        dir = playtest::makeTempDir();
        std::string resources = shippedResources ? shippedResources : dir + "/Resources";
        if (!shippedResources) {
            playtest::writeCommonResources(resources);
            playtest::writeLevel(resources, fullHole());
        }
        CCLogSetQuiet(true);
        session = new cocos2d::testing::EngineSession();
        CCUserDefault::setFilePathForTests(dir + "/data/UserDefault.xml");
        CCFileUtils::setResourcePath(resources.c_str());
        CocosDenshion::SimpleAudioEngine::installRecordingBackend();
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("MainSpriteSheet.plist");
    }
    ~Stage() {
        GameState::instance()->shutdown();
        if (renderer) {
            CCDirector::sharedDirector()->setRenderer(nullptr);
            delete renderer;
        }
        delete session;
        CCLogSetQuiet(false);
        playtest::removeTree(dir);
    }
    bool load(const std::string& worldName = "World1", const std::string& levelName = "Level2") {
        CCString level(levelName), world(worldName);
        return GameState::instance()->loadLevel(&level, &world);
    }
};

// Keeps the ball rolling and bouncing so that the physics has work to do in every measured frame.
void keepBallMoving(int frame) {
    if (frame % 240 != 0) return;
    b2Body* ball = GameState::instance()->getBikeSprite()->getb2body();
    play::b2::setActive(ball, true);
    ball->SetTransform(b2Vec2(10, 16), 0);
    ball->SetLinearVelocity(b2Vec2(14, 6));
}

void BM_HoleFrame(benchmark::State& state) {
    Stage stage;
    if (!stage.load()) {
        state.SkipWithError("the hole did not load");
        return;
    }
    stage.renderer = CCSoftwareRenderer::create(1024, 600);
    CCDirector::sharedDirector()->setRenderer(stage.renderer);
    CCDirector::sharedDirector()->runWithScene(GameScene::node());
    cocos2d::testing::runFor(6.0f);  // past the opening flight
    int frame = 0;
    for (auto _ : state) {
        keepBallMoving(frame++);
        cocos2d::testing::stepFrame(1.0f / 60);
    }
    state.counters["steps"] = static_cast<double>(GameState::instance()->getStepCount());
}
BENCHMARK(BM_HoleFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadHole(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        if (!stage.load()) {
            state.SkipWithError("the hole did not load");
            break;
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
}
BENCHMARK(BM_LoadHole)->Unit(benchmark::kMillisecond);

// ---- the shipped courses --------------------------------------------------------------------

struct ShippedStage : Stage {
    ShippedStage() : Stage(PLAY_RESOURCES_DIR) {}
    static bool available() { return std::filesystem::exists(std::string(PLAY_RESOURCES_DIR) + "/Levels.plist"); }
    // World2 Level1 with its course background and heads-up display, as the course start sets it
    // up, in a running game scene past its opening flight, drawn by the software renderer.
    bool showHole() {
        GameState* state = GameState::instance();
        HoleOverlay* overlay = OverlayLayer::node();
        state->setOverlayLayer(overlay);
        overlay->setIsVisible(false);
        overlay->setScale(1.5f);
        BackgroundLayer* background = new BackgroundLayer();
        CCString* world = CCString::stringWithString("World2");
        if (!background->initWithWorld(world)) {
            background->release();
            return false;
        }
        background->autorelease();
        state->setBackgroundLayer(background);
        if (!load("World2", "Level1")) return false;
        renderer = CCSoftwareRenderer::create(1024, 600);
        CCDirector::sharedDirector()->setRenderer(renderer);
        CCDirector::sharedDirector()->runWithScene(GameScene::node());
        cocos2d::testing::runFor(6.0f);
        return true;
    }
};

void BM_HoleFrameSoftware(benchmark::State& state) {
    if (!ShippedStage::available()) return state.SkipWithError("no shipped courses in " PLAY_RESOURCES_DIR);
    ShippedStage stage;
    if (!stage.showHole()) return state.SkipWithError("World2 Level1 did not load");
    int frame = 0;
    for (auto _ : state) {
        keepBallMoving(frame++);
        cocos2d::testing::stepFrame(1.0f / 60);
    }
    state.counters["quads"] = stage.renderer->quadsThisFrame() + stage.renderer->fillsThisFrame();
    state.counters["rects"] = stage.renderer->rectsThisFrame();
}
BENCHMARK(BM_HoleFrameSoftware)->Unit(benchmark::kMicrosecond);

void BM_HoleFrameNoDraw(benchmark::State& state) {
    if (!ShippedStage::available()) return state.SkipWithError("no shipped courses in " PLAY_RESOURCES_DIR);
    ShippedStage stage;
    if (!stage.showHole()) return state.SkipWithError("World2 Level1 did not load");
    CCNullRenderer nothing;
    CCDirector::sharedDirector()->setRenderer(&nothing);
    int frame = 0;
    for (auto _ : state) {
        keepBallMoving(frame++);
        cocos2d::testing::stepFrame(1.0f / 60);
    }
    CCDirector::sharedDirector()->setRenderer(stage.renderer);
}
BENCHMARK(BM_HoleFrameNoDraw)->Unit(benchmark::kMicrosecond);

// Writes down every quad of a frame as SDL vertices in window pixels (1024x600, y down).
class QuadRecorder : public CCRenderer {
public:
    struct Quad {
        CCTexture2D* texture;  // null for a fill
        SDL_BlendMode blend;
        SDL_Vertex v[4];
    };
    std::vector<Quad> quads;

    void beginFrame() override { quads.clear(); }
    void endFrame() override {}
    void drawTexturedQuad(CCTexture2D* texture, const CCPoint corners[4], const float uv[8], const ccColor4B colors[4],
                          ccBlendFunc blend) override {
        Quad q{texture, blendOf(blend), {}};
        for (int i = 0; i < 4; ++i) {
            q.v[i] = vertex(corners[i], colors[i]);
            q.v[i].tex_coord = SDL_FPoint{uv[2 * i], uv[2 * i + 1]};
        }
        quads.push_back(q);
    }
    void fillQuad(const CCPoint corners[4], const ccColor4B& color) override {
        Quad q{nullptr, SDL_BLENDMODE_BLEND, {}};
        for (int i = 0; i < 4; ++i) q.v[i] = vertex(corners[i], color);
        quads.push_back(q);
    }

private:
    static SDL_Vertex vertex(const CCPoint& p, const ccColor4B& c) {
        SDL_Vertex v{};
        v.position = SDL_FPoint{p.x, 600.0f - p.y};
        v.color = SDL_Color{c.r, c.g, c.b, c.a};
        return v;
    }
    static SDL_BlendMode blendOf(const ccBlendFunc& b) {
        if (b.src == GL_ONE && b.dst == GL_ZERO) return SDL_BLENDMODE_NONE;
        if (b.src == GL_SRC_ALPHA && b.dst == GL_ONE) return SDL_BLENDMODE_ADD;
        return SDL_BLENDMODE_BLEND;
    }
};

void BM_HoleFrameBareDraw(benchmark::State& state) {
    if (!ShippedStage::available()) return state.SkipWithError("no shipped courses in " PLAY_RESOURCES_DIR);
    ShippedStage stage;
    if (!stage.showHole()) return state.SkipWithError("World2 Level1 did not load");
    QuadRecorder recorder;
    CCDirector::sharedDirector()->setRenderer(&recorder);
    cocos2d::testing::stepFrame(1.0f / 60);
    CCDirector::sharedDirector()->setRenderer(stage.renderer);
    // Each quad listed from the corner nearest the top-left of the window, turning the same way.
    for (QuadRecorder::Quad& q : recorder.quads) {
        int first = 0;
        for (int i = 1; i < 4; ++i) {
            if (q.v[i].position.x + q.v[i].position.y < q.v[first].position.x + q.v[first].position.y) first = i;
        }
        std::rotate(q.v, q.v + first, q.v + 4);
    }
    SDL_Renderer* sdl = stage.renderer->sdlRenderer();
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const QuadRecorder::Quad& q : recorder.quads) {
            SDL_Texture* texture = q.texture ? q.texture->sdlTextureFor(sdl) : nullptr;
            if (texture) SDL_SetTextureBlendMode(texture, q.blend);
            else SDL_SetRenderDrawBlendMode(sdl, q.blend);
            SDL_RenderGeometry(sdl, texture, q.v, 4, kIndices, 6);
        }
        SDL_RenderPresent(sdl);
    }
    state.counters["quads"] = static_cast<double>(recorder.quads.size());
}
BENCHMARK(BM_HoleFrameBareDraw)->Unit(benchmark::kMicrosecond);

// One iteration loads every shipped hole in turn (as playing through every course would).
void BM_LoadEveryShippedHole(benchmark::State& state) {
    if (!ShippedStage::available()) return state.SkipWithError("no shipped courses in " PLAY_RESOURCES_DIR);
    ShippedStage stage;
    const std::vector<coursereport::HoleId> holes = coursereport::levelListHoles(PLAY_RESOURCES_DIR);
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (const coursereport::HoleId& hole : holes) {
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = stage.load(hole.world, hole.level);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!loaded) return state.SkipWithError((hole.world + "/" + hole.level + " did not load").c_str());
            CCPoolManager::sharedPoolManager()->pop();
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["holes"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
}
BENCHMARK(BM_LoadEveryShippedHole)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
