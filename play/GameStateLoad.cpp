// Building a hole from its level files.
#include <cmath>
#include <string>
#include <vector>

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HoleOverlay.h"
#include "LevelFile.h"
#include "ManSprite.h"
#include "MyContactListener.h"
#include "MyParticleSystem.h"
#include "TipLayer.h"

using namespace cocos2d;
using play::kPixelsPerMeter;

namespace {

// A null string counts as empty, so callers can compare and join the result without a check of
// their own.
std::string asText(CCString* s) { return s ? s->m_sString : std::string(); }

// False covers both a missing and an unreadable file. For a missing one the text is left
// untouched, which is what lets the objects file be optional.
bool readResource(const std::string& relative, std::string* text) {
    std::string path = CCFileUtils::fullPath(relative);
    if (!CCFileUtils::fileExists(path.c_str())) return false;
    return CCFileUtils::readFile(path, text);
}

// Only looks in the shared frame cache and loads nothing, so the sprite sheet's frames must have
// been added before a hole is loaded.
bool hasFrame(const char* name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) != nullptr;
}

// The points keep the level's downward y, as BoundarySprite::initWithPoints expects; the flip is
// not done here.
std::vector<CCPoint> toPoints(const play::LevelSegment& segment) {
    std::vector<CCPoint> points;
    points.reserve(segment.points.size());
    for (const play::LevelVec& p : segment.points) points.emplace_back(p.x, p.y);
    return points;
}

// A dry run of the terrain preparation: the loop is built, checked for being empty and thrown
// away. Level y runs down from the top of a 512-pixel band, so y = 512 becomes height 0 and y = 0
// becomes 512 pixels, both then divided into metres.
bool segmentIsUsable(const play::LevelSegment& segment) {
    std::vector<b2Vec2> v;
    for (const play::LevelVec& p : segment.points) v.emplace_back(p.x / kPixelsPerMeter, (512.0f - p.y) / kPixelsPerMeter);
    return !play::b2::prepareTerrainLoop(v).empty();
}

}  // namespace

