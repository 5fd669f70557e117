// Building holes from level files: the objects, the walls, the band, the tiles and holes that
// cannot be played.
#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "ManSprite.h"
#include "PlayTestSupport.h"

using namespace cocos2d;
using namespace playtest;

namespace {

class LevelLoad : public PlayTest {};

template <class T>
std::vector<T*> childrenOf(CCNode* node) {
    return cocos2d::testing::findNodesOfClass<T>(node);
}

// Walks the world's linked list of bodies, static ones included. A hole must be loaded, since
// there is no world after the game layer is cleared.
int bodyCount() {
    int n = 0;
    for (b2Body* b = GameState::instance()->getWorld()->GetBodyList(); b; b = b->GetNext()) ++n;
    return n;
}

}  // namespace

TEST_F(LevelLoad, BuildsEveryObjectOfTheFiles) {
    FixtureLevel level = flatLevel("START{100,396}",
                                   "GREEN{700,400:10/200}\r\n"
                                   "GREEN{100,300:40/200}\r\n"
                                   "WATER{300,400:20/100}\r\n"
                                   "WATER{450,400:20/60}\r\n"
                                   "SAND{600,400:2/50}\r\n"
                                   "POWER{200,300:-1}\r\n"
                                   "POWER{250,300:2}\r\n"
                                   "SUPER1{150,350:3}\r\n"
                                   "TORCH{900,380}\r\n"
                                   "SMOKE{1,1}\r\n");
    // The objects text is set apart from the dynamic text, so this hole exercises both sources. It
    // ends in a torch and the dynamic text supplies the other one, which makes two in all.
    level.hasObjects = true;
    level.objectsText = "GRADIENT{0,0}\r\nTORCH{950,380}";  // no final newline
    ASSERT_TRUE(load(level)) << logText();
    GameState* state = GameState::instance();
    CCNode* layer = state->getLayer();
    ASSERT_NE(layer, nullptr);

    ASSERT_EQ(state->getGreens().size(), 2u);
    // This is the second GREEN line, {100,300:40/200}, stored in metres: 512 - 300 = 212 pixels is
    // 21.2. Greens keep the order of their lines.
    const CCRect& g = state->getGreens()[1].area;
    EXPECT_FLOAT_EQ(g.origin.x, 10);
    EXPECT_FLOAT_EQ(g.origin.y, 21.2f);
    EXPECT_FLOAT_EQ(g.size.width, 20);
    EXPECT_FLOAT_EQ(g.size.height, 4);

    std::vector<WaterSprite*> water = childrenOf<WaterSprite>(layer);
    ASSERT_EQ(water.size(), 2u);
    // Water tags count up from 100 in line order.
    EXPECT_EQ(water[0]->getTag(), 100);
    EXPECT_EQ(water[1]->getTag(), 101);
    EXPECT_EQ(water[0]->getZOrder(), -1);
    // Water corners are kept in scene pixels, not metres: the bottom is 512 - 400 = 112, the top
    // 112 + 20 = 132, and the right side 300 + 100 = 400.
    EXPECT_FLOAT_EQ(water[0]->getStartPoint().x, 300);
    EXPECT_FLOAT_EQ(water[0]->getStartPoint().y, 132);
    EXPECT_FLOAT_EQ(water[0]->getEndPoint().x, 400);
    EXPECT_FLOAT_EQ(water[0]->getEndPoint().y, 112);
    EXPECT_EQ(childrenOf<SandTrapSprite>(layer).size(), 1u);
    std::vector<PowerSprite*> bubbles = childrenOf<PowerSprite>(layer);
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0]->getPowerValue(), -1);
    EXPECT_EQ(bubbles[1]->getPowerValue(), 2);
    // The bubble's body sits on its point (scene y = 512 - 300).
    EXPECT_FLOAT_EQ(bubbles[0]->getb2body()->GetPosition().y, 21.2f);
    EXPECT_EQ(childrenOf<SuperSprite>(layer).size(), 1u);
    // The torch of the objects file is kept although its last line has no line break.
    std::vector<TorchSprite*> torches = childrenOf<TorchSprite>(layer);
    ASSERT_EQ(torches.size(), 2u);
    EXPECT_EQ(torches[0]->getZOrder(), 1);
    EXPECT_EQ(childrenOf<BoundarySprite>(layer).size(), 1u);
    EXPECT_EQ(childrenOf<BoundsSprite>(layer).size(), 1u);
    ASSERT_NE(state->getFlagSprite(), nullptr);
    ASSERT_NE(state->getBikeSprite(), nullptr);
    ASSERT_NE(state->getManSprite(), nullptr);
    // Ball and golfer point at each other, so a load has to set both directions; one missing link
    // would leave half of the pair working with nothing or with the previous hole's object.
    EXPECT_EQ(state->getManSprite()->getBikeSprite(), state->getBikeSprite());
    EXPECT_EQ(state->getBikeSprite()->getManSprite(), state->getManSprite());
    EXPECT_FLOAT_EQ(state->getBikeSprite()->getShotAngle(), -45);
    EXPECT_EQ(state->getLevelShotsTaken(), 0);
    EXPECT_EQ(state->getLevelPar(), 0);
    // ball, flag, 2 water, sand, 2 bubbles, egg, 2 torches, terrain, walls, band
    EXPECT_EQ(bodyCount(), 13);
    EXPECT_NE(logText().find("level width: 1024"), std::string::npos);
    EXPECT_NE(logText().find("END DYNAMIC LOAD"), std::string::npos);
}

