// The SDL window backend: input mapping (under the dummy video driver) and a real window under
// Xvfb when the machine has it.
#include <gtest/gtest.h>

#include "DrawFixtures.h"
#include "cocos2d.h"
#include "engine_testing.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; spawn() copies the parent's environment from it.
extern char** environ;

using namespace cocos2d;

namespace {

// Each test gets a fresh session on the SDL backend. The view and backend pointers are borrowed
// from that session and must not be used once TearDown has reset it.
class WindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be installed before the session is built, because the session's view
        // is what receives it.
        installSDLBackend();
        // The design area is 1024 x 600, so the height fixes the scale at 1 and the spare 256
        // pixels of width are split into the two bars.
        session.reset(new cocos2d::testing::EngineSession(1280, 600));  // bars of 128 pixels left and right
        ASSERT_TRUE(session->created());
        view = session->view();
        backend = dynamic_cast<CCSDLWindowBackend*>(view->getBackend());
        ASSERT_NE(nullptr, backend);
    }
    void TearDown() override {
        // The session goes first, while the factory it was built with is still set.
        session.reset();
        CCEGLView::setBackendFactory(nullptr);
    }
    // SDL_Event is a union, and motion and button events keep x and y in different members, so the
    // type decides which one is filled. Any type other than motion is treated as a left button
    // event.
    SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    SDL_Event key(SDL_Keycode sym) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    }
    std::unique_ptr<cocos2d::testing::EngineSession> session;
    CCEGLView* view = nullptr;
    CCSDLWindowBackend* backend = nullptr;
};

// Counts the keypad callbacks, so a test can tell a key delivered once from one delivered twice or
// sent to the wrong handler.
class BackKeyLayer : public CCLayer {
public:
    int backs = 0, menus = 0;
    void keyBackClicked() override { ++backs; }
    void keyMenuClicked() override { ++menus; }
};

}  // namespace

TEST_F(WindowBackendTest, MouseIsTouchZeroInDesignPoints) {
    backend->handleEvent(mouse(SDL_MOUSEMOTION, 300, 300), view);  // no button: nothing
    EXPECT_EQ(0u, view->pendingInput());
    // Window x 228 less the bar of 128 is design x 100. The move that follows ends at 200, the
    // value checked after the drain.
    backend->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 128 + 100, 50), view);
    backend->handleEvent(mouse(SDL_MOUSEMOTION, 128 + 200, 60), view);
    EXPECT_EQ(2u, view->pendingInput());
    // handleEvent only queues input; the touch can be looked up once the queue is drained.
    view->drainInputQueue();
    CCTouch* touch = view->touchForId(0);
    ASSERT_NE(nullptr, touch);
    EXPECT_FLOAT_EQ(200.0f, touch->locationInView().x);  // the bar is taken off
    EXPECT_FLOAT_EQ(60.0f, touch->locationInView().y);   // y down, as the view takes it
    backend->handleEvent(mouse(SDL_MOUSEBUTTONUP, 128 + 210, 70), view);
    view->drainInputQueue();
    EXPECT_EQ(nullptr, view->touchForId(0));

    // The helper fills in the left button, so it is replaced here. A right click must queue
    // nothing.
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 300, 300);
    right.button.button = SDL_BUTTON_RIGHT;
    backend->handleEvent(right, view);
    EXPECT_EQ(0u, view->pendingInput());
}

TEST_F(WindowBackendTest, AResizedWindowMapsByItsNewSize) {
    SDL_SetWindowSize(backend->window(), 512, 600);  // scale 0.5, bars of 150 above and below
    int w = 0, h = 0;
    SDL_GetWindowSize(backend->window(), &w, &h);
    // The size is read back because a video driver may ignore the request, and the expected
    // numbers hold only for 512 x 600.
    if (w != 512 || h != 600) GTEST_SKIP() << "this video driver does not resize";
    // With scale 0.5, x is 256 / 0.5 = 512 and y is (250 - 150) / 0.5 = 200.
    backend->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 256, 250), view);
    view->drainInputQueue();
    CCTouch* touch = view->touchForId(0);
    ASSERT_NE(nullptr, touch);
    EXPECT_FLOAT_EQ(512.0f, touch->locationInView().x);
    EXPECT_FLOAT_EQ(200.0f, touch->locationInView().y);
    backend->handleEvent(mouse(SDL_MOUSEBUTTONUP, 256, 250), view);
    view->drainInputQueue();
}

