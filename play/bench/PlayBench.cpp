// One frame of a full hole (tick, physics, sprite sync, software draw) and the load of a hole,
// each reported per call.
#include <benchmark/benchmark.h>

#include "BikeSprite.h"
#include "CCSDLBackend.h"
#include "GameScene.h"
#include "GameState.h"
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

struct Stage {
    std::string dir;
    cocos2d::testing::EngineSession* session = nullptr;
    CCSoftwareRenderer* renderer = nullptr;

    Stage() {
        dir = playtest::makeTempDir();
        std::string resources = dir + "/Resources";
        playtest::writeCommonResources(resources);
        playtest::writeLevel(resources, fullHole());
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
    bool load() {
        CCString level("Level2"), world("World1");
        return GameState::instance()->loadLevel(&level, &world);
    }
};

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
    GameState* game = GameState::instance();
    b2Body* ball = game->getBikeSprite()->getb2body();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 240 == 0) {
            // Keep the ball rolling and bouncing so the physics has work to do.
            play::b2::setActive(ball, true);
            ball->SetTransform(b2Vec2(10, 16), 0);
            ball->SetLinearVelocity(b2Vec2(14, 6));
        }
        cocos2d::testing::stepFrame(1.0f / 60);
    }
    state.counters["steps"] = static_cast<double>(game->getStepCount());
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

}  // namespace
