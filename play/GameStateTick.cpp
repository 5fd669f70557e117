// The frame tick, the camera, the shot and the contact rules of a hole.
#include <cmath>

#include "BikeSprite.h"
#include "CourseObjects.h"
#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"
#include "HazardNotices.h"
#include "HoleMenus.h"
#include "HoleOverlay.h"
#include "ManSprite.h"
#include "MyContactListener.h"
#include "MyParticleSystem.h"
#include "ViewClamp.h"

using namespace cocos2d;
using play::kPixelsPerMeter;

namespace {

constexpr float kDegToRad = 0.017453292f;

// Also puts the damping back to its normal values, which matters after water has raised both to
// 10.
void stopBody(b2Body* body) {
    body->SetLinearDamping(0);
    body->SetAngularDamping(1.6f);
    body->SetAngularVelocity(0);
    body->SetLinearVelocity(b2Vec2(0, 0));
}

// These two points stand for "no usable last shot"; the second is written when a mulligan is used.
// Exact comparison works because both values are stored as they are, never computed.
bool isSentinel(const b2Vec2& p) {
    return (p.x == -20000.0f && p.y == -20000.0f) || (p.x == -40000.0f && p.y == -40000.0f);
}

}  // namespace

// ---- when the ball may be struck ---------------------------------------------------------------

bool GameState::bikeCanHit(BikeSprite* ball) {
    b2Body* body = ball->getb2body();
    if (!body) return false;
    double speed = body->GetLinearVelocity().Length();
    bool resting = speed < 0.05 && ball->getIsContacting();
    // Tested before the flag is cleared, so a strike still being swung or a hidden ball leaves the
    // just-swung state as it was.
    if (ball->getHasHit() || !ball->getIsVisible()) return false;
    if (!resting && play::b2::isActive(body) && ball->getDidJustSwing()) return false;
    ball->setDidJustSwing(false);
    return true;
}

// Stores the answer on the ball as well, and the shot and wall code read that stored value. Areas
// are in metres like the body, the borders themselves do not count, and a ball without a body is
// off the green.
bool GameState::isOnGreen(BikeSprite* ball) {
    bool on = false;
    if (b2Body* body = ball->getb2body()) {
        const b2Vec2& p = body->GetPosition();
        for (const GreenArea& g : m_greens) {
            if (g.skip) continue;
            const CCRect& r = g.area;
            if (p.x > r.origin.x && p.x < r.origin.x + r.size.width && p.y > r.origin.y &&
                p.y < r.origin.y + r.size.height) {
                on = true;
                break;
            }
        }
    }
    ball->setIsOnGreen(on);
    return on;
}

// ---- the tick --------------------------------------------------------------------------------

