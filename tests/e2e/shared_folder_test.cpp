// A folder shared with strangers and with other programs: a planted journal in a course pack
// changes nothing outside the folder and nothing that is not a temporary file, and each of the
// three programs goes on past it; game, editors, checker and a reader working in one folder at
// once never see a mixed pair, never lose or double a statistics line and never report a
// failure that did not happen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "course/course_image.h"
#include "e2e/editor_scripts/editor_e2e.h"
#include "files/file_journal.h"
#include "game_e2e_support.h"
#include "screen/surface.h"
#include "system/run_error.h"

namespace fs = std::filesystem;
using kuoppala::journal::Entry;

namespace {

// What stands at each name of a folder: a file's bytes, a link's target, or a mark for a
// directory or anything else.
std::map<std::string, std::string> contents_of(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // symlink_status looks at the link itself, so a dangling link is no error, and a FIFO is
        // noted by its kind without being opened.
        const auto status = fs::symlink_status(entry.path());
        std::string& what = contents[entry.path().filename().string()];
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            what = e2e::read_file_text(entry.path());
        else
            what = fs::is_directory(status) ? "directory" : "other";
    }
    return contents;
}

void write_journal(const fs::path& folder, const std::vector<Entry>& entries) {
    e2e::write_file_bytes(folder / ".kuoppala-journal", kuoppala::journal::encode(entries));
}

// Another user's file (needs the right to give files away; false where it is missing).
bool give_away(const fs::path& path) {
    // lchown changes a link itself, not its target. A refusal makes the case skipped, not failed.
    return ::lchown(path.c_str(), 4242, 4242) == 0;
}

// plant runs once the pack is filled and before the snapshot is taken, so the links and FIFOs it
// adds are among the things that must stay.
struct Planted {
    const char* what;
    // Plants the journal (and what it names) in the pack; false when it cannot be planted here.
    std::function<bool(const fs::path& pack, const fs::path& outside)> plant;
};

const Planted planted[] = {
    {"an append through a link to a file outside",
     [](const fs::path& pack, const fs::path& outside) {
         // The old size 3 lies inside the 13 bytes of ulko.txt, so an append that followed the
         // link would show when the outside folder is compared.
         fs::create_symlink(outside / "ulko.txt", pack / "linkki.dat");
         write_journal(pack, {{Entry::Kind::append, "", "linkki.dat", 3, "planted\r\n"}});
         return true;
     }},
    {"an append through a dangling link",
     [](const fs::path& pack, const fs::path& outside) {
         // uusi.txt does not exist, so a program that opened the link for creating would leave a
         // new name in the outside folder, which the comparison also catches.
         fs::create_symlink(outside / "uusi.txt", pack / "uusi.dat");
         write_journal(pack, {{Entry::Kind::append, "", "uusi.dat", 0, "planted\r\n"}});
         return true;
     }},
    {"an append of old size 0 to a course half and to the data file",
     [](const fs::path& pack, const fs::path&) {
         // If the file were cut back to the old size before the append, REIKA1.kv2 would be left
         // with the one byte x and kuoppa.dat with none.
         write_journal(pack, {{Entry::Kind::append, "", "REIKA1.kv2", 0, "x"},
                              {Entry::Kind::append, "", "kuoppa.dat", 0, ""}});
         return true;
     }},
    {"renames of files that are no temporaries",
     [](const fs::path& pack, const fs::path& outside) {
         fs::create_symlink(outside / "ulko.txt", pack / "linkki");
         // The sources are a list, a course half, a link and the journal itself. Carrying out any
         // of the first three would lose the source's name and replace its target, and the
         // snapshot shows both.
         write_journal(pack, {{Entry::Kind::replace, "radat.dat", "toinen.dat", 0, ""},
                              {Entry::Kind::replace, "SUORA.kv1", "REIKA1.kv1", 0, ""},
                              {Entry::Kind::replace, "linkki", "SUORA.kv2", 0, ""},
                              {Entry::Kind::replace, ".kuoppala-journal", "REIKA1.kv2", 0, ""}});
         return true;
     }},
    {"a temporary of another user",
     [](const fs::path& pack, const fs::path&) {
         e2e::write_file_bytes(pack / ".kuoppala-tmp-Vieras", "planted");
         write_journal(pack, {{Entry::Kind::replace, ".kuoppala-tmp-Vieras", "radat.dat", 0, ""}});
         // Giving the file away comes last, since its result decides whether the case runs at all.
         return give_away(pack / ".kuoppala-tmp-Vieras");
     }},
    {"a journal of another user",
     [](const fs::path& pack, const fs::path&) {
         e2e::write_file_bytes(pack / ".kuoppala-tmp-Omamme", "planted");
         write_journal(pack, {{Entry::Kind::replace, ".kuoppala-tmp-Omamme", "radat.dat", 0, ""}});
         // Here the temporary stays our own and only the journal changes hands, so the owner of
         // the journal alone has to be reason enough to refuse it.
         return give_away(pack / ".kuoppala-journal");
     }},
    {"a journal that is a directory",
     [](const fs::path& pack, const fs::path&) {
         // The entry inside keeps the directory from being removed by a plain unlink or rmdir,
         // while a rename still moves it aside whole.
         fs::create_directories(pack / ".kuoppala-journal" / "sisalla");
         return true;
     }},
    {"an append to a FIFO",
     [](const fs::path& pack, const fs::path&) {
         write_journal(pack, {{Entry::Kind::append, "", "putki", 0, "planted\r\n"}});
         // Opening a FIFO for writing normally waits for a reader, and there is none here, so a
         // program that tried the append would hang.
         return ::mkfifo((pack / "putki").c_str(), 0644) == 0;
     }},
};