TEST_F(LevelLoad, WidthGivesWallsTilesAndHeight) {
    struct Row {
        int width;
        int tiles;
        float rightWall;
        int rows;
        float height;
    };
    // Tiles across come from the width, rows from the tile count, and height is 512 for each row.
    // At 1100 pixels three tiles fill one row; at 1024 two fit across, so four tiles make two rows
    // and a height of 1024. The right wall is the width in metres, 1100 / 10 = 110.
    const Row rows[] = {
        {1100, 3, 110, 1, 512},   // three across
        {1024, 4, 102.4f, 2, 1024},
        {1024, 1, 102.4f, 1, 512},  // fewer tiles than one row still gives one row
        {1024, 0, 102.4f, 1, 512},
    };
    for (const Row& row : rows) {
        FixtureLevel level = flatLevel("START{100,396}");
        // Replaces the whole dynamic text, so START and FLAG must be repeated here or the load
        // would be refused.
        level.dynamicText = "WIDTH{" + std::to_string(row.width) + "}\nSTART{100,396}\nFLAG{800,408}\n";
        level.tiles = row.tiles;
        // Each row gets its own level name, for example Level1024x4, so no row reads the files of
        // the one before.
        level.level = "Level" + std::to_string(row.width) + "x" + std::to_string(row.tiles);
        ASSERT_TRUE(load(level)) << logText();
        GameState* state = GameState::instance();
        EXPECT_FLOAT_EQ(state->getCurrentLevelWidth(), static_cast<float>(row.width));
        EXPECT_EQ(state->getTileRows(), row.rows) << row.tiles;
        EXPECT_FLOAT_EQ(state->getCurrentLevelHeight(), row.height);
        // The walls: the static body at the origin with two edges.
        float rightmost = -1;
        for (b2Body* b = state->getWorld()->GetBodyList(); b; b = b->GetNext()) {
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                // Leaves only edge shapes in collision group 0, which is how this loop tells the
                // walls from the other fixtures of the hole.
                if (f->GetType() != b2Shape::e_edge || f->GetFilterData().groupIndex != 0) continue;
                const b2EdgeShape* e = static_cast<const b2EdgeShape*>(f->GetShape());
                // The vertex is in the body's own coordinates. It can be compared with a world
                // position only because the wall body sits at the origin. The larger x of the two
                // walls is the right one.
                rightmost = std::max(rightmost, e->m_vertex1.x);
                EXPECT_EQ(gameTypeKind(f), gameObjectBoundary) << "wall fixtures count as ground";
                EXPECT_FLOAT_EQ(f->GetFriction(), 0.1f);
            }
        }
        EXPECT_FLOAT_EQ(rightmost, row.rightWall);
        // The band lies directly below the lowest tile row.
        std::vector<BoundsSprite*> band = cocos2d::testing::findNodesOfClass<BoundsSprite>(state->getLayer());
        ASSERT_EQ(band.size(), 1u);
        b2Body* body = band[0]->getb2body();
        ASSERT_NE(body, nullptr);
        // The band's centre in metres: for one row (12 - 512 + 250) / 10 = -25, for two rows (12 -
        // 1024 + 250) / 10 = -76.2. Each further row moves it 51.2 m down.
        EXPECT_NEAR(body->GetPosition().y, (12.0f - 512.0f * row.rows + 250.0f) / 10.0f, 1e-3);
        EXPECT_FLOAT_EQ(body->GetPosition().x, 0);
        // Adding the 250 pixel half height to the centre gives the band's top edge. For one row
        // that is -250 + 250 = 0, under the limit of 1; for two rows it is -512, under -511. A
        // higher top would reach into the playable area.
        EXPECT_LT(body->GetPosition().y * 10 + 250, 1.0f + 512.0f - 512.0f * row.rows);
    }
}

