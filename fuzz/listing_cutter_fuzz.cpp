// The course-list editor on a directory listing of any content: the names are cut and offered,
// a list of at most 160 entries is written, or the start fails with error 62 for a listing
// too short; either way neither temporary file is left behind.
//
// The listing is the fuzz input itself: the interpreter's own listing is kept from replacing
// it by making "#temppi#.dir" impossible to create (the file module's test switch), so the
// editor reads the file as this target wrote it.
#include <filesystem>

#include "editor/course_list_editor.h"
#include "files/file_access.h"
#include "files/test_switches.h"
#include "fuzz_support.h"
#include "platform/program_exit.h"
#include "screen/surface.h"
#include "system/run_error.h"

using namespace kuoppala;
using fuzzing::check;

namespace fs = std::filesystem;

namespace {

constexpr const char* list_name = "lista.dat";

std::size_t line_count(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = read_file(path.string(), std::size_t(1) << 24);
    std::size_t lines = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HeadlessDevice* device = [] {
        fuzzing::enter_scratch_directory("listing-cutter");
        inject_fault(FileOperation::create, listing_file, error::path_file_access_error);
        return make_headless_device(HeadlessOptions{}).release();
    }();
    static Screen* screen = [] {
        auto* s = new Screen;
        s->device = device;
        return s;
    }();
    fs::remove(list_name);
    fuzzing::write_plain_file(listing_file,
                              std::string_view(reinterpret_cast<const char*>(data), size));
    set_mode(*screen, 12);
    set_mode(*screen, 0);
    // Tick everything, untick the second entry, save under a name.
    fuzzing::type_keys(*device, {"k", extended_key(ScanCode::down), " ", "\x1b", "l", "i", "s", "t",
                                 "a", ".", "d", "a", "t", "\r"});
    bool saved = false;
    try {
        run_course_list_editor(*screen, "");
    } catch (const ProgramExit& exit) {
        check(!fuzzing::is_end_of_input(exit),
              "the course-list editor asked for more keys than it needs");
        check(exit.status == 0, "the course-list editor ended with another status");
        saved = true;
    } catch (const RunError& failure) {
        check(failure.number == error::input_past_end,
              "the course-list editor failed with another number", std::to_string(failure.number));
    }
    check(!fs::exists(listing_file) && !fs::exists(name_file), "a temporary file was left");
    if (saved) {
        check(fs::exists(list_name), "the list was not written");
        check(line_count(list_name) <= std::size_t(max_list_entries),
              "the list has more entries than the editor offers");
    }
    return 0;
}
