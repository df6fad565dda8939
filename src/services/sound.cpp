/*
 * Turns note strings and single tones into entries of the device's tone queue. A note string is
 * parsed in full, then queued note by note, and the call blocks until the queue has run out. A
 * single tone waits for earlier sound instead and returns while it plays. Length, octave and tempo
 * live in the screen's music record, so a length set by one string still holds for the next.
 */
#include "services/sound.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr double ticks_per_second = 18.2;

Device& require_device(Screen& screen) {
    if (!screen.device) throw std::logic_error("sound needs a device");
    return *screen.device;
}

// Lets time pass until every queued sound has finished.
void wait_for_sound_end(Device& device) {
    for (;;) {
        // Below a microsecond counts as finished: a clock kept in whole units may never get
        // closer.
        const double remaining = device.sound_end_s() - device.now_s();
        if (remaining < 1e-6) return;
        // The remaining time is measured again after each sleep, so a sleep that ends early does
        // no harm.
        device.sleep(remaining);
    }
}

struct NoteElement {
    bool is_length = false;
    int length = 0;   // is_length
    char letter = 0;  // a note
};

// Parses the whole string first, so that a bad element queues nothing.
std::vector<NoteElement> parse_notes(std::string_view notes) {
    std::vector<NoteElement> elements;
    std::size_t i = 0;
    while (i < notes.size()) {
        const char c = to_small(notes[i]);
        ++i;
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'g') {
            elements.push_back({false, 0, c});
        } else if (c == 'l') {
            int length = 0;
            std::size_t digits = 0;
            while (i < notes.size() && std::isdigit(static_cast<unsigned char>(notes[i]))) {
                // Growth stops once the value passes 64, so a long run of digits cannot overflow:
                // "l1000" stays at 100 and is refused below, while "l0016" gives 16.
                if (length <= 64) length = length * 10 + (notes[i] - '0');
                ++i;
                ++digits;
            }
            // The digits must follow the letter directly; "l 4" fails here with no digits read.
            if (digits == 0 || length < 1 || length > 64) raise_error(error::illegal_function_call);
            elements.push_back({true, length, 0});
        } else {
            raise_error(error::illegal_function_call);
        }
    }
    return elements;
}

}  // namespace

int note_frequency_hz(char letter, int octave) {
    int octave6 = 0;
    switch (letter) {
        case 'c':
            octave6 = 4186;
            break;
        case 'd':
            octave6 = 4699;
            break;
        case 'e':
            octave6 = 5274;
            break;
        case 'f':
            octave6 = 5588;
            break;
        case 'g':
            octave6 = 6272;
            break;
        case 'a':
            octave6 = 7040;
            break;
        case 'b':
            octave6 = 7902;
            break;
        default:
            raise_error(error::illegal_function_call);
    }
    if (octave < 0 || octave > 6) raise_error(error::illegal_function_call);
    // The table holds octave 6, and each octave down halves the pitch. For 'a' in octave 2 the
    // divisor is 16 and (14080 + 16) / 32 gives 440.
    const int divisor = 1 << (6 - octave);
    // Nearest hertz, a half rounding up.
    return (2 * octave6 + divisor) / (2 * divisor);
}

void play_notes(Screen& screen, std::string_view notes) {
    Device& device = require_device(screen);
    const std::vector<NoteElement> elements = parse_notes(notes);
    MusicState& music = screen.music;
    for (const NoteElement& element : elements) {
        if (element.is_length) {
            music.length = element.length;
            continue;
        }
        // Length 4 at tempo 120 lasts 0.5 s: 0.4375 s of tone, then 0.0625 s of silence that keeps
        // repeated notes apart.
        const double full_s = (4.0 / music.length) * (60.0 / music.tempo);
        device.queue_tone(note_frequency_hz(element.letter, music.octave), full_s * 7.0 / 8.0);
        device.queue_tone(0, full_s / 8.0);
    }
    wait_for_sound_end(device);
}

void sound_tone(Screen& screen, int frequency_hz, double duration_ticks) {
    Device& device = require_device(screen);
    // 0 Hz passes this check and is queued as a silence.
    if (frequency_hz < 0 || (frequency_hz >= 1 && frequency_hz <= 36) || frequency_hz > 32767 ||
        duration_ticks < 0)
        raise_error(error::illegal_function_call);
    if (duration_ticks == 0) {
        // Comes before the wait below, so that sound still playing is cut off instead of played
        // out.
        device.stop_sound();
        return;
    }
    wait_for_sound_end(device);
    device.queue_tone(frequency_hz, duration_ticks / ticks_per_second);
}

void beep(Screen& screen) {
    require_device(screen).bell();
}

}  // namespace kuoppala
