// A program linked against the interface library gets the desktop presenter of the consent
// dialog; without a display it still answers at once.
#include <gtest/gtest.h>

#include "bps.h"
#include "pal.h"
#include "pal_dialog.h"
#include "sc_init_data.h"
#include "test_support.h"

extern "C" bool pal_dialog_desktop_present(const alert_dialog_view* view, int* selected) __attribute__((weak));

TEST(DesktopDialog, LinkedAndHeadlessStartsDeclineAtOnce) {
    EXPECT_NE(&pal_dialog_desktop_present, nullptr);
    sctest::ClientEnvironment env;
    sctest::EnvGuard display("DISPLAY", nullptr);
    sctest::EnvGuard wayland("WAYLAND_DISPLAY", nullptr);
    sctest::EnvGuard driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    SC_InitData record{};
    ASSERT_EQ(SC_InitData_InitWithSizeAndVersion(&record, sizeof record, 0x100), SC_OK);
    PAL_Context* context = nullptr;
    EXPECT_EQ(PAL_Init(&context, &record), PAL_INIT_REJECTED_EULA);
    EXPECT_EQ(context, nullptr);
    EXPECT_FALSE(sctest::fileExists(env.home + "/social/SCEulaAccepted.txt"));
    bps_shutdown();
}
