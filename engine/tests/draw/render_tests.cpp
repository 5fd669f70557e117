// Headless drawing: sprites, batch nodes, colour layers, textures and the letterbox, read back
// from the software renderer.
#include <gtest/gtest.h>

#include "DrawFixtures.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <functional>
#include "cocos2d.h"

using namespace cocos2d;
using drawtest::describe;
using drawtest::near;

namespace {

// Draws small scenes with the software renderer and reads pixels back to check position, colour,
// blending, wrapping and letterboxing. A test builds nodes from pictures in the temporary folder,
// shows them on the stage, steps a frame where something changed, and probes points inside and
// just outside the expected shape. Stage probes use design points with y upwards, while pixelAt
// counts window pixels from the top. Counts of quads and rectangles show which drawing path was
// taken. Later tests cover screenshots, the texture cache, sprite creation and frame animation,
// which share the same fixture and its caches.
class RenderTest : public ::testing::Test {
protected:
    // Built before the stage and destroyed after it, so the pictures are on disk for as long as
    // the stage can load them.
    drawtest::ResourceFolder folder;
    drawtest::SoftwareStage stage;

    // A scene with one layer holding node.
    CCScene* sceneWith(CCNode* node) {
        CCScene* scene = CCScene::node();
        // The node hangs directly under the scene, so its position is also its place on the stage.
        scene->addChild(node);
        return scene;
    }
};

// The colour of the cleared frame; a probe that finds it means nothing was drawn there.
const ccColor4B kBlack{0, 0, 0, 255};

}  // namespace

TEST_F(RenderTest, SpriteLandsAtItsPositionWithAnchorAndContentSize) {
    CCSprite* sprite = CCSprite::spriteWithFile("halves.png");
    ASSERT_NE(nullptr, sprite);
    // The picture is 40 x 20 pixels and, with no other scaling, the content size is the same in
    // points.
    EXPECT_EQ(CCSizeMake(40, 20), sprite->getContentSize());
    EXPECT_EQ("halves.png", sprite->getResourceName());
    sprite->setPosition(ccp(100, 100));  // centre (anchor 0.5, 0.5): spans x 80..120, y 90..110
    stage.show(sceneWith(sprite));
    EXPECT_TRUE(near(drawtest::kRed, stage.probe(85, 100))) << describe(stage.probe(85, 100));
    EXPECT_TRUE(near(drawtest::kBlue, stage.probe(115, 100))) << describe(stage.probe(115, 100));
    // Four probes lie two points beyond each edge, which pins both the size and the centring; a
    // sprite placed by its corner would fail them.
    EXPECT_TRUE(near(kBlack, stage.probe(78, 100)));
    EXPECT_TRUE(near(kBlack, stage.probe(122, 100)));
    EXPECT_TRUE(near(kBlack, stage.probe(100, 112)));
    EXPECT_TRUE(near(kBlack, stage.probe(100, 88)));
    // Just inside the top-left corner, so the edges are not trimmed either.
    EXPECT_TRUE(near(drawtest::kRed, stage.probe(81, 109)));
}

// Each row changes one property of the same sprite and probes a point that tells the outcomes
// apart. For the turn of 45 degrees, (290, 310) is (-10, 10) from the centre; turned back it is
// (-14.1, 0), in the red half. (282, 290) turns back to (-5.7, -19.8), beyond the half height of
// 10, so it stays black.
TEST_F(RenderTest, ScaledRotatedFlippedAndFadedSprites) {
    struct Case {
        const char* what;
        float scale, rotation;
        bool flipX;
        GLubyte opacity;
        CCPoint probe;
        ccColor4B expected;
    };
    // Sprite at (300, 300); unscaled it spans x 280..320, y 290..310.
    const Case cases[] = {
        {"scale 2 reaches x 260", 2, 0, false, 255, ccp(262, 300), drawtest::kRed},
        {"scale 2 right half", 2, 0, false, 255, ccp(338, 300), drawtest::kBlue},
        {"unscaled does not reach 262", 1, 0, false, 255, ccp(262, 300), kBlack},
        // Rotation is clockwise: +90 turns the left (red) half to the top.
        {"rotated 90: red on top", 1, 90, false, 255, ccp(300, 315), drawtest::kRed},
        {"rotated 90: blue below", 1, 90, false, 255, ccp(300, 285), drawtest::kBlue},
        {"rotated 90: narrow in x", 1, 90, false, 255, ccp(315, 300), kBlack},
        {"rotated 270: blue on top", 1, 270, false, 255, ccp(300, 315), drawtest::kBlue},
        {"rotated 180: blue on the left", 1, 180, false, 255, ccp(285, 300), drawtest::kBlue},
        {"rotated 45: red up and left", 1, 45, false, 255, ccp(290, 310), drawtest::kRed},
        {"rotated 45: corner cut off", 1, 45, false, 255, ccp(282, 290), kBlack},
        {"flipX swaps the halves", 1, 0, true, 255, ccp(285, 300), drawtest::kBlue},
        {"opacity 128 over black", 1, 0, false, 128, ccp(285, 300), ccColor4B{128, 0, 0, 255}},
        {"opacity 0 draws nothing", 1, 0, false, 0, ccp(285, 300), kBlack},
    };
    for (const Case& c : cases) {
        CCSprite* sprite = CCSprite::spriteWithFile("halves.png");
        ASSERT_NE(nullptr, sprite);
        sprite->setPosition(ccp(300, 300));
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        sprite->setFlipX(c.flipX);
        sprite->setOpacity(c.opacity);
        // Showing a new scene replaces the one from the previous row, so no earlier sprite is left
        // under the probe.
        stage.show(sceneWith(sprite));
        stage.frame();
        const ccColor4B got = stage.probe(c.probe.x, c.probe.y);
        // A tolerance of 4 per channel allows for rounding in scaling and blending.
        EXPECT_TRUE(near(c.expected, got, 4)) << c.what << ": " << describe(got);
    }
}

