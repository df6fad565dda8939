// make_pictures OUTPUT_DIRECTORY [--preview PREVIEW_DIRECTORY]
// make_pictures --icon SIZE FILE
// Draws the game's pictures and writes them as kuva.001-kuva.004 into the output directory;
// with --preview it also writes PNG shots of them as the game shows them. --icon writes the
// programs' icon as a SIZE x SIZE PNG.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/memory_image.h"
#include "icon.h"
#include "pictures.h"
#include "preview.h"
#include "screen/block_image.h"
#include "screen/surface.h"
#include "system/run_error.h"

namespace fs = std::filesystem;
using namespace kuoppala;

namespace {

void write_picture(const pictures::GamePicture& picture) {
    auto screen = std::make_unique<Screen>();
    set_mode(*screen, 12);
    picture.draw(*screen);
    std::vector<std::uint8_t> buffer(picture.capacity);
    get_block(*screen, picture.x, picture.y, picture.x + picture.width - 1,
              picture.y + picture.height - 1, buffer);
    save_memory_image(picture.file, buffer, block_image_size(picture.width, picture.height));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--icon") {
        try {
            pictures::write_icon(args[2], std::stoi(args[1]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make_pictures: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    fs::path preview;
    if (args.size() == 3 && args[1] == "--preview") {
        preview = fs::absolute(args[2]);
    } else if (args.size() != 1) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_DIRECTORY [--preview DIRECTORY]\n"
                             "       make_pictures --icon SIZE FILE\n");
        return 2;
    }
    try {
        fs::create_directories(args[0]);
        if (!preview.empty()) fs::create_directories(preview);
        // The screen services name files relative to the current directory.
        fs::current_path(args[0]);
        for (const auto& picture : pictures::game_pictures) write_picture(picture);
        if (!preview.empty()) pictures::write_previews(preview);
    } catch (const RunError& e) {
        std::fprintf(stderr, "make_pictures: error %d: %s\n", e.number, e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
