// The application delegate the engine's loop drives: opens the view, picks the display class and
// starts the first screen.
#pragma once

#include "CCApplication.h"

class AppDelegate : public cocos2d::CCApplication {
public:
    AppDelegate();
    // Ends the audio engine.
    ~AppDelegate() override;

    // Creates the 1024 x 600 view (false when it cannot be made) and sets the resource path.
    bool initInstance() override;
    // The start-up steps; always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The start-up steps up to the first screen (everything but running the InitScene); used by
    // applicationDidFinishLaunching and by tests.
    static void setUpDisplayAndServices();
    // Step 3 and 4: the display class for the given largest texture size and display width and
    // height in pixels.
    static void chooseDisplayClass(int maxTextureSize, float displayWidth, float displayHeight);
};