TEST_F(LevelLoad, HoleThatCannotBePlayedIsReported) {
    struct Row {
        const char* what;
        std::string dynamicText;
        std::string geometryText;
        bool writeGeometry;
        const char* logged;
    };
    FixtureLevel good = flatLevel("START{100,396}");
    // Every row spoils one thing and keeps the rest of the good hole, so the logged reason can be
    // tied to that one thing. The terrain row does have a segment, but its two points are the
    // same, and that does not count as terrain.
    const Row rows[] = {
        {"no start", "WIDTH{1024}\nFLAG{800,408}\n", good.geometryText, true, "no START line"},
        {"no flag", "WIDTH{1024}\nSTART{100,396}\n", good.geometryText, true, "no FLAG line"},
        {"no width", "START{100,396}\nFLAG{800,408}\n", good.geometryText, true, "no WIDTH line"},
        {"no terrain", good.dynamicText, "--section 0\n--segment:\n{0,0}\n{0,0}\n--end-segment:\n", true,
         "no terrain segment"},
        {"no geometry file", good.dynamicText, "", false, "cannot be read"},
    };
    // A good hole first: a failed load leaves it as it was.
    ASSERT_TRUE(load(good));
    BikeSprite* ballBefore = GameState::instance()->getBikeSprite();
    for (const Row& row : rows) {
        FixtureLevel level = good;
        // The row's index makes the name, Broken0 to Broken4. Separate folders matter most for the
        // last row: in a shared folder the geometry file written by an earlier row would still be
        // there to read.
        level.level = std::string("Broken") + std::to_string(&row - rows);
        level.dynamicText = row.dynamicText;
        level.geometryText = row.geometryText;
        // The files are written here by hand instead of through load(), because the last row must
        // leave the geometry file out.
        std::string folder = resources + "/" + level.world + "/" + level.level + "/";
        writeFile(folder + level.level + "-dynamic.level", level.dynamicText);
        if (row.writeGeometry) writeFile(folder + level.level + ".level", level.geometryText);
        CCString l(level.level), w(level.world);
        EXPECT_FALSE(GameState::instance()->loadLevel(&l, &w)) << row.what;
        EXPECT_NE(logText().find(row.logged), std::string::npos) << row.what << "\n" << logText();
        // The same pointer as before shows that the refused load did not replace the ball of the
        // good hole. The loader therefore has to find these faults before it takes down the
        // current hole.
        EXPECT_EQ(GameState::instance()->getBikeSprite(), ballBefore) << row.what;
    }
    CCString missing("Nowhere"), world("World1");
    EXPECT_FALSE(GameState::instance()->loadLevel(&missing, &world));
    EXPECT_NE(logText().find("Nowhere-dynamic.level cannot be read"), std::string::npos);
}

TEST_F(LevelLoad, CollectedEggIsNotCreatedAgain) {
    FixtureLevel level = flatLevel("START{100,396}", "SUPER1{150,350:3}\r\nSUPER1{170,350:4}\r\n");
    // Must come before the load, since collected eggs are sorted out while the hole is being
    // built. Egg 3 is then skipped and the one left carries the value 4.
    DataController::setEggUnlocked(3, true);
    ASSERT_TRUE(load(level));
    std::vector<SuperSprite*> eggs = cocos2d::testing::findNodesOfClass<SuperSprite>(GameState::instance()->getLayer());
    ASSERT_EQ(eggs.size(), 1u);
    EXPECT_EQ(eggs[0]->getPowerValue(), 4);
}