// Upright sprites go to SDL as rectangles listed from the top-left corner, flipped or not; a
// quarter turn, which SDL's rectangle copy would draw unturned, and other turns go as triangles.
TEST_F(RenderTest, UprightSpritesGoAsRectanglesAndKeepTheirPicture) {
    struct Case {
        const char* what;
        float rotation, scale;
        bool flipX, flipY;
        // 1 if the sprite is sent as a rectangle copy, 0 if it goes as triangles.
        unsigned rects;
        // The points follow from the upright case. Green lies (8, 8) from the centre, and a
        // clockwise quarter turn maps (x, y) to (y, -x), giving (8, -8), which is (508, 292).
        // Flips are applied before the turn.
        CCPoint green, blue;  // where the sheet's green and blue corners land
    };
    // The whole sheet at (500, 300): x 468..532, y 284..316; red left half, green 16x16 at the
    // top of the right half, blue in its lower half.
    const Case cases[] = {
        {"upright", 0, 1, false, false, 1, ccp(508, 308), ccp(516, 292)},
        {"flipX", 0, 1, true, false, 1, ccp(492, 308), ccp(484, 292)},
        {"flipY", 0, 1, false, true, 1, ccp(508, 292), ccp(516, 308)},
        {"flipX and flipY", 0, 1, true, true, 1, ccp(492, 292), ccp(484, 308)},
        {"half turn", 180, 1, false, false, 1, ccp(492, 292), ccp(484, 308)},
        {"scaled 1.5 at a fraction of a pixel", 0, 1.5f, false, false, 1, ccp(512, 312), ccp(524, 288)},
        // A quarter turn clockwise: the sheet's top row runs down the right side.
        {"quarter turn", 90, 1, false, false, 0, ccp(508, 292), ccp(492, 284)},
        {"quarter turn, flipX", 90, 1, true, false, 0, ccp(508, 308), ccp(492, 316)},
        {"eighth turn", 45, 1, false, false, 0, ccp(0, 0), ccp(0, 0)},
    };
    for (const Case& c : cases) {
        CCSprite* sprite = CCSprite::spriteWithFile("sheet.png");
        ASSERT_NE(nullptr, sprite);
        // A fractional position, so that a rectangle which is snapped to whole pixels must still
        // show the right picture.
        sprite->setPosition(ccp(500.3f, 300.2f));
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        stage.show(sceneWith(sprite));
        stage.frame();
        EXPECT_EQ(c.rects, stage.renderer()->rectsThisFrame()) << c.what;
        // Either path counts as one quad, so the zero rectangles of a turned sprite do not mean
        // that it was left out.
        EXPECT_EQ(1u, stage.renderer()->quadsThisFrame()) << c.what;
        // Only the drawing path matters at 45 degrees; the points in that row are placeholders and
        // are not probed.
        if (c.rotation == 45) continue;
        const ccColor4B green = stage.probe(c.green.x, c.green.y), blue = stage.probe(c.blue.x, c.blue.y);
        EXPECT_TRUE(near(drawtest::kGreen, green)) << c.what << ": " << describe(green);
        EXPECT_TRUE(near(drawtest::kBlue, blue)) << c.what << ": " << describe(blue);
    }
}

// Texels land where the triangles put them: every column of a repeated 4x4 tile over 40 pixels,
// at a whole and at a fractional position, with no seam between the ten copies.
TEST_F(RenderTest, RepeatedTilesHaveNoSeamsAndKeepEveryTexel) {
    // One whole position and two fractions that round to different pixels: 600.4 to 600 and 600.6
    // to 601.
    for (float x : {600.0f, 600.4f, 600.6f}) {
        CCSprite* sprite = CCSprite::spriteWithFile("tile.png");
        ASSERT_NE(nullptr, sprite);
        ccTexParams repeat = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        sprite->getTexture()->setTexParameters(&repeat);
        // The rect is ten times as wide as the 4 pixel tile, so with GL_REPEAT the picture is laid
        // out ten times side by side.
        sprite->setTextureRect(CCRectMake(0, 0, 40, 4));
        sprite->setAnchorPoint(ccp(0, 0));
        sprite->setPosition(ccp(x, 100));
        stage.show(sceneWith(sprite));
        stage.frame();
        // One rectangle for each copy of the tile.
        EXPECT_EQ(10u, stage.renderer()->rectsThisFrame()) << x;
        // The first column is expected at the rounded position, the same for all ten copies;
        // rounding copies one by one could open gaps or overlap them.
        const int first = static_cast<int>(std::lround(x));
        for (int column = 0; column < 40; ++column) {
            // pixelAt counts rows from the top of the 600 pixel window, so 600 - 102 = 498 is the
            // row between y 101 and 102, inside the sprite's 100 to 104.
            const ccColor4B got = stage.renderer()->pixelAt(first + column, 600 - 102);
            // Columns 0 and 1 of each tile are green, 2 and 3 yellow. Linear filtering is on, so a
            // blended colour here would mean the texels are not aligned to pixels.
            EXPECT_TRUE(near(column % 4 < 2 ? drawtest::kGreen : drawtest::kYellow, got))
                << "x " << x << " column " << column << ": " << describe(got);
        }
        // The pixels next to either end must be empty: the picture is 40 columns wide, neither
        // stretched nor shifted.
        EXPECT_TRUE(near(kBlack, stage.renderer()->pixelAt(first - 1, 600 - 102))) << x;
        EXPECT_TRUE(near(kBlack, stage.renderer()->pixelAt(first + 40, 600 - 102))) << x;
    }
}

