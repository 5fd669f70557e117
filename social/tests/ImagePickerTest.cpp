// The profile picture picker: its furniture, its back button, and the folder-entry filter.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSpriteFrameCache.h"
#include "ScreenSheet.h"
#include "ScreensTestSupport.h"
#include "SocialProfileScene.h"
#include "engine_testing.h"

using namespace cocos2d;
namespace ct = cocos2d::testing;

namespace {

// Checks the folder-entry filter by handing it made-up directory entries, and the picker layer by
// running it in a scene, advancing frames and tapping its back button. The helper here zeroes the
// entry and fills in only the name, so the filter is judged on the name alone.
int filter(const char* name) {
    struct dirent entry = {};
    // Copies at most one byte less than the array holds, so the zeroed last byte still ends a name
    // that is too long.
    std::strncpy(entry.d_name, name, sizeof entry.d_name - 1);
    return file_select(&entry);
}

// The match is case-sensitive and looks only at what follows the last dot: "photo.png.txt" is
// refused, while ".png" with nothing before the dot is taken.
TEST(ImagePickerFilter, TakesPicturesByTheirLastEnding) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"photo.png", 1},  {"photo.jpg", 1},   {"photo.jpeg", 1},    {"my.holiday.jpeg", 1},
        {".", 0},          {"..", 0},          {"README", 0},        {"photo.gif", 0},
        {"photo.png.txt", 0}, {"photo.PNG", 0}, {"photo.", 0},       {"photo.pngx", 0},
        {".png", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(filter(c.name), c.expected) << c.name;
}

class ImagePickerTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        writeResource("PickerSheet.plist", servicetest::mainSheet({"Loader.png"}));
        // Registered before a test builds the picker, so the frame can be found by name.
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("PickerSheet.plist");
    }
};

TEST_F(ImagePickerTest, ShowsTheSpinnerAndBackClosesIt) {
    CCScene* scene = CCScene::node();
    ImagePickerLayer* picker = new ImagePickerLayer();
    ASSERT_TRUE(picker->initWithPath("/nowhere"));
    // Gives up the test's own reference; once added, the scene keeps the picker alive, and removal
    // can free it.
    picker->autorelease();
    scene->addChild(picker);
    CCDirector::sharedDirector()->runWithScene(scene);
    ct::runFor(0.65f);

    auto buttons = ct::findNodesOfClass<MenuItemSprite>(picker);
    ASSERT_EQ(buttons.size(), 1u);
    MenuItemSprite* back = buttons[0];
    EXPECT_FLOAT_EQ(back->getPosition().x, 10);
    EXPECT_FLOAT_EQ(back->getPosition().y, CCDirector::sharedDirector()->getWinSize().height - 10);
    bool spinning = false;
    for (CCSprite* s : ct::findNodesOfClass<CCSprite>(picker))
        if (s != back && s->getRotation() > 0) spinning = true;
    EXPECT_TRUE(spinning);

    ct::tap(back);
    ct::stepFrame();
    // From here on picker and back may no longer be used.
    EXPECT_TRUE(ct::findNodesOfClass<ImagePickerLayer>(scene).empty());  // removed and freed
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonSound.ogg"});
}

}  // namespace
