// The real window's host natively: thread sleeps, SDL's own event wait and the termination
// signal.
#include <signal.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "backends/sdl/host.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kuoppala::host {

void sleep_s(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

namespace {

// Video drivers without a window system (dummy, offscreen) get no events but the quit of a
// signal, and SDL would look for them every millisecond: such a wait is slept out instead.
bool events_only_from_signals() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

int wait_event(SDL_Event& event, int timeout_ms) {
    if (timeout_ms >= 0 && events_only_from_signals()) {
        if (SDL_PollEvent(&event)) return 1;
        sleep_s(timeout_ms / 1000.0);
        return SDL_PollEvent(&event);
    }
    return timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
}

double poll_batch_s() {
    return 0;
}

bool page_sizes_picture() {
    return false;
}

void put_page_rows(const std::uint32_t*, int, int, int) {}

void toggle_page_fullscreen() {}

// A running window manager names its check window on the root window (the EWMH convention).
bool fullscreen_is_managed(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;  // Wayland, and the drivers without a window system
    }
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return named;
}

bool num_lock(const SDL_KeyboardEvent& event) {
    return (event.keysym.mod & KMOD_NUM) != 0;
}

std::string lost_keypad_text(const SDL_KeyboardEvent&) {
    return {};
}

void keep_files() {}

void note_screen(bool, bool) {}

bool closes_idle_audio() {
    return true;
}

namespace {

volatile sig_atomic_t termination_signalled = 0;
struct sigaction previous_termination {};

// Marks the request, then lets the handler that was there (SDL's) do its part.
void note_termination(int signal_number, siginfo_t* info, void* context) {
    termination_signalled = 1;
    if ((previous_termination.sa_flags & SA_SIGINFO) != 0) {
        if (previous_termination.sa_sigaction != nullptr) {
            previous_termination.sa_sigaction(signal_number, info, context);
        }
    } else if (previous_termination.sa_handler != SIG_DFL &&
               previous_termination.sa_handler != SIG_IGN) {
        previous_termination.sa_handler(signal_number);
    }
}

}  // namespace

void watch_termination() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    struct sigaction action {};
    action.sa_sigaction = &note_termination;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previous_termination);
    // Without a handler of SDL's the signal still ends the program at once.
    if ((previous_termination.sa_flags & SA_SIGINFO) == 0 &&
        previous_termination.sa_handler == SIG_DFL) {
        sigaction(SIGTERM, &previous_termination, nullptr);
    }
}

bool termination_requested() {
    return termination_signalled != 0;
}

}  // namespace kuoppala::host