TEST_F(RenderTest, TheImagesTopRowIsDrawnAtTheTopUnlessFlipped) {
    for (bool flip : {false, true}) {
        CCSprite* sprite = CCSprite::spriteWithFile("updown.png");
        ASSERT_NE(nullptr, sprite);
        sprite->setPosition(ccp(500, 300));  // y 290..310
        sprite->setFlipY(flip);
        stage.show(sceneWith(sprite));
        // Stage y grows upwards, so 305 lies in the upper half of the sprite and 295 in the lower.
        const ccColor4B top = stage.probe(500, 305), bottom = stage.probe(500, 295);
        EXPECT_TRUE(near(flip ? drawtest::kYellow : drawtest::kGreen, top)) << flip << describe(top);
        EXPECT_TRUE(near(flip ? drawtest::kGreen : drawtest::kYellow, bottom)) << flip << describe(bottom);
    }
    // A texture rect picks rows from the top of the image.
    CCSprite* part = CCSprite::spriteWithFile("updown.png", CCRectMake(0, 0, 20, 10));
    // The part is 10 high and spans y 295 to 305. Both ends are green, so the rect took the
    // image's first ten rows and none of the yellow ones.
    part->setPosition(ccp(500, 300));
    stage.show(sceneWith(part));
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(500, 296)));
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(500, 304)));
}

// With the flag off, opacity leaves the colour alone. With it on, the displayed colour is
// multiplied by opacity / 255: 200 * 128 / 255 = 100, and likewise 100 gives 50 and 50 gives 25.
TEST_F(RenderTest, OpacityModifiesColourOnlyWhenAsked) {
    CCSprite* sprite = CCSprite::spriteWithFile("white.png");
    ASSERT_NE(nullptr, sprite);
    sprite->setColor(ccc3(200, 100, 50));
    sprite->setOpacity(128);
    EXPECT_EQ(ccc3(200, 100, 50), sprite->getDisplayedColor());
    sprite->setIsOpacityModifyRGB(true);
    EXPECT_EQ(ccc3(100, 50, 25), sprite->getDisplayedColor());
    sprite->setOpacity(255);  // re-applies the colour as last set
    // The full 200, 100, 50 can come back only because the colour as set is kept beside the scaled
    // one; scaling the scaled colour again would have lost it.
    EXPECT_EQ(ccc3(200, 100, 50), sprite->getDisplayedColor());
    EXPECT_EQ(ccc3(200, 100, 50), sprite->getColor());
}

TEST_F(RenderTest, ColourTintsAndChildrenKeepTheirOwnOpacity) {
    CCSprite* parent = CCSprite::spriteWithFile("white.png");
    CCSprite* child = CCSprite::spriteWithFile("white.png");
    ASSERT_TRUE(parent && child);
    parent->setPosition(ccp(500, 300));
    parent->setScale(4);  // 32 x 32 around (500, 300)
    parent->setColor(ccc3(0, 255, 0));
    parent->setOpacity(0);  // invisible itself...
    child->setPosition(ccp(4, 4));  // ...its child (centre of the parent, 8 x 8 on screen) still shows
    // 0.25 undoes the parent's scale of 4, which leaves the child at its own 8 x 8.
    child->setScale(0.25f);
    parent->addChild(child);
    stage.show(sceneWith(parent));
    // White, so the child takes neither the parent's opacity of 0 nor its green tint, although it
    // does take the parent's position and scale.
    EXPECT_TRUE(near(drawtest::kWhite, stage.probe(500, 300))) << describe(stage.probe(500, 300));
    // (-14, 14) from the centre is inside the parent's 32 x 32 but outside the child's 8 x 8, so
    // this point shows the parent alone.
    EXPECT_TRUE(near(kBlack, stage.probe(486, 314)));
    parent->setOpacity(255);
    stage.frame();
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(486, 314))) << describe(stage.probe(486, 314));
}

