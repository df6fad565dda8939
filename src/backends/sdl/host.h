// What the real window's device needs from the place it runs in. Natively that is a process
// with threads of its own; in a browser page the program is a guest of the page's event loop
// and must hand control back to it at every wait, or the page freezes and no input arrives.
// host_native.cpp and host_browser.cpp implement it; the build takes the one that fits.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

namespace kuoppala::host {

// Lets at least `seconds` pass (natively a thread sleep; in a page a yield to the page that
// does not cost the 4 ms of a nested timer).
void sleep_s(double seconds);

// SDL_WaitEventTimeout's contract (-1: no limit): 1 with an event, 0 when the time ran out.
int wait_event(SDL_Event& event, int timeout_ms);

// How much time empty polls over a changing picture (an animation drawn between polls) may
// run ahead of the clock before the device rests: natively none, each poll's millisecond is
// slept out; in a page every rest costs a timer and a resume, so the polls of one frame
// interval are rested in one go (input still ends the rest at once).
double poll_batch_s();

// Whether the page, not the window, sets the picture's size: the window then stays 640x480
// and the page scales it by whole pixels (and does fullscreen itself).
bool page_sizes_picture();

// Puts rows [y0, y1) of a picture `width` pixels wide (bytes R, G, B, 255 a pixel) onto the
// page's canvas, where the page sizes the picture (natively never called).
void put_page_rows(const std::uint32_t* rgba, int width, int y0, int y1);

// F11 / Alt+Enter where the page sizes the picture: the page's own fullscreen.
void toggle_page_fullscreen();

// Whether something will resize the window when it asks for fullscreen. An X display without a
// window manager has nothing that does: SDL would then draw the whole desktop's picture into
// the window as it is, cut off; the device covers the screen with the window itself instead.
bool fullscreen_is_managed(SDL_Window* window);

// Whether Num Lock was on for this key event (a page learns it from the event itself: SDL in a
// browser never knows the lock's state).
bool num_lock(const SDL_KeyboardEvent& event);

// The text of a keypad key that will never arrive as text input, or "". In a page SDL keeps
// the browser from making the characters of keypad keys, so the page notes them itself.
std::string lost_keypad_text(const SDL_KeyboardEvent& event);

// Whether the audio device is closed while nothing sounds. Natively an open device wakes its
// thread about a hundred times a second even in silence; a page's audio context is resumed
// only by a key or a click, so a page keeps its device open.
bool closes_idle_audio();

// Notes from now on whether the process was asked to end (SIGTERM, as at a desktop logout); SDL's
// own handler goes on turning the signal into a quit event, which wakes a wait. Called once SDL's
// events are running. In a page there are no signals.
void watch_termination();
// Whether such a request has come.
bool termination_requested();
// What the screen asks of the user now: the graphics screen or the character screen, and whether
// the program reads a typed line (its text cursor shows). A page shows its on-screen keys for
// it; natively nothing to do. Called at every present; it tells only changes.
void note_screen(bool graphics, bool reading_line);

// Makes the files the program wrote since the last call persistent (a browser keeps a page's
// files in memory until they are written back to its storage; natively nothing to do).
void keep_files();

}  // namespace kuoppala::host
