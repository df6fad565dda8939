/*
 * Runs the file layer against real files in a temporary directory and checks both what each call
 * reports and what it leaves on disk. Names are often given in another case than on disk, so name
 * matching is exercised along the way. Failing calls go through error_of, which yields the error
 * number, and then names_in and bytes_of show whether old contents survived and stray files
 * appeared. Failures that a real disk seldom gives are armed with inject_fault before the call and
 * disarmed with clear_faults. The last two tests work as a pair: one starts this program again
 * with faults in its environment, the other runs in that child.
 */
#include "files/file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/test_switches.h"
#include "platform/settings.h"
#include "support/temp_directory.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using FileAccess = testing::InTempDirectory;
using testing::error_of;

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST_F(FileAccess, names_match_existing_files_without_regard_to_case) {
    std::filesystem::create_directory("Kurssit");
    write_text("Kurssit/Rata1.kv2", "upper");
    write_text("r\xC3\xA4t\xC3\xA4.kv1", "umlauts");  // "rätä.kv1" on disk

    // A backslash separates directories like a slash, and the doubled slash in the next case
    // collapses into one.
    EXPECT_EQ(resolve_name("KURSSIT\\RATA1.KV2"), "Kurssit/Rata1.kv2");
    EXPECT_EQ(resolve_name("kurssit//rata1.kv2"), "Kurssit/Rata1.kv2");
    EXPECT_EQ(read_file("KURSSIT\\RATA1.KV2", 1 << 20), bytes("upper"));
    // The name has to be converted as well as case-folded: byte 0x8E is a capital a-umlaut, while
    // the disk holds the small one as the two bytes C3 A4.
    EXPECT_EQ(read_file("R\x8eT\x8e.KV1", 1 << 20),
              bytes("umlauts"));  // "RÄTÄ.KV1" in code page 437
    // A part that does not exist is kept as given, in UTF-8.
    EXPECT_EQ(resolve_name("KURSSIT\\uusi.kv2"), "Kurssit/uusi.kv2");
    EXPECT_EQ(resolve_name("p\x94yt\x84"), "p\xC3\xB6yt\xC3\xA4");

    // Replacing keeps the file's name on disk; a new file gets the name as given.
    replace_file("kurssit/RATA1.kv2", bytes("new"));
    // Only the .kv1 file exists under this stem, so this creates a second file, whose name is
    // stored in UTF-8.
    replace_file("r\x84t\x84.kv2", bytes("x"));
    EXPECT_EQ(names_in("Kurssit"), std::vector<std::string>{"Rata1.kv2"});
    EXPECT_EQ(bytes_of("Kurssit/Rata1.kv2"), bytes("new"));
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Kurssit", "r\xC3\xA4t\xC3\xA4.kv1",
                                                    "r\xC3\xA4t\xC3\xA4.kv2"}));
    delete_file("R\x8eT\x8e.KV1");
    EXPECT_EQ(names_in(), (std::vector<std::string>{"Kurssit", "r\xC3\xA4t\xC3\xA4.kv2"}));
}

// A missing last part gives file_not_found, but a missing directory before it gives
// path_not_found, and so does a plain file used as a directory. Names with wildcards, empty names
// and overlong ones are refused as bad_file_name.
TEST_F(FileAccess, failures_map_onto_error_numbers) {
    std::filesystem::create_directory("dir");
    write_text("plain.txt", "x");
    const struct {
        const char* what;
        // Held as a callable so that the operation runs inside error_of, not while the table is
        // built.
        std::function<void()> operation;
        int error;
    } cases[] = {
        {"read missing", [] { read_file("missing.dat", 1 << 20); }, error::file_not_found},
        {"read empty course name", [] { read_file(".kv2", 1 << 20); }, error::file_not_found},
        {"read in missing dir", [] { read_file("nodir\\a.dat", 1 << 20); }, error::path_not_found},
        {"read under a file", [] { read_file("plain.txt/a", 1 << 20); }, error::path_not_found},
        {"read a directory", [] { read_file("dir", 1 << 20); }, error::path_file_access_error},
        {"read wildcard", [] { read_file("*.kv2", 1 << 20); }, error::bad_file_name},
        {"read question mark", [] { read_file("a?.kv2", 1 << 20); }, error::bad_file_name},
        {"read empty name", [] { read_file("", 1 << 20); }, error::bad_file_name},
        {"read too long", [] { read_file(std::string(300, 'a'), 1 << 20); }, error::bad_file_name},
        {"replace in missing dir", [] { replace_file("nodir/a", bytes("x")); },
         error::path_not_found},
        {"replace a directory", [] { replace_file("DIR", bytes("x")); },
         error::path_file_access_error},
        {"replace wildcard", [] { replace_file("a*", bytes("x")); }, error::bad_file_name},
        {"append in missing dir", [] { append_file("nodir/a", bytes("x")); },
         error::path_not_found},
        {"delete missing", [] { delete_file("missing.dat"); }, error::file_not_found},
        {"delete in missing dir", [] { delete_file("nodir/missing.dat"); }, error::path_not_found},
        {"delete a directory", [] { delete_file("dir"); }, error::path_file_access_error},
        {"list missing", [] { list_directory("nodir"); }, error::path_not_found},
        {"list a file", [] { list_directory("plain.txt"); }, error::path_not_found},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.operation), c.error) << c.what;
    // None of the refused calls may have created anything, such as a file for the names that were
    // to be replaced or appended to.
    EXPECT_EQ(names_in(), (std::vector<std::string>{"dir", "plain.txt"}));
}

