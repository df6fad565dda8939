// The real window backend on SDL's dummy video and audio drivers: the window opens only when
// needed, a script plays in real time through the waits, shots are written and a used-up
// script ends the program with status 3.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/sdl_device.h"
#include "platform/program_exit.h"
#include "support/files.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

class SdlSmoke : public testing::SdlDummyTest {
protected:
    void SetUp() override {
        SdlDummyTest::SetUp();
        frame_ = std::make_unique<Frame>();
    }

    std::unique_ptr<Device> device_with_script(const std::string& script_text,
                                               const std::string& sound_log = "") {
        SdlOptions options = testing::dummy_window_options("smoke");
        options.script = parse_script(script_text);  // an empty script too: it is used up at once
        options.sound_log_path = sound_log;
        return make_sdl_device(options);
    }

    // Waits for input the way a program's key loop does, collecting the keys, until the device
    // ends the program; returns the exit status.
    int collect_keys(Device& device, std::vector<std::string>& keys, bool idle) {
        try {
            for (int i = 0; i < 100000; ++i) {
                if (idle) {
                    device.idle_poll();
                } else {
                    device.wait_input();
                }
                while (!device.input.keyboard.keys.empty()) {
                    keys.push_back(device.input.keyboard.keys.front());
                    device.input.keyboard.keys.pop_front();
                }
            }
        } catch (const ProgramExit& exit) {
            return exit.status;
        }
        ADD_FAILURE() << "the script never ended the program";
        return -1;
    }

    testing::ScratchDir scratch_;
    std::unique_ptr<Frame> frame_;
};

TEST_F(SdlSmoke, a_script_drives_the_waits_writes_its_shot_and_ends_with_status_3) {
    const std::string shot = (scratch_.path / "screen.png").string();
    auto device = device_with_script("key a\nkey Enter\nmouse 100 200 1\nshot " + shot + "\n");
    frame_->mode = DisplayMode::graphics;
    frame_->pixels[5 * surface_width + 7] = 14;
    device->attach(frame_.get());

    std::vector<std::string> keys;
    EXPECT_EQ(collect_keys(*device, keys, false), 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "\r"}));
    EXPECT_EQ(device->input.mouse.x, 100);
    EXPECT_EQ(device->input.mouse.y, 200);
    EXPECT_EQ(device->input.mouse.buttons, 1);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    // An indexed PNG of the whole surface.
    std::ifstream in(shot, std::ios::binary);
    ASSERT_TRUE(in) << "no shot written";
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    auto be32 = [&](int at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), surface_width);
    EXPECT_EQ(be32(20), surface_height);
    EXPECT_EQ(bytes[25], 3) << "colour type: indexed";
}

TEST_F(SdlSmoke, idle_polls_see_the_script_keys_and_end_when_it_is_used_up) {
    auto device = device_with_script("numlock off\nkey Kp8\nnumlock on\nkey Kp8\n");
    frame_->mode = DisplayMode::graphics;
    device->attach(frame_.get());
    std::vector<std::string> keys;
    EXPECT_EQ(collect_keys(*device, keys, true), 3);
    EXPECT_EQ(keys, (std::vector<std::string>{std::string("\0H", 2), "8"}));
}

TEST_F(SdlSmoke, a_program_that_only_prints_opens_no_window) {
    auto device = device_with_script("");
    frame_->mode = DisplayMode::character;
    frame_->cells[0].character = 'O';
    frame_->cells[1].character = 'k';
    device->attach(frame_.get());
    device->pump();
    device->sleep(0.02);
    device->pause_passes(2000);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

    ::testing::internal::CaptureStdout();
    device->finish();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Ok\n");
}

TEST_F(SdlSmoke, quit_in_a_script_closes_the_window) {
    std::vector<std::string> keys;
    {
        auto editor = device_with_script("quit\n");
        editor->attach(frame_.get());
        editor->input.close_as_escape = true;
        EXPECT_EQ(collect_keys(*editor, keys, false), 3);
        EXPECT_EQ(keys, std::vector<std::string>{"\x1b"});
    }
    auto game = device_with_script("quit\n");
    game->attach(frame_.get());
    EXPECT_EQ(collect_keys(*game, keys, false), 0);
}

TEST_F(SdlSmoke, tones_queue_one_after_another_and_stop_clears_them) {
    const std::string log = (scratch_.path / "sound.log").string();
    auto device = device_with_script("", log);
    const double before = device->now_s();
    device->queue_tone(1047, 0.25);
    device->queue_tone(0, 0.25);
    const double after = device->now_s();
    EXPECT_GE(device->sound_end_s(), before + 0.5);
    EXPECT_LE(device->sound_end_s(), after + 0.5);
    device->bell();  // mixed: the queue's end does not move
    EXPECT_LE(device->sound_end_s(), after + 0.5);
    device->stop_sound();
    const double end_after_stop = device->sound_end_s();
    EXPECT_LE(end_after_stop, device->now_s());
    device.reset();

    std::ifstream in(log);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[1], "1047");
    EXPECT_EQ(words[2], "0.2500");
    EXPECT_EQ(words[4], "0");
    EXPECT_EQ(words[7], "bell");
    EXPECT_NEAR(std::stod(words[3]) - std::stod(words[0]), 0.25, 0.0002);
}

// The threads of this process (an audio device's thread is made as the device opens and joined
// as it closes).
int thread_count() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// An open audio device keeps a thread waking about a hundred times a second even in silence:
// a device left waiting after its last sound closes it, and the next sound opens it again;
// SDL's audio subsystem is started once for all of that and quit with the device.
TEST_F(SdlSmoke, the_audio_device_closes_two_seconds_after_the_last_sound_and_opens_again) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    auto device = device_with_script("+10 key a\n");
    const int before = thread_count();
    device->queue_tone(440, 0.2);
    EXPECT_EQ(thread_count(), before + 1);
    device->wait_input_for(1.5);
    EXPECT_EQ(thread_count(), before + 1) << "closed while a tune may go on";
    device->wait_input_for(1.0);
    EXPECT_EQ(thread_count(), before);
    device->bell();
    EXPECT_EQ(thread_count(), before + 1);
    device->idle_poll();
    device.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "an audio start without its quit";
}

}  // namespace
}  // namespace kuoppala
