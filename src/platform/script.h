// Input scripts: a text file of timed events (keys, typed text, Num Lock, mouse, shots, waits,
// quit) that drives either backend: headless plays it in virtual time, sdl in real time.
#pragma once
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "platform/input_translation.h"

namespace kuoppala {

struct ScriptEvent {
    enum class Kind { key_press, text, num_lock, mouse, shot, wait, quit } kind = Kind::wait;
    double time_s = 0;              // when it happens, seconds after the program started
    KeyPress press;                 // key_press (the key's text, if any, follows as a text event)
    std::string text;               // text (UTF-8), shot (path)
    bool num_lock = false;          // num_lock
    int x = 0, y = 0, buttons = 0;  // mouse
    int line = 0;                   // source line, for messages
};

struct Script {
    std::vector<ScriptEvent> events;  // in time order
};

// Parses a script; a malformed line throws std::runtime_error naming the line.
Script parse_script(const std::string& text);
Script load_script(const std::string& path);

// Plays a script against a device's input: delivers every event due at `now_s`.
struct ScriptPlayer {
    Script script;
    std::size_t next = 0;
    bool num_lock = false;

    bool used_up() const { return next >= script.events.size(); }
    double next_time_s() const;  // time of the next event (infinity when used up)
};

// What the player asks its device to do for events that are not plain input.
struct ScriptActions {
    virtual ~ScriptActions() = default;
    virtual void write_shot(const std::string& path) = 0;
    virtual void close_window() = 0;  // the "quit" line
};

// Delivers the events with time <= now_s into `input` (key presses through the translation,
// with the player's Num Lock state), at most `most` of them; returns true when any input event
// was delivered.
bool deliver_due_events(ScriptPlayer& player, double now_s, InputState& input,
                        ScriptActions& actions,
                        std::size_t most = std::numeric_limits<std::size_t>::max());

}  // namespace kuoppala
