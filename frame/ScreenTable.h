// Screens opened from folders below the one that owns them: the hole (play/) and the menu
// screens (screens/) are above this folder, the online screens (social/) above both. A caller
// that may include a screen's header keeps opening it directly (screens::fadeToNew<T>()); a
// caller below its owner names its kind here.
//
// Each kind is filled once at start-up by its owner (play::install(), screens::install(),
// social::install()). A kind nobody filled logs one line and opens nothing.
#pragma once

#include <string>

namespace cocos2d {
class CCScene;
}

enum class Screen { Init, Home, LoadingCard, Hole, Scorecard, HoleSelect, OnlineHub, Challenges, NewChallenge };
inline constexpr int kScreenKindCount = static_cast<int>(Screen::NewChallenge) + 1;

// Read by the few screens that need it: the course of the scorecard and of a new challenge, the
// course total of a new challenge.
struct ScreenArgs {
    std::string course;
    int total = 0;
};

// Makes a new autoreleased screen of its kind; null when it could not be built.
using ScreenMaker = cocos2d::CCScene* (*)(const ScreenArgs& args);

// Null clears the kind.
void setScreenMaker(Screen screen, ScreenMaker make);
// The kind's maker, or null while nobody filled it.
ScreenMaker screenMaker(Screen screen);
// A new screen of that kind (autoreleased), without showing it; null when no maker is set or it
// made nothing.
cocos2d::CCScene* buildScreen(Screen screen, const ScreenArgs& args = {});
// Replaces the running scene with a new one of that kind, fading through black for `fade` s
// (0: at once); false, changing nothing, when no maker is set or it made nothing.
bool showScreen(Screen screen, const ScreenArgs& args = {}, float fade = 0.5f);