// Children are drawn by z value and not in the order they were added, and grandchildren are drawn
// along with them.
TEST_F(RenderTest, BatchNodeDrawsItsChildrenInZOrder) {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet-hd.plist");
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithFile("sheet.png");
    ASSERT_NE(nullptr, batch);
    batch->setPosition(ccp(100, 50));
    CCSprite* a = CCSprite::spriteWithSpriteFrameName("A.png");
    CCSprite* b = CCSprite::spriteWithSpriteFrameName("B.png");
    CCSprite* c = CCSprite::spriteWithSpriteFrameName("C.png");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(batch->getTexture(), a->getTexture());  // frames share the batch node's texture
    a->setPosition(ccp(0, 0));      // world centre (100, 50), 32 x 32
    b->setPosition(ccp(0, 0));      // on top of a (higher z), 16 x 16
    c->setPosition(ccp(100, 0));    // world centre (200, 50), 32 x 16
    // The sprite with the higher z is added first, so drawing in order of insertion would put A
    // over B and fail the probe at the centre.
    batch->addChild(b, 2);
    batch->addChild(a, 1);
    batch->addChild(c, 1);
    CCSprite* badge = CCSprite::spriteWithSpriteFrameName("B.png");  // a child of a child
    badge->setPosition(ccp(32, 32));                                // a's top-right corner
    a->addChild(badge);
    stage.show(sceneWith(batch));
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(100, 50))) << describe(stage.probe(100, 50));
    // (-13, -13) from the centre: within A's half size of 16, outside B's half size of 8.
    EXPECT_TRUE(near(drawtest::kRed, stage.probe(87, 37))) << describe(stage.probe(87, 37));
    EXPECT_TRUE(near(drawtest::kBlue, stage.probe(200, 50))) << describe(stage.probe(200, 50));
    // Ten points above the centre of C, which is 16 high and so reaches only 8.
    EXPECT_TRUE(near(kBlack, stage.probe(200, 60)));
    // A's top-right corner is at (116, 66), so the badge covers x 108 to 124 and y 58 to 74. This
    // point lies outside A itself, which shows that the grandchild is neither dropped nor clipped
    // to its parent.
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(122, 72))) << describe(stage.probe(122, 72));
    // A, B, C and the badge make one quad each; the batch node adds none of its own.
    EXPECT_EQ(4u, stage.renderer()->quadsThisFrame());
}

TEST_F(RenderTest, ColourLayerFillsItsRectangleAtItsOpacity) {
    CCLayerColor* layer = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 0, 255, 128), 200, 100);
    ASSERT_NE(nullptr, layer);
    layer->setPosition(ccp(50, 60));  // lower-left corner: fills x 50..250, y 60..160
    CCLayerColor* full = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255));
    // A layer made without a size takes the whole design area.
    EXPECT_EQ(CCSizeMake(1024, 600), full->getContentSize());
    full->setOpacity(0);  // transparent
    CCScene* scene = CCScene::node();
    scene->addChild(full);
    scene->addChild(layer);
    stage.show(scene);
    // Blue at opacity 128 over black gives 255 * 128 / 255 = 128. The full layer beneath is at
    // opacity 0 and must add no red.
    EXPECT_TRUE(near(ccColor4B{0, 0, 128, 255}, stage.probe(51, 61), 2)) << describe(stage.probe(51, 61));
    EXPECT_TRUE(near(ccColor4B{0, 0, 128, 255}, stage.probe(249, 159), 2));
    // Probes one point outside the left, right and top edges.
    EXPECT_TRUE(near(kBlack, stage.probe(49, 100)));
    EXPECT_TRUE(near(kBlack, stage.probe(251, 100)));
    EXPECT_TRUE(near(kBlack, stage.probe(100, 161)));
    full->setOpacity(255);
    layer->setOpacity(64);
    // unused
    stage.frame();
    // Blue at 64/255 over opaque red.
    EXPECT_TRUE(near(ccColor4B{191, 0, 64, 255}, stage.probe(100, 100), 3)) << describe(stage.probe(100, 100));
    EXPECT_TRUE(near(ccColor4B{255, 0, 0, 255}, stage.probe(300, 300)));
}

namespace {
// A game dialog: overrides the colour inits and builds on the engine's ones; its window-sized form
// calls its own sized form. The engine's forms must not call back into these overrides.
class DialogLayer : public CCLayerColor {
public:
    // Counts entries into either override, which shows whether the engine's code called back into
    // this class.
    int calls = 0;
    bool initWithColor(const ccColor4B& color) override {
        ++calls;
        const CCSize win = CCDirector::sharedDirector()->getWinSize();
        // An ordinary virtual call, so it lands in the override below and the count rises to 2.
        return initWithColorWidthHeight(color, win.width / 2, win.height / 2);
    }
    bool initWithColorWidthHeight(const ccColor4B& color, GLfloat w, GLfloat h) override {
        ++calls;
        // The qualified name calls the engine's form directly; an unqualified call would come back
        // to this override without end.
        return CCLayerColor::initWithColorWidthHeight(color, w, h);
    }
};
}  // namespace

// Each row starts from a different init. The engine's own init must leave the count at 0: if it
// went through the virtual initWithColor, it would end up in the override, with size 512 x 300
// instead of 1024 x 600.
TEST_F(RenderTest, GameLayersOverridingTheColourInitsBuildOnTheEngineForms) {
    struct Case {
        const char* what;
        std::function<bool(DialogLayer*)> init;
        int calls;
        CCSize size;
        GLubyte opacity;
    };
    const Case cases[] = {
        {"own window form", [](DialogLayer* l) { return l->initWithColor(ccc4(0, 0, 255, 128)); }, 2,
         CCSizeMake(512, 300), 128},
        {"engine default form", [](DialogLayer* l) { return l->CCLayerColor::init(); }, 0, CCSizeMake(1024, 600), 0},
        {"sized form", [](DialogLayer* l) { return l->initWithColorWidthHeight(ccc4(0, 0, 255, 9), 10, 20); }, 1,
         CCSizeMake(10, 20), 9},
    };
    for (const Case& c : cases) {
        // A fresh layer for each row, so the count starts at 0; it is never added to a scene, and
        // the release below ends it.
        DialogLayer* layer = new DialogLayer();
        ASSERT_TRUE(c.init(layer)) << c.what;
        EXPECT_EQ(c.calls, layer->calls) << c.what;
        EXPECT_EQ(c.size, layer->getContentSize()) << c.what;
        EXPECT_EQ(c.opacity, layer->getOpacity()) << c.what;
        layer->release();
    }
}

