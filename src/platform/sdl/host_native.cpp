// The real window's host natively: thread sleeps, SDL's own event wait, the window's fullscreen.
#include <chrono>
#include <thread>

#include "platform/sdl/host.h"

namespace kuoppala::host {

void sleep_s(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

int wait_event(SDL_Event& event, int timeout_ms) {
    return timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
}

bool page_sizes_picture() {
    return false;
}

void toggle_fullscreen(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool num_lock(const SDL_KeyboardEvent& event) {
    return (event.keysym.mod & KMOD_NUM) != 0;
}

std::string lost_keypad_text(const SDL_KeyboardEvent&) {
    return {};
}

void keep_files() {}

}  // namespace kuoppala::host