void GameState::tick(float dt) {
    BikeSprite* ball = m_pBall;
    if (!ball || !m_pWorld || !ball->getb2body()) return;
    b2Body* body = ball->getb2body();

    isOnGreen(ball);  // 1
    // Counts only while sticky is armed. The strike sets it back to 0, so at contact it holds the
    // time in flight.
    if (ball->getStickToNextWall()) ball->setStickTime(ball->getStickTime() + dt);  // 2

    // The contact rule only leaves a request and a point. The body is moved and deactivated here,
    // outside the physics step, because Box2D does not allow either while its world is locked in a
    // callback.
    if (ball->getTickStickToNextWall()) {  // 3
        CCPoint stick = ball->getStickToNextWallPoint();
        stopBody(body);
        body->SetTransform(b2Vec2(stick.x, stick.y), 0);
        play::b2::setActive(body, false);
        ball->setTickStickToNextWall(false);
    }

    if (ball->getSwitchToIceOnNextTick()) {  // 4
        ball->setSwitchToIceOnNextTick(false);
        // Removes the heavy damping that hitWaterWithSprite applied while the ball waited for this
        // tick.
        stopBody(body);
        play::b2::setActive(body, false);
        CCPoint ice = ball->getNewIcePos();
        body->SetTransform(b2Vec2(ice.x, ice.y), 0);
        ball->setDontUpdate(false);
        // Freezing replaces the water and destroys its body, so it too has to wait until the step
        // is over.
        if (WaterSprite* water = ball->getToMoveToIce()) processWaterFreezeWithTag(water->getTag());
    }

    if (m_pGolfer && bikeCanHit(ball)) {  // 5
        const b2Vec2& p = body->GetPosition();
        m_pGolfer->setThePosition(CCPoint(p.x, p.y));
        m_pGolfer->resetFrameOnly();
        // An inactive ball may be stuck to a wall, where the golfer has to keep the tilt
        // applyStickyRule gave him.
        if (play::b2::isActive(body)) m_pGolfer->setRotation(0);
        // A power-up that is chosen but not yet struck keeps its trail; otherwise the last shot's
        // effects end once the ball can be played.
        if (bikeCanHit(ball) && !ball->getPowerInUse()) {
            ball->stopTrail();
            ball->setShowNitro(false);
            ball->setShowBrakes(false);
        }
    }

    // Off the green the aim turns 60 degrees a second, so a 0.5 s tick turns it by 30. On the
    // green only 0 (right) and 180 (left) are possible, and a button jumps straight to its side.
    if (bikeCanHit(ball)) {  // 6
        bool onGreen = ball->getIsOnGreen();
        if (m_bIsRotatingLeft) {
            ball->setShotAngle(onGreen ? 180.0f : ball->getShotAngle() + -60.0f * dt);
        } else if (m_bIsRotatingRight) {
            ball->setShotAngle(onGreen ? 0.0f : ball->getShotAngle() + 60.0f * dt);
        }
        float angle = ball->getShotAngle();
        // Arriving on the green with a slanted aim turns the shot towards the flag: with the ball
        // at x 12 and the flag at x 20 the angle becomes 0.
        if (onGreen && angle != 180.0f && angle != 0.0f && bikeCanHit(ball)) {
            // Both in metres: the ball's body against the flag's body.
            float flagX = m_pFlag && m_pFlag->getb2body() ? m_pFlag->getb2body()->GetPosition().x : 0.0f;
            ball->setShotAngle(body->GetPosition().x < flagX ? 0.0f : 180.0f);
        }
    }

    if (m_pArrowSprite) {  // 7
        m_pArrowSprite->setPosition(ball->getPosition());
        m_pArrowSprite->setRotation(ball->getShotAngle());
        // Hidden through opacity, so position and angle stay current while the ball is in play.
        m_pArrowSprite->setOpacity(bikeCanHit(ball) ? 255 : 0);
    }

    if (ball->getActionFlag()) {  // 8
        // After water the ball stays where it is for a little over 0.7 s before it returns to the
        // last shot point. The reset also clears the water flag, and the timer goes back to 0 on
        // the next tick.
        ball->setActionStart(ball->getActionStart() + dt);
        if (static_cast<double>(ball->getActionStart()) > 0.7 && ball->getDidHitWater()) {
            ball->setActionFlag(false);
            resetBallToLastPositionAndStopWithBike(ball);
        }
    } else {
        ball->setActionStart(0);
    }

    m_stepper.advance(dt, [&] {  // 9
        // Once the hole is finished the world no longer moves and the step count stands still.
        if (!m_bIsFinished) {
            play::b2::step(m_pWorld);
            ++m_nStepCount;
        }
        // Rebuilt from the current contacts after the step; bikeCanHit needs it to tell a resting
        // ball from one that is slow in the air.
        ball->setIsContacting(false);
        for (const MyContact& c : m_pContactListener->getContacts()) {
            for (b2Fixture* f : {c.fixtureA, c.fixtureB}) {
                const GameTypeInfo* info = gameTypeOf(f);
                // The cast relies on every fixture of ball type having a BikeSprite as its owner.
                if (info && info->type == gameObjectBall && info->owner)
                    static_cast<BikeSprite*>(info->owner)->setIsContacting(true);
            }
        }
        // Done after the step, when the world is unlocked. The ball is set 0.1 m above the hit
        // point and deactivated, which lets bikeCanHit accept it without a contact.
        if (ball->getDidHitSand()) {
            b2Vec2 sand = ball->getSandHitPoint();
            body->SetTransform(b2Vec2(sand.x, sand.y + 0.1f), 0);
            body->SetAngularVelocity(0);
            body->SetLinearVelocity(b2Vec2(0, 0));
            play::b2::setActive(body, false);
            ball->setDidHitSand(false);
        }
    });

    // Physics has stopped by now, so the sprite is held at the flag.
    if (m_bIsFinished && m_pFlag) ball->setPosition(m_pFlag->getPosition());  // 10
}

