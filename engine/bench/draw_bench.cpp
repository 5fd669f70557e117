// One software-rendered frame of a busy scene: 500 sprites and 20 bitmap-font labels; and adding
// n children to one node (per_item: time per child, the same at 1,000 and 64,000 when linear).
#include <benchmark/benchmark.h>

#include "DrawFixtures.h"
#include "cocos2d.h"

#include <vector>

using namespace cocos2d;

static void BM_SoftwareFrame500Sprites20Labels(benchmark::State& state) {
    drawtest::ResourceFolder folder;
    drawtest::SoftwareStage stage;
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet-hd.plist");
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(20, 40, 80, 255)));
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("sheet.png");
    scene->addChild(batch);
    const char* frames[] = {"A.png", "B.png", "C.png"};
    for (int i = 0; i < 500; ++i) {
        CCSprite* sprite = CCSprite::spriteWithSpriteFrameName(frames[i % 3]);
        sprite->setPosition(ccp(static_cast<float>((i * 37) % 1024), static_cast<float>((i * 53) % 600)));
        sprite->setRotation(static_cast<float>(i % 360));
        sprite->setScale(0.5f + (i % 7) * 0.25f);
        sprite->setOpacity(static_cast<GLubyte>(128 + i % 128));
        batch->addChild(sprite);
    }
    for (int i = 0; i < 20; ++i) {
        CCLabelBMFont* label = CCLabelBMFont::labelWithString("AB BA AAB\nBABA", "tiny.fnt");
        label->setPosition(ccp(60.0f + (i % 5) * 200.0f, 80.0f + (i / 5) * 130.0f));
        label->setScale(3);
        scene->addChild(label);
    }
    stage.show(scene);
    for (auto _ : state) {
        stage.frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(stage.renderer()->quadsThisFrame());
    }
    state.counters["quads"] = stage.renderer()->quadsThisFrame();
    state.SetLabel("time per frame");
}
BENCHMARK(BM_SoftwareFrame500Sprites20Labels)->Unit(benchmark::kMillisecond);

// n children added to one parent at z 0 in turn (the common case: each goes after the last one);
// making and releasing the nodes is not timed.
static void BM_AddChild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<CCNode*> children(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        CCNode* parent = new CCNode();
        for (CCNode*& child : children) child = new CCNode();
        state.ResumeTiming();
        for (CCNode* child : children) parent->addChild(child);
        state.PauseTiming();
        benchmark::DoNotOptimize(parent->getChildrenCount());
        for (CCNode* child : children) child->release();
        parent->release();
        state.ResumeTiming();
    }
    state.counters["per_item"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddChild)->Arg(1000)->Arg(64000)->Unit(benchmark::kMicrosecond);
