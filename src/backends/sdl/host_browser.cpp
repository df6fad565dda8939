// The real window's host in a browser page (emscripten with ASYNCIFY). Every wait suspends the
// program and returns to the page's event loop; the page's script (web/site.js)
// resumes it after a timer or at the next input event, through a message-channel task so that
// SDL's own input handlers have run first and nested-timer clamping never applies.
#include <emscripten.h>
#include <sys/stat.h>

#include "backends/sdl/host.h"

namespace {

// Resumes after `ms` milliseconds (0: after one turn of the page's event loop).
EM_ASYNC_JS(void, page_sleep_ms, (double ms), { await Module.kuoppalaSleep(ms); });

// Resumes at the next input or window event of the page, or after `ms` (negative: no limit).
EM_ASYNC_JS(void, page_wait_input_ms, (double ms), { await Module.kuoppalaWaitInput(ms); });

EM_JS(int, page_num_lock, (), { return Module.kuoppalaNumLock() ? 1 : 0; });

// The character of the last keypad key pressed with Num Lock on (a digit, "." or ","), or 0.
EM_JS(int, page_keypad_character, (), {
    const text = Module.kuoppalaKeypadText();
    return text ? text.charCodeAt(0) : 0;
});

EM_JS(int, page_files_changed, (), { return Module.kuoppalaFilesChanged() ? 1 : 0; });

// Writes the working folder back to the browser's storage and resumes when it is done.
EM_ASYNC_JS(void, page_keep_files, (), { await Module.kuoppalaKeepFiles(); });

// The page's on-screen keys follow what the program asks for (web/touch.js).
EM_JS(void, page_note_screen, (int graphics, int reading_line), {
    if (Module.kuoppalaScreen) Module.kuoppalaScreen(graphics !== 0, reading_line !== 0);
});

// The rows straight from the program's memory onto the canvas: one putImageData of them alone.
EM_JS(void, page_put_rows, (const void* rgba, int width, int y0, int y1), {
    const canvas = Module.canvas;
    if (!Module.kuoppalaContext || Module.kuoppalaContext.canvas !== canvas) {
        Module.kuoppalaContext = canvas.getContext('2d');
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba + y0 * width * 4, (y1 - y0) * width * 4);
    Module.kuoppalaContext.putImageData(new ImageData(bytes, width, y1 - y0), 0, y0);
});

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

double poll_batch_s() {
    return 1.0 / 60;
}

bool page_sizes_picture() {
    return true;
}

void toggle_page_fullscreen() {
    page_toggle_fullscreen();
}

bool fullscreen_is_managed(SDL_Window*) {
    return true;
}

void put_page_rows(const std::uint32_t* rgba, int width, int y0, int y1) {
    if (y1 > y0) page_put_rows(rgba, width, y0, y1);
}

// The page notes the lock from the last keypad key (its key is a digit only with Num Lock on);
// the event is handled within a millisecond of its arrival, long before the lock can change.
bool num_lock(const SDL_KeyboardEvent&) {
    return page_num_lock() != 0;
}

std::string lost_keypad_text(const SDL_KeyboardEvent& event) {
    const SDL_Scancode code = event.keysym.scancode;
    const bool keypad_character = (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_0) ||
                                  code == SDL_SCANCODE_KP_PERIOD;
    if (!keypad_character || !num_lock(event)) return {};
    const int character = page_keypad_character();
    if (character <= 0 || character >= 0x80) return {};
    return std::string(1, static_cast<char>(character));
}

void keep_files() {
    if (page_files_changed()) page_keep_files();
}

void note_screen(bool graphics, bool reading_line) {
    static int noted = -1;
    const int now = (graphics ? 1 : 0) | (reading_line ? 2 : 0);
    if (now == noted) return;
    noted = now;
    page_note_screen(graphics ? 1 : 0, reading_line ? 1 : 0);
}

bool closes_idle_audio() {
    return false;
}

void watch_termination() {}

bool termination_requested() {
    return false;
}

}  // namespace kuoppala::host
