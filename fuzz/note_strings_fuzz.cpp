// Note strings of any content: a string either plays and returns once its notes have sounded,
// or fails with error 5 before a single note is queued; the note length stays in 1-64.
#include "fuzz_support.h"
#include "services/sound.h"
#include "system/run_error.h"

using namespace kuoppala;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HeadlessDevice* device = make_headless_device(HeadlessOptions{}).release();
    static Screen* screen = [] {
        auto* s = new Screen;
        s->device = device;
        return s;
    }();
    const std::string_view notes(reinterpret_cast<const char*>(data), size);
    const double queued_until = device->sound_end_s();
    try {
        play_notes(*screen, notes);
        check(device->now_s() >= device->sound_end_s() - 1e-6,
              "play_notes returned before its notes had sounded");
    } catch (const RunError& failure) {
        check(failure.number == error::illegal_function_call,
              "a note string failed with another number", std::to_string(failure.number));
        check(device->sound_end_s() == queued_until, "a refused note string queued sound");
    }
    check(screen->music.length >= 1 && screen->music.length <= 64, "the note length left 1-64");
    return 0;
}
