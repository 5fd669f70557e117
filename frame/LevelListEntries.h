// Reading entries of the level list kept by DataController (frame-internal). Every reader goes
// through these, so that a missing entry or one of another type reads as absent everywhere.
#pragma once

#include <string>
#include <vector>

#include "CCObject.h"
#include "CCString.h"

namespace levellist {

// The entry under key; null when the list is not loaded or has no such entry.
cocos2d::CCObject* entry(const std::string& key);
// The entry under key when it is a text; null otherwise.
cocos2d::CCString* text(const std::string& key);
// The texts of the array under key, in list order (either array kind the reader makes); empty
// when there is no such array.
std::vector<cocos2d::CCString*> texts(const std::string& key);

}  // namespace levellist
