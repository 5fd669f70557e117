// Power-ups between shots and in flight: the picker's choice, the hazard swap, air brakes, nitro.
#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HoleOverlay.h"
#include "LevelPower.h"
#include "ManSprite.h"
#include "MyParticleSystem.h"
#include "NoticeLayer.h"
#include "TipLayer.h"

using namespace cocos2d;

namespace {

// Does nothing when no scene is running. The new layer starts with one reference: autorelease
// hands that over so the scene becomes the owner, while a failed init leaves nobody else holding
// it and it is deleted here.
void showNotice(const char* key) {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!scene) return;
    NoticeLayer* notice = new NoticeLayer();
    if (notice->initWithStringId(key)) {
        notice->autorelease();
        scene->addChild(notice);
    } else {
        delete notice;
    }
}

}  // namespace

// A file that yields no particle system leaves the current trail in place, because replaceTrail
// returns early on null.
void GameState::armTrail(BikeSprite* ball, const char* file) {
    replaceTrail(ball, MyParticleSystem::particleWithFile(file));
}

void GameState::superFire(float, BikeSprite* ball) { armTrail(ball, "supershot.plist"); }

// A refused mulligan or an unknown type returns from inside the switch, so the ball keeps moving
// and nothing is taken from the bag. Each accepted type goes on to steps 3 and 4.
void GameState::usePower(int type, BikeSprite* ball) {
    if (!ball) return;
    const bool player = ball == m_pBall;

    // 1. The first-use tip when this is the bag's last power-up.
    int total = 0;
    // Sums counts over all entries, so two entries holding 1 and 0 still count as the last
    // power-up. A missing array gives 0 and no tip.
    for (unsigned int i = 0; m_pPowerArray && i < m_pPowerArray->count(); ++i) {
        LevelPower* entry = dynamic_cast<LevelPower*>(m_pPowerArray->objectAtIndex(i));
        if (!entry) break;
        total += entry->getCount();
    }
    if (total == 1 && !DataController::hasPassedTip(8)) showTip(8);

    // 2. The effect.
    switch (type) {
        case powerMulligan: {
            const bool first = isVeryFirstShotWithBike(ball);
            if (first || didJustUseMulliganWithBike(ball)) {
                showNotice(first ? "tvl_mulligan_first_shot" : "tvl_mulligan_twice");
                if (player) playSound("Hurt.ogg");
                return;
            }
            if (player) {
                playSound("Mulligan.ogg");
                m_bIsAlteringView = false;
            }
            // The reset reads the last shot point, so it has to run before that point is
            // overwritten below.
            resetBallToLastPositionAndStopWithBike(ball);
            // Restores the count saved before the strike, which also takes back penalties added
            // since: 3 before the shot, 4 after it and 5 after water becomes 3 again.
            m_nLevelShotsTaken = m_nStrokesBeforeLastShot;
            showStrokes();
            // Marks the shot as taken back. isSentinel recognises this pair, so a later reset uses
            // the hole's start point instead.
            ball->setLastShotPoint(b2Vec2(-40000.0f, -40000.0f));
            break;
        }
        case powerSticky:
            if (player) playSound("LockAndLoad.ogg");
            ball->setStickToNextWall(true);
            armTrail(ball, "sticky.plist");
            ball->setCurrentLevelPower(1);
            ball->setPowerInUse(true);
            break;
        case powerSuper:
            if (player) playSound("LockAndLoad.ogg");
            superFire(0, ball);
            ball->setCurrentLevelPower(2);
            ball->setPowerInUse(true);
            // fire() reads this flag and multiplies the strike power by 2.2.
            ball->setDoSuperFire(true);
            break;
        case powerHazardSwap:
            switchWaterAndSand();
            break;
        case powerNitro:
            if (player) playSound("LockAndLoad.ogg");
            armTrail(ball, "nitro.plist");
            ball->setCurrentLevelPower(5);
            ball->setPowerInUse(true);
            // Two boosts for the coming shot; applyNitroWithBike takes one off per use and refuses
            // at zero.
            ball->setNitroPowerCount(2);
            CCLog("Chose nitro");
            break;
        case powerIce:
            if (player) playSound("LockAndLoad.ogg");
            armTrail(ball, "ice.plist");
            ball->setCurrentLevelPower(6);
            ball->setPowerInUse(true);
            break;
        case powerAirBrakes:
            if (player) playSound("LockAndLoad.ogg");
            armTrail(ball, "brakes.plist");
            ball->setCurrentLevelPower(7);
            ball->setPowerInUse(true);
            break;
        default:
            return;
    }

    // 3. The ball rests until the strike.
    if (b2Body* body = ball->getb2body()) {
        body->SetLinearDamping(0);
        body->SetAngularDamping(1.6f);
        body->SetAngularVelocity(0);
        body->SetLinearVelocity(b2Vec2(0, 0));
        play::b2::setActive(body, false);
    }

    // 4. One is spent.
    if (!m_bIsMultiplayerGame) {
        for (unsigned int i = 0; m_pPowerArray && i < m_pPowerArray->count(); ++i) {
            LevelPower* entry = dynamic_cast<LevelPower*>(m_pPowerArray->objectAtIndex(i));
            if (!entry) break;
            // Only the first matching entry is reduced, and it stays in the array when its count
            // reaches 0.
            if (entry->getPower() == type) {
                entry->setCount(entry->getCount() - 1);
                break;
            }
        }
        DataController::usePowerup();
    }
}

