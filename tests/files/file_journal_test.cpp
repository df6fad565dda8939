#include "files/file_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_access.h"
#include "files/test_switches.h"
#include "support/temp_directory.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using FileJournal = testing::InTempDirectory;
using journal::Entry;
using testing::error_of;

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JournalText, round_trips_any_bytes_and_refuses_every_cut) {
    const std::vector<Entry> entries = {
        {Entry::Kind::replace, ".kuoppala-tmp-AbC123", "rata 1.kv2", 0, ""},
        {Entry::Kind::replace, ".kuoppala-tmp-xyz789", "R\xc3\x84T\xc3\x84:2.kv1", 0, ""},
        {Entry::Kind::append, "", "tilasto.dat", 1234, "a line\r\nEND\n3:xyz \x1a"},
    };
    const std::string text = journal::encode(entries);
    const auto decoded = journal::decode(text);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->size(), 3u);
    EXPECT_EQ((*decoded)[1].target, entries[1].target);
    EXPECT_EQ((*decoded)[2].kind, Entry::Kind::append);
    EXPECT_EQ((*decoded)[2].old_size, 1234u);
    EXPECT_EQ((*decoded)[2].appended, entries[2].appended);
    // A journal that is not whole is no journal.
    for (std::size_t cut = 0; cut < text.size(); ++cut)
        EXPECT_FALSE(journal::decode(text.substr(0, cut)).has_value()) << cut;
    EXPECT_FALSE(journal::decode(text + "x").has_value());
    // Names outside the directory are refused.
    EXPECT_FALSE(journal::decode(journal::encode({{Entry::Kind::replace, ".kuoppala-tmp-AbC123",
                                                   "../elsewhere", 0, ""}}))
                     .has_value());
}

TEST(JournalText, temporary_names_are_only_the_writers_own) {
    EXPECT_TRUE(journal::is_temporary_name(".kuoppala-tmp-a1B2c3"));
    for (const char* name : {".kuoppala-journal", ".kuoppala-tmp-a1B2c", ".kuoppala-tmp-a1B2c34",
                             "kuoppala-tmp-a1B2c3", ".kuoppala-tmp-a1B.c3", ".kuoppala-backup",
                             ".kuoppala-a1B2c3", "rata.kv2"})
        EXPECT_FALSE(journal::is_temporary_name(name)) << name;
}

TEST_F(FileJournal, an_interrupted_pair_is_rolled_forward_by_the_next_reader) {
    // The state a crash leaves after the first of two renames: a new upper half, the old
    // lower half, the new lower half waiting, and the journal naming both.
    write_text("rata.kv2", "new upper");
    write_text("rata.kv1", "old lower");
    write_text(".kuoppala-tmp-Lower1", "new lower");
    write_text(".kuoppala-journal",
               journal::encode({{Entry::Kind::replace, ".kuoppala-tmp-Upper1", "rata.kv2", 0, ""},
                                {Entry::Kind::replace, ".kuoppala-tmp-Lower1", "rata.kv1", 0, ""}}));
    EXPECT_EQ(read_file("RATA.KV2", 100), bytes("new upper"));
    EXPECT_EQ(text_of("rata.kv1"), "new lower");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"rata.kv1", "rata.kv2"}));
}

TEST_F(FileJournal, a_journal_that_cannot_be_applied_is_set_aside_and_nothing_of_it_done) {
    // The second rename's target is a directory with a file in it: the first rename is not
    // made either, and the journal moves out of the way under a name that says so.
    std::filesystem::create_directories("rata.kv1/sisalla");
    write_text("rata.kv2", "old upper");
    write_text(".kuoppala-tmp-Upper1", "new upper");
    write_text(".kuoppala-journal",
               journal::encode({{Entry::Kind::replace, ".kuoppala-tmp-Upper1", "rata.kv2", 0, ""},
                                {Entry::Kind::replace, ".kuoppala-tmp-Lower1", "rata.kv1", 0, ""}}));
    EXPECT_EQ(read_file("rata.kv2", 100), bytes("old upper"));
    const auto names = names_in();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].substr(0, journal::set_aside_prefix.size()), journal::set_aside_prefix);
    EXPECT_EQ(names[1], ".kuoppala-tmp-Upper1");
}

TEST_F(FileJournal, a_torn_append_is_made_whole_and_earlier_lines_stay) {
    write_text("tilasto.dat", "line 1\r\nline 2\r\nli");
    write_text(".kuoppala-journal",
               journal::encode({{Entry::Kind::append, "", "tilasto.dat", 16, "line 3\r\n"}}));
    append_file("tilasto.dat", bytes("line 4\r\n"));
    EXPECT_EQ(text_of("tilasto.dat"), "line 1\r\nline 2\r\nline 3\r\nline 4\r\n");
    EXPECT_EQ(names_in(), std::vector<std::string>{"tilasto.dat"});
    // An append that was whole before the crash is not made twice.
    write_text(".kuoppala-journal",
               journal::encode({{Entry::Kind::append, "", "tilasto.dat", 24, "line 4\r\n"}}));
    read_file("tilasto.dat", 100);
    EXPECT_EQ(text_of("tilasto.dat"), "line 1\r\nline 2\r\nline 3\r\nline 4\r\n");
    EXPECT_EQ(names_in(), std::vector<std::string>{"tilasto.dat"});
}