TEST_F(LevelLoad, SecondStartAndFlagLeaveNoStaleBodies) {
    // flatLevel supplies a FLAG line of its own, so the extra text makes two starts and two flags.
    FixtureLevel level = flatLevel("START{100,396}\r\nSTART{200,396}", "FLAG{600,300}\r\n");
    ASSERT_TRUE(load(level));
    GameState* state = GameState::instance();
    int balls = 0, flags = 0;
    for (b2Body* b = state->getWorld()->GetBodyList(); b; b = b->GetNext()) {
        // Some bodies may carry no user data, hence the null check before the type is read.
        const GameTypeInfo* info = play::b2::userData<GameTypeInfo>(b);
        if (info && info->type == gameObjectBall) ++balls;
        if (info && info->type == gameObjectFlag) ++flags;
    }
    EXPECT_EQ(balls, 1);
    EXPECT_EQ(flags, 1);
    // The later line wins: START{200,396} puts the ball at 20 m and FLAG{600,300} the flag at 60
    // m. Counting bodies as well shows that the earlier ones were destroyed and not just
    // forgotten.
    EXPECT_FLOAT_EQ(state->getBikeSprite()->getb2body()->GetPosition().x, 20);
    EXPECT_FLOAT_EQ(state->getFlagSprite()->getb2body()->GetPosition().x, 60);
    // The ball starts in the left half, so it aims up to the right.
    EXPECT_FLOAT_EQ(state->getBikeSprite()->getShotAngle(), -45);
}

TEST_F(LevelLoad, BallInTheRightHalfAimsLeftAndTheHoleStartsPaused) {
    ASSERT_TRUE(load(flatLevel("START{700,396}")));
    GameState* state = GameState::instance();
    // x = 700 lies right of the middle of a 1024 wide hole (512), so the aim is mirrored from -45
    // to -135 degrees.
    EXPECT_FLOAT_EQ(state->getBikeSprite()->getShotAngle(), -135);
    // Straight after a load the hole is paused with the view still moving, and the player cannot
    // aim yet.
    EXPECT_TRUE(state->getIsPaused());
    EXPECT_TRUE(state->getIsAlteringView());
    EXPECT_FALSE(state->getCanAdjust());
}

TEST_F(LevelLoad, NoFixedLimitOnGreensAndTilesLoadOnceForAllSections) {
    std::string greens;
    // The greens stand 10 pixels apart, from x = 0 to x = 590, one object for each line.
    for (int i = 0; i < 60; ++i) greens += "GREEN{" + std::to_string(i * 10) + ",400:10/10}\r\n";
    FixtureLevel level = flatLevel("START{100,396}", greens);
    // Two sections, each closed by its own "--end-section " line.
    level.geometryText =
        "--total-sections:2\r\n--section 0\r\n--segment:\r\n{0,400}\r\n{512,400}\r\n{512,512}\r\n{0,512}\r\n"
        "--end-segment:\r\n--end-section 0\r\n--section 1\r\n--segment:\r\n{0,400}\r\n{512,400}\r\n{512,512}\r\n"
        "{0,512}\r\n--end-segment:\r\n--end-section 1\r\n";
    ASSERT_TRUE(load(level)) << logText();
    GameState* state = GameState::instance();
    EXPECT_EQ(state->getGreens().size(), 60u);
    // Both sections hold the same four points, so what sets the two pieces of terrain apart is the
    // offset of their section.
    std::vector<BoundarySprite*> terrain = cocos2d::testing::findNodesOfClass<BoundarySprite>(state->getLayer());
    ASSERT_EQ(terrain.size(), 2u);
    // The second piece lies in the second cell across.
    b2Fixture* f = terrain[1]->getb2body()->GetFixtureList();
    ASSERT_NE(f, nullptr);
    b2AABB box = f->GetAABB(0);
    // A shape made of several children has one box for each child, so they are joined to get the
    // extent of the whole outline. Section 1 shifts the points 0 to 512 by 512 pixels, which gives
    // 51.2 to 102.4 m.
    for (int32 i = 1; i < f->GetShape()->GetChildCount(); ++i) box.Combine(f->GetAABB(i));
    EXPECT_NEAR(box.lowerBound.x, 51.2f, 0.02f);
    EXPECT_NEAR(box.upperBound.x, 102.4f, 0.02f);
    // Loading the tiles at each end-section line would show up here as four.
    EXPECT_EQ(cocos2d::testing::findNodesOfClass<DynamicLevelSprite>(state->getLayer()).size(), 2u)
        << "each tile once, whatever the number of sections";
    // The boundary list has to agree with the terrain sprites found in the layer.
    EXPECT_EQ(state->getBoundaryList()->count(), 2u);
}