// Leaves the ball inactive at its target with the water state cleared. The stroke count is not
// touched; a caller that takes strokes back does it itself.
void GameState::resetBallToLastPositionAndStopWithBike(BikeSprite* ball) {
    b2Body* body = ball->getb2body();
    if (!body) return;
    b2Vec2 target = ball->getLastShotPoint();
    if (isSentinel(target)) {
        // No shot made yet (or just taken back): the ball goes back to where the hole started.
        CCPoint start = ball->getStartPoint();
        // The start point is in pixels while the last shot point is in metres, so only this one is
        // divided.
        target.Set(start.x / kPixelsPerMeter, start.y / kPixelsPerMeter);
    }
    body->SetLinearDamping(0);
    body->SetAngularDamping(1.6f);
    body->SetTransform(target, 0);
    body->SetAngularVelocity(0);
    body->SetLinearVelocity(b2Vec2(0, 0));
    play::b2::setActive(body, false);
    if (ManSprite* golfer = ball->getManSprite()) {
        golfer->reset();
        ball->setDidReset(true);
        golfer->setRotation(ball->getLastShotRotation());
        golfer->setStick();
    } else {
        ball->setDidReset(true);
    }
    ball->stopTrail();
    ball->setActionFlag(false);
    ball->setDidHitWater(false);
}

// ---- camera ----------------------------------------------------------------------------------

CCPoint GameState::translateToMaxViewableCoordinate(CCPoint p) {
    play::ViewBounds b;
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    b.windowWidth = win.width;
    b.windowHeight = win.height;
    if (m_pGameLayer) {
        const CCSize& size = m_pGameLayer->getContentSize();
        b.layerWidth = size.width;
        b.layerHeight = size.height;
        b.scale = m_pGameLayer->getScale();
    } else {
        b.layerWidth = win.width;
        b.layerHeight = win.height;
        b.scale = 1;
    }
    b.levelWidth = m_fLevelWidth;
    b.levelHeight = m_fLevelHeight;
    b.tileTopOffset = m_fTileTopOffset;
    b.capped = m_bCap;
    play::LevelVec r = play::clampViewPosition(play::LevelVec{p.x, p.y}, b);
    return CCPoint(r.x, r.y);
}

// Follows the ball unless the view is being altered; fire() clears that flag, so the camera
// follows again from the strike on.
void GameState::updateView() {
    if (m_bIsAlteringView) return;
    updateViewFinal();
}

void GameState::updateViewFinal() {
    if (!m_pGameLayer || !m_pBall || !m_pBall->getb2body()) return;
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    const b2Vec2& p = m_pBall->getb2body()->GetPosition();
    float s = m_pGameLayer->getScale();
    // The view's corner that puts the ball mid-window: a ball at pixel x 700 in a window 480 wide
    // gives 460. The layer moves the opposite way, to -460 at scale 1, before clamping.
    CCPoint v(p.x * kPixelsPerMeter - win.width / 2, p.y * kPixelsPerMeter - win.height / 2);
    m_pGameLayer->setPosition(translateToMaxViewableCoordinate(CCPoint(-s * v.x, -s * v.y)));
}