TEST_F(FileJournal, leftover_temporary_files_go_with_the_next_write_only) {
    write_text(".kuoppala-tmp-Xy12ab", "half a course");
    write_text(".kuoppala-other", "not ours");
    write_text(".kuoppala-backup", "a user's own file");
    write_text("a.kv2", "a");
    read_file("a.kv2", 10);
    EXPECT_EQ(names_in().size(), 4u) << "a reader removes nothing";
    replace_file("b.kv2", bytes("b"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{".kuoppala-backup", ".kuoppala-other",
                                                    "a.kv2", "b.kv2"}));
}

TEST_F(FileJournal, a_pair_is_replaced_whole_or_not_at_all) {
    write_text("rata.kv2", "old upper");
    write_text("rata.kv1", "old lower");
    const auto upper = bytes("new upper");
    const auto lower = bytes("new lower");
    const FileReplacement pair[] = {{"RATA.kv2", upper}, {"RATA.kv1", lower}};
    // The disk fills up while the lower half is written: nothing changes.
    inject_fault(FileOperation::write, ".kv1", error::disk_full, 3);
    EXPECT_EQ(error_of([&] { replace_files(pair); }), error::disk_full);
    EXPECT_EQ(text_of("rata.kv2"), "old upper");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"rata.kv1", "rata.kv2"}));
    clear_faults();
    replace_files(pair);
    EXPECT_EQ(text_of("rata.kv2"), "new upper");
    EXPECT_EQ(text_of("rata.kv1"), "new lower");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"rata.kv1", "rata.kv2"}));
}

TEST_F(FileJournal, a_waiting_append_out_of_space_blocks_writes_with_disk_full) {
    // A whole journal of ours whose append cannot be finished for lack of room (a file size
    // limit here, which fails as a full disk does) keeps waiting, and a write in the folder
    // says why it cannot go on.
    write_text("tilasto.dat", "line 1\r\n");
    const std::string waiting =
        journal::encode({{Entry::Kind::append, "", "tilasto.dat", 8, "line 2\r\n"}});
    write_text(".kuoppala-journal", waiting);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int error = error_of([] { replace_file("lista", bytes("A\r\n")); });
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, error::disk_full);
    EXPECT_EQ(text_of("tilasto.dat"), "line 1\r\n") << "no torn line stays";
    EXPECT_EQ(text_of(".kuoppala-journal"), waiting);
    // With room again the line lands and the write goes through.
    replace_file("lista", bytes("A\r\n"));
    EXPECT_EQ(text_of("tilasto.dat"), "line 1\r\nline 2\r\n");
}

TEST_F(FileJournal, a_reader_that_waited_in_vain_leaves_the_holder_s_change_alone) {
    // Another program holds the folder while it appends: its journal is written, its line not
    // yet. A reader that gives up waiting reads the file as it stands and finishes nothing, or
    // the holder's own append would land a second time.
    write_text("tilasto.dat", "line 1\r\n");
    const std::string in_progress =
        journal::encode({{Entry::Kind::append, "", "tilasto.dat", 8, "line 2\r\n"}});
    write_text(".kuoppala-journal", in_progress);
    const int holder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(read_file("tilasto.dat", 100), bytes("line 1\r\n"));
    ::close(holder);
    EXPECT_EQ(text_of("tilasto.dat"), "line 1\r\n");
    EXPECT_EQ(text_of(".kuoppala-journal"), in_progress) << "the holder's journal still waits";
}

TEST_F(FileJournal, another_user_s_journal_in_a_shared_folder_blocks_no_change) {
    // A journal of root's in a folder open to all (1777): another user cannot move it, acts on
    // none of it, and still saves a pair and appends a line (under a journal of its own).
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    write_text(".kuoppala-tmp-Juuren", "root's new list");
    const std::string foreign =
        journal::encode({{Entry::Kind::replace, ".kuoppala-tmp-Juuren", "radat.dat", 0, ""}});
    write_text(".kuoppala-journal", foreign);
    write_text("radat.dat", "A\r\n");
    std::filesystem::permissions(".", std::filesystem::perms::all |
                                          std::filesystem::perms::sticky_bit);
    ASSERT_EQ(::chown("radat.dat", 65534, 65534), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        try {
            const auto upper = bytes("new upper");
            const auto lower = bytes("new lower");
            const FileReplacement pair[] = {{"rata.kv2", upper}, {"rata.kv1", lower}};
            replace_files(pair);
            append_file("tilasto.dat", bytes("line\r\n"));
            if (read_file("radat.dat", 100) != bytes("A\r\n")) ::_exit(11);
        } catch (const RunError& failure) {
            ::_exit(failure.number);
        }
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an error number, or 10 / 11";
    EXPECT_EQ(text_of("rata.kv2"), "new upper");
    EXPECT_EQ(text_of("tilasto.dat"), "line\r\n");
    EXPECT_EQ(text_of("radat.dat"), "A\r\n");
    EXPECT_EQ(text_of(".kuoppala-journal"), foreign) << "another user's journal stays as it was";
    EXPECT_EQ(names_in(), (std::vector<std::string>{".kuoppala-journal", ".kuoppala-tmp-Juuren",
                                                    "radat.dat", "rata.kv1", "rata.kv2",
                                                    "tilasto.dat"}));
}

}  // namespace
}  // namespace kuoppala