TEST_F(RenderTest, TextureRectRepeatsWithWrapAndStretchesOtherwise) {
    // tile.png: 4 x 4, left half green, right half yellow.
    CCSprite* repeated = CCSprite::spriteWithFile("tile.png", CCRectMake(0, 0, 16, 4));
    ASSERT_NE(nullptr, repeated);
    // Nearest filtering keeps the enlarged texels in flat colours, so the probes meet no blended
    // edge.
    ccTexParams wrap{GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT};
    // The parameters belong to the texture, which other sprites of tile.png share through the
    // cache.
    repeated->getTexture()->setTexParameters(&wrap);
    repeated->setAnchorPoint(ccp(0, 0));
    repeated->setPosition(ccp(100, 100));
    repeated->setScale(4);  // 64 x 16 points from (100, 100)
    stage.show(sceneWith(repeated));
    // Four periods of 16 points: green 0..8, yellow 8..16, ...
    for (int period = 0; period < 4; ++period) {
        const float x = 100.0f + period * 16.0f;
        // A texel is 4 points wide at this scale, so +3 falls in the green pair of columns and +12
        // in the yellow pair.
        EXPECT_TRUE(near(drawtest::kGreen, stage.probe(x + 3, 108))) << period << describe(stage.probe(x + 3, 108));
        EXPECT_TRUE(near(drawtest::kYellow, stage.probe(x + 12, 108))) << period;
    }
    // A rect 16 wide over a texture 4 wide is drawn as four quads, one for each period.
    EXPECT_EQ(4u, stage.renderer()->quadsThisFrame());

    // The default clamp stretches the last column (yellow) over the rest.
    CCTexture2D* clampTexture = new CCTexture2D();
    // Loaded directly and not through the cache, because the cached tile.png now has GL_REPEAT set
    // and would repeat here as well.
    ASSERT_TRUE(clampTexture->initWithImageFile(folder.file("tile.png").c_str()));
    CCSprite* stretched = CCSprite::spriteWithTexture(clampTexture, CCRectMake(0, 0, 16, 4));
    // The sprite keeps the texture alive from here on.
    clampTexture->release();
    stretched->setAnchorPoint(ccp(0, 0));
    stretched->setScale(4);
    stretched->setPosition(ccp(100, 300));
    stage.show(sceneWith(stretched));
    // Green covers the first two columns, x 100 to 108. From 108 to the end at 164 it is yellow:
    // two real columns, then the last one held.
    EXPECT_TRUE(near(drawtest::kGreen, stage.probe(103, 308)));
    EXPECT_TRUE(near(drawtest::kYellow, stage.probe(120, 308)));
    EXPECT_TRUE(near(drawtest::kYellow, stage.probe(160, 308)));
}

// A white layer lies behind the three sprites, so one that draws nothing leaves white at its
// place.
TEST_F(RenderTest, OpaqueBlendNegativeRectsAndSpritesWithoutTexture) {
    CCLayerColor* back = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255));
    CCSprite* opaque = CCSprite::spriteWithFile("white.png");
    opaque->setColor(ccc3(0, 0, 255));
    opaque->setOpacity(100);
    opaque->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO});  // drawn opaque whatever the alpha
    opaque->setPosition(ccp(400, 300));
    CCSprite* negative = CCSprite::spriteWithFile("white.png");
    // A negative width gives no quad at all; it is not taken as a mirrored picture, so no red
    // appears at (600, 300).
    negative->setTextureRect(CCRectMake(0, 0, -8, 8));
    negative->setPosition(ccp(600, 300));
    negative->setColor(ccc3(255, 0, 0));
    CCSprite* empty = CCSprite::node();  // no texture: draws nothing
    empty->setPosition(ccp(700, 300));
    CCScene* scene = CCScene::node();
    scene->addChild(back);
    scene->addChild(opaque);
    scene->addChild(negative);
    scene->addChild(empty);
    stage.show(scene);
    EXPECT_TRUE(near(drawtest::kBlue, stage.probe(400, 300))) << describe(stage.probe(400, 300));
    EXPECT_TRUE(near(drawtest::kWhite, stage.probe(600, 300)));
    EXPECT_TRUE(near(drawtest::kWhite, stage.probe(700, 300)));
}

