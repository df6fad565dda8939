#include "backends/sdl/sdl_speaker.h"

#include <cmath>
#include <cstdio>

namespace kuoppala {

namespace {

// A gentle one-pole low-pass: it rounds the square wave's edges so the tone is not harsh but
// leaves the low tones (the 50 Hz click) square.
constexpr double low_pass_cutoff_hz = 3500.0;
constexpr double pi = 3.14159265358979323846;

// Requested small so a tone starts within about 10 ms of being queued.
constexpr int buffer_samples = 512;

float square(double phase) {
    return phase < 0.5 ? tone_amplitude : -tone_amplitude;
}

double advance(double phase, double step) {
    phase += step;
    if (phase >= 1.0) phase -= std::floor(phase);
    return phase;
}

}  // namespace

void set_synth_rate(ToneSynth& synth, int rate_hz) {
    synth.rate_hz = rate_hz > 0 ? rate_hz : 48000;
    synth.smoothing =
        static_cast<float>(1.0 - std::exp(-2.0 * pi * low_pass_cutoff_hz / synth.rate_hz));
}

void synthesize(ToneSynth& synth, float* out, int count) {
    if (synth.smoothing <= 0.f) set_synth_rate(synth, synth.rate_hz);
    const double rate = synth.rate_hz;
    for (int i = 0; i < count; ++i) {
        while (!synth.tones.empty() && synth.tones.front().samples <= 0) synth.tones.pop_front();
        float x = 0.f;
        if (!synth.tones.empty()) {
            Tone& tone = synth.tones.front();
            if (tone.frequency_hz > 0) {
                x = square(synth.phase);
                synth.phase = advance(synth.phase, tone.frequency_hz / rate);
            }
            --tone.samples;
        }
        if (synth.bell_samples > 0) {
            x += square(synth.bell_phase);
            synth.bell_phase = advance(synth.bell_phase, bell_frequency_hz / rate);
            --synth.bell_samples;
        }
        synth.level += synth.smoothing * (x - synth.level);
        out[i] = synth.level;
    }
}

SdlSpeaker::~SdlSpeaker() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    // The subsystem is started once and quit by the destructor; a release closes the device
    // only, so reopening after a quiet spell does not start it again.
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
            return false;
        }
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = buffer_samples;
    want.callback = &SdlSpeaker::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        std::fprintf(stderr, "no sound: %s\n", SDL_GetError());
        return false;
    }
    set_synth_rate(synth_, have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::fill(void* userdata, Uint8* stream, int length) {
    auto* speaker = static_cast<SdlSpeaker*>(userdata);
    synthesize(speaker->synth_, reinterpret_cast<float*>(stream),
               length / static_cast<int>(sizeof(float)));
}

void SdlSpeaker::play(int frequency_hz, double duration_s) {
    if (!(duration_s > 0) || !open()) return;
    // A day is longer than any tone a program means; the bound keeps the sample count finite.
    if (duration_s > 86400.0) duration_s = 86400.0;
    SDL_LockAudioDevice(device_);
    const auto samples = static_cast<std::int64_t>(std::llround(duration_s * synth_.rate_hz));
    if (samples > 0) synth_.tones.push_back(Tone{frequency_hz, samples});
    SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::ring_bell() {
    if (!open()) return;
    SDL_LockAudioDevice(device_);
    synth_.bell_samples = static_cast<std::int64_t>(std::llround(bell_duration_s * synth_.rate_hz));
    synth_.bell_phase = 0;
    SDL_UnlockAudioDevice(device_);
}

void SdlSpeaker::release() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    tried_ = false;
    const int rate = synth_.rate_hz;
    synth_ = ToneSynth{};
    set_synth_rate(synth_, rate);
}

void SdlSpeaker::stop() {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    synth_.tones.clear();
    synth_.bell_samples = 0;
    SDL_UnlockAudioDevice(device_);
}

}  // namespace kuoppala
