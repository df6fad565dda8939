// The real window's host natively: thread sleeps and SDL's own event wait.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/sdl/host.h"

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

}  // namespace kuoppala::host
