#include "BackgroundLayer.h"

#include <string>

#include "DataController.h"
#include "GameScene.h"
#include "GameState.h"

using namespace cocos2d;

namespace {

int half(float v) { return static_cast<int>(v) / 2; }
int period(int n) { return n % 512; }  // keeps the sign of n

}  // namespace

bool BackgroundLayer::initWithWorld(CCString* world) {
    if (!world) return false;
    const std::string path = world->m_sString + "/Background.png";
    CCFileUtils::setPrefixPath("");
    const bool loaded = initWithFile(path.c_str(), CCRect(0, 0, 2048, 2048));
    CCFileUtils::setPrefixPath(DataController::getResourcePath());
    if (!loaded || !getTexture()) return false;
    ccTexParams params = {GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
    getTexture()->setTexParameters(&params);
    setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO});
    setAnchorPoint(CCPoint(0, 0));
    setScaleMode(kCCNodeScaleModeNone);
    schedule(schedule_selector(BackgroundLayer::tickMe), 1.0f / 60);
    return true;
}

CCPoint BackgroundLayer::placeFor(CCPoint L, CCPoint P) {
    int x = period(half(L.x)) + period(half(P.x));
    int y = period(half(L.y)) + period(half(P.y));
    if (y > 512) y -= 512;
    for (int i = 0; i < 3 && x > 0; ++i) x -= 512;
    CCPoint at(x - P.x, y - P.y);
    if (at.y > 0) at.y = static_cast<float>(-512 + period(static_cast<int>(at.y)));
    return at;
}

void BackgroundLayer::updateBackgrounds() {
    GameLayer* layer = GameState::instance()->getLayer();
    const CCPoint L = layer ? layer->getPosition() : CCPoint(0, 0);
    const CCPoint P = getParent() ? getParent()->getPosition() : CCPoint(0, 0);
    setPosition(placeFor(L, P));
}

void BackgroundLayer::tickMe(ccTime) { updateBackgrounds(); }
