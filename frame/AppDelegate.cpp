/*
 * Opens the game's view and brings it to the first running scene. initInstance has to succeed
 * first, because setUpDisplayAndServices works on the shared view created there.
 * applicationDidFinishLaunching runs that set-up and then starts the first scene. After that, the
 * two background and foreground handlers pause and resume the director together with the music.
 */
#include "AppDelegate.h"

#include <algorithm>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCNode.h"
#include "CCScene.h"
#include "CCTexture2D.h"
#include "DataController.h"
#include "EventHandler.h"
#include "GameParameters.h"
#include "MusicController.h"
#include "NotificationNode.h"
#include "ScreenTable.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

AppDelegate::AppDelegate() {}

AppDelegate::~AppDelegate() { CocosDenshion::SimpleAudioEngine::sharedEngine()->end(); }

bool AppDelegate::initInstance() {
    CCEGLView* view = new CCEGLView();
    if (!view->Create(1024, 600)) {
        CCLog("AppDelegate: the view could not be created");
        // Returning false reports the failed start, so the unusable view is freed here and the
        // resource path stays unset.
        delete view;
        return false;
    }
    CCFileUtils::setResourcePath("app/native/Resources");
    return true;
}

void AppDelegate::chooseDisplayClass(int maxTextureSize, float displayWidth, float displayHeight) {
    // Both conditions must hold, and a display exactly 480 pixels wide stays in the low class.
    bool high = maxTextureSize >= 2048 && displayWidth > 480.0f;
    DataController::setHighRes(high);
    CCFileUtils::setPrefixPath("");
    DataController::setResourcePath("");
    setBMFFontName(high ? "schoolhouse-hd.fnt" : "schoolhouse.fnt");
    // Scales are relative to 960 x 640 or 480 x 320. A 1024 x 600 high display gives 1024/960 =
    // 1.07 and 600/640 = 0.94, so the larger scale is 1.07 and the smaller 0.94.
    float a = displayWidth / (high ? 960.0f : 480.0f);
    float b = displayHeight / (high ? 640.0f : 320.0f);
    CCNode::setMaxResIndScale(std::max(a, b));
    CCNode::setMinResIndScale(std::min(a, b));
    DataController::setAbsoluteScaleFactor(high ? 1.0f : 0.5f);
}

void AppDelegate::setUpDisplayAndServices() {
    CCDirector* director = CCDirector::sharedDirector();
    director->setProjection(kCCDirectorProjection2D);
    director->setDepthTest(false);
    // The view is attached before the display size is read below, since the director takes its
    // size from the view.
    director->setOpenGLView(CCEGLView::sharedOpenGLView());

    // Applies only to textures created from now on, so it precedes the first screen.
    CCTexture2D::setDefaultAlphaPixelFormat(retrievePixelFormat());

    CCSize display = director->getDisplaySizeInPixels();
    chooseDisplayClass(CCConfiguration::sharedConfiguration()->getMaxTextureSize(), display.width, display.height);

    if (!DataController::doesWantSound()) CocosDenshion::SimpleAudioEngine::sharedEngine()->setEffectsVolume(0);

    if (CCEGLView* view = CCEGLView::sharedOpenGLView()) view->setEventHandler(EventHandler::instance());

    NotificationNode* banners = new NotificationNode();
    banners->init();
    banners->autorelease();
    // The director retains the node, which keeps it alive once the autorelease pool drains.
    director->setNotificationNode(banners);

    director->setAnimationInterval(static_cast<double>(1.0f / 60));
}

bool AppDelegate::applicationDidFinishLaunching() {
    setUpDisplayAndServices();
    // The first screen is run, not replaced: nothing runs before it.
    if (CCScene* scene = buildScreen(Screen::Init))
        CCDirector::sharedDirector()->runWithScene(scene);
    else
        CCLog("AppDelegate: the start-up screen could not be built");
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->pause();
    MusicController::stopBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->resume();
    MusicController::startBackgroundMusic();
}