TEST_F(WindowBackendTest, FingersGetTheirOwnIds) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_FINGERDOWN;
    // SDL's finger id is arbitrary, and the view must see a small touch id instead: 77 becomes 1,
    // as 0 belongs to the mouse.
    e.tfinger.fingerId = 77;
    // SDL gives finger positions as fractions of the window: 0.5 x 1280 is 640, less the bar of
    // 128 gives 512, and 0.5 x 600 gives 300.
    e.tfinger.x = 0.5f;  // window centre
    e.tfinger.y = 0.5f;
    backend->handleEvent(e, view);
    view->drainInputQueue();
    CCTouch* touch = view->touchForId(1);
    ASSERT_NE(nullptr, touch);
    EXPECT_FLOAT_EQ(512.0f, touch->locationInView().x);
    EXPECT_FLOAT_EQ(300.0f, touch->locationInView().y);
    // The finger id is still 77, so the release must be matched to the touch made above and remove
    // it.
    e.type = SDL_FINGERUP;
    backend->handleEvent(e, view);
    view->drainInputQueue();
    EXPECT_EQ(nullptr, view->touchForId(1));
}

TEST_F(WindowBackendTest, EscapeIsBackAndMenuKeyIsMenu) {
    BackKeyLayer* layer = new BackKeyLayer();
    layer->init();
    layer->setIsKeypadEnabled(true);
    CCScene* scene = CCScene::node();
    scene->addChild(layer);
    // The scene has retained the layer, so the reference from new is given up. The layer stays
    // valid for the counts below as long as the scene holds it.
    layer->release();
    CCDirector::sharedDirector()->runWithScene(scene);
    // runWithScene only sets the next scene; drawing a frame makes it current and enters the
    // layer, which then receives keypad events.
    CCDirector::sharedDirector()->drawScene(0);
    backend->handleEvent(key(SDLK_ESCAPE), view);
    backend->handleEvent(key(SDLK_MENU), view);
    backend->handleEvent(key(SDLK_a), view);  // not a keypad key
    view->drainInputQueue();
    EXPECT_EQ(1, layer->backs);
    EXPECT_EQ(1, layer->menus);
}

TEST_F(WindowBackendTest, TextInputReachesTheAttachedField) {
    drawtest::ResourceFolder folder;
    CCTextFieldTTF* field = CCTextFieldTTF::textFieldWithPlaceHolder("Name", "Arial", 40);
    ASSERT_NE(nullptr, field);
    ASSERT_TRUE(field->attachWithIME());
    // Attaching the field must also switch on SDL's text input, without which SDL sends no text
    // events.
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Al");
    backend->handleEvent(text, view);
    backend->handleEvent(key(SDLK_BACKSPACE), view);
    // The same event buffer is overwritten before the queue is drained, so "Al" must have been
    // taken out of it by now.
    std::strcpy(text.text.text, "n");
    backend->handleEvent(text, view);
    backend->handleEvent(key(SDLK_RETURN), view);
    // Drained in order, the field goes from "Al" to "A" by the backspace, then to "An". Return
    // adds no character but detaches the field and stops text input.
    view->drainInputQueue();
    EXPECT_STREQ("An", field->getString());
    EXPECT_EQ(nullptr, CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowBackendTest, MinimiseRestoreAndClose) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    backend->handleEvent(e, view);
    // Processing the events delivers the queued change, so the background state is checked after
    // it.
    view->processEvents(0);
    EXPECT_TRUE(view->isInBackground());
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    backend->handleEvent(e, view);
    view->processEvents(0);
    EXPECT_FALSE(view->isInBackground());

    e.window.event = SDL_WINDOWEVENT_CLOSE;
    backend->handleEvent(e, view);
    // The close request is left in the queue and only counted, not acted on.
    EXPECT_EQ(1u, view->pendingInput());
}

