// Desktop presenter of the alert dialog: an SDL message box.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "pal_dialog.h"

// Shows the dialog as a blocking SDL message box and stores the index of the pressed button. It
// returns false, with selected untouched, when video cannot start, the dummy driver is active or
// the box fails, and alert_dialog_show then falls back to the environment's answer. Video is shut
// down again only if this call started it.
extern "C" bool pal_dialog_desktop_present(const alert_dialog_view* view, int* selected) {
    bool startedVideo = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        startedVideo = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shown = false;
    if (driver && std::strcmp(driver, "dummy") != 0) {
        // The plain text is never longer than its HTML, as each tag or entity shrinks, so this
        // size cannot cut the message.
        std::vector<char> message(std::strlen(view->htmlMessage) + 1);
        alert_dialog_plain_text(view->htmlMessage, message.data(), message.size());
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (int i = 0; i < view->buttonCount; ++i) {
            SDL_MessageBoxButtonData b{};
            b.buttonid = i;
            b.text = view->buttons[i];
            buttons.push_back(b);
        }
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = SDL_GL_GetCurrentWindow();
        data.title = view->title;
        data.message = message.data();
        data.numbuttons = static_cast<int>(buttons.size());
        data.buttons = buttons.data();
        int button = -1;
        if (SDL_ShowMessageBox(&data, &button) == 0) {
            // Closing the box without a button counts as the last button (decline).
            *selected = button >= 0 ? button : view->buttonCount - 1;
            shown = true;
        }
    }
    if (startedVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}
