// The real window's host in a browser page (emscripten with ASYNCIFY). Every wait suspends the
// program and returns to the page's event loop; the page's script (web/kuoppala_page.js)
// resumes it after a timer or at the next input event, through a message-channel task so that
// SDL's own input handlers have run first and nested-timer clamping never applies.
#include <emscripten.h>
#include <sys/stat.h>

#include "platform/sdl/host.h"

namespace {

// Resumes after `ms` milliseconds (0: after one turn of the page's event loop).
EM_ASYNC_JS(void, page_sleep_ms, (double ms), { await Module.kuoppalaSleep(ms); });

// Resumes at the next input or window event of the page, or after `ms` (negative: no limit).
EM_ASYNC_JS(void, page_wait_input_ms, (double ms), { await Module.kuoppalaWaitInput(ms); });

EM_JS(int, page_files_changed, (), { return Module.kuoppalaFilesChanged() ? 1 : 0; });

// Writes the working folder back to the browser's storage and resumes when it is done.
EM_ASYNC_JS(void, page_keep_files, (), { await Module.kuoppalaKeepFiles(); });

EM_JS(void, page_toggle_fullscreen, (), { Module.kuoppalaToggleFullscreen(); });

// The runtime starts with a file-creation mask of 0777, which would create every new file with
// no permissions at all, unreadable even to the program that wrote it; use the usual one.
const mode_t startup_umask = ::umask(022);

}  // namespace

namespace kuoppala::host {

void sleep_s(double seconds) {
    page_sleep_ms(seconds > 0 ? seconds * 1000.0 : 0.0);
}

int wait_event(SDL_Event& event, int timeout_ms) {
    const Uint64 start = SDL_GetTicks64();
    for (;;) {
        if (SDL_PollEvent(&event)) return 1;
        double left_ms = -1;
        if (timeout_ms >= 0) {
            left_ms = static_cast<double>(timeout_ms) - static_cast<double>(SDL_GetTicks64() - start);
            if (left_ms <= 0) return 0;
        }
        keep_files();
        page_wait_input_ms(left_ms);
    }
}

bool page_sizes_picture() {
    return true;
}

void toggle_fullscreen(SDL_Window*) {
    page_toggle_fullscreen();
}

void keep_files() {
    if (page_files_changed()) page_keep_files();
}

}  // namespace kuoppala::host
