// Ruvu Golf: opens the game's window and runs the engine's loop until the last scene ends.
#include "AppDelegate.h"
#include "CCLog.h"
#include "CCSDLBackend.h"
#include "GameStartup.h"

int main(int argc, char** argv) {
    cocos2d::installSDLBackend();
    installGame();
    AppDelegate* app = new AppDelegate();
    int result = cocos2d::CCApplication::sharedApplication()->run();
    delete app;
    if (result != 0) cocos2d::CCLog("Ruvu Golf could not start (status %d)", result);
    return result;
}
