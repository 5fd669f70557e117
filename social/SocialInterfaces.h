// The callback interfaces through which the online screens, the saved data and the service bridge
// talk to each other. Screens inherit them beside their engine base class.
#pragma once

#include "IChallengeCompleter.h"
#include "IContestantGetter.h"
#include "SCLeaderboardState.h"
#include "SocialObserver.h"
#include "TextFieldListener.h"