// Three blend pairs have a drawing mode of their own, and any other pair falls back to the normal
// one with a log line. For the normal pair at opacity 128, green is 100 * 128 / 255 = 50 and the
// red behind it 100 * 127 / 255 = 50. Additive keeps the full red, and opaque drops it.
TEST_F(RenderTest, BlendPairs) {
    struct Case {
        const char* what;
        ccBlendFunc blend;
        GLubyte opacity;
        ccColor4B expected;  // a green sprite over dark red (100, 0, 0)
        bool logged;
    };
    const Case cases[] = {
        {"normal", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, 128, {50, 50, 0, 255}, false},
        {"additive", {GL_SRC_ALPHA, GL_ONE}, 255, {100, 100, 0, 255}, false},
        {"opaque", {GL_ONE, GL_ZERO}, 128, {0, 100, 0, 255}, false},
        {"other pairs draw as normal", {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, 128, {50, 50, 0, 255}, true},
    };
    for (const Case& c : cases) {
        CCLayerColor* back = CCLayerColor::layerWithColor(ccc4(100, 0, 0, 255));
        CCSprite* sprite = CCSprite::spriteWithFile("white.png");
        sprite->setColor(ccc3(0, 100, 0));
        sprite->setOpacity(c.opacity);
        sprite->setBlendFunc(c.blend);
        sprite->setPosition(ccp(400, 300));
        CCScene* scene = CCScene::node();
        scene->addChild(back);
        scene->addChild(sprite);
        // Made inside the loop, so a line logged for one pair is not found while another is
        // checked.
        CCLogCapture log;
        CCLogSetQuiet(true);
        stage.show(scene);
        CCLogSetQuiet(false);
        EXPECT_TRUE(near(c.expected, stage.probe(400, 300), 3)) << c.what << describe(stage.probe(400, 300));
        EXPECT_EQ(c.logged, log.contains("blend pair")) << c.what;
    }
}

// The scale is the smaller of the two ratios, and the space left over is split evenly. For 512 x
// 400, the ratios are 0.5 and 0.67, so the scale is 0.5, the picture 300 high, and each bar (400 -
// 300) / 2 = 50.
TEST_F(RenderTest, LetterboxBarsAtANonMatchingWindowSize) {
    struct Case {
        int w, h;
        float scale;
        int barX, barY;
    };
    // 1024 x 600 scaled by the smaller ratio and centred.
    const Case cases[] = {
        {1280, 600, 1.0f, 128, 0},  // wider: bars left and right
        {1024, 800, 1.0f, 0, 100},  // taller: bars top and bottom
        {512, 400, 0.5f, 0, 50},
    };
    for (const Case& c : cases) {
        CCSoftwareRenderer* renderer = CCSoftwareRenderer::create(c.w, c.h);
        ASSERT_NE(nullptr, renderer);
        // The director draws through this renderer for the rest of the pass, in place of the one
        // that belongs to the stage.
        CCDirector::sharedDirector()->setRenderer(renderer);
        CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255));
        CCSprite* outside = CCSprite::spriteWithFile("white.png");  // hangs over the left edge
        // The 8 x 8 picture becomes 80 wide around x = 0, so half of it reaches past the design
        // area, where a side bar would be.
        outside->setScale(10);
        outside->setPosition(ccp(0, 300));
        CCScene* scene = CCScene::node();
        scene->addChild(layer);
        scene->addChild(outside);
        stage.show(scene);
        const CCDesignViewport v = renderer->viewport();
        EXPECT_FLOAT_EQ(c.scale, v.scale);
        EXPECT_FLOAT_EQ(static_cast<float>(c.barX), v.offsetX);
        EXPECT_FLOAT_EQ(static_cast<float>(c.barY), v.offsetY);
        const int x0 = c.barX, y0 = c.barY;
        // The last column and row inside the picture, counted inclusively; one further is already
        // the bar.
        const int x1 = c.w - c.barX - 1, y1 = c.h - c.barY - 1;
        EXPECT_TRUE(near(drawtest::kWhite, renderer->pixelAt(x0, y0))) << c.w << "x" << c.h;
        EXPECT_TRUE(near(drawtest::kWhite, renderer->pixelAt(x1, y1)));
        if (c.barX > 0) {
            // The white sprite overlaps this very place, so black here means that drawing is
            // clipped to the design area.
            EXPECT_TRUE(near(kBlack, renderer->pixelAt(x0 - 1, c.h / 2))) << "left bar";
            EXPECT_TRUE(near(kBlack, renderer->pixelAt(x1 + 1, c.h / 2))) << "right bar";
            EXPECT_TRUE(near(kBlack, renderer->pixelAt(0, c.h / 2))) << "nothing spills into the bar";
        }
        if (c.barY > 0) {
            EXPECT_TRUE(near(kBlack, renderer->pixelAt(c.w / 2, y0 - 1))) << "top bar";
            EXPECT_TRUE(near(kBlack, renderer->pixelAt(c.w / 2, y1 + 1))) << "bottom bar";
        }
        // The stage's renderer goes back before the delete, so the director is not left holding a
        // destroyed one.
        CCDirector::sharedDirector()->setRenderer(stage.renderer());
        delete renderer;
    }
}

TEST_F(RenderTest, ScreenshotWritesThePngOfTheFrame) {
    CCLayerColor* layer = CCLayerColor::layerWithColorWidthHeight(ccc4(0, 255, 0, 255), 100, 100);
    stage.show(sceneWith(layer));
    const std::string path = folder.file("shot.png");
    ASSERT_TRUE(saveScreenshot(path.c_str()));
    CCTexture2D* shot = new CCTexture2D();
    ASSERT_TRUE(shot->initWithImageFile(path.c_str()));
    EXPECT_EQ(1024u, shot->getPixelsWide());
    EXPECT_EQ(600u, shot->getPixelsHigh());
    SDL_Surface* s = shot->getSurface();
    // Image rows run from the top, so row 590 of 600 is about 10 points above the bottom, inside
    // the 100 x 100 layer. The offset uses pitch for rows, since they may be padded, and 4 bytes
    // for each pixel, in the order red, green, blue, alpha.
    const Uint8* bottomLeft = static_cast<const Uint8*>(s->pixels) + 590 * s->pitch + 5 * 4;
    EXPECT_EQ(0, bottomLeft[0]);
    EXPECT_EQ(255, bottomLeft[1]);
    EXPECT_EQ(255, bottomLeft[3]);
    // Row 5 and column 1000 are far from the layer, so no green is expected.
    const Uint8* topRight = static_cast<const Uint8*>(s->pixels) + 5 * s->pitch + 1000 * 4;
    EXPECT_EQ(0, topRight[1]);
    shot->release();
}