struct Program {
    const char* what;
    std::function<e2e::RunResult(const e2e::TempDir&)> run;
    const char* writes;  // the one file the program may change
    std::function<void(const e2e::TempDir&, const e2e::RunResult&)> went_on;
};

const Program programs[] = {
    {"the game's start-up and statistics",
     [](const e2e::TempDir& dir) {
         return e2e::run_program(KUOPPA_BINARY, {}, game_e2e::one_hole_two_names("A", "B", ""),
                                 dir.path, {{"KUOPPALA_CLOCK", game_e2e::clock_start}});
     },
     "tilasto.dat",
     [](const e2e::TempDir& dir, const e2e::RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.err;
         const std::string statistics = e2e::read_file_text(dir / "tilasto.dat");
         EXPECT_NE(statistics.find(" * A       Reiki"), std::string::npos) << statistics;
         EXPECT_NE(statistics.find(" * B       Reiki"), std::string::npos) << statistics;
     }},
    {"the checker",
     [](const e2e::TempDir& dir) {
         // SUORA is the course whose halves the planted renames name as source and target, so a
         // rename carried out would disturb what is checked here.
         return e2e::run_program(e2e::checker_binary, {"SUORA"}, "", dir.path);
     },
     "",
     [](const e2e::TempDir&, const e2e::RunResult& run) {
         EXPECT_LT(run.status, 2) << run.err;
         EXPECT_EQ(run.err, "");
     }},
    {"the list editor",
     [](const e2e::TempDir& dir) {
         return editor_e2e::run_vallimo(dir, "key Space\nkey Esc\ntype lista.dat\nkey Enter\n",
                                        {"#"});
     },
     "lista.dat",
     [](const e2e::TempDir& dir, const e2e::RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out << run.err;
         EXPECT_EQ(e2e::read_file_text(dir / "lista.dat"), "REIKA1\r\n");
     }},
};

