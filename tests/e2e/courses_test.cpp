// The shipped courses and the course checker: every course of the distribution is safe and can
// be holed within its par; the checker's verdicts on small courses drawn here; and a whole round
// of the nine courses played from a copy of the distribution with the strokes the checker found.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "e2e_support.h"
#include "screen/surface.h"

namespace fs = std::filesystem;
using kuoppala::LineShape;
using kuoppala::Screen;

namespace {

const fs::path dist_dir = fs::path(PROJECT_BINARY_DIR) / "dist";
const std::string checker = (dist_dir / "tarkistin").string();

struct Stroke {
    int angle = 0;
    int power = 0;
};

// One course's part of a checker report.
struct Verdict {
    bool safe = false;
    bool passes = false;
    int fewest = 0;
    std::vector<Stroke> best;  // the strokes of the hole found with the fewest
    std::string text;
};

std::vector<Stroke> parse_strokes(const std::string& text) {
    static const std::regex stroke(R"(suunta (\d+)°, voima (\d+))");
    std::vector<Stroke> strokes;
    for (std::sregex_iterator it(text.begin(), text.end(), stroke), end; it != end; ++it)
        strokes.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    return strokes;
}

std::map<std::string, Verdict> parse_report(const std::string& report) {
    std::map<std::string, Verdict> verdicts;
    Verdict* current = nullptr;
    static const std::regex hole(R"(^  Reikä \(\d+, \d+\): (\d+) lyönti(ä)?: (.*)$)");
    static const std::regex result(R"(^  Tulos:   KELPAA, vähiten lyöntejä (\d+)$)");
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (line.rfind("Rata ", 0) == 0) {
            current = &verdicts[line.substr(5)];
        } else if (!current) {
            continue;
        } else if (line.rfind("  Reunat:  turvallinen", 0) == 0) {
            current->safe = true;
        } else if (std::regex_match(line, m, hole)) {
            const int strokes = std::stoi(m[1]);
            if (current->best.empty() || strokes < int(current->best.size()))
                current->best = parse_strokes(m[3]);
        } else if (std::regex_match(line, m, result)) {
            current->passes = true;
            current->fewest = std::stoi(m[1]);
        }
        if (current) current->text += line + "\n";
    }
    return verdicts;
}

