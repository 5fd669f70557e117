#include "CourseObjects.h"

#include <cstdlib>

#include "DataController.h"
#include "GameState.h"
#include "MyParticleSystem.h"

using namespace cocos2d;
using play::kPixelsPerMeter;

namespace {

float hiResScale() { return DataController::isHighRes() ? 0.5f : 1.0f; }

}  // namespace

b2Body* createCircleBody(CCPoint p, GameTypeInfo* info, float radius, bool sensor) {
    b2Body* body = createStaticBody(b2Vec2(p.x / kPixelsPerMeter, p.y / kPixelsPerMeter), info);
    if (!body) return nullptr;
    b2CircleShape circle;
    circle.m_p.Set(0, 0);
    circle.m_radius = radius;
    b2FixtureDef def = courseFixtureDef(&circle, info, 0.7f, 0.3f, 1.0f, sensor);
    body->CreateFixture(&def);
    return body;
}

// ---- terrain ------------------------------------------------------------------------------

bool BoundarySprite::initWithPoints(CCPoint* points, int count) {
    setType(gameObjectBoundary, this);
    std::vector<b2Vec2> vertices;
    vertices.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        vertices.emplace_back(points[i].x / kPixelsPerMeter, (play::kLevelBand - points[i].y) / kPixelsPerMeter);
    }
    std::vector<b2Vec2> loop = play::b2::prepareTerrainLoop(vertices);
    if (loop.empty()) {
        CCLog("terrain piece of %d points has fewer than 3 distinct points; skipped", count);
        return false;
    }
    m_pBody = createStaticBody(b2Vec2(0, 0), getBodyInfo());
    if (!m_pBody) return false;
    b2FixtureDef def = courseFixtureDef(nullptr, getBodyInfo(), 0.25f, 0.3f, 1.0f, false);
    play::b2::createTerrainLoop(m_pBody, loop, def);
    syncPosition();
    unschedule(schedule_selector(GameNode::tickGameNode));
    return true;
}

bool BoundsSprite::initWithStart(CCPoint start, CCPoint end) {
    setType(gameObjectBounds, this);
    float hw = (end.x - start.x) / 2.0f;
    float hh = (start.y - end.y) / 2.0f;
    m_pBody = createStaticBody(b2Vec2((start.x + hw) / kPixelsPerMeter, (end.y + hh) / kPixelsPerMeter),
                               getBodyInfo());
    if (!m_pBody) return false;
    b2PolygonShape box;
    box.SetAsBox(hw / kPixelsPerMeter, hh / kPixelsPerMeter);
    b2FixtureDef def = courseFixtureDef(&box, getBodyInfo(), 0.5f, 0.3f, 1.0f, true);
    m_pBody->CreateFixture(&def);
    syncPosition();
    return true;
}