TEST_F(LevelLoad, ClearingTheGameLayerDropsTheTerrain) {
    ASSERT_TRUE(load(flatLevel("START{100,396}")));
    GameState* state = GameState::instance();
    CCDirector::sharedDirector()->runWithScene(GameScene::node());
    // The director changes scenes when a frame runs, so a frame of zero length brings the scene up
    // without moving time on.
    cocos2d::testing::stepFrame(0);
    ASSERT_EQ(state->getBoundaryList()->count(), 1u);
    ASSERT_GT(bodyCount(), 0);
    // Held here so that the old layer stays a distinct object to compare with.
    GameLayer* old = state->getLayer();
    old->retain();
    // The menus come up: the hole's scene goes, then the menu clears the game layer.
    CCDirector::sharedDirector()->replaceScene(CCScene::node());
    // The same zero frame carries out the replacement. It has to come before clearGameLayer, so
    // that the old layer has left the running scene by the time it is cleared.
    cocos2d::testing::stepFrame(0);
    state->clearGameLayer();
    EXPECT_NE(state->getLayer(), old) << "a fresh layer for the menus";
    EXPECT_FALSE(old->getIsRunning());
    old->release();
    EXPECT_EQ(state->getLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(state->getBoundaryList()->count(), 0u);
    EXPECT_EQ(state->getWorld(), nullptr) << "the old hole's bodies go with its world";
    // Nothing is left pointing into the old layer; a stray tick or aim release is harmless.
    EXPECT_EQ(state->getBikeSprite(), nullptr);
    EXPECT_EQ(state->getManSprite(), nullptr);
    EXPECT_EQ(state->getFlagSprite(), nullptr);
    EXPECT_EQ(state->getArrowSprite(), nullptr);
    // There is no world and no ball at this point, so tick and touchUp have to cope with null
    // pointers and simply return.
    state->tick(1.0f / 60);
    state->touchUp(CCPoint(0, 0));
    // A new hole loads after the menus cleared the old one.
    EXPECT_TRUE(load(flatLevel("START{100,396}")));
}

TEST_F(LevelLoad, PhysicsConventionsOfALoadedHole) {
    ASSERT_TRUE(load(flatLevel("START{100,396}", "WATER{300,400:20/100}\r\nPOWER{200,300:-1}\r\nTORCH{900,380}\r\n")));
    GameState* state = GameState::instance();
    b2World* world = state->getWorld();
    EXPECT_EQ(world->GetGravity().x, 0.0f);
    EXPECT_FLOAT_EQ(world->GetGravity().y, -9.6f);
    EXPECT_TRUE(world->GetContinuousPhysics());
    b2Body* ball = state->getBikeSprite()->getb2body();
    int moving = 0;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        // Static bodies are passed over; whatever remains, dynamic or kinematic, must be the ball.
        if (b->GetType() == b2_staticBody) continue;
        ++moving;
        EXPECT_EQ(b, ball) << "only the ball moves";
    }
    EXPECT_EQ(moving, 1);
    EXPECT_EQ(ball->GetType(), b2_dynamicBody);
    // A bullet body gets continuous collision checks against moving bodies as well, so a fast ball
    // does not pass through them. Sleeping is turned off because a sleeping body is left out of
    // the simulation until something wakes it.
    EXPECT_TRUE(ball->IsBullet());
    EXPECT_FALSE(ball->IsSleepingAllowed());
    EXPECT_TRUE(ball->IsAwake());
    // 10 scene pixels to the metre: START{100,396} is the scene point (100, 116).
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(ball->GetPosition().y, 11.6f);
}