TEST_F(WindowBackendTest, WindowRendererLetterboxesTheFrame) {
    CCSDLRenderer* renderer = currentSDLRenderer();
    ASSERT_NE(nullptr, renderer);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255)));
    CCDirector::sharedDirector()->runWithScene(scene);
    // This frame makes the scene current before it is visited by hand below.
    CCDirector::sharedDirector()->drawScene(0);
    // The frame is drawn by hand instead of through the director, which leaves a gap before
    // endFrame to read pixels. After presenting, SDL no longer guarantees what the back buffer
    // holds.
    renderer->beginFrame();
    scene->visit();
    // Read back before the frame is presented.
    EXPECT_TRUE(drawtest::near(drawtest::kWhite, renderer->pixelAt(640, 300)));
    // Pixel positions are in window pixels here: x 100 lies inside the left bar, which ends at
    // 128, while 640 is the window's centre.
    EXPECT_TRUE(drawtest::near(ccColor4B{0, 0, 0, 255}, renderer->pixelAt(100, 300)));
    renderer->endFrame();
}

// ---- a real window under Xvfb

namespace {

// An empty result means that neither path holds an executable, and the caller then skips its test.
std::string findXvfb() {
    for (const char* path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return std::string();
}

// Starts a program with the parent's environment plus extraEnv, whose entries win over inherited
// ones of the same name. args[0] must be a full path, since posix_spawn does not search PATH.
// Returns the child's pid, which the caller must reap, or -1 if the start failed.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool overridden = false;
        // Names are compared up to and including the equals sign, so "DISPLAY=:7" replaces an
        // inherited "DISPLAY=:0" but not "DISPLAY_X=1". Each extra entry must therefore have the
        // form NAME=value.
        for (const std::string& x : extraEnv)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) overridden = true;
        if (!overridden) envStrings.push_back(entry);
    }
    for (const std::string& x : extraEnv) envStrings.push_back(x);
    std::vector<char*> envp;
    // The pointers are taken after the last push_back, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Polls every 20 ms, so 60000 ms means up to 3000 tries. Gives the exit code, 128 if the child