DynamicLevelSprite* DynamicLevelSprite::spriteWithFile(const char* file) {
    DynamicLevelSprite* sprite = new DynamicLevelSprite();
    if (!sprite->initWithFile(file)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void DynamicLevelSprite::onEnter() {
    schedule(schedule_selector(DynamicLevelSprite::tickSprite), 1.0f / 60.0f);
    CCSprite::onEnter();
}

void DynamicLevelSprite::onExit() {
    unschedule(schedule_selector(DynamicLevelSprite::tickSprite));
    CCSprite::onExit();
}

void DynamicLevelSprite::tickSprite(ccTime) {
    const CCSize& size = CCNode::getContentSize();
    CCPoint a = convertToWorldSpace(CCPoint(0, 0));
    CCPoint b = convertToWorldSpace(CCPoint(size.width, size.height));
    CCRect mine(a.x, a.y, b.x - a.x, b.y - a.y);
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCRect window(-5, -5, win.width + 5, win.height + 5);
    setIsVisible(CCRect::CCRectIntersectsRect(mine, window));
}

// ---- hazards ------------------------------------------------------------------------------

void HazardArea::addPicture(const char* file, float textureX) {
    CCSprite* picture = CCSprite::spriteWithFile(file);
    if (!picture) return;  // logged by the engine; the hazard still works
    float scale = hiResScale();
    picture->setScaleMode(kCCNodeScaleModeNone);
    picture->setScale(scale);
    picture->setAnchorPoint(CCPoint(0, 1));
    picture->setPosition(CCPoint(0, (DataController::isHighRes() ? 5.0f : 10.0f) / scale));
    picture->setTextureRect(CCRect(textureX / scale, 0, width() / scale, (height() + 10.0f) / scale));
    addChild(picture);
    m_pPicture = picture;
}

namespace {
const char* const kWaterPicture = "Water.png";
const char* const kDarkWaterPicture = "WaterDark.png";
const char* const kSandPicture = "Sand.png";
const char* const kIcePicture = "Ice.png";
}  // namespace

const std::vector<const char*>& hazardPictures() {
    static const std::vector<const char*> pictures = {kWaterPicture, kDarkWaterPicture, kSandPicture, kIcePicture};
    return pictures;
}

const char* WaterSprite::pictureForWorld(const std::string& world) {
    if (world == "World11" || world == "World4" || world == "World15") return kDarkWaterPicture;
    return kWaterPicture;
}

bool WaterSprite::initWithStart(CCPoint start, CCPoint end, std::string) {
    setType(gameObjectWater, this);
    m_tStart = start;
    m_tEnd = end;
    m_fOffset = 0;
    float w = width();
    float h = height();
    m_pBody = createStaticBody(b2Vec2((start.x + w / 2) / kPixelsPerMeter, (end.y + h / 2) / kPixelsPerMeter),
                               getBodyInfo());
    if (m_pBody) {
        b2PolygonShape box;
        box.SetAsBox(w / 20.0f, h / 20.0f);
        b2FixtureDef def = courseFixtureDef(&box, getBodyInfo(), 0.5f, 0.3f, 1.0f, true);
        m_pBody->CreateFixture(&def);
    }
    addPicture(pictureForWorld(GameState::instance()->getCurrentWorld()), 0);
    return true;
}

void WaterSprite::tickGameNode(ccTime dt) {
    m_fOffset += 10.0f * dt;
    if (m_fOffset > 22.0f) {
        m_fOffset -= 22.0f;
        if (m_fOffset > 22.0f) m_fOffset = 0;
    }
    float w = width();
    float h = height();
    if (m_pPicture) {
        float scale = m_pPicture->getScale();
        m_pPicture->setTextureRect(CCRect(m_fOffset / scale, 0, w / scale, (h + 10.0f) / scale));
    }
    if (m_pBody) {
        const b2Vec2& p = m_pBody->GetPosition();
        setPosition(CCPoint(p.x * kPixelsPerMeter - w / 2, p.y * kPixelsPerMeter + h / 2));
    }
}

namespace {

// The flat top surface of sand and ice.
b2Body* createSurfaceBody(CCPoint start, CCPoint end, GameTypeInfo* info) {
    b2Body* body = createStaticBody(b2Vec2(start.x / kPixelsPerMeter, start.y / kPixelsPerMeter), info);
    if (!body) return nullptr;
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2((end.x - start.x) / kPixelsPerMeter, 0));
    b2FixtureDef def = courseFixtureDef(&edge, info, 1.0f, 0.0f, 0.001f, false);
    body->CreateFixture(&def);
    return body;
}

}  // namespace

bool SandTrapSprite::initWithStart(CCPoint start, CCPoint end, std::string) {
    setType(gameObjectSandTrap, this);
    m_tStart = start;
    m_tEnd = end;
    m_pBody = createSurfaceBody(start, end, getBodyInfo());
    addPicture(kSandPicture, 0);
    syncPosition();
    return true;
}

void SandTrapSprite::tickGameNode(ccTime) { serveRemovalMark(); }

bool IceSprite::initWithStart(CCPoint start, CCPoint end, std::string) {
    setType(gameObjectIce, this);
    m_tStart = start;
    m_tEnd = end;
    m_pBody = createSurfaceBody(start, end, getBodyInfo());
    addPicture(kIcePicture, 0);
    return true;
}

// ---- flag, bubbles, eggs, torches --------------------------------------------------------------

bool FlagSprite::initWithPoint(CCPoint p) {
    if (!GameSprite::initWithSpriteFrameName("Flag1.png")) return false;
    m_tPoint = p;
    setAnchorPoint(CCPoint(0.25f, 0));
    setType(gameObjectFlag, this);
    m_nFrame = 1;
    m_pBody = createCircleBody(p, getBodyInfo(), 0.01f, false);
    if (m_pBody) {
        const b2Vec2& b = m_pBody->GetPosition();
        setPosition(CCPoint(b.x * kPixelsPerMeter, b.y * kPixelsPerMeter + 4.0f));
        setRotation(-(m_pBody->GetAngle() * 57.29578f));
    }
    unschedule(schedule_selector(GameSprite::tickSprite));
    schedule(schedule_selector(FlagSprite::tickMyself), 0.05f);
    return true;
}

void FlagSprite::tickMyself(ccTime) {
    if (m_nFrame > 16) m_nFrame = 1;
    char name[32];
    std::snprintf(name, sizeof name, "Flag%i.png", m_nFrame);
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (frame) setDisplayFrame(frame);
    ++m_nFrame;
}

void FlagSprite::tickSprite(ccTime) {
    if (m_bRemoveAfterTick) {
        m_bRemoveAfterTick = false;
        removeFromParent();
    }
}

std::string PowerSprite::labelFrameName(int value) {
    std::string name = "bonus";
    if (value > 0) name += "Bad";
    name += std::to_string(std::abs(value));
    name += ".png";
    return name;
}

bool PowerSprite::initWithPointAndValue(CCPoint p, int value) {
    m_nPowerValue = value;
    const char* background = value > 0 ? "bonusBadBG.png" : "bonusBG.png";
    if (!GameSprite::initWithSpriteFrameName(background)) return false;
    setType(gameObjectPower, this);
    m_tPoint = p;
    m_pBody = createCircleBody(p, getBodyInfo(), 1.2f, true);
    setOpacity(0);
    CCSprite* spinner = CCSprite::spriteWithSpriteFrameName(background);
    if (spinner) {
        spinner->setScale(1);
        spinner->setPosition(CCPoint(0, 0));
        spinner->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(3.0f, 360.0f)));
        addChild(spinner);
        m_pSpinner = spinner;
    }
    std::string labelName = labelFrameName(value);
    CCSprite* label = CCSprite::spriteWithSpriteFrameName(labelName.c_str());
    if (label) {
        label->setScale(1);
        label->setPosition(CCPoint(0, 0));
        addChild(label);
    }
    setScaleMode(kCCNodeScaleModeNone);
    float k = hiResScale();
    setScale(k);
    if (m_pBody) {
        const b2Vec2& b = m_pBody->GetPosition();
        const CCSize& size = CCNode::getContentSize();
        setPosition(CCPoint(b.x * kPixelsPerMeter + 0.5f * size.width * k,
                            b.y * kPixelsPerMeter + 0.5f * size.height * k));
    }
    return true;
}

