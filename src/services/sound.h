// Sound: note strings (the "l" length and note letters a-g), plain tones in clock ticks, and
// the console bell, played through the device's tone queue.
#pragma once
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

// Queues the notes of the string and waits until they have sounded. Error 5 outside the subset.
void play_notes(Screen& screen, std::string_view notes);
// Waits for earlier sounds, queues one tone of `duration_ticks` / 18.2 seconds, returns at once.
// A duration of 0 silences the speaker. Error 5 for 1-36 Hz or a negative duration.
void sound_tone(Screen& screen, int frequency_hz, double duration_ticks);
// The console bell.
void beep(Screen& screen);

// Frequency of a note letter (a-g, lower case) in `octave`.
int note_frequency_hz(char letter, int octave);

}  // namespace kuoppala
