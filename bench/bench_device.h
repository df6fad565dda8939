// A device for benchmarks: no window, a virtual clock, pauses that cost nothing, and keys
// handed to the program as it asks for them, so that a tool with prompts runs at full speed.
#pragma once
#include <algorithm>
#include <deque>
#include <string>

#include "platform/device.h"

namespace kuoppala::bench {

struct BenchDevice : Device {
    std::deque<std::string> keys_to_type;  // moved into the queue whenever it is empty
    double clock_s = 0;
    double sound_end = 0;

    void deliver() {
        if (input.keyboard.keys.empty() && !keys_to_type.empty()) {
            input.keyboard.keys.push_back(std::move(keys_to_type.front()));
            keys_to_type.pop_front();
            ++input.keyboard.press_count;
        }
    }
    void attach(const Frame*) override {}
    void pump() override { deliver(); }
    void idle_poll() override {
        clock_s += 0.001;
        deliver();
    }
    void wait_input() override { deliver(); }
    void wait_input_for(double seconds) override {
        clock_s += std::max(seconds, 0.0);
        deliver();
    }
    void sleep(double seconds) override { clock_s += std::max(seconds, 0.0); }
    void pause_passes(double) override {}
    double now_s() override { return clock_s; }
    LocalTime local_time() override { return {}; }
    void queue_tone(int, double duration_s) override {
        sound_end = std::max(sound_end, clock_s) + std::max(duration_s, 0.0);
    }
    void stop_sound() override { sound_end = clock_s; }
    double sound_end_s() override { return std::max(sound_end, clock_s); }
    void bell() override {}
    void finish() override {}
};

}  // namespace kuoppala::bench
