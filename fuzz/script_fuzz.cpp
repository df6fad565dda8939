// Input scripts of any content: a script either parses into events in time order, at finite
// times from the start on, or is refused with a message naming its line; played into the
// input, the keyboard queue never grows past its capacity.
#include <cmath>
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/program_exit.h"
#include "platform/script.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

struct NoActions : ScriptActions {
    int shots = 0;
    void write_shot(const std::string& path) override {
        check(!path.empty(), "a shot without a path");
        ++shots;
    }
    void close_window() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    try {
        script = parse_script(text);
    } catch (const std::runtime_error& refused) {
        check(std::string(refused.what()).rfind("line ", 0) == 0,
              "a refused script does not name its line", refused.what());
        return 0;
    }
    double previous = 0;
    for (const ScriptEvent& event : script.events) {
        check(std::isfinite(event.time_s) && event.time_s >= previous,
              "script events out of time order");
        check(event.line >= 1, "an event without its line");
        previous = event.time_s;
    }

    ScriptPlayer player{script};
    InputState input;
    NoActions actions;
    while (!player.used_up()) {
        try {
            deliver_due_events(player, player.next_time_s(), input, actions);
        } catch (const ProgramExit&) {
            // A quit that ends the program.
        }
        check(input.keyboard.keys.size() <= KeyQueue::capacity, "the keyboard queue overflowed");
        // A program that reads its keys now and then.
        if (input.keyboard.keys.size() > 10) input.keyboard.keys.clear();
    }
    return 0;
}
