// Stand-in for the platform's alert dialog service, as the consent check uses it.
//
// "Show" hands the dialog to a presenter; its answer (the selected button index) comes back as an
// event of the dialog domain on the channel that requested dialog events, carrying the dialog
// (payload data1) and the index (data2).
//
// Presenters, in this order:
//   1. one installed with alert_dialog_set_presenter (tests);
//   2. on a desktop with a display (SDL video can be started and is not the dummy driver), a
//      modal message box with the title, the message as plain text and the buttons in order
//      (only in programs that link the interface library socialclient);
//   3. otherwise the setting RUVU_CONSENT_ANSWER: "agree" selects button 0. Without it (or with
//      another value) the dialog cannot be shown: show fails and no answer comes. Nothing ever
//      waits for a person that is not there, and nothing answers for one either.
#pragma once

#include <cstddef>

struct bps_event_t;
struct alert_dialog_t;

#define ALERT_DIALOG_MAX_BUTTONS 4

// What a presenter is given.
typedef struct alert_dialog_view {
    const char* title;
    const char* htmlMessage;
    int buttonCount;
    const char* buttons[ALERT_DIALOG_MAX_BUTTONS];
    int size;
    double backgroundAlpha;
    bool cancelRequired;
} alert_dialog_view;

// Returns the selected button index. It may push other events onto channel first.
typedef int (*alert_dialog_presenter_t)(const alert_dialog_view* view, int channel, void* data);
void alert_dialog_set_presenter(alert_dialog_presenter_t presenter, void* data); // null: the defaults

// Calls return 0 on success, -1 on failure.
int alert_dialog_request_events(int flags); // dialog events go to this thread's active channel
int alert_dialog_get_domain();
int alert_dialog_create(alert_dialog_t** dialog);
int alert_dialog_set_size(alert_dialog_t* dialog, int size);
int alert_dialog_set_background_alpha(alert_dialog_t* dialog, double alpha);
int alert_dialog_set_cancel_required(alert_dialog_t* dialog, bool required);
int alert_dialog_set_title_text(alert_dialog_t* dialog, const char* text);
int alert_dialog_set_html_message_text(alert_dialog_t* dialog, const char* html);
int alert_dialog_add_button(alert_dialog_t* dialog, const char* label, bool enabled, void* context, bool visible);
// -1 when the dialog could not be shown (no presenter, no display, no answer given ahead).
int alert_dialog_show(alert_dialog_t* dialog);
int alert_dialog_destroy(alert_dialog_t* dialog);
alert_dialog_t* alert_dialog_event_get_dialog(bps_event_t* event);
int alert_dialog_event_get_selected_index(bps_event_t* event);

// The message as plain text: tags dropped, <br> and </p> as line breaks, the basic entities decoded.
// Writes at most size bytes (NUL-terminated) and returns the length it wrote.
size_t alert_dialog_plain_text(const char* html, char* text, size_t size);
