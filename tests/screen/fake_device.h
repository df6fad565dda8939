// A scripted stand-in for the device in unit tests of the console, sound and command
// interpreter: a virtual clock, keys that arrive at chosen times, and a record of the tones.
#pragma once
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/program_exit.h"

namespace kuoppala::testing {

struct FakeDevice : Device {
    struct TimedKey {
        double time_s;
        std::string key;  // empty: a press that queues nothing (Shift)
    };
    struct Tone {
        double start_s;
        int frequency_hz;
        double duration_s;
    };

    double clock_s = 0;
    std::vector<TimedKey> pending;  // in time order
    std::vector<Tone> tones;
    double queue_end_s = 0;
    int bells = 0;
    int stops = 0;
    std::function<void()> on_wait;  // called at every blocking wait for input

    // Keys typed one after another, 50 ms apart, after the last pending one.
    void type(const std::vector<std::string>& keys) {
        double time = pending.empty() ? clock_s : pending.back().time_s;
        for (const std::string& key : keys) pending.push_back({time += 0.05, key});
    }
    void type_text(const std::string& text) {
        for (char c : text) type({std::string(1, c)});
    }
    void key_at(double time_s, const std::string& key) { pending.push_back({time_s, key}); }

    void deliver() {
        while (!pending.empty() && pending.front().time_s <= clock_s + 1e-9) {
            ++input.keyboard.press_count;
            if (!pending.front().key.empty()) input.keyboard.keys.push_back(pending.front().key);
            pending.erase(pending.begin());
        }
    }
    double next_event_s() const {
        return pending.empty() ? std::numeric_limits<double>::infinity() : pending.front().time_s;
    }

    void attach(const Frame*) override {}
    void pump() override { deliver(); }
    void idle_poll() override {
        if (pending.empty()) throw ProgramExit{3};
        clock_s += 0.001;
        deliver();
    }
    void wait_input() override {
        if (on_wait) on_wait();
        if (pending.empty()) throw ProgramExit{3};
        clock_s = std::max(clock_s, next_event_s());
        deliver();
    }
    void wait_input_for(double seconds) override {
        clock_s = std::min(clock_s + seconds, std::max(clock_s, next_event_s()));
        deliver();
    }
    void sleep(double seconds) override {
        clock_s += seconds;
        deliver();
    }
    void pause_passes(double) override {}
    double now_s() override { return clock_s; }
    LocalTime local_time() override { return {}; }
    void queue_tone(int frequency_hz, double duration_s) override {
        const double start = std::max(clock_s, queue_end_s);
        tones.push_back({start, frequency_hz, duration_s});
        queue_end_s = start + duration_s;
    }
    void stop_sound() override {
        ++stops;
        queue_end_s = clock_s;
    }
    double sound_end_s() override { return std::max(queue_end_s, clock_s); }
    void bell() override { ++bells; }
    void finish() override {}
};

}  // namespace kuoppala::testing