TEST(SharedFolder, a_planted_journal_changes_nothing_and_every_program_goes_on) {
    for (const Planted& journal : planted) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(journal.what) + ", " + program.what);
            e2e::TempDir dir;
            e2e::TempDir outside;
            e2e::write_file_bytes(outside / "ulko.txt", "outside text\n");
            game_e2e::write_game_files(dir);
            game_e2e::write_hole_course(dir, "REIKA1", 120);
            game_e2e::write_hole_course(dir, "SUORA", 300);
            e2e::write_file_bytes(dir / "radat.dat", "REIKA1\r\n");
            e2e::write_file_bytes(dir / "toinen.dat", "SUORA\r\n");
            // This name begins like the programs' own files but is none of them, so it has to
            // survive whatever tidying they do.
            e2e::write_file_bytes(dir / ".kuoppala-backup", "a user's own file");
            if (!journal.plant(dir.path, outside.path)) {
                std::printf("not planted here (no right to give files away): %s\n", journal.what);
                continue;
            }
            // Both snapshots are taken after planting, so every difference found later is the work
            // of the one program run between them.
            const auto before = contents_of(dir.path);
            const auto outside_before = contents_of(outside.path);

            const e2e::RunResult run = program.run(dir);
            program.went_on(dir, run);

            EXPECT_EQ(contents_of(outside.path), outside_before);
            auto after = contents_of(dir.path);
            int set_aside = 0;
            // Files set aside are counted and taken out, so that the loop over new names below
            // does not meet them. The reference name is dead after erase, which hands back the
            // next place to go on from.
            for (auto place = after.begin(); place != after.end();) {
                const std::string& name = place->first;
                if (name.starts_with(kuoppala::journal::set_aside_prefix)) {
                    ++set_aside;
                    place = after.erase(place);
                } else {
                    ++place;
                }
            }
            EXPECT_EQ(set_aside, 1) << "the journal is kept under a name that says so";
            for (const auto& [name, what] : before) {
                // The journal is expected to move and a temporary may stay or go, so neither is
                // compared.
                if (name == ".kuoppala-journal" || kuoppala::journal::is_temporary_name(name))
                    continue;
                EXPECT_TRUE(after.contains(name)) << name;
                // Without this check, after[name] would add an empty entry for a lost file.
                if (after.contains(name)) {
                    EXPECT_EQ(after[name], what) << name;
                }
            }
            // A program's output passes only as a new name: whatever stood in the folder before
            // had to keep its contents in the loop above. A temporary left behind by the run fails
            // here, and so does any new file of the checker, whose writes is empty.
            for (const auto& [name, what] : after) {
                if (!before.contains(name)) {
                    EXPECT_EQ(name, program.writes);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Several programs at once

// Two courses whose halves are each one colour: a pair saved from either has equal halves.
void write_plain_course(const fs::path& folder, const std::string& name, int colour) {
    e2e::write_course(folder, name, [colour](kuoppala::Screen& screen) {
        kuoppala::draw_line(screen, 0, 0, 639, 349, colour, kuoppala::LineShape::filled_box);
    });
}

// The colour of a half's pixel (0, 100), far from where the editor's cursor marks the picture
// it saves; `data` is the block image (a buffer, or a file past its 7-byte header).
int half_colour(const std::uint8_t* data) {
    // After a 4-byte header each row holds four planes of 80 bytes, 320 in all, so row 100 starts
    // at byte 32004. The top bit of each plane's first byte belongs to x = 0 and gives one bit of
    // the colour. For colour 4 only plane 2, at byte 32164, has it set: 1 << 2 = 4. The data must
    // reach byte 32244, as nothing here checks its length.
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (data[4 + 320 * 100 + 80 * plane] & 0x80) colour |= 1 << plane;
    return colour;
}

// An editor script that loads `first` and `second` in turn and saves each as RATA, `saves`
// times, shooting the screen's text after each save.
std::string alternating_saves(const std::string& tag, int saves) {
    // Even rounds load PUNAINEN and odd ones SININEN, so each save of one editor changes the
    // colour of RATA from its own previous save. Tag a with 2 saves leaves a0.txt and a1.txt.
    std::string script;
    for (int i = 0; i < saves; ++i) {
        script += std::string("key l\ntype ") + (i % 2 ? "SININEN" : "PUNAINEN") + "\nkey Enter\n";
        script += "key t\ntype RATA\nkey Enter\nshot " + tag + std::to_string(i) + ".txt\n";
    }
    return script;
}

TEST(SharedFolder, programs_working_at_once_never_mix_a_pair_nor_lose_a_line) {
    e2e::TempDir dir;
    game_e2e::write_game_files(dir);
    game_e2e::write_hole_course(dir, "REIKA1", 120);
    e2e::write_file_bytes(dir / "radat.dat", "REIKA1\r\n");
    write_plain_course(dir.path, "PUNAINEN", 4);
    write_plain_course(dir.path, "SININEN", 1);
    // RATA has to exist before the threads start, or the reader and the checker would count
    // failures before the first save.
    write_plain_course(dir.path, "RATA", 4);
    // The message row of a save in a quiet folder.
    const std::string quiet_row = [] {
        e2e::TempDir quiet;
        write_plain_course(quiet.path, "PUNAINEN", 4);
        editor_e2e::run_vallimo(quiet, alternating_saves("q", 1));
        return editor_e2e::text_rows(quiet, "q0.txt").at(27);
    }();

    constexpr int saves = 60;
    constexpr int games = 6;
    std::atomic<bool> editing{true};
    std::vector<std::thread> workers;
    // The vectors get their full size before any thread starts, and each thread fills only its own
    // element, so no lock is needed.
    std::vector<e2e::RunResult> editors(2), game_runs(games);
    for (int e = 0; e < 2; ++e)
        workers.emplace_back([&, e] {
            editors[e] = editor_e2e::run_vallimo(dir, alternating_saves(e ? "b" : "a", saves));
        });
    for (int g = 0; g < games; ++g)
        workers.emplace_back([&, g] {
            // The tag gives every game its own pair of names, P0 and Q0 up to P5 and Q5, so each
            // statistics line can be traced to one game.
            const std::string tag = std::to_string(g);
            game_runs[g] = e2e::run_program(
                KUOPPA_BINARY, {}, game_e2e::one_hole_two_names("P" + tag, "Q" + tag, ""),
                dir.path, {{"KUOPPALA_CLOCK", game_e2e::clock_start}});
        });
    // Only the checker thread touches these counters until it is joined, so they need not be
    // atomic. The same holds for the reader's counters.
    int checks = 0, checker_failures = 0;
    std::thread checker([&] {
        while (editing) {
            const auto run = e2e::run_program(e2e::checker_binary, {"RATA"}, "", dir.path);
            ++checks;
            if (run.status == 2) ++checker_failures;
        }
    });
    // This process reads the pair over and over as the game and the editor do.
    int loads = 0, mixed = 0, load_failures = 0;
    std::thread reader([&] {
        auto upper = std::make_unique<kuoppala::CourseBuffer>();
        auto lower = std::make_unique<kuoppala::CourseBuffer>();
        while (editing) {
            try {
                kuoppala::load_course_files((dir / "RATA").string(), *upper, *lower);
                ++loads;
                if (half_colour(upper->data()) != half_colour(lower->data())) ++mixed;
            } catch (const kuoppala::RunError&) {
                ++load_failures;
            }
        }
    });
    // The order matters. The checker and the reader loop until editing is false, so joining them
    // first would never return, and clearing the flag before the workers are done would end the
    // watching while saves still go on.
    for (std::thread& worker : workers) worker.join();
    editing = false;
    checker.join();
    reader.join();

    // Without a single load, the zero counts below would prove nothing.
    EXPECT_GT(loads, 0);
    EXPECT_EQ(mixed, 0) << "of " << loads << " loads";
    EXPECT_EQ(load_failures, 0) << "of " << loads << " loads";
    EXPECT_GT(checks, 0);
    EXPECT_EQ(checker_failures, 0) << "of " << checks << " checks";
    for (int e = 0; e < 2; ++e) {
        // The script holds no key that leaves the editor, so status 3 means it was still running
        // when the script ended.
        EXPECT_EQ(editors[e].status, 3) << editors[e].err;
        for (int i = 0; i < saves; ++i) {
            const std::string shot = std::string(e ? "b" : "a") + std::to_string(i) + ".txt";
            EXPECT_EQ(editor_e2e::text_rows(dir, shot).at(27), quiet_row) << shot;
        }
    }
    const std::string statistics = e2e::read_file_text(dir / "tilasto.dat");
    // Six games with two players each make 12 lines. Fewer means a lost line, more a doubled one.
    EXPECT_EQ(std::count(statistics.begin(), statistics.end(), '\n'), 2 * games) << statistics;
    for (int g = 0; g < games; ++g) {
        EXPECT_EQ(game_runs[g].status, 0) << game_runs[g].err;
        for (const char* player : {"P", "Q"}) {
            const std::string line = std::string(" * ") + player + std::to_string(g) + "  ";
            const auto first = statistics.find(line);
            EXPECT_NE(first, std::string::npos) << line;
            // The search starts one past the first match, so it finds only a second line for the
            // same player.
            EXPECT_EQ(statistics.find(line, first + 1), std::string::npos) << line << " twice";
        }
    }
    // Which editor saved last is open, so the test asks only that the halves agree. The 7 skips
    // the file header.
    const auto upper = e2e::read_file_bytes(dir / "RATA.kv2");
    const auto lower = e2e::read_file_bytes(dir / "RATA.kv1");
    EXPECT_EQ(half_colour(upper.data() + 7), half_colour(lower.data() + 7)) << "the pair";
    // rfind with position 0 can match only at the start of the name, so this fails for any
    // journal, temporary or set-aside file left behind.
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind(".kuoppala", 0), 0u) << entry.path();
}

}  // namespace