void PowerSprite::tickSprite(ccTime) {
    if (!m_bRemoveAfterTick) return;
    m_bRemoveAfterTick = false;
    // The body goes first: the removal may drop the last reference to this sprite.
    if (m_pBody) {
        b2World* world = GameState::instance()->getWorld();
        if (world) world->DestroyBody(m_pBody);
        m_pBody = nullptr;
    }
    removeFromParentAndCleanup(true);
}

bool SuperSprite::initWithPointAndValue(CCPoint p, int value) {
    setType(gameObjectSuper, this);
    m_tPoint = p;
    m_nPowerValue = value;
    m_pBody = createCircleBody(p, getBodyInfo(), 1.4f, true);
    CCLog("Created the SuperSprite body");
    setScale(1);
    syncPosition();
    return true;
}

void SuperSprite::removeFromParent() {
    // The body goes first: the removal may drop the last reference to this node.
    destroyBody();
    removeFromParentAndCleanup(true);
}

bool TorchSprite::initWithPoint(CCPoint p) {
    setType(gameObjectTorch, this);
    m_tPoint = p;
    m_pBody = createCircleBody(p, getBodyInfo(), 0.9f, true);
    CCParticleSystemQuad* flame = CCParticleSystemQuad::particleWithFile("torch.plist");
    if (flame) {
        flame->setPositionType(kCCPositionTypeRelative);
        flame->setPosition(CCPoint(0, 0));
        addChild(flame);
    }
    syncPosition();
    return true;
}