void GameState::switchWaterAndSand() {
    playSound("HazardSwap.ogg");
    if (!m_pGameLayer || !m_pGameLayer->getChildren()) return;
    // Works on a retained snapshot, since removing and adding children changes the layer's own
    // list during the walk. It also keeps the new sprites out of the loop, so none is swapped
    // back.
    std::vector<CCNode*> children;
    CCArray* list = m_pGameLayer->getChildren();
    for (unsigned int i = 0; i < list->count(); ++i) {
        CCNode* child = dynamic_cast<CCNode*>(list->objectAtIndex(i));
        if (child) {
            child->retain();
            children.push_back(child);
        }
    }
    for (CCNode* child : children) {
        HazardArea* area = dynamic_cast<HazardArea*>(child);
        if (area && area->getParent() == m_pGameLayer) {
            HazardArea* swapped = nullptr;
            if (area->getType() == gameObjectWater) {
                swapped = new SandTrapSprite();
            } else if (area->getType() == gameObjectSandTrap) {
                swapped = new WaterSprite();
            }
            if (swapped) {
                swapped->initWithStart(area->getStartPoint(), area->getEndPoint(), m_sCurrentWorld);
                swapped->setAnchorPoint(CCPoint(0, 0));
                // Sand turned to water needs its own tag, because processWaterFreezeWithTag finds
                // the water to freeze by tag.
                if (area->getType() == gameObjectSandTrap) swapped->setTag(m_nNextWaterTag++);
                swapped->autorelease();
                area->removeFromParentAndDestroyBody();
                m_pGameLayer->addChild(swapped, -1);
            }
        }
        child->release();
    }
}

// The point goes straight to the body, so it is in metres. The body stays active and falls on from
// there.
void GameState::applyBrakesWithBike(BikeSprite* ball, CCPoint at) {
    b2Body* body = ball ? ball->getb2body() : nullptr;
    if (!body) return;
    if (ball == m_pBall) playSound("AirBrakes2.ogg");
    body->SetAngularVelocity(0);
    body->SetLinearVelocity(b2Vec2(0, 0));
    body->SetTransform(b2Vec2(at.x, at.y), 0);
}

void GameState::applyNitroWithBike(BikeSprite* ball, CCPoint at) {
    b2Body* body = ball ? ball->getb2body() : nullptr;
    if (!body || ball->getNitroPowerCount() < 1) return;
    if (ball == m_pBall) playSound("Nitro.ogg");
    if (!ball->getDidHitWater()) {
        body->SetAngularVelocity(0);
        // Keeps the horizontal speed and replaces the vertical one: (8, -5) becomes (8, 20),
        // however fast the ball was falling.
        body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, 20));
        body->SetTransform(b2Vec2(at.x, at.y), 0);
    }
    ball->setNitroPowerCount(ball->getNitroPowerCount() - 1);
    if (m_pNitroParticles) {
        m_pNitroParticles->setPosition(ball->getPosition());
        m_pNitroParticles->resetSystem();
    }
}
