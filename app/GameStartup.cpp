/*
 * Calls three installers in turn: play first, then screens, then social.
 */
#include "GameStartup.h"

#include "PlayInstall.h"
#include "ScreensInstall.h"
#include "SocialInstall.h"

void installGame() {
    play::install();
    screens::install();
    social::install();
}