// The point is a view corner in pixels; unlike updateViewFinal, no half window is taken off.
void GameState::updateViewToGamePoint(CCPoint p) {
    if (!m_pGameLayer) return;
    float s = m_pGameLayer->getScale();
    m_pGameLayer->setPosition(translateToMaxViewableCoordinate(CCPoint(-s * p.x, -s * p.y)));
}

// ---- the shot --------------------------------------------------------------------------------

float GameState::strikeMagnitude(float power, bool putt) {
    if (putt) {
        float m = static_cast<float>(static_cast<double>(power) * 0.06);
        return m < 1.2f ? 1.2f : m;
    }
    float p = static_cast<float>(static_cast<double>(power) * 0.96);
    float m = 0.79f * std::pow(p, 0.625f);
    return m < 1.4f ? 1.4f : m;
}

// Starts the swing only; the impulse and the stroke count belong to finishedfireWithPower. Without
// a golfer or his ball nothing happens.
void GameState::fire(float power, ManSprite* golfer, float angle) {
    if (!golfer || !golfer->getBikeSprite()) return;
    BikeSprite* ball = golfer->getBikeSprite();
    m_bIsAlteringView = false;
    // Keeps the swing's power above zero.
    if (power <= 0) power = 0.01f;
    if (ball->getDoSuperFire()) power = static_cast<float>(static_cast<double>(power) * 2.2);
    golfer->setFlipX(std::sin((golfer->getRotation() - angle) * kDegToRad) < 0);
    if (ball->getIsOnGreen()) golfer->swingPuttWithPower(power);
    else golfer->swingWithPower(power);
    // Blocks bikeCanHit during the swing, so the aim is frozen until finishedfireWithPower clears
    // it.
    ball->setHasHit(true);
}

void GameState::replaceTrail(BikeSprite* ball, MyParticleSystem* trail) {
    if (!trail || !m_pGameLayer) return;  // the old trail stays when the new one cannot be made
    // The old emitter has to be fetched and detached before setEmitter, after which the ball would
    // return the new one.
    if (MyParticleSystem* old = ball->getEmitter()) old->removeFromParentAndCleanup(false);
    m_pGameLayer->addChild(trail);
    ball->setEmitter(trail);
    trail->resetSystem();
}

