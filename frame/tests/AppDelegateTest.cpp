// The application delegate: a view that cannot be made ends the start with a failure status,
// a finished launch runs the start-up screen, and leaving and re-entering the foreground pause and resume the director and the music.
#include <filesystem>

#include "AppDelegate.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCRenderer.h"
#include "DataController.h"
#include "FrameTestSupport.h"
#include "MusicController.h"

using namespace cocos2d;

namespace {

class NoWindow : public CCWindowBackend {
public:
    bool create(int, int) override { return false; }
    CCRenderer* renderer() override { return nullptr; }
    void pollInput(CCEGLView*) override {}
    void present() override {}
};

class AppDelegateTest : public frametest::FrameTest {};

TEST_F(AppDelegateTest, ViewThatCannotBeMadeIsAFailedStart) {
    CCEGLView::setBackendFactory([] { return new NoWindow(); });
    {
        AppDelegate app;
        EXPECT_FALSE(app.initInstance());
    }
    AppDelegate* app = new AppDelegate();
    EXPECT_NE(CCApplication::sharedApplication()->run(), 0);
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), nullptr);  // the loop never started
    delete app;
    CCEGLView::setBackendFactory(nullptr);
}


TEST_F(AppDelegateTest, BackgroundAndForeground) {
    makeView();
    writeResource("Levels.plist", frametest::fixtureLevelsPlist());
    DataController::initLevels();
    AppDelegate* app = new AppDelegate();
    MusicController::playBackgroundMusicForWorld(CCString::stringWithCString("Home"));
    audio->clear();

    app->applicationDidEnterBackground();
    EXPECT_TRUE(CCDirector::sharedDirector()->isPaused());
    EXPECT_EQ(audio->callsOf("stopBackgroundMusic").size(), 1u);
    EXPECT_TRUE(MusicController::getIsPaused());

    app->applicationWillEnterForeground();
    EXPECT_FALSE(CCDirector::sharedDirector()->isPaused());
    ASSERT_EQ(audio->callsOf("playBackgroundMusic").size(), 1u);
    EXPECT_EQ(audio->callsOf("playBackgroundMusic")[0].path, resources + "/PellTheme.ogg");
    // Nothing is saved on either move.
    EXPECT_FALSE(std::filesystem::exists(dir + "/data/UserDefault.xml"));
    delete app;
}

}  // namespace
