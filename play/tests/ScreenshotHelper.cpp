#include "ScreenshotHelper.h"

#include <filesystem>

#include "CCSDLBackend.h"
#include "cocos2d.h"

using namespace cocos2d;

namespace playtest {

bool takeScreenshot(const std::string& path, const CCPoint* probePoint, ccColor4B* probe) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    CCSoftwareRenderer* renderer = CCSoftwareRenderer::create(1024, 600);
    if (!renderer) return false;
    CCDirector* director = CCDirector::sharedDirector();
    CCRenderer* previous = director->getRenderer();
    director->setRenderer(renderer);
    renderer->requestScreenshot(path);
    director->drawScene(0);
    bool ok = renderer->lastRequestedScreenshotOk();
    if (probePoint && probe) *probe = renderer->probe(*probePoint);
    director->setRenderer(previous);
    delete renderer;
    return ok;
}

}  // namespace playtest