TEST_F(LevelLoad, BubblesOfTheSecondPackSitFivePixelsHigher) {
    struct CourseSelectionReset {
        // The reset sits in a destructor so that it also runs when an ASSERT leaves the test
        // early; a chosen pack would otherwise carry over into later tests.
        ~CourseSelectionReset() { DataController::resetForTests(); }
    } reset;
    struct Row {
        const char* pack;  // null: no pack chosen
        float bubbleY;     // metres
    };
    // The line's y of 300 gives 512 - 300 = 212 pixels, or 21.2 m. In LevelGroup1 five pixels are
    // added, giving 217 pixels or 21.7 m. With no pack chosen the bubble stays at the plain
    // height.
    for (const Row& row : {Row{"LevelGroup0", 21.2f}, Row{"LevelGroup1", 21.7f}, Row{nullptr, 21.2f}}) {
        CCString pack(row.pack ? row.pack : "");
        // The last row passes a null pointer, not an empty name, since that is how "no pack
        // chosen" is told apart.
        DataController::setToLevelPack(row.pack ? &pack : nullptr);
        ASSERT_TRUE(load(flatLevel("START{100,396}", "POWER{200,300:-1}\r\n"))) << logText();
        std::vector<PowerSprite*> bubbles = childrenOf<PowerSprite>(GameState::instance()->getLayer());
        ASSERT_EQ(bubbles.size(), 1u);
        EXPECT_FLOAT_EQ(bubbles[0]->getb2body()->GetPosition().y, row.bubbleY) << (row.pack ? row.pack : "no pack");
    }
}

// The next hole keeps the water and sand pictures decoded; the old hole's own art is dropped.
TEST_F(LevelLoad, HazardPicturesStayDecodedFromHoleToHole) {
    FixtureLevel first = flatLevel("START{100,396}", "WATER{300,400:24/120}\r\nSAND{500,400:3/80}\r\n");
    ASSERT_TRUE(load(first)) << logText();
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* water = cache->textureForKey("Water.png");
    CCTexture2D* sand = cache->textureForKey("Sand.png");
    ASSERT_NE(water, nullptr);
    ASSERT_NE(sand, nullptr);
    // Tiles are cached under their full path, because each hole has its own, while the shared
    // hazard pictures are cached under their bare file name.
    const std::string firstTile = resources + "/World1/Level1/images/foreground-0.png";
    ASSERT_NE(cache->textureForKey(firstTile.c_str()), nullptr);
    // Draining the autorelease pool drops references that would have ended with the frame. Without
    // it, objects of the first hole could still hold their textures and the later checks would say
    // nothing about the loader.
    CCPoolManager::sharedPoolManager()->pop();  // a frame passes

    FixtureLevel second = flatLevel("START{100,396}");  // no hazards at all
    second.level = "Level2";
    ASSERT_TRUE(load(second)) << logText();
    // Comparing pointers shows that it is the same decoded texture and not a second one under the
    // same key. This hole has no water or sand sprite, so something other than the sprites must be
    // holding both pictures.
    EXPECT_EQ(cache->textureForKey("Water.png"), water);
    EXPECT_EQ(cache->textureForKey("Sand.png"), sand);
    EXPECT_EQ(cache->textureForKey(firstTile.c_str()), nullptr) << "the first hole's tile is still held";
    CCPoolManager::sharedPoolManager()->pop();

    FixtureLevel third = flatLevel("START{100,396}", "WATER{300,400:24/120}\r\n");
    third.level = "Level3";
    ASSERT_TRUE(load(third)) << logText();
    EXPECT_EQ(cache->textureForKey("Water.png"), water);
    EXPECT_EQ(cache->textureForKey("Sand.png"), sand);

    // Leaving play lets them go with everything else.
    CCPoolManager::sharedPoolManager()->pop();
    // The order matters: removeUnusedTextures drops only textures that nobody but the cache holds,
    // so shutdown has to let go of the hazard pictures first.
    GameState::instance()->shutdown();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("Water.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("Sand.png"), nullptr);
}