// Applies the strike and then resets the ball's power-up state. The three values read first are
// needed further down, after the flags behind them may have changed.
void GameState::finishedfireWithPower(float power, ManSprite* golfer) {
    if (!golfer || !golfer->getBikeSprite()) return;
    BikeSprite* ball = golfer->getBikeSprite();
    b2Body* body = ball->getb2body();
    if (!body) return;
    const bool inUse = ball->getPowerInUse();
    const int type = ball->getCurrentLevelPower();
    const bool onGreen = ball->getIsOnGreen();

    if (inUse) {  // 1
        if (type == 7) ball->setShowBrakes(true);
        if (type == 5) ball->setShowNitro(true);
    }
    // Written on every strike, so an unused ice effect does not carry over to the next shot.
    ball->setIceNextWaterHazard(inUse && type == 6);

    bool fullPower = false;  // 2
    // 79 itself is not enough, and power-up shots and putts never count as full power. The flag is
    // set even if the trail cannot be loaded, so the sound still matches the strike.
    if (power > 79 && !inUse && !onGreen) {
        fullPower = true;
        MyParticleSystem* trail = MyParticleSystem::particleWithFile("fullstrength.plist");
        if (trail) {
            static const ccColor4F kColours[] = {
                {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
            int index = ball->getMultiplayerColor();
            // Any other index keeps the colours from the particle file.
            if (index >= 0 && index < 4) {
                trail->setStartColor(kColours[index]);
                trail->setEndColor(kColours[index]);
            }
            replaceTrail(ball, trail);
        }
    }

    float angle = ball->getShotAngle();  // 3, 4, 5
    // Shot angles run clockwise in degrees, as cocos2d rotations do, while Box2D's y axis points
    // up, hence the minus sign: -90 gives (0, 1), straight up, and 180 points left.
    b2Vec2 d(std::cos(-angle * kDegToRad), std::sin(-angle * kDegToRad));
    float m = strikeMagnitude(power, onGreen);
    // The ball is often inactive here, after a reset, a sticky wall, sand or a chosen power-up,
    // and would not move without this.
    play::b2::setActive(body, true);
    play::b2::applyImpulse(body, b2Vec2(m * d.x, m * d.y));

    ball->setLastShotAngle(angle);  // 6
    // Saved before the increment; this is the count a mulligan goes back to.
    m_nStrokesBeforeLastShot = m_nLevelShotsTaken;  // 7
    ++m_nLevelShotsTaken;
    showStrokes();
    ball->setHasHit(false);  // 8
    // The impulse changes only the velocity until the next step, so this is still the spot the
    // ball was struck from. Resets, the sticky distance and the putt length depend on it.
    ball->setLastShotPoint(body->GetPosition());  // 9
    ball->setLastShotRotation(golfer->getRotation());

    const char* sound;  // 10
    if (onGreen) {
        ball->setLastShotWasPutt(true);
        sound = "Put.ogg";
    } else {
        ball->setLastShotWasPutt(false);
        if (inUse && type == 2) {
            sound = "SuperShot.ogg";
            ball->setDoSuperFire(false);
        } else if (inUse && type == 1) {
            sound = "StickyHit.ogg";
        } else if (fullPower) {
            sound = "FullPowerFinal.ogg";
        } else {
            sound = "Hit.ogg";
        }
    }
    // Other balls make no strike sound and add nothing to the player's stroke statistics.
    if (ball == m_pBall) {
        playSound(sound);
        DataController::stroke();
    }
    if (ball->getStickToNextWall()) ball->setStickTime(0);  // 11
    // The level power number itself stays set after the strike, so later code has to pair it with
    // another flag, as the water rule does with the ice flag.
    ball->setPowerInUse(false);  // 12
    ball->setDoSuperFire(false);
    // From now on bikeCanHit refuses the moving ball until it rests or is deactivated.
    ball->setDidJustSwing(true);
}

// Told apart by the particle file's name, so a power-up trail keeps running.
void GameState::stopFullPowerWithBike(BikeSprite* ball) {
    MyParticleSystem* trail = ball->getEmitter();
    if (trail && trail->getMyPlistFile() == "fullstrength.plist") trail->stopSystem();
}

// ---- contact rules ---------------------------------------------------------------------------

void GameState::applyStickyRule(b2Vec2 point, float angle, BikeSprite* ball) {
    if (!ball->getStickToNextWall()) return;
    b2Vec2 last = ball->getLastShotPoint();
    bool sticks = ball->getStickTime() > 0.1f || (point - last).Length() > 3.0f;
    if (!sticks) return;
    playSound("StickyHitTarget.ogg", ball);
    ball->setStickToNextWallPoint(CCPoint(point.x, point.y));
    ball->setTickStickToNextWall(true);
    // Disarmed at once, so further contacts in the same step cannot ask for a second stick.
    ball->setStickToNextWall(false);
    ball->stopTrail();
    if (ManSprite* golfer = ball->getManSprite()) {
        // The contact angle comes in radians and the golfer turns in degrees: 1.5708 becomes 90.
        golfer->setRotation(static_cast<float>(angle * 57.29577951308232));
        golfer->setStick();
    }
}

void GameState::hitWallAtPoint(b2Vec2 point, float angle, BikeSprite* ball) {
    // Uses the value stored by the tick's isOnGreen call, not a fresh test at the contact point.
    if (ball->getIsOnGreen()) m_bHasHitGreen = true;
    applyStickyRule(point, angle, ball);
}

void GameState::iceCollision(b2Vec2 point, float angle, BikeSprite* ball) { applyStickyRule(point, angle, ball); }

// Sand cancels an armed sticky. The hit point is only stored; the tick places the ball after the
// step.
void GameState::hitSandAtPoint(b2Vec2 point, BikeSprite* ball) {
    ball->stopTrail();
    if (ManSprite* golfer = ball->getManSprite()) golfer->setRotation(0);
    ball->setStickToNextWall(false);
    ball->setDidHitSand(true);
    ball->setSandHitPoint(point);
    m_bHasHitSand = true;
    playSound("Sand.ogg", ball);
}

void GameState::hitWaterWithSprite(WaterSprite* water, BikeSprite* ball) {
    ball->setStickToNextWall(false);
    b2Body* body = ball->getb2body();
    // Both are needed: the power number outlasts its shot, while the ice flag is rewritten at each
    // strike. The ice case costs no penalty stroke and shows no notice.
    if (ball->getCurrentLevelPower() == 6 && ball->getIceNextWaterHazard()) {
        playSound("IceHitTarget.ogg", ball);
        // Keeps the ball's x and takes the height from the water's start point, turned into
        // metres: a start y of 100 gives 10.55.
        ball->setNewIcePos(CCPoint(body->GetPosition().x, (water->getStartPoint().y + 3.5f + 2.0f) / 10.0f));
        body->SetLinearDamping(10);
        body->SetAngularDamping(10);
        ball->setDontUpdate(true);
        ball->setToMoveToIce(water);
        ball->setSwitchToIceOnNextTick(true);
        if (ManSprite* golfer = ball->getManSprite()) golfer->setRotation(0);
    } else {
        body->SetLinearDamping(10);
        body->SetAngularDamping(10);
        ball->setDidHitWater(true);
        m_bHasHitWater = true;
        // Starts the tick's 0.7 s wait before the ball goes back.
        ball->setActionFlag(true);
        // The penalty, on top of the stroke already counted at the strike.
        ++m_nLevelShotsTaken;
        showStrokes();
        if (m_pGameLayer && m_pGameLayer->getParent()) {
            WaterHazardLayer* notice = new WaterHazardLayer();
            if (notice->init()) {
                notice->autorelease();
                m_pGameLayer->getParent()->addChild(notice);
            } else {
                delete notice;
            }
        }
        MyParticleSystem* trail = ball == m_pBall ? ball->getEmitter() : nullptr;
        // Has to look at the trail before stopTrail at the end ends it. Only the player's own ball
        // can earn this.
        if (trail && trail->getIsActive() && trail->getMyPlistFile() == "supershot.plist") {
            playSound("Tinge.ogg", ball);
            DataController::unlockAchievement(1155692);
        } else {
            playSound("Water.ogg", ball);
        }
    }
    ball->stopTrail();
}

// Adds the penalty stroke and shows the notice; it does not move the ball or ask for a reset.
void GameState::outOfBoundsCollisionWithBike(BikeSprite* ball) {
    ball->stopTrail();
    ++m_nLevelShotsTaken;
    showStrokes();
    if (m_pGameLayer && m_pGameLayer->getParent()) {
        OutOfBoundsLayer* notice = new OutOfBoundsLayer();
        if (notice->init()) {
            notice->autorelease();
            m_pGameLayer->getParent()->addChild(notice);
        } else {
            delete notice;
        }
    } else {
        CCLog("out of bounds with no game scene to show the notice in");
    }
}

void GameState::hitPowerWithValue(PowerSprite* bubble, BikeSprite* ball) {
    // The value is added to the strokes, so a negative one lowers the score.
    m_nLevelShotsTaken += bubble->getPowerValue();
    bubble->removeFromParentAfterTick();
    showStrokes();
}

void GameState::ballHoleCollisionWithBike(BikeSprite* ball) {
    // The effects and sound play on the first contact only, as the flag is set right after.
    if (!ball->getDidHitHole()) {
        if (m_pHoleParticles) m_pHoleParticles->resetSystem();
        ball->stopTrail();
        ball->playHoleCompleteAnim();
        playSound("BallHole.ogg");
    }
    ball->setDidHitHole(true);
    if (ball == m_pBall && ball->getLastShotWasPutt() && m_pFlag && m_pFlag->getb2body()) {
        // The length of the putt: the distance between the shot point and the hole.
        b2Vec2 d = ball->getLastShotPoint() - m_pFlag->getb2body()->GetPosition();
        // Measured in metres in a straight line: a putt from x 30 to a hole at x 5 on the same
        // height is 25 and qualifies.
        if (d.Length() > 20.5f) DataController::unlockAchievement(1155992);
    }
    // The first score for a level stays; finishing it again does not overwrite it. The dictionary
    // retains the string, so the reference from new is released here.
    if (m_pWorldScores && !m_pWorldScores->objectForKey(m_sCurrentLevel)) {
        CCString* score = new CCString(std::to_string(m_nLevelShotsTaken));
        m_pWorldScores->setObject(score, m_sCurrentLevel);
        score->release();
    }
    // Several contacts with the cup in one step finish the hole once: one dialog.
    if (!m_bIsFinished) {
        if (DataController::isPracticeMode()) {
            PracticePausedLayer* menu = new PracticePausedLayer();
            if (menu->initWithColor(ccc4(17, 17, 17, 0), true)) {
                menu->autorelease();
                addToRunningScene(menu);
            } else {
                delete menu;
            }
        } else {
            LevelFinishedLayer* dialog = new LevelFinishedLayer();
            if (dialog->init()) {
                dialog->autorelease();
                addToRunningScene(dialog);
            } else {
                delete dialog;
            }
            if (m_pOverlayLayer) m_pOverlayLayer->disableButton();
        }
    }
    // Set after the dialog check above, which relies on the old value. From the next tick on it
    // also stops the physics.
    m_bIsFinished = true;
}

void GameState::processWaterFreezeWithTag(int tag) {
    if (!m_pGameLayer) return;
    // A tag that belongs to no water, or to a node of another type, ends here without being
    // counted.
    WaterSprite* water = dynamic_cast<WaterSprite*>(m_pGameLayer->getChildByTag(tag));
    if (!water) return;
    ++m_nNumberOfHazardsFrozen;
    // Reached from the sixth hazard frozen, and only on this one level.
    if (m_nNumberOfHazardsFrozen > 5 && m_sCurrentWorld == "World29" && m_sCurrentLevel == "Level3")
        DataController::unlockAchievement(1156012);
    IceSprite* ice = new IceSprite();
    // The ice takes over the water's exact span, read while the water is still in place.
    ice->initWithStart(water->getStartPoint(), water->getEndPoint(), m_sCurrentWorld);
    ice->setAnchorPoint(CCPoint(0, 0));
    ice->autorelease();
    // Keeps the sprite alive through its own removal, when the layer drops its reference.
    water->retain();
    water->removeFromParentAndDestroyBody();
    water->release();
    // A z order of -1 draws it behind the layer's children at 0, such as the ball if it has the
    // default order.
    m_pGameLayer->addChild(ice, -1);
    CCPoint start = ice->getStartPoint();
    // The flow runs level, from the start point across to the end's x.
    FogTimedParticleSystem* flow = FogTimedParticleSystem::particleWithFile("ice-flow.plist", 0.3f, start,
                                                                            CCPoint(ice->getEndPoint().x, start.y));
    if (flow) m_pGameLayer->addChild(flow, -1);
}
