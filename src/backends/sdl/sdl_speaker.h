// The speaker: a square-wave tone generator playing a queue of (frequency, duration) tones one
// after another on an SDL audio device, with the console bell mixed on top. The synthesis is
// plain code over a record so it can be checked without a sound card.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <deque>

namespace kuoppala {

struct Tone {
    int frequency_hz = 0;      // 0 = a rest
    std::int64_t samples = 0;  // samples still to play
};

struct ToneSynth {
    int rate_hz = 48000;
    std::deque<Tone> tones;
    double phase = 0;  // 0-1 within the square wave's period, kept across notes
    std::int64_t bell_samples = 0;
    double bell_phase = 0;
    float level = 0;        // the low-pass filter's output
    float smoothing = 0.f;  // the filter's coefficient for rate_hz
};

constexpr float tone_amplitude = 0.18f;
constexpr int bell_frequency_hz = 800;
constexpr double bell_duration_s = 0.1;

// Sets the sample rate and the low-pass coefficient that goes with it.
void set_synth_rate(ToneSynth& synth, int rate_hz);
// Writes `count` mono samples, consuming the tone queue and the bell.
void synthesize(ToneSynth& synth, float* out, int count);

// The synthesis on an SDL audio device, opened on first use and again after a release. Without a
// device (none could be opened) it stays silent.
class SdlSpeaker {
public:
    SdlSpeaker() = default;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;
    ~SdlSpeaker();

    void play(int frequency_hz, double duration_s);  // appended to the queue
    void ring_bell();                                // mixed over whatever plays
    void stop();                                     // drops the queue and the bell
    // Closes the audio device (the next sound opens it again); for when nothing sounds.
    void release();
    bool is_open() const { return device_ != 0; }

private:
    bool open();
    static void fill(void* userdata, Uint8* stream, int length);

    bool tried_ = false;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    ToneSynth synth_;  // shared with the audio thread under the device lock
};

}  // namespace kuoppala