TEST_F(FileAccess, read_only_directory_refuses_to_create) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    std::filesystem::create_directory("ro");
    write_text("ro/old", "keep");
    ::chmod("ro", 0555);
    // Only the directory's mode was changed, yet replacing an existing file in it fails too: a
    // replacement needs write permission on the directory, not just on the file.
    EXPECT_EQ(error_of([] { replace_file("ro/old", bytes("new")); }),
              error::path_file_access_error);
    EXPECT_EQ(error_of([] { append_file("ro/new", bytes("new")); }), error::path_file_access_error);
    ::chmod("ro", 0755);
    // The directory is writable again by now; without that, its entries could not be removed
    // afterwards.
    EXPECT_EQ(bytes_of("ro/old"), bytes("keep"));
}

// A file without write permission is read-only for everyone, root included, although the
// directory would allow a rename over it.
TEST_F(FileAccess, read_only_files_are_neither_replaced_nor_appended_to) {
    write_text("rata.kv2", "old");
    ::chmod("rata.kv2", 0444);
    EXPECT_EQ(error_of([] { replace_file("RATA.KV2", bytes("new")); }),
              error::path_file_access_error);
    EXPECT_EQ(error_of([] { append_file("rata.kv2", bytes("more")); }),
              error::path_file_access_error);
    EXPECT_EQ(bytes_of("rata.kv2"), bytes("old"));
    // The refused replacement must not leave a second file beside the old one.
    EXPECT_EQ(names_in(), std::vector<std::string>{"rata.kv2"});
    ::chmod("rata.kv2", 0644);
    // The same call succeeds once the owner may write, so the mode alone was the reason for the
    // refusal.
    replace_file("RATA.KV2", bytes("new"));
    EXPECT_EQ(bytes_of("rata.kv2"), bytes("new"));
}