// The courses in playing order, as the shipped list gives them.
std::vector<std::string> shipped_courses() {
    std::vector<std::string> names;
    for (std::string line : e2e::split_lines(
             e2e::read_file_text(fs::path(PROJECT_SOURCE_DIR) / "data" / "radat.dat"))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

// The par written in the header of a course's script ("# Par: 3").
int par_of(const std::string& name) {
    const std::string script = e2e::read_file_text(fs::path(PROJECT_SOURCE_DIR) / "data" /
                                                   "courses" / (name + ".txt"));
    std::smatch m;
    if (!std::regex_search(script, m, std::regex(R"(# Par: (\d+))"))) return 0;
    return std::stoi(m[1]);
}

e2e::RunResult run_checker(const fs::path& directory, const std::vector<std::string>& args) {
    return e2e::run_program(checker, args, "", directory);
}

// The checker runs once over all shipped courses; two tests read its report.
class ShippedCourses : public testing::Test {
protected:
    static void SetUpTestSuite() {
        names = new std::vector<std::string>(shipped_courses());
        run = new e2e::RunResult(run_checker(dist_dir, *names));
        verdicts = new std::map<std::string, Verdict>(parse_report(run->out));
    }
    static void TearDownTestSuite() {
        delete names;
        delete run;
        delete verdicts;
    }
    static std::vector<std::string>* names;
    static e2e::RunResult* run;
    static std::map<std::string, Verdict>* verdicts;
};

std::vector<std::string>* ShippedCourses::names = nullptr;
e2e::RunResult* ShippedCourses::run = nullptr;
std::map<std::string, Verdict>* ShippedCourses::verdicts = nullptr;

TEST_F(ShippedCourses, every_course_is_safe_and_holed_within_its_par) {
    ASSERT_EQ(names->size(), 9u);
    EXPECT_EQ(run->status, 0) << run->out << run->err;
    for (const std::string& name : *names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(verdicts->count(name)) << run->out;
        const Verdict& v = verdicts->at(name);
        EXPECT_TRUE(v.safe) << v.text;
        EXPECT_TRUE(v.passes) << v.text;
        const int par = par_of(name);
        EXPECT_GE(par, 1) << "no par in the course's script";
        EXPECT_GE(v.fewest, 1) << v.text;
        EXPECT_LE(v.fewest, par) << v.text;
        EXPECT_EQ(int(v.best.size()), v.fewest) << v.text;
        EXPECT_EQ(v.text.find("yksikään lyönti ei löydä"), std::string::npos) << v.text;
    }
}

// Key lines that turn the aim from (angle, power) to the stroke's and strike.
std::string aim_and_strike(int& angle, int& power, const Stroke& stroke) {
    std::string lines;
    const int up = ((stroke.angle - angle) % 360 + 360) % 360 / 5;  // presses of "a", +5 each
    if (up > 0 && up <= 36) lines += "key a *" + std::to_string(up) + "\n";
    if (up > 36) lines += "key q *" + std::to_string(72 - up) + "\n";
    if (stroke.power > power) lines += "key w *" + std::to_string(stroke.power - power) + "\n";
    if (stroke.power < power) lines += "key s *" + std::to_string(power - stroke.power) + "\n";
    angle = stroke.angle;
    power = stroke.power;
    return lines + "key Enter\n";
}

TEST_F(ShippedCourses, a_whole_round_from_the_distribution_ends_with_the_statistics) {
    ASSERT_EQ(run->status, 0) << run->out << run->err;
    e2e::TempDir dir;
    fs::copy(dist_dir, dir.path, fs::copy_options::recursive);
    ASSERT_FALSE(fs::exists(dir / "tilasto.dat"));

    // One player plays the nine holes with the strokes the checker found; a full-power roll
    // takes four seconds, the holed ball's tune and pause three, then the standings want Enter.
    std::string script = "type 1\nkey Enter\n+0.5 key Space\n";
    int total = 0;
    for (const std::string& name : *names) {
        const Verdict& v = verdicts->at(name);
        ASSERT_FALSE(v.best.empty()) << name;
        script += "# " + name + "\n+1 shot " + name + ".txt\n";
        int angle = 0, power = 5;
        for (std::size_t i = 0; i < v.best.size(); ++i) {
            script += aim_and_strike(angle, power, v.best[i]);
            script += i + 1 < v.best.size() ? "+5 wait 0\n" : "+8 shot standings-" + name +
                                                                  ".txt\nkey Enter\n";
        }
        total += int(v.best.size());
    }
    script += "+1 type Pelaaja\nkey Enter\n+2 key Space\n";
    const e2e::RunResult game = e2e::run_program((dir / "kuoppa").string(), {}, script, dir.path,
                                                 {{"KUOPPALA_CLOCK", "2024-06-01 12:00:00"}});
    ASSERT_EQ(game.status, 0) << game.out << game.err;

    // Each hole showed its name in the panel and, once holed, the standings with the strokes
    // of the holes so far.
    int so_far = 0;
    for (const std::string& name : *names) {
        SCOPED_TRACE(name);
        const std::string panel = e2e::read_file_text(dir / (name + ".txt"));
        EXPECT_NE(panel.find(name), std::string::npos) << panel;
        so_far += int(verdicts->at(name).best.size());
        const std::string standings = e2e::read_file_text(dir / ("standings-" + name + ".txt"));
        EXPECT_NE(standings.find("Tilanne :\nPelaaja 1  -  " + std::to_string(so_far) +
                                 " lyöntiä"),
                  std::string::npos)
            << standings;
    }

    const std::string stats = e2e::read_file_text(dir / "tilasto.dat");
    const std::string strokes = (total < 10 ? "  " : " ") + std::to_string(total) + " ";
    const std::regex record("06-01-2024 \\* 12:\\d\\d:\\d\\d \\* Pelaaja       Reiki\x84:  9 "
                            " Ly\x94ntej\x84:" +
                            strokes + "\r\n");
    EXPECT_TRUE(std::regex_match(stats, record)) << stats;
    EXPECT_NE(game.out.find("* Pelaaja       Reikiä:  9  Lyöntejä:" + strokes),
              std::string::npos)
        << game.out;
}

}  // namespace
