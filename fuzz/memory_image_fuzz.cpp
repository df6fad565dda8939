// Memory-image files of any content, as users copy and edit course halves and pictures: the
// loader writes only the stated bytes and only when all of them are there and fit; a block put
// from such a buffer changes the screen only inside its rectangle, or fails with error 5 and
// changes nothing; and the editor's load of a bad pair leaves its picture and undo snapshot as
// they were.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "course/course_image.h"
#include "editor/course_files.h"
#include "editor/editor_state.h"
#include "files/file_access.h"
#include "files/memory_image.h"
#include "fuzz_support.h"
#include "screen/block_image.h"
#include "screen/surface.h"
#include "system/run_error.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

constexpr std::uint8_t untouched = 0xA5;

struct World {
    std::unique_ptr<HeadlessDevice> device = make_headless_device(HeadlessOptions{});
    Screen screen;
    std::string valid_half;  // a memory-image file of a plain course half
    // The editor before each load: a picture and its snapshot.
    std::unique_ptr<Frame> editor_frame;
    std::unique_ptr<EditorState> editor_state;
};

World& world() {
    static World* w = [] {
        fuzzing::enter_scratch_directory("memory-image");
        auto* created = new World;
        created->screen.device = created->device.get();
        set_mode(created->screen, 12);
        auto upper = std::make_unique<CourseBuffer>();
        auto lower = std::make_unique<CourseBuffer>();
        draw_line(created->screen, 0, 0, 639, 349, 2, LineShape::filled_box);
        capture_course(created->screen, *upper, *lower);
        save_course_files("plain", *upper, *lower);
        const std::vector<std::uint8_t> bytes = read_file("plain.kv2", 1 << 20);
        created->valid_half.assign(bytes.begin(), bytes.end());

        draw_line(created->screen, 0, 0, 639, 349, 4, LineShape::filled_box);
        created->editor_state = std::make_unique<EditorState>();
        take_snapshot(created->screen, *created->editor_state);
        created->editor_frame = std::make_unique<Frame>(created->screen.frame);
        return created;
    }();
    return *w;
}

// What a loader must do with `file` for a buffer of `capacity` bytes: the stated length, or -1
// when it has to refuse.
long expected_length(std::string_view file, std::size_t capacity) {
    if (file.size() < memory_image_header_size) return -1;
    const std::size_t n = std::uint8_t(file[5]) | (std::size_t(std::uint8_t(file[6])) << 8);
    // Bytes after the stated ones are ignored, however many there are.
    if (n > capacity || file.size() < memory_image_header_size + n) return -1;
    return long(n);
}

void check_load(std::string_view file, std::size_t capacity) {
    std::vector<std::uint8_t> buffer(capacity, untouched);
    const long expected = expected_length(file, capacity);
    try {
        const std::size_t n = load_memory_image("data.bin", buffer);
        check(long(n) == expected, "load returned a length it should not have");
        check(std::memcmp(buffer.data(), file.data() + memory_image_header_size, n) == 0,
              "load stored other bytes than the file's");
        check(std::all_of(buffer.begin() + long(n), buffer.end(),
                          [](std::uint8_t b) { return b == untouched; }),
              "load wrote past the stated length");
    } catch (const RunError& failure) {
        check(expected < 0, "load refused a file that fits", std::to_string(failure.number));
        check(failure.number == error::bad_file_mode, "load failed with an unexpected number",
              std::to_string(failure.number));
        check(std::all_of(buffer.begin(), buffer.end(),
                          [](std::uint8_t b) { return b == untouched; }),
              "a refused load changed the buffer");
    }
}