TEST_F(FileAccess, replace_keeps_the_old_file_on_every_failure) {
    write_text("radat.dat", "A\r\nB\r\n");
    ::chmod("radat.dat", 0640);
    const struct {
        FileOperation operation;
        // How many bytes are stored before the failure. The new text below is 9 bytes, so 3 breaks
        // off after its first line and 1000 is never reached within it.
        long after_bytes;
        int error;
    } faults[] = {
        {FileOperation::create, -1, error::path_file_access_error},
        {FileOperation::write, -1, error::disk_full},
        {FileOperation::write, 3, error::disk_full},
        {FileOperation::write, 0, error::device_io_error},
        {FileOperation::write, 1000, error::disk_full},  // all bytes stored, then the failure
    };
    for (const auto& fault : faults) {
        // Drops the fault of the previous round, so that each row is tested with its own fault
        // alone.
        clear_faults();
        inject_fault(fault.operation, "RADAT", fault.error, fault.after_bytes);
        EXPECT_EQ(error_of([] { replace_file("radat.dat", bytes("C\r\nD\r\nE\r\n")); }),
                  fault.error)
            << static_cast<int>(fault.operation) << " " << fault.after_bytes;
        // Holds even when all 9 new bytes were stored before the failure: the old file gives way
        // only after the whole write has succeeded.
        EXPECT_EQ(bytes_of("radat.dat"), bytes("A\r\nB\r\n"));
        EXPECT_EQ(names_in(), std::vector<std::string>{"radat.dat"});
    }
    // A fault for another name leaves this one alone; the mode of the old file is kept.
    clear_faults();
    inject_fault(FileOperation::write, "tilasto", error::disk_full);
    replace_file("RADAT.DAT", bytes("C\r\n"));
    EXPECT_EQ(bytes_of("radat.dat"), bytes("C\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat("radat.dat", &st), 0);
    // The mask drops the file type bits that st_mode also carries. 0640 was chosen above the
    // replacement, so a file made with the common default of 0644 would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileAccess, append_adds_whole_buffers_or_nothing) {
    append_file("tilasto.dat", bytes("line 1\r\n"));
    // The other spelling must reach the same file instead of creating a second one.
    append_file("TILASTO.DAT", bytes("line 2\r\n"));
    EXPECT_EQ(bytes_of("tilasto.dat"), bytes("line 1\r\nline 2\r\n"));

    // The buffer is 8 bytes, so the failure comes after "line" has been written. The file then has
    // to be cut back to its earlier 16 bytes, or the next append would continue a broken line.
    inject_fault(FileOperation::append, "tilasto", error::disk_full, 4);
    EXPECT_EQ(error_of([] { append_file("tilasto.dat", bytes("line 3\r\n")); }), error::disk_full);
    EXPECT_EQ(bytes_of("tilasto.dat"), bytes("line 1\r\nline 2\r\n"));

    // A file that the failed append would have created is not left behind.
    inject_fault(FileOperation::append, "uusi", error::disk_full, 2);
    EXPECT_EQ(error_of([] { append_file("uusi.dat", bytes("abc\r\n")); }), error::disk_full);
    EXPECT_EQ(names_in(), std::vector<std::string>{"tilasto.dat"});
}

TEST_F(FileAccess, what_is_not_a_regular_file_is_refused_without_waiting) {
    // Opening a FIFO for reading or writing would wait for its other end.
    ASSERT_EQ(::mkfifo("putki.kv2", 0644), 0);
    // The link shows that the type of its target counts, not just that of the name itself.
    ASSERT_EQ(::symlink("putki.kv2", "linkki.kv2"), 0);
    EXPECT_EQ(error_of([] { read_file("PUTKI.KV2", 100); }), error::file_not_found);
    EXPECT_EQ(error_of([] { read_file("linkki.kv2", 100); }), error::file_not_found);
    EXPECT_EQ(error_of([] { append_file("putki.kv2", bytes("x\r\n")); }),
              error::path_file_access_error);
    // With a reader at its other end the FIFO is still not appended to.
    const int reader = ::open("putki.kv2", O_RDONLY | O_NONBLOCK);
    // A non-blocking open for reading succeeds without a writer. Now that a reader exists, opening
    // the FIFO for writing would no longer wait or fail, so the refusal must come from the file's
    // type.
    ASSERT_GE(reader, 0);
    EXPECT_EQ(error_of([] { append_file("putki.kv2", bytes("x\r\n")); }),
              error::path_file_access_error);
    char buffer[4];
    // With no writer a read gives 0, and with one that wrote nothing it gives -1, so both count as
    // empty.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0) << "nothing was written into it";
    ::close(reader);
    // A character device exists and can be opened, but as a source without an end it is reported
    // as missing, like the FIFO.
    EXPECT_EQ(error_of([] { read_file("/dev/zero", 100); }), error::file_not_found);
}

TEST_F(FileAccess, reads_stop_at_what_the_reader_asked_for) {
    write_text("iso.dat", std::string(100000, 'x'));
    // The limit cuts the result short without an error, although the file holds 100000 bytes.
    EXPECT_EQ(read_file("iso.dat", 7).size(), 7u);
    InputFile file = open_input_file("iso.dat");
    std::uint8_t piece[30000];
    // Fills the whole buffer, 30000 of the 100000 bytes, and the file's own count must agree with
    // what was returned.
    EXPECT_EQ(read_input(file, piece), sizeof piece);
    EXPECT_EQ(file.bytes_read, sizeof piece);
}

TEST_F(FileAccess, read_and_delete_faults) {
    write_text("a.kv2", "x");
    // Two faults are armed together, and each must hit its own operation only: the read reports
    // the I/O error, the delete the denied permission.
    inject_fault(FileOperation::read, ".kv2", error::device_io_error);
    inject_fault(FileOperation::remove, "", error::permission_denied);
    EXPECT_EQ(error_of([] { read_file("A.KV2", 1 << 20); }), error::device_io_error);
    EXPECT_EQ(error_of([] { delete_file("A.KV2"); }), error::permission_denied);
    clear_faults();
    // The contents are still there, so the failed delete removed nothing.
    EXPECT_EQ(read_file("A.KV2", 1 << 20), bytes("x"));
    delete_file("A.KV2");
    EXPECT_TRUE(names_in().empty());
}

TEST_F(FileAccess, directory_listing_is_sorted_and_holds_files_only) {
    write_text("b.kv2", "12345");
    write_text("A.kv1", "1");
    write_text("a.kv2", "12");
    std::filesystem::create_directory("sub");
    write_text("sub/inner", "");
    const auto entries = list_directory("");
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    // The files were created in the order b, A, a, so this order comes from sorting. The directory
    // "sub" is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"A.kv1", "a.kv2", "b.kv2"}));
    // Index 2 is b.kv2 because of the sorting, with its 5 bytes.
    EXPECT_EQ(entries[2].size, 5u);
    // A lower bound in the year 2001, enough to show that the time is counted in seconds since
    // 1970.
    EXPECT_GT(entries[0].modified_unix_s, 1000000000);
    // The directory's name is matched without regard to case too, and an empty file is still
    // listed.
    EXPECT_EQ(list_directory("SUB").size(), 1u);
    EXPECT_GT(free_bytes(""), 0u);
}

// Runs in a child process only, where KUOPPALA_FAULT is set: the switches come from the
// settings as the programs' start-up reads them.
struct FileAccessChild : testing::InTempDirectory {
    // GTEST_SKIP returns from here at once, so without the variable neither the directory nor the
    // switches are touched and the test body is not run.
    void SetUp() override {
        // Run by hand outside its parent, it has no faults to read.
        if (std::getenv("KUOPPALA_FAULT_CHILD") == nullptr) GTEST_SKIP();
        enter();
        const Settings settings = read_settings_from_environment();
        set_test_switches(settings.faults, settings.kill);
    }
};

TEST_F(FileAccessChild, reads_faults_from_the_environment) {
    // Matches the entry "write:VICTIM:61:2" set by the parent: error 61 after 2 of the 6 bytes,
    // with the name matched in any case.
    EXPECT_EQ(error_of([] { replace_file("victim.txt", bytes("abcdef")); }), error::disk_full);
    // The entry for "other" names deletion only, so reading gets the ordinary error for a file
    // that does not exist yet.
    EXPECT_EQ(error_of([] { read_file("other.txt", 1 << 20); }), error::file_not_found);
    write_text("other.txt", "y");
    EXPECT_EQ(error_of([] { delete_file("OTHER.TXT"); }), error::permission_denied);
    // No entry names this file, so it is written normally; the malformed entry "bogus" has no
    // effect on it.
    replace_file("third.txt", bytes("ok"));
    EXPECT_EQ(bytes_of("third.txt"), bytes("ok"));
}

TEST_F(FileAccess, faults_come_from_the_settings_of_the_environment) {
    // Entries are separated by semicolons and give operation, part of a name, error number and
    // optionally a byte count. The path under /proc uses this process's own number because "self"
    // would mean the shell that runs the command.
    const std::string command =
        "KUOPPALA_FAULT_CHILD=1 KUOPPALA_FAULT='write:VICTIM:61:2;bogus;delete:other:70' "
        "/proc/" +
        std::to_string(::getpid()) +
        "/exe --gtest_filter=FileAccessChild.reads_faults_from_the_environment "
        "> child.log 2>&1";
    const int status = std::system(command.c_str());
    const auto log = bytes_of("child.log");
    EXPECT_EQ(status, 0) << std::string(log.begin(), log.end());
    // The exit status alone is not enough: a child whose test was skipped, or whose filter matched
    // nothing, also ends with 0. Only a test that really ran is counted as passed.
    EXPECT_NE(std::string(log.begin(), log.end()).find("[  PASSED  ] 1 test"), std::string::npos);
}

}  // namespace
}  // namespace kuoppala