// died from a signal, or -1 if it had to be killed for running too long.
int waitFor(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

TEST(XvfbWindow, OpensAWindowDrawsAndTakesANonEmptyScreenshot) {
    const std::string xvfb = findXvfb();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    drawtest::ResourceFolder folder;
    // A display number nobody uses: no socket and no lock file.
    int display = -1;
    // The search starts between 100 and 499 depending on the process id, so test processes running
    // side by side tend to begin at different numbers. A pid of 1234 starts at 134.
    for (int n = 100 + (getpid() % 400); n < 1000; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
            display = n;
            break;
        }
    }
    ASSERT_GT(display, 0);
    const std::string name = ":" + std::to_string(display);
    pid_t server = spawn({xvfb, name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(server, 0);
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    bool up = false;
    // The server is ready for clients once its socket exists. 250 tries of 20 ms allow it about
    // five seconds.
    for (int i = 0; i < 250 && !up; ++i) {
        up = access(socket.c_str(), F_OK) == 0;
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!up) {
        // The server is stopped and reaped before the skip, which leaves the test at once.
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        GTEST_SKIP() << "Xvfb did not start";
    }
    const std::string shot = folder.file("window.png");
    pid_t demo = spawn({ENGINE_WINDOW_DEMO, shot, "8", "800", "480"},
                       // The X and D-Bus client libraries keep a few allocations to the end; they are not ours.
                       {"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(demo, 0);
    const int status = waitFor(demo, 60000);
    // The server must outlive the demo, so it is stopped after the wait. It also comes before the
    // status check, because a failed ASSERT returns and would leave the server running.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_EQ(0, status);

    CCTexture2D* image = new CCTexture2D();
    ASSERT_TRUE(image->initWithImageFile(shot.c_str()));
    EXPECT_EQ(800u, image->getPixelsWide());
    EXPECT_EQ(480u, image->getPixelsHigh());
    // 800 x 480 shows the frame at 0.78: bars of 6 pixels above and below; the middle is drawn.
    SDL_Surface* s = image->getSurface();
    // Reads four bytes per pixel in the order red, green, blue, alpha. Rows are stepped by pitch
    // because a surface may pad them.
    auto pixel = [s](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return ccColor4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(drawtest::near(ccColor4B{30, 60, 120, 255}, pixel(20, 240), 4)) << drawtest::describe(pixel(20, 240));
    // The exact bar height is (480 - 600 x 0.78125) / 2, about 5.6 pixels, so row 2 lies well
    // inside it.
    EXPECT_TRUE(drawtest::near(ccColor4B{0, 0, 0, 255}, pixel(400, 2), 4)) << drawtest::describe(pixel(400, 2));
    int coloured = 0;
    // Takes 100 samples along the middle row. The background's strongest channel is 120, so a
    // channel above 200 can only come from something drawn over it.
    for (int x = 150; x < 650; x += 5) {
        const ccColor4B c = pixel(x, 240);
        if (c.r > 200 || c.g > 200 || c.b > 200) ++coloured;
    }
    EXPECT_GT(coloured, 10);
    image->release();
}

TEST(WindowScreenshot, EnvironmentAsksForAFrameAndAClose) {
    drawtest::ResourceFolder folder;
    const std::string shot = folder.file("frame3.png");
    // The variables are set before the session is built and removed right after it, so the backend
    // must have read them by then and later tests do not see them.
    setenv("RUVU_SCREENSHOT", shot.c_str(), 1);
    setenv("RUVU_SCREENSHOT_FRAME", "3", 1);
    setenv("RUVU_SCREENSHOT_QUIT", "1", 1);
    installSDLBackend();
    {
        cocos2d::testing::EngineSession session(800, 480);
        unsetenv("RUVU_SCREENSHOT");
        unsetenv("RUVU_SCREENSHOT_FRAME");
        unsetenv("RUVU_SCREENSHOT_QUIT");
        ASSERT_TRUE(session.created());
        CCScene* scene = CCScene::node();
        scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255)));
        CCDirector::sharedDirector()->runWithScene(scene);
        // Two frames must not write the file yet; the third one, the number asked for, must.
        for (int i = 0; i < 2; ++i) cocos2d::testing::stepFrame();
        EXPECT_FALSE(std::filesystem::exists(shot));
        cocos2d::testing::stepFrame();
        ASSERT_TRUE(std::filesystem::exists(shot));
        EXPECT_EQ(0u, session.view()->pendingInput());
        // Writing the screenshot does not queue the close itself. It appears at the next poll of
        // the backend, so the count goes from 0 to 1 here.
        session.view()->getBackend()->pollInput(session.view());
        EXPECT_EQ(1u, session.view()->pendingInput());  // the close
        CCTexture2D* image = new CCTexture2D();
        ASSERT_TRUE(image->initWithImageFile(shot.c_str()));
        EXPECT_EQ(800u, image->getPixelsWide());
        // Points at pixel (400, 240), the middle of the 800 x 480 picture, with four bytes per
        // pixel. Index 2 is then the blue channel, which the layer fills to 255.
        const Uint8* centre = static_cast<const Uint8*>(image->getSurface()->pixels) +
                              240 * image->getSurface()->pitch + 400 * 4;
        EXPECT_EQ(255, centre[2]);
        image->release();
    }
    CCEGLView::setBackendFactory(nullptr);
}