TEST_F(RenderTest, SoftwareBackendThroughTheViewDrawsAndShootsTheRunningScene) {
    // The backend is installed before the view is created, because Create is where the view
    // obtains it and the director its renderer.
    installSoftwareBackend();
    CCEGLView* view = new CCEGLView();
    ASSERT_TRUE(view->Create(1280, 600));
    CCSoftwareBackend* backend = currentSoftwareBackend();
    ASSERT_NE(nullptr, backend);
    EXPECT_EQ(backend->renderer(), CCDirector::sharedDirector()->getRenderer());
    EXPECT_EQ(4096, CCConfiguration::sharedConfiguration()->getMaxTextureSize());  // no limit reported
    CCLayerColor* layer = CCLayerColor::layerWithColorWidthHeight(ccc4(255, 0, 0, 255), 100, 100);
    CCScene* scene = CCScene::node();
    scene->addChild(layer);
    CCDirector::sharedDirector()->runWithScene(scene);
    CCDirector::sharedDirector()->drawScene(0);
    layer->setColor(ccc3(0, 255, 0));  // changed after the last frame: the shot draws it anew
    const std::string path = folder.file("running.png");
    ASSERT_TRUE(saveScreenshotOfRunningScene(path.c_str()));
    CCTexture2D* shot = new CCTexture2D();
    ASSERT_TRUE(shot->initWithImageFile(path.c_str()));
    // The shot is as wide as the window, side bars included, and not cut down to the 1024 of the
    // design area.
    EXPECT_EQ(1280u, shot->getPixelsWide());
    SDL_Surface* s = shot->getSurface();
    // The bar is (1280 - 1024) / 2 = 128 pixels wide, so column 133 is 5 points into the layer.
    // Green means the colour change was drawn, although no frame was stepped after it.
    const Uint8* inLayer = static_cast<const Uint8*>(s->pixels) + 590 * s->pitch + (128 + 5) * 4;
    EXPECT_EQ(0, inLayer[0]);
    EXPECT_EQ(255, inLayer[1]);
    const Uint8* inBar = static_cast<const Uint8*>(s->pixels) + 590 * s->pitch + 5 * 4;
    EXPECT_EQ(0, inBar[1]);
    shot->release();
    // The director goes before the view it draws to, and the backend factory is cleared so that
    // later views do not use it. The stage's renderer is set last, on the director that exists
    // after the purge.
    CCDirector::purgeSharedDirector();
    CCEGLView::purgeSharedOpenGLView();
    CCEGLView::setBackendFactory(nullptr);
    CCDirector::sharedDirector()->setRenderer(stage.renderer());
}

// ---- textures and the cache

TEST_F(RenderTest, TextureCacheSharesByFullPathAndPurgesOnlyUnusedTextures) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* a = cache->addImage("halves.png");
    ASSERT_NE(nullptr, a);
    // A bare name and the full path of the same file lead to one entry, so the pointer is the
    // same.
    EXPECT_EQ(a, cache->addImage(folder.file("halves.png").c_str()));  // same full path
    EXPECT_EQ(a, cache->textureForKey(folder.file("halves.png").c_str()));
    EXPECT_EQ(40u, a->getPixelsWide());
    EXPECT_EQ(CCSizeMake(40, 20), a->getContentSize());

    CCTexture2D* kept = cache->addImage("white.png");
    // Stands for an owner outside the cache; the extra reference is what makes the texture count
    // as used.
    kept->retain();  // like the start-up textures retained once more
    CCSprite* user = CCSprite::spriteWithFile("tile.png");
    // The sprite is in no scene, so this reference keeps it, and through it tile.png, alive until
    // the end.
    user->retain();
    cache->addImage("sheet.png");
    CCLogSetQuiet(true);
    EXPECT_EQ(nullptr, cache->addImage("nothere.png"));
    CCLogSetQuiet(false);
    // halves, white, tile and sheet. The second request for halves added nothing, and neither did
    // the missing file.
    EXPECT_EQ(4u, cache->count());

    // Drops the textures that nobody but the cache holds, here halves and sheet. The pointer a may
    // be dangling after this and is not used again.
    cache->removeUnusedTextures();
    EXPECT_EQ(nullptr, cache->textureForKey("halves.png"));
    EXPECT_EQ(nullptr, cache->textureForKey("sheet.png"));
    EXPECT_EQ(kept, cache->textureForKey("white.png"));
    EXPECT_NE(nullptr, cache->textureForKey("tile.png"));
    user->release();
    kept->release();
}