// Puts the buffer's block at (x, y): afterwards only pixels inside its rectangle differ, all
// are colour indices; a failure is error 5 and leaves the screen unchanged.
void check_put(Screen& screen, const std::vector<std::uint8_t>& buffer, int x, int y,
               PutAction action) {
    const auto before = std::make_unique<Frame>(screen.frame);
    const int width = buffer[0] | (buffer[1] << 8);
    const int height = buffer[2] | (buffer[3] << 8);
    try {
        put_block(screen, x, y, buffer, action);
        check(width > 0 && height > 0 && x + width <= surface_width && y + height <= surface_height,
              "a block that does not lie on the screen was put");
        check(block_image_size(width, height) <= buffer.size(), "a block past its buffer was put");
    } catch (const RunError& failure) {
        check(failure.number == error::illegal_function_call, "put failed with another number",
              std::to_string(failure.number));
        check(screen.frame.pixels == before->pixels, "a failed put changed the screen");
        return;
    }
    const std::uint8_t* now = screen.frame.pixels.data();
    const std::uint8_t* was = before->pixels.data();
    for (int py = 0; py < surface_height; ++py, now += surface_width, was += surface_width) {
        if (py < y || py >= y + height) {
            check(std::memcmp(now, was, surface_width) == 0,
                  "a put changed a pixel outside its block");
            continue;
        }
        check(std::memcmp(now, was, std::size_t(x)) == 0 &&
                  std::memcmp(now + x + width, was + x + width,
                              std::size_t(surface_width - x - width)) == 0,
              "a put changed a pixel outside its block");
        std::uint8_t high_bits = 0;
        for (int px = x; px < x + width; ++px) high_bits |= now[px];
        check(high_bits < 16, "a put stored a pixel that is not a colour index");
    }
}

// The editor's load of NAME.kv2 / NAME.kv1: success shows the pair and makes it the snapshot; a
// failure shows its message, waits for a key and changes neither picture nor snapshot.
void check_editor_load(World& w) {
    Screen& screen = w.screen;
    screen.frame = *w.editor_frame;
    const Frame* before = w.editor_frame.get();
    auto state = std::make_unique<EditorState>(*w.editor_state);
    const EditorState* snapshot_before = w.editor_state.get();

    // The name, Enter, and a key for a failure's message.
    fuzzing::type_keys(*w.device, {"r", "\r", "#"});
    try {
        load_course(screen, *state);
    } catch (const ProgramExit& exit) {
        fuzzing::fail_on_exit(exit, "the editor's load");
    }
    const bool failed = fuzzing::input_used_up(*w.device);
    const bool same_area =
        std::equal(screen.frame.pixels.begin(), screen.frame.pixels.begin() + 350 * surface_width,
                   before->pixels.begin());
    if (failed) {
        check(same_area, "a failed editor load changed the course picture");
        check(state->undo_upper == snapshot_before->undo_upper &&
                  state->undo_lower == snapshot_before->undo_lower,
              "a failed editor load changed the snapshot");
        return;
    }
    // What the load shows is what undo brings back.
    const auto shown = std::make_unique<Frame>(screen.frame);
    restore_snapshot(screen, *state);
    check(screen.frame.pixels == shown->pixels,
          "a successful editor load shows another picture than its snapshot");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    fuzzing::write_plain_file("data.bin", file);

    // The capacities of the game's and editor's buffers: course halves and the two title
    // pictures, the panel picture, the holed picture.
    for (std::size_t capacity : {std::size_t(56012), std::size_t(36174), std::size_t(5212)})
        check_load(file, capacity);

    // Whatever the loader accepts is put where the programs put such buffers.
    std::vector<std::uint8_t> buffer(course_buffer_bytes, 0);
    try {
        load_memory_image("data.bin", buffer);
    } catch (const RunError&) {
        return 0;
    }
    set_mode(w.screen, 12);
    draw_line(w.screen, 0, 0, 639, 479, 13, LineShape::filled_box);
    check_put(w.screen, buffer, 0, 0, PutAction::overwrite);
    check_put(w.screen, buffer, 0, 175, PutAction::exclusive_or);
    check_put(w.screen, buffer, 270, 190, PutAction::overwrite);

    // The fuzzed half in either place of a pair whose other half is sound.
    for (const bool fuzzed_upper : {true, false}) {
        fuzzing::write_plain_file("r.kv2", fuzzed_upper ? file : std::string_view(w.valid_half));
        fuzzing::write_plain_file("r.kv1", fuzzed_upper ? std::string_view(w.valid_half) : file);
        check_editor_load(w);
        // The game's and the checker's load: a half without a whole block header is error 5.
        auto upper = std::make_unique<CourseBuffer>();
        auto lower = std::make_unique<CourseBuffer>();
        try {
            load_course_files("r", *upper, *lower);
            check(expected_length(file, course_buffer_bytes) >= 4,
                  "a course half without a whole block header was loaded");
        } catch (const RunError& failure) {
            const long n = expected_length(file, course_buffer_bytes);
            check(failure.number == (n < 0 ? error::bad_file_mode : error::illegal_function_call) &&
                      n < 4,
                  "a course half was refused with an unexpected number",
                  std::to_string(failure.number));
        }
    }
    return 0;
}
