// Path strings of any content, as the editor's font and text positioning hand them over: a
// path either draws or fails with error 5, state carries over between calls as the editor
// relies on, every pixel stays a colour index, and a path that only moves without drawing
// changes no pixel.
#include <memory>

#include "fuzz_support.h"
#include "platform/cp437.h"
#include "screen/path_language.h"
#include "screen/surface.h"
#include "system/run_error.h"

using namespace kuoppala;
using fuzzing::check;

namespace {

Screen& screen() {
    static Screen* s = new Screen;
    return *s;
}

bool draw(std::string_view path) {
    try {
        draw_path(screen(), path);
        return true;
    } catch (const RunError& failure) {
        check(failure.number == error::illegal_function_call, "a path failed with another number",
              std::to_string(failure.number));
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Screen& s = screen();
    set_mode(s, 0);
    set_mode(s, 12);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Each line is one call; the path state goes on from one to the next.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        draw(text.substr(start, end - start));
        start = end + 1;
    }
    std::uint8_t high_bits = 0;
    for (std::uint8_t pixel : s.frame.pixels) high_bits |= pixel;
    check(high_bits < 16, "a path stored a pixel that is not a colour index");

    // The same moves with every draw suppressed: after "b" nothing is drawn, so a path made of
    // moves that each follow a "b" leaves the screen as it was.
    std::string moves_only;
    for (char c : text) {
        const char upper = to_capital(c);
        if (std::string_view("UDLREFGHM").find(upper) != std::string_view::npos) moves_only += 'b';
        if (upper != 'N' && upper != '\n') moves_only += c;
    }
    set_mode(s, 0);
    set_mode(s, 12);
    const auto before = std::make_unique<Frame>(s.frame);
    draw(moves_only);
    check(s.frame.pixels == before->pixels, "a move after \"b\" drew on the screen");
    return 0;
}