// Works in two stages. First the files are read and checked into local variables only, so an early
// false has changed nothing in the state. Then the old hole is dropped and the new one built in a
// fixed order: world, objects, terrain, walls, and only then the placing of the nodes in the
// layer. The hole is left paused, and the camera flight started near the end hands over to
// scrollFinished.
bool GameState::loadLevel(CCString* levelName, CCString* worldName) {
    const std::string level = asText(levelName);
    const std::string world = asText(worldName);
    const std::string folder = world + "/" + level;

    // ---- read and check everything before the previous hole is taken down
    std::string dynamicText, geometryText, objectsText;
    const std::string dynamicFile = folder + "/" + level + "-dynamic.level";
    const std::string geometryFile = folder + "/" + level + ".level";
    const std::string objectsFile = folder + "/" + level + "-objects.level";
    if (!readResource(dynamicFile, &dynamicText)) {
        CCLog("cannot load hole %s: the file %s cannot be read", folder.c_str(), dynamicFile.c_str());
        return false;
    }
    if (!readResource(geometryFile, &geometryText)) {
        CCLog("cannot load hole %s: the file %s cannot be read", folder.c_str(), geometryFile.c_str());
        return false;
    }
    // The result is ignored: without the file its text stays empty and the objects come from the
    // dynamic file alone.
    readResource(objectsFile, &objectsText);  // optional

    int width = 0;
    if (!play::parseLevelWidth(dynamicText, &width)) {
        CCLog("cannot load hole %s: %s has no WIDTH line with a positive width", folder.c_str(), dynamicFile.c_str());
        return false;
    }
    const int across = play::segmentsAcross(width);
    std::vector<play::LevelObject> objects = play::parseLevelObjects(objectsText, dynamicText);
    play::LevelGeometry geometry = play::parseLevelGeometry(geometryText, across);

    bool haveStart = false, haveFlag = false;
    for (const play::LevelObject& o : objects) {
        haveStart = haveStart || o.kind == play::LevelObjectKind::Start;
        haveFlag = haveFlag || o.kind == play::LevelObjectKind::Flag;
    }
    int usableSegments = 0;
    for (const play::LevelSegment& s : geometry.segments) usableSegments += segmentIsUsable(s) ? 1 : 0;
    if (!haveStart) {
        CCLog("cannot load hole %s: no START line", folder.c_str());
        return false;
    }
    if (!haveFlag) {
        CCLog("cannot load hole %s: no FLAG line", folder.c_str());
        return false;
    }
    // The side walls in step 9 borrow the body info of the last terrain piece, so at least one
    // piece has to exist by then.
    if (usableSegments == 0) {
        CCLog("cannot load hole %s: %s has no terrain segment of 3 or more points", folder.c_str(), geometryFile.c_str());
        return false;
    }
    // The ball, flag and golfer need these frames, so their absence is found while the old hole is
    // still whole.
    for (const char* frame : {"Ball.png", "Flag1.png", "Man1.png"}) {
        if (!hasFrame(frame)) {
            CCLog("cannot load hole %s: the sprite frame %s is missing", folder.c_str(), frame);
            return false;
        }
    }

    // ---- 1. reset
    m_nNumberOfHazardsFrozen = 0;
    m_nLevelShotsTaken = 0;
    m_nStrokesBeforeLastShot = 0;
    m_greens.clear();
    m_bCap = DataController::doesHaveCapForLevel(level.c_str(), world.c_str());
    m_bIsAlteringView = true;
    m_bCanAdjust = false;
    // Frame time left over from the previous hole would otherwise count towards the first physics
    // steps of this one.
    m_stepper.reset();
    m_nStepCount = 0;
    m_bIsFinished = false;
    m_sCurrentWorld = world;
    m_nNextWaterTag = 100;
    // The opening camera flight runs with the hole paused; its end lets play start.
    m_bIsPaused = true;

    // ---- 2. game layer (the old hole's nodes stop first), 3. physics
    dropHole();
    // dropHole() left this reference standing; it is given back here, before the pointer is
    // replaced by the new layer.
    if (m_pGameLayer) m_pGameLayer->release();
    m_pGameLayer = GameLayer::node();
    m_pGameLayer->retain();
    m_pGameLayer->removeAllChildrenWithCleanup(true);
    // The order matters: the old hole has just let go of its textures, so the purge can free its
    // tiles, while the hazard pictures need an extra reference first or they would be freed too
    // and decoded again.
    keepHazardPictures();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    m_bHasHitWater = m_bHasHitSand = m_bHasHitGreen = false;

    m_pWorld = play::b2::newWorld();
    m_pContactListener = new MyContactListener();
    m_pWorld->SetContactListener(m_pContactListener);
    CCMutableArray<CCNode*>* list = new CCMutableArray<CCNode*>();
    setBoundaryList(list);
    list->release();
    m_nTileRows = 0;
    m_fTileTopOffset = 0;
    m_sCurrentWorld = world;
    m_sCurrentLevel = level;

    // ---- 4. width
    m_fLevelWidth = static_cast<float>(width);
    CCLog("level width: %i", width);

    // ---- 5. objects
    // Bubbles sit 5 px higher on the courses of the second pack.
    const bool raisedBubbles = asText(DataController::getToLevelPack()) == "LevelGroup1";
    std::vector<CCNode*> hazards, torches, bubbles;  // autoreleased nodes, added below in this call
    for (const play::LevelObject& o : objects) {
        switch (o.kind) {
        case play::LevelObjectKind::Start: {
            CCLog("START SPRITE");
            if (m_pBall) {
                // A second START replaces the ball; the old ball's body must not stay behind.
                if (m_pBall->getb2body()) m_pWorld->DestroyBody(m_pBall->getb2body());
                // The sprite is told to forget its body before it is released, so nothing it does
                // afterwards can reach the destroyed one.
                m_pBall->forgetBody();
                m_pBall->release();
                m_pBall = nullptr;
            }
            play::LevelVec p = play::levelToScene(o.x, o.y);
            BikeSprite* ball = new BikeSprite();
            if (ball->initWithPoint(CCPoint(p.x, p.y), false)) {
                // The reference from new becomes the state's own hold on the ball, which
                // dropHole() releases.
                m_pBall = ball;
            } else {
                delete ball;
            }
            break;
        }
        case play::LevelObjectKind::Green: {
            CCLog("GREEN SPRITE");
            play::LevelRect r = play::levelGreenArea(o);
            m_greens.push_back(GreenArea{CCRect(r.x, r.y, r.width, r.height), 0});
            break;
        }
        case play::LevelObjectKind::Flag: {
            CCLog("FLAG SPRITE");
            if (m_pFlag) {
                if (m_pFlag->getb2body()) m_pWorld->DestroyBody(m_pFlag->getb2body());
                m_pFlag->forgetBody();
                // The batch node takes the flag only in step 11, so this gives back the reference
                // held since the flag was created.
                m_pFlag->release();
                m_pFlag = nullptr;
            }
            play::LevelVec p = play::levelToScene(o.x, o.y);
            FlagSprite* flag = new FlagSprite();
            if (flag->initWithPoint(CCPoint(p.x, p.y))) {
                m_pFlag = flag;  // one reference held until the batch node takes it
            } else {
                delete flag;
            }
            break;
        }
        case play::LevelObjectKind::Water:
        case play::LevelObjectKind::Sand: {
            bool water = o.kind == play::LevelObjectKind::Water;
            CCLog(water ? "WATER SPRITE" : "SAND SPRITE");
            play::LevelVec start, end;
            play::levelAreaCorners(o, &start, &end);
            HazardArea* area = water ? static_cast<HazardArea*>(new WaterSprite()) : new SandTrapSprite();
            area->initWithStart(CCPoint(start.x, start.y), CCPoint(end.x, end.y), world);
            area->setScaleMode(kCCNodeScaleModeNone);
            area->setAnchorPoint(CCPoint(0, 1));
            // Waters are numbered in list order: the first gets 100, the next 101. Sand does not
            // use up a number.
            if (water) area->setTag(m_nNextWaterTag++);
            area->autorelease();
            hazards.push_back(area);
            break;
        }
        case play::LevelObjectKind::Power: {
            CCLog("POWER SPRITE");
            play::LevelVec p = play::levelBubblePoint(o, raisedBubbles);
            CCLog("Creating power with %f, %f... %f, %f", o.x, o.y, p.x, p.y);
            PowerSprite* bubble = new PowerSprite();
            if (bubble->initWithPointAndValue(CCPoint(p.x, p.y), o.value)) {
                bubble->autorelease();
                bubbles.push_back(bubble);
            } else {
                delete bubble;
            }
            break;
        }
        case play::LevelObjectKind::Egg: {
            CCLog("SUPER1 SPRITE");
            // An egg already unlocked is not built at all, so it cannot be collected a second
            // time.
            if (DataController::isEggUnlocked(o.value)) break;
            play::LevelVec p = play::levelToScene(o.x, o.y);
            SuperSprite* egg = new SuperSprite();
            egg->initWithPointAndValue(CCPoint(p.x, p.y), o.value);
            egg->autorelease();
            // Eggs travel with the hazards so that step 11 places them at the same depth, behind
            // the terrain.
            hazards.push_back(egg);
            break;
        }
        case play::LevelObjectKind::Torch: {
            CCLog("TORCH SPRITE");
            play::LevelVec p = play::levelToScene(o.x, o.y);
            TorchSprite* torch = new TorchSprite();
            torch->initWithPoint(CCPoint(p.x, p.y));
            torch->autorelease();
            torches.push_back(torch);
            break;
        }
        }
    }
    CCLog("END DYNAMIC LOAD");

    // ---- 6. geometry
    BoundarySprite* lastTerrain = nullptr;
    for (const play::LevelSegment& segment : geometry.segments) {
        std::vector<CCPoint> points = toPoints(segment);
        BoundarySprite* piece = new BoundarySprite();
        piece->setScaleMode(kCCNodeScaleModeMax);
        piece->setScale(1);
        if (!piece->initWithPoints(points.data(), static_cast<int>(points.size()))) {
            // A piece left with too few distinct points is dropped alone and the loop goes on;
            // lastTerrain still names the last piece that was accepted.
            delete piece;
            continue;
        }
        m_pBoundaryList->addObject(piece);
        // The list now holds the piece, which keeps lastTerrain valid after this release.
        piece->release();
        lastTerrain = piece;
    }

    // ---- 7. foreground tiles, once (every section shares the same tile set)
    int tiles = 0;
    // The tiles become children of the last terrain piece, so they are placed and scaled together
    // with it.
    if (geometry.endSectionLines > 0 && lastTerrain) {
        float k = CCDirector::sharedDirector()->getContentScaleFactor();
        for (int n = 0;; ++n) {
            std::string relative = folder + "/images/foreground-" + std::to_string(n) + ".png";
            std::string path = CCFileUtils::fullPath(relative);
            if (n == 0) CCLog("%s", path.c_str());
            // The first missing number ends the search: with files 0 to 5 and 7, tile 7 is not
            // looked at.
            if (!CCFileUtils::fileExists(path.c_str())) break;
            CCLog("we got a file exists...");
            // Counted before the image is loaded, so a picture that fails to load still keeps its
            // cell in the grid and its part in the row count.
            ++tiles;
            DynamicLevelSprite* tile = DynamicLevelSprite::spriteWithFile(path.c_str());
            if (!tile) continue;
            tile->setScaleMode(kCCNodeScaleModeNone);
            // The gap in pixels between a short tile and its 512-pixel cell: at k = 2, a tile 200
            // points high covers 400 pixels and d is 112. The tile is raised by d, so its top
            // meets the top of the cell. m_fTileTopOffset keeps the gap of the last short tile.
            float d = 512.0f - k * tile->getContentSize().height;
            if (d > 0) m_fTileTopOffset = d;
            tile->setAnchorPoint(CCPoint(0, 0));
            // Cells fill row by row, downwards: with 4 across, tile 5 is column 1, row 1, at (512,
            // -512) for k = 1 and d = 0. For k = 2 it is placed at (256, -256), and the scale of k
            // set on the parent after the loop brings it back to 512.
            tile->setPosition(CCPoint((n % across) * 512.0f / k, (n / across) * -512.0f / k + d / k));
            lastTerrain->addChild(tile);
        }
        lastTerrain->setScale(k);
    }
    // Too few tiles are only logged; the hole is still built.
    if (tiles < across) CCLog("hole %s has %d foreground tiles for %d across", folder.c_str(), tiles, across);
    m_nTileRows = play::levelTileRows(tiles, across);

    // ---- 8. height
    m_fLevelHeight = m_nTileRows * 512.0f;

    // ---- 9. side walls (they count as ground)
    {
        GameTypeInfo* info = lastTerrain->getBodyInfo();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(0, 0);
        play::b2::setUserData(def, info);
        b2Body* walls = m_pWorld->CreateBody(&def);
        b2EdgeShape edge;
        b2FixtureDef fd;
        fd.shape = &edge;
        fd.friction = 0.1f;
        fd.restitution = 0.025f;
        fd.density = 1;
        fd.isSensor = false;
        // The walls have category 1 and accept every category on their side; group 0 leaves the
        // decision to the two masks, so the other fixture's mask must include category 1.
        fd.filter.categoryBits = 1;
        fd.filter.maskBits = 0xFFFF;
        fd.filter.groupIndex = 0;
        play::b2::setUserData(fd, info);
        // Lengths here are metres. CreateFixture copies the shape, so one edge object can serve
        // both walls: the first at x = 0, the second at the level's width, for example 204.8 for
        // 2048 pixels.
        edge.SetTwoSided(b2Vec2(0, 500), b2Vec2(0, -512));
        walls->CreateFixture(&fd);
        edge.SetTwoSided(b2Vec2(width / 10.0f, -512), b2Vec2(width / 10.0f, 500));
        walls->CreateFixture(&fd);
    }

    // ---- 10. out-of-bounds band under the lowest row
    BoundsSprite* band = new BoundsSprite();
    // Row 0 spans heights 0 to 512 and each further row lies 512 lower, so with 2 rows the lowest
    // edge is 512 - 1024 = -512. The band then runs from -512 to -1012, 500 pixels deep, and
    // reaches far past both sides.
    band->initWithStart(CCPoint(-6000, 512.0f - 512.0f * m_nTileRows), CCPoint(6000, 12.0f - 512.0f * m_nTileRows));
    m_pGameLayer->addChild(band, -10);
    band->release();

    // ---- 11. placing
    for (CCNode* n : hazards) m_pGameLayer->addChild(n, -1);
    for (CCNode* n : torches) m_pGameLayer->addChild(n, 1);
    for (unsigned int i = 0; i < m_pBoundaryList->count(); ++i) m_pGameLayer->addChild(m_pBoundaryList->getObjectAtIndex(i), 0);
    CCNode* batch = CCSpriteBatchNode::batchNodeWithFile("MainSpriteSheet.png");
    if (!batch) batch = CCNode::node();  // the sprites still draw, one by one
    m_pGameLayer->addChild(batch);
    // Children of equal depth draw in the order they are added, so bubbles come first, then the
    // flag, the golfer, and the ball on top.
    for (CCNode* n : bubbles) batch->addChild(n);
    if (m_pFlag) {
        batch->addChild(m_pFlag);
        m_pFlag->release();  // the scene graph owns the flag from here
    }
    m_pHoleParticles = MyParticleSystem::particleWithFile("incup.plist");
    if (m_pHoleParticles && m_pFlag) {
        m_pHoleParticles->setPosition(m_pFlag->getPosition());
        m_pGameLayer->addChild(m_pHoleParticles, 200);
        // Added to the layer but not emitting, so no burst shows until something starts it.
        m_pHoleParticles->stopSystem();
    }
    ManSprite* golfer = new ManSprite();
    if (golfer->initWithSpriteFrameName("Man1.png", false)) {
        golfer->autorelease();
        m_pGolfer = golfer;
    } else {
        delete golfer;
    }
    if (m_pGolfer && m_pBall) {
        m_pGolfer->setBikeSprite(m_pBall);
        m_pGolfer->setPlayerID(m_pBall->getPlayerID());
        m_pBall->setManSprite(m_pGolfer);
        if (b2Body* body = m_pBall->getb2body()) {
            const b2Vec2& p = body->GetPosition();
            // The body's position is in metres and is passed on as it is, unlike the scene pixels
            // given to initWithPoint.
            m_pGolfer->setThePosition(CCPoint(p.x, p.y));
            m_pGolfer->tickGameNode(0);
        }
        batch->addChild(m_pGolfer);
        // The batch takes its own reference and the state keeps the one from creation, so the ball
        // stays valid until dropHole(), unlike the flag, whose creation reference was given back
        // above.
        batch->addChild(m_pBall);
    }
    CCSprite* arrow = CCSprite::spriteWithSpriteFrameName("Arrows.png");
    if (arrow) {
        arrow->setAnchorPoint(CCPoint(0, 0.5f));
        arrow->setScaleMode(kCCNodeScaleModeNone);
        arrow->setScale(DataController::isHighRes() ? 0.5f : 1.0f);
        m_pGameLayer->addChild(arrow);
    }
    m_pArrowSprite = arrow;
    // The two angles mirror each other about the vertical. With 4 across the middle is 1024
    // pixels: a ball starting at 1500 gets -135, one at 300 gets -45, and one exactly in the
    // middle also gets -45.
    if (m_pBall) m_pBall->setShotAngle(m_pBall->getStartPoint().x > across * 512.0f / 2.0f ? -135.0f : -45.0f);
    CCDirector::sharedDirector()->resume();

    // ---- 12. camera flight from the flag to the ball
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    // The hole is enlarged for wide windows but not shrunk for narrow ones: 1536 gives 1.5, while
    // 800 gives 1.
    float scale = win.width > 1024.0f ? win.width / 1024.0f : 1.0f;
    m_pGameLayer->setScale(scale);
    if (m_pBall && m_pFlag && m_pBall->getb2body() && m_pFlag->getb2body()) {
        const b2Vec2& bp = m_pBall->getb2body()->GetPosition();
        const b2Vec2& fp = m_pFlag->getb2body()->GetPosition();
        // Layer positions that would centre the ball and the flag. At scale 1 in a 1024 by 768
        // window, a ball at (600, 400) gives b = (88, 16), and a layer at (-88, -16) shows it at
        // (512, 384). The layer scales about its own centre, so the offset is multiplied by the
        // scale. translateToMaxViewableCoordinate may then adjust the result.
        CCPoint b(bp.x * kPixelsPerMeter - win.width / 2, bp.y * kPixelsPerMeter - win.height / 2);
        CCPoint f(fp.x * kPixelsPerMeter - win.width / 2, fp.y * kPixelsPerMeter - win.height / 2);
        CCPoint B = translateToMaxViewableCoordinate(CCPoint(-scale * b.x, -scale * b.y));
        CCPoint F = translateToMaxViewableCoordinate(CCPoint(-scale * f.x, -scale * f.y));
        m_pGameLayer->setPosition(F);
        float distance = std::sqrt((F.x - B.x) * (F.x - B.x) + (F.y - B.y) * (F.y - B.y));
        // The distance is between the two adjusted views, not between ball and flag. With the
        // one-second wait before it, the whole flight takes 4.2 or 5 seconds.
        CCActionInterval* move = CCMoveTo::actionWithDuration(distance < 800.0f ? 3.2f : 4.0f, B);
        // The flight runs as an action of the layer, so removing the layer with cleanup stops it
        // and scrollFinished is then not called.
        m_pGameLayer->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(1.0f),
                                                    CCEaseInOut::actionWithAction(move, 3.0f),
                                                    CCCallFunc::actionWithTarget(this, callfunc_selector(GameState::scrollFinished)),
                                                    nullptr));
    }

    // ---- 13. particles
    if (m_pBall) {
        MyParticleSystem* trail = MyParticleSystem::particleWithFile("sticky.plist");
        if (trail) {
            m_pGameLayer->addChild(trail);
            trail->stopSystem();
            m_pBall->setEmitter(trail);
        }
    }
    m_pNitroParticles = CCParticleSystemQuad::particleWithFile("nitroburst.plist");
    if (m_pNitroParticles) {
        // Relative positioning makes live particles move along when the camera shifts the layer.
        m_pNitroParticles->setPositionType(kCCPositionTypeRelative);
        m_pGameLayer->addChild(m_pNitroParticles);
        m_pNitroParticles->stopSystem();
    }

    // ---- 14. first-visit tips, on the heads-up display
    if (!m_bIsMultiplayerGame) {
        int tip = 0;
        if (world == "World32" && level == "Level3") tip = 2;
        if ((world == "World4" && level == "Level3") || (world == "World33" && level == "Level6")) tip = 3;
        // Nothing here marks the tip as passed, so it returns on later loads until hasPassedTip
        // says otherwise.
        if (tip && !DataController::hasPassedTip(tip)) showTip(tip);
    }
    // The ball, flag and golfer are kept above only when their init succeeded. If one failed, the
    // load reports false here, after the old hole has already been taken down.
    return m_pBall != nullptr && m_pFlag != nullptr && m_pGolfer != nullptr;
}

