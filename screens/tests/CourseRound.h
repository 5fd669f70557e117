// A campaign round of the first pack's first course on the generated level list, as the game
// state holds it after the given hole: every hole so far at par.
#pragma once

#include <string>

#include "DataController.h"
#include "GameState.h"
#include "cocos2d.h"

namespace screenstest {

inline cocos2d::CCString* playCourseUpTo(int hole) {
    using namespace cocos2d;
    DataController::setToLevelPack(CCString::stringWithString("LevelGroup0"));
    CCString* course = static_cast<CCString*>(DataController::getCurrentLevelPack()->objectAtIndex(0));
    DataController::setToWorld(course);
    auto* scores = new CCMutableDictionary<std::string, CCObject*>();
    for (int n = 1; n <= hole; ++n) {
        CCString level("Level" + std::to_string(n));
        scores->setObject(DataController::getParForLevelAndWorld(&level, course), level.m_sString);
    }
    GameState* state = GameState::instance();
    state->setWorldScores(scores);
    scores->release();
    state->setCurrentWorld(course->m_sString);
    state->setCurrentLevel("Level" + std::to_string(hole));
    DataController::setPracticeMode(false);
    return course;
}

}  // namespace screenstest
