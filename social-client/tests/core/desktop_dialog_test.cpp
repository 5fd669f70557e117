// A program linked against the interface library gets the desktop presenter of the consent
// dialog. Where it cannot show its box (no display, or a display that fails), nobody is asked: the
// start fails at once without a refusal, unless an answer was given ahead.
#include <gtest/gtest.h>

#include "bps.h"
#include "pal.h"
#include "pal_dialog.h"
#include "sc_init_data.h"
#include "test_support.h"

extern "C" bool pal_dialog_desktop_present(const alert_dialog_view* view, int* selected) __attribute__((weak));

TEST(DesktopDialog, LinkedStartsThatCannotShowTheBoxAskNobody) {
    EXPECT_NE(&pal_dialog_desktop_present, nullptr);
    sctest::ClientEnvironment env;
    sctest::EnvGuard wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    struct Case {
        const char* name;
        const char* display;
        const char* driver;
    };
    const Case cases[] = {
        {"no display", nullptr, nullptr},
        {"the dummy video driver", ":0", "dummy"},
    };
    for (const Case& c : cases) {
        sctest::EnvGuard display("DISPLAY", c.display);
        sctest::EnvGuard driver("SDL_VIDEODRIVER", c.driver);
        SC_InitData record{};
        ASSERT_EQ(SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100), SC_OK);
        PAL_Context* context = nullptr;
        EXPECT_EQ(PAL_Init(&context, &record), PAL_UNSUPPORTED) << c.name;
        EXPECT_EQ(context, nullptr);
        EXPECT_FALSE(sctest::fileExists(env.home + "/social/SCEulaAccepted.txt"));
        // Given ahead, the answer counts.
        sctest::EnvGuard answer("RUVU_CONSENT_ANSWER", "agree");
        ASSERT_EQ(PAL_Init(&context, &record), PAL_OK) << c.name;
        PAL_Close(context);
        std::remove((env.home + "/social/SCEulaAccepted.txt").c_str());
    }
    bps_shutdown();
}