// Runs as the last action of the camera flight and lifts the pause set in step 1. The display,
// when there is one, eases to full scale over a second, quickly at first and then slowing.
void GameState::scrollFinished() {
    m_bCanAdjust = true;
    m_bIsPaused = false;
    if (m_pOverlayLayer) {
        m_pOverlayLayer->setIsVisible(true);
        m_pOverlayLayer->runAction(CCEaseExponentialOut::actionWithAction(CCScaleTo::actionWithDuration(1.0f, 1.0f)));
    }
}

void GameState::showTip(int tip) {
    if (!m_pOverlayLayer) return;
    TipLayer* layer = new TipLayer();
    if (layer->initWithTip(tip)) {
        // From here the display's child list keeps the tip alive; a tip whose init failed has no
        // other holder and is deleted directly.
        layer->autorelease();
        m_pOverlayLayer->addChild(layer);
    } else {
        delete layer;
    }
}

// Looks up each hazard picture in the cache without loading it, so pictures not yet used are
// passed over. New references are taken before the old ones are released, which keeps a picture
// found in both rounds alive and leaves one hold per picture however many holes are loaded.
void GameState::keepHazardPictures() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    std::vector<CCTexture2D*> kept;
    for (const char* name : hazardPictures()) {
        if (CCTexture2D* texture = cache->textureForKey(name)) {
            texture->retain();
            kept.push_back(texture);
        }
    }
    for (CCTexture2D* texture : m_hazardPictures) texture->release();
    m_hazardPictures.swap(kept);
}
