/*
 * Drops the base singletons for tests, with the autorelease pools last so that whatever earlier
 * steps leave pending is still released.
 */
#include "CCBaseReset.h"

#include "CCAutoreleasePool.h"
#include "CCConfiguration.h"
#include "CCFileUtils.h"
#include "CCUserDefault.h"
#include "SimpleAudioEngine.h"

namespace cocos2d {

void CCResetEngineBaseForTests() {
    CocosDenshion::SimpleAudioEngine::resetForTests();
    CCUserDefault::resetForTests();
    CCFileUtils::resetForTests();
    CCConfiguration::purgeConfiguration();
    CCPoolManager::purgePoolManager();
}

}  // namespace cocos2d
