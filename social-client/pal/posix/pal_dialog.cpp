// Alert dialog stand-in: presenters and the answer event.
#include "pal_dialog.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "bps.h"

// Shows a desktop message box; defined only in programs that link the desktop presenter.
// Returns false when there is no display (nothing was shown).
extern "C" bool pal_dialog_desktop_present(const alert_dialog_view* view, int* selected) __attribute__((weak));

// Holds the content of one dialog and turns showing it into an answer event.
// alert_dialog_request_events remembers the active channel of the calling thread, the setters fill
// the object, and alert_dialog_show asks the registered presenter, else the desktop box, else the
// environment, then pushes the dialog pointer and the chosen index to that channel. Because the
// event carries a plain pointer, the dialog must live until its event has been handled.
// alert_dialog_plain_text stands apart and reduces an HTML message to text.
struct alert_dialog_t {
    std::string title;
    std::string html;
    std::string buttons[ALERT_DIALOG_MAX_BUTTONS];
    int buttonCount = 0;
    int size = 0;
    double alpha = 1.0;
    bool cancelRequired = true;
    int channel = -1;
};

namespace {

std::mutex theMutex;
alert_dialog_presenter_t thePresenter = nullptr;
void* thePresenterData = nullptr;
int theDomain = 0;
// Set by alert_dialog_request_events and read by alert_dialog_show on the same thread; -1 means
// that no request was made there, and showing then fails.
thread_local int theEventChannel = -1;

int domain() {
    // Takes theMutex, which is not recursive, so no caller may hold it. Zero stands for not yet
    // registered.
    std::lock_guard<std::mutex> lock(theMutex);
    if (theDomain == 0) theDomain = bps_register_domain();
    return theDomain;
}

// The answer a machine without a way to show the dialog was given ahead: RUVU_CONSENT_ANSWER
// "agree" selects the first button. Without it the dialog cannot be shown (-1): nobody was asked,
// so nobody declined.
int headlessAnswer() {
    const char* answer = std::getenv("RUVU_CONSENT_ANSWER");
    if (answer && std::strcmp(answer, "agree") == 0) return 0;
    return -1;
}

bool displayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // SDL's dummy driver draws nothing, so a set DISPLAY does not count with it.
    if (driver && std::strcmp(driver, "dummy") == 0) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

void alert_dialog_set_presenter(alert_dialog_presenter_t presenter, void* data) {
    std::lock_guard<std::mutex> lock(theMutex);
    thePresenter = presenter;
    thePresenterData = data;
}

int alert_dialog_request_events(int) {
    int channel = bps_channel_get_active();
    if (channel < 0) return -1;
    theEventChannel = channel;
    return 0;
}

int alert_dialog_get_domain() { return domain(); }

int alert_dialog_create(alert_dialog_t** dialog) {
    if (!dialog) return -1;
    *dialog = new (std::nothrow) alert_dialog_t();
    return *dialog ? 0 : -1;
}

int alert_dialog_set_size(alert_dialog_t* d, int size) { return d ? (d->size = size, 0) : -1; }
int alert_dialog_set_background_alpha(alert_dialog_t* d, double alpha) { return d ? (d->alpha = alpha, 0) : -1; }
int alert_dialog_set_cancel_required(alert_dialog_t* d, bool required) {
    return d ? (d->cancelRequired = required, 0) : -1;
}
int alert_dialog_set_title_text(alert_dialog_t* d, const char* text) {
    return (d && text) ? (d->title = text, 0) : -1;
}
int alert_dialog_set_html_message_text(alert_dialog_t* d, const char* html) {
    return (d && html) ? (d->html = html, 0) : -1;
}
int alert_dialog_add_button(alert_dialog_t* d, const char* label, bool, void*, bool) {
    // Buttons are numbered from 0 in the order they are added, and that number is the selected
    // index in the event.
    if (!d || !label || d->buttonCount >= ALERT_DIALOG_MAX_BUTTONS) return -1;
    d->buttons[d->buttonCount++] = label;
    return 0;
}

int alert_dialog_show(alert_dialog_t* d) {
    if (!d || theEventChannel < 0) return -1;
    d->channel = theEventChannel;
    alert_dialog_view view{};
    view.title = d->title.c_str();
    view.htmlMessage = d->html.c_str();
    view.buttonCount = d->buttonCount;
    // The view only borrows the strings, so its pointers hold while the dialog is alive and
    // unchanged.
    for (int i = 0; i < d->buttonCount; ++i) view.buttons[i] = d->buttons[i].c_str();
    view.size = d->size;
    view.backgroundAlpha = d->alpha;
    view.cancelRequired = d->cancelRequired;

    alert_dialog_presenter_t presenter;
    void* data;
    {
        // The presenter is copied under the lock but called after its release: it may block for
        // long, and it may call functions that take the same mutex, such as
        // alert_dialog_set_presenter.
        std::lock_guard<std::mutex> lock(theMutex);
        presenter = thePresenter;
        data = thePresenterData;
    }
    int selected = 0;
    if (presenter) {
        selected = presenter(&view, d->channel, data);
    } else if (!(pal_dialog_desktop_present && displayAvailable() && pal_dialog_desktop_present(&view, &selected))) {
        selected = headlessAnswer();
        if (selected < 0) return -1; // not shown: no answer will come
    }
    bps_event_payload_t payload{};
    payload.data1 = reinterpret_cast<uintptr_t>(d);
    // Widened through intptr_t so that a negative index keeps its sign until
    // alert_dialog_event_get_selected_index casts it back.
    payload.data2 = static_cast<uintptr_t>(static_cast<intptr_t>(selected));
    bps_event_t* event = nullptr;
    if (bps_event_create(&event, domain(), 0, &payload, nullptr) != BPS_SUCCESS) return -1;
    return bps_channel_push_event(d->channel, event) == BPS_SUCCESS ? 0 : -1;
}

int alert_dialog_destroy(alert_dialog_t* d) {
    delete d;
    return 0;
}

alert_dialog_t* alert_dialog_event_get_dialog(bps_event_t* event) {
    // The payload means something else in other domains, so the domain is compared before data1 is
    // read as a dialog.
    if (!event || bps_event_get_domain(event) != domain()) return nullptr;
    return reinterpret_cast<alert_dialog_t*>(bps_event_get_payload(event)->data1);
}

int alert_dialog_event_get_selected_index(bps_event_t* event) {
    if (!event || bps_event_get_domain(event) != domain()) return -1;
    return static_cast<int>(static_cast<intptr_t>(bps_event_get_payload(event)->data2));
}

size_t alert_dialog_plain_text(const char* html, char* text, size_t size) {
    if (!text || size == 0) return 0;
    std::string out;
    for (const char* p = html ? html : ""; *p;) {
        if (*p == '<') {
            const char* close = std::strchr(p, '>');
            std::string tag(p + 1, close ? close : p + std::strlen(p));
            for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The prefix test also accepts br/ and br with attributes. A closing p adds two line
            // breaks in total, which leaves an empty line between paragraphs.
            if (tag.rfind("br", 0) == 0 || tag == "/p") out += '\n';
            if (tag == "/p") out += '\n';
            p = close ? close + 1 : p + std::strlen(p);
            continue;
        }
        if (*p == '&') {
            static const struct { const char* entity; char c; } kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
            bool replaced = false;
            for (const auto& e : kEntities) {
                size_t n = std::strlen(e.entity);
                if (std::strncmp(p, e.entity, n) == 0) {
                    out += e.c;
                    // Moves past the whole entity, so its result is not scanned again: &amp;lt;
                    // yields the text &lt; and not a bare <.
                    p += n;
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        out += *p++;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // size includes the terminator: with size 5 at most 4 bytes of text are kept, and the return
    // value is the number kept.
    size_t n = out.size() < size - 1 ? out.size() : size - 1;
    std::memcpy(text, out.data(), n);
    text[n] = '\0';
    return n;
}
