/*
 * Saves and loads raw memory images behind a 7-byte header, and checks the bytes on disk, the
 * bytes that reach the caller's buffer and the error number of each failure. The header is a
 * marker byte, a segment, an offset and a length, the length standing in bytes 5 and 6. Files come
 * either from save_memory_image or byte by byte from write_bytes, and load_memory_image reads them
 * back. Failing calls run inside error_of, whose result is compared with the expected number, and
 * the buffer or old file is then checked for damage.
 */
#include "files/memory_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

#include "files/test_switches.h"
#include "support/temp_directory.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using MemoryImage = testing::InTempDirectory;
using testing::error_of;

// Byte i holds (i + 1) mod 256: the values run from 1 to 255, then 0, and start again, so byte 299
// is 44. Data copied from one place too early or too late therefore shows up as wrong values.
std::vector<std::uint8_t> counting_bytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(1));
    return bytes;
}

TEST_F(MemoryImage, course_sized_file_layout) {
    const auto buffer = counting_bytes(56012);
    // The buffer is one byte longer than the stated length, and that last byte must stay out of
    // the file: 7 + 56011 = 56018.
    save_memory_image("rata.kv2", buffer, 56011);
    const auto file = bytes_of("rata.kv2");
    ASSERT_EQ(file.size(), 56018u);
    EXPECT_EQ(file[0], 0xFD);
    EXPECT_EQ(file[3], 0x00);
    EXPECT_EQ(file[4], 0x00);
    // 56011 is 0xDACB and is stored low byte first: 0xDA * 256 + 0xCB = 55808 + 203.
    EXPECT_EQ(file[5], 0xCB);
    EXPECT_EQ(file[6], 0xDA);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 56011, file.begin() + 7));
    EXPECT_EQ(names_in(), std::vector<std::string>{"rata.kv2"});  // no temporary file left
}

TEST_F(MemoryImage, load_fills_the_stated_bytes_only) {
    save_memory_image("pic", counting_bytes(300), 300);
    std::vector<std::uint8_t> buffer(400, 0xEE);
    EXPECT_EQ(load_memory_image("pic", buffer), 300u);
    const auto expected = counting_bytes(300);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[300], 0xEE);
    EXPECT_EQ(buffer[399], 0xEE);

    // The marker, segment and offset are ignored; bytes after the data too.
    write_bytes("odd", {0x00, 0x12, 0x34, 0x56, 0x78, 0x02, 0x00, 9, 8, 7, 6});
    EXPECT_EQ(load_memory_image("odd", buffer), 2u);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 8);
    // The 3 is left over from loading "pic"; the file's own third data byte, 7, lies beyond the
    // stated two.
    EXPECT_EQ(buffer[2], 3);

    // An empty image is a valid file.
    save_memory_image("empty", buffer, 0);
    EXPECT_EQ(bytes_of("empty").size(), 7u);
    EXPECT_EQ(load_memory_image("empty", buffer), 0u);
}

TEST_F(MemoryImage, load_failures_leave_the_buffer_alone) {
    std::filesystem::create_directory("kuvat");
    // Two bytes short of a header. The next file has a whole header, but states 10 bytes and holds
    // 3.
    write_bytes("short_header", {0xFD, 0, 0, 0, 0});
    write_bytes("short_data", {0xFD, 0, 0, 0, 0, 10, 0, 1, 2, 3});
    write_bytes("too_long", {0xFD, 0, 0, 0, 0,  0x11, 0,  1,  2,  3,  4,  5,
                             6,    7, 8, 9, 10, 11,   12, 13, 14, 15, 16, 17});
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"missing", error::file_not_found},
        {"nowhere/x.kv2", error::path_not_found},
        {"kuvat", error::path_file_access_error},
        {"short_header", error::bad_file_mode},
        {"short_data", error::bad_file_mode},
        {"too_long", error::bad_file_mode},  // 17 bytes into a 16-byte buffer
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(16, 0x77);
        EXPECT_EQ(error_of([&] { load_memory_image(c.name, buffer); }), c.error) << c.name;
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0x77)) << c.name;
    }
}

TEST_F(MemoryImage, bytes_after_the_data_are_ignored_unread) {
    std::vector<std::uint8_t> buffer(100, 0xEE);
    std::vector<std::uint8_t> file = {0xFD, 0, 0, 0, 0, 100, 0};
    file.resize(7 + 100, 0x11);
    write_bytes("full.bin", file);
    EXPECT_EQ(load_memory_image("full.bin", buffer), 100u);
    // Padding after the data (a record-sized transfer) loads the same.
    file.resize(128, 0x22);
    write_bytes("padded.bin", file);
    buffer.assign(100, 0xEE);
    EXPECT_EQ(load_memory_image("padded.bin", buffer), 100u);
    // Byte 99 is the last one of the data; 0x22 here would mean that padding had been taken for
    // it.
    EXPECT_EQ(buffer[99], 0x11);
    // A 2 GiB sparse file with that image at its start loads from its first 107 bytes.
    write_bytes("huge.kv2", std::vector<std::uint8_t>(file.begin(), file.begin() + 107));
    // The cast comes before the shift because 2 << 30 is 2^31, one more than a 32-bit int can
    // hold.
    std::filesystem::resize_file("huge.kv2", std::uintmax_t(2) << 30);
    buffer.assign(100, 0xEE);
    EXPECT_EQ(load_memory_image("huge.kv2", buffer), 100u);
    EXPECT_EQ(buffer[0], 0x11);
    // A stated length larger than the buffer is still refused, the buffer left alone.
    file[5] = 101;
    write_bytes("long.bin", file);
    EXPECT_EQ(error_of([&] { load_memory_image("long.bin", buffer); }), error::bad_file_mode);
    EXPECT_EQ(buffer[0], 0x11) << "the buffer is left alone";
}

TEST_F(MemoryImage, save_failures_keep_the_old_file) {
    save_memory_image("rata.kv1", counting_bytes(100), 100);
    const auto old = bytes_of("rata.kv1");
    std::filesystem::create_directory("kansio");

    EXPECT_EQ(error_of([] { save_memory_image("puuttuu/rata.kv1", counting_bytes(10), 10); }),
              error::path_not_found);
    EXPECT_EQ(error_of([] { save_memory_image("kansio", counting_bytes(10), 10); }),
              error::path_file_access_error);

    // The disk fills after 1000 bytes of the new file.
    inject_fault(FileOperation::write, "rata", error::disk_full, 1000);
    // The name differs from the file on disk in case only, so this save is aimed at the old file
    // itself. After the failure its 107 bytes must be the same and no half-written file may
    // remain.
    EXPECT_EQ(error_of([] { save_memory_image("RATA.KV1", counting_bytes(56012), 56011); }),
              error::disk_full);
    EXPECT_EQ(bytes_of("rata.kv1"), old);
    EXPECT_EQ(names_in(), (std::vector<std::string>{"kansio", "rata.kv1"}));
}

}  // namespace
}  // namespace kuoppala
