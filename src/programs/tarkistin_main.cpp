// tarkistin [-j THREADS] [--syvyys STROKES] [--leveys POSITIONS] [--kuva FILE.png] COURSE...
// Checks courses for the game: loads each pair COURSE.kv2 / COURSE.kv1 from the current
// directory, rolls strokes with the game's motion rules and reports whether any stroke carries
// the ball off the course, the fewest strokes that hole it and the water the ball meets.
// With --kuva the one course named is also drawn with its best way and its water into FILE.png.
// Exit status: 0 every course passes, 1 a course is unsafe or cannot be holed, 2 a usage error
// or a course that cannot be read.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/shots.h"
#include "checker/course_view.h"
#include "checker/picture.h"
#include "checker/report.h"
#include "checker/search.h"
#include "platform/cp437.h"
#include "platform/frame_render.h"
#include "system/run_error.h"

using namespace kuoppala;
using namespace kuoppala::checker;

namespace {

const char* const help_text =
    "Käyttö: tarkistin [-j SÄIKEET] [--syvyys LYÖNNIT] [--leveys PAIKAT] [--kuva KUVA.png]\n"
    "                  RATA...\n"
    "\n"
    "Tarkistaa Kuoppalan radat: lukee jokaisen radan tiedostot RATA.kv2 ja RATA.kv1\n"
    "nykyisestä hakemistosta ja lyö niillä pelin omin säännöin 72 suuntaan 20 voimalla\n"
    "aloituspaikalta ja jokaisesta paikasta, johon pallo haussa pysähtyy.\n"
    "\n"
    "Raportti kertoo\n"
    "  - viekö jokin lyönti pallon radan vasemmasta, oikeasta tai yläreunasta ulos\n"
    "    (peli päättyisi silloin virheruutuun),\n"
    "  - jokaisesta reiästä vähiten lyöntejä, joilla haku sen löysi, ja ne lyönnit,\n"
    "  - mihin veteen pallo aloituspaikalta lyötynä voi päätyä.\n"
    "\n"
    "  -j SÄIKEET         montako säiettä lyö yhtä aikaa (oletus: yksi ydintä kohti)\n"
    "  --syvyys LYÖNNIT   haku jatkuu ainakin näin monen lyönnin syvyyteen, vaikka\n"
    "                     reiät löytyisivät aiemmin (oletus: 4, enintään 10)\n"
    "  --leveys PAIKAT    montako pysähdyspaikkaa kustakin lyöntimäärästä tutkitaan\n"
    "                     seuraavilla lyönneillä (oletus: 200); isompi on perusteellisempi\n"
    "                     ja hitaampi\n"
    "  --kuva KUVA.png    piirtää radan kuvaksi: vähiten lyöntejä vaativan reitin,\n"
    "                     jokaisen lyönnin jäljen omalla värillään ja numeroituna, ja\n"
    "                     kohdat, joissa aloituspaikalta lyöty pallo päätyy veteen\n"
    "                     (vain yksi rata kerrallaan)\n"
    "  -h, --help         tämä ohje\n"
    "\n"
    "Paluuarvo: 0 kaikki radat kelpaavat, 1 rata on vaarallinen tai palloa ei saa\n"
    "reikään, 2 väärä komentorivi tai rataa ei voi lukea.\n";

// The course's base name: a name typed with its extension means the same course.
std::string base_name(std::string name) {
    if (name.size() > 4) {
        const std::string tail = to_capitals(name.substr(name.size() - 4));
        if (tail == ".KV1" || tail == ".KV2") name.resize(name.size() - 4);
    }
    return name;
}

// A whole number written in digits alone; 0 for anything else.
int whole_number(const char* text) {
    int value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || value > 1 << 20) return 0;
        value = value * 10 + (*c - '0');
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    SearchOptions options;
    std::string picture_path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help" || arg == "?") {
            std::fputs(help_text, stdout);
            return 0;
        }
        if (arg == "-j" || arg == "--syvyys" || arg == "--leveys") {
            const int limit = arg == "--syvyys" ? options.max_strokes : arg == "-j" ? 256 : 1 << 20;
            const int value = i + 1 < argc ? whole_number(argv[i + 1]) : 0;
            if (value < 1 || value > limit) {
                std::fprintf(stderr, "tarkistin: %s tarvitsee luvun 1-%d\n", arg.c_str(), limit);
                return 2;
            }
            ++i;
            if (arg == "-j") options.threads = value;
            if (arg == "--syvyys") options.min_strokes = value;
            if (arg == "--leveys") options.positions_per_stroke = value;
            continue;
        }
        if (arg == "--kuva") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fputs("tarkistin: --kuva tarvitsee kuvatiedoston nimen\n", stderr);
                return 2;
            }
            picture_path = argv[++i];
            continue;
        }
        if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "tarkistin: tuntematon valitsin %s (ohje: tarkistin --help)\n",
                         arg.c_str());
            return 2;
        }
        names.push_back(base_name(arg));
    }
    if (names.empty()) {
        std::fputs("tarkistin: anna tarkistettavan radan nimi (ohje: tarkistin --help)\n", stderr);
        return 2;
    }
    if (!picture_path.empty() && names.size() > 1) {
        std::fputs("tarkistin: --kuva piirtää yhden radan kerrallaan\n", stderr);
        return 2;
    }

    int status = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) std::fputs("\n", stdout);
        try {
            const CourseView view = load_course_view(names[i]);
            const SearchResult result = search_course(view, options);
            std::fputs(format_report(view, result).c_str(), stdout);
            if (!course_passes(result) && status == 0) status = 1;
            if (!picture_path.empty()) {
                try {
                    // A 16-colour indexed PNG, written as the programs' shots are.
                    write_shot(draw_check_picture(view, result), picture_path);
                } catch (const std::runtime_error& e) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "tarkistin: kuvaa %s ei voi kirjoittaa: %s\n",
                                 picture_path.c_str(), e.what());
                    status = 2;
                }
            }
        } catch (const RunError& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "tarkistin: rataa %s ei voi lukea: %s\n", names[i].c_str(),
                         e.what());
            status = 2;
        } catch (const std::bad_alloc&) {
            std::fflush(stdout);
            std::fprintf(stderr, "tarkistin: muisti loppui radan %s tarkistuksessa\n",
                         names[i].c_str());
            status = 2;
        } catch (const std::exception& e) {
            // Any other failure is reported too: the checker never ends in an abort.
            std::fflush(stdout);
            std::fprintf(stderr, "tarkistin: rataa %s ei voi tarkistaa: %s\n", names[i].c_str(),
                         e.what());
            status = 2;
        }
        std::fflush(stdout);
    }
    return status;
}