TEST_F(RenderTest, PixelFormatInForceIsRecordedOnEachTexture) {
    EXPECT_EQ(kCCTexture2DPixelFormat_Default, CCTexture2D::defaultAlphaPixelFormat());
    EXPECT_EQ(3, kCCTexture2DPixelFormat_RGB565);
    EXPECT_EQ(7, kCCTexture2DPixelFormat_RGBA4444);
    // The format is a static setting, read when a texture is loaded, so it has to be set before
    // addImage.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB565);
    CCTexture2D* background = CCTextureCache::sharedTextureCache()->addImage("halves.png");
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    CCTexture2D* other = CCTextureCache::sharedTextureCache()->addImage("white.png");
    ASSERT_TRUE(background && other);
    // The first texture keeps RGB565 although the default has changed since it was loaded.
    EXPECT_EQ(kCCTexture2DPixelFormat_RGB565, background->getPixelFormat());
    EXPECT_EQ(kCCTexture2DPixelFormat_RGBA4444, other->getPixelFormat());
    EXPECT_EQ(kCCTexture2DPixelFormat_RGBA4444, CCTexture2D::defaultAlphaPixelFormat());
}

TEST_F(RenderTest, SpriteCreationFormsAndDisplayFrames) {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet-hd.plist");
    CCSpriteFrame* c = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("C.png");
    ASSERT_NE(nullptr, c);

    CCSprite* fromFrame = CCSprite::spriteWithSpriteFrame(c);
    ASSERT_NE(nullptr, fromFrame);
    EXPECT_EQ(CCSizeMake(32, 16), fromFrame->getContentSize());
    // A sprite made from a frame is named after the frame, not after the sheet's picture.
    EXPECT_EQ("C.png", fromFrame->getResourceName());

    // A button copies a frame sprite's texture and rect.
    CCSprite* copy = new CCSprite();
    ASSERT_TRUE(copy->initWithTexture(fromFrame->getTexture(), fromFrame->getTextureRect()));
    // The rect is in the sheet's coordinates, so the copy shows the same part of the shared
    // texture.
    EXPECT_EQ(CCRectMake(32, 16, 32, 16), copy->getTextureRect());
    copy->release();

    CCSprite* ball = CCSprite::spriteWithSpriteFrameName("A.png");
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ(CCPointMake(0.5f, 0.5f), ball->getAnchorPoint());
    // The content size follows the texture rect, 32 x 10 for now, and goes back to 32 x 32 when
    // the frame is set again below.
    ball->setTextureRect(CCRectMake(0, 0, 32, 10));  // a crop...
    EXPECT_EQ(CCSizeMake(32, 10), ball->getContentSize());
    ball->setDisplayFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("A.png"));
    EXPECT_EQ(CCRectMake(0, 0, 32, 32), ball->getTextureRect());  // ...overwritten by the frame
    EXPECT_EQ(CCSizeMake(32, 32), ball->getContentSize());
    ball->setDisplayFrame(c);
    EXPECT_EQ("C.png", ball->getResourceName());
    EXPECT_TRUE(ball->isFrameDisplayed(c));
    CCLogSetQuiet(true);
    ball->setDisplayFrame(nullptr);  // a logged no-op
    ball->setTexture(nullptr);
    CCLogSetQuiet(false);
    // Neither null call changed anything: the sprite still has the texture and rect of C.
    EXPECT_TRUE(ball->isFrameDisplayed(c));

    // setTexture keeps the rect.
    CCSprite* filter = CCSprite::spriteWithFile("halves.png", CCRectMake(0, 0, 20, 20));
    // The rect is kept even though the new picture has another size; a caller that wants the whole
    // of it must set the rect as well.
    filter->setTexture(CCTextureCache::sharedTextureCache()->addImage("sheet.png"));
    EXPECT_EQ(CCRectMake(0, 0, 20, 20), filter->getTextureRect());

    CCLogCapture log;
    CCLogSetQuiet(true);
    // Each creation form returns null for input it cannot use, so callers have to check before
    // they go on.
    EXPECT_EQ(nullptr, CCSprite::spriteWithFile("missing.png"));
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_EQ(nullptr, CCSprite::spriteWithSpriteFrame(nullptr));
    EXPECT_EQ(nullptr, CCSprite::spriteWithTexture(nullptr));
    CCLogSetQuiet(false);
}

TEST_F(RenderTest, AnimateShowsTheFramesInTurnAndRestoresTheFirst) {
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFramesWithFile("sheet-hd.plist");
    CCAnimation* animation = CCAnimation::animation();
    animation->setDelay(0.1f);
    ASSERT_TRUE(animation->addFrameWithFrameName("B.png"));
    ASSERT_TRUE(animation->addFrameWithFrameName("C.png"));
    // The second argument asks for the frame shown before the action to be put back when it ends.
    CCAnimate* animate = CCAnimate::actionWithAnimation(animation, true);
    ASSERT_NE(nullptr, animate);
    // Two frames at a delay of 0.1 s each.
    EXPECT_FLOAT_EQ(0.2f, animate->getDuration());
    // Starts on A, which is not part of the animation, so the check at the end can tell a restored
    // frame from the last animated one.
    CCSprite* sprite = CCSprite::spriteWithSpriteFrameName("A.png");
    sprite->runAction(animate);  // paused until the sprite runs
    CCScene* scene = CCScene::node();
    scene->addChild(sprite);
    stage.show(scene);
    stage.frame(0.05f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("B.png")));
    stage.frame(0.1f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("C.png")));
    // The steps now add up to 0.35 s, well past the duration of 0.2 s, so the action has ended and
    // A is back.
    stage.frame(0.1f);
    stage.frame(0.1f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("A.png")));
    // A finished action is also removed from the sprite, not just idle.
    EXPECT_EQ(0u, sprite->numberOfRunningActions());
}
