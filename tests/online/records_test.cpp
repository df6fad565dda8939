// The records of a room and what every client drops before the game sees anything: malformed,
// unsigned, forged, replayed and out-of-number records, and links and file names that do not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "online/online_device.h"
#include "online/record.h"
#include "online/room.h"
#include "online/room_log.h"

using namespace kuoppala::online;

namespace {

// Thirty-two hex digits, the form of a room id; the malformed records below include one with a
// shorter id.
const std::string room = "0123456789abcdef0123456789abcdef";

// Fills the seed with one byte, so the same number gives the same key pair in every run and a test
// can name a signer by it.
KeyPair keys(unsigned char fill) {
    Seed seed;
    seed.fill(fill);
    return key_pair_from_seed(seed);
}

// A small room of two seats: its start, one file, both joins, and seat 1's first input.
struct SmallRoom {
    // The invite keys sign the start, the file and the joins. A join names the seat's session key,
    // which signs what the seat sends afterwards.
    KeyPair invite1 = keys(1), invite2 = keys(2), session1 = keys(11), session2 = keys(12);
    // The length is given because the text holds a zero byte: six characters, the zero and 0xff
    // make 8. Without it the string would end at the zero.
    std::string file_data = std::string("1540\r\n\0\xff", 8);
    // The tests pick records by place: 0 is the start, 1 the file, 2 and 3 the joins, 4 seat 1's
    // input.
    std::vector<std::string> records;

    SmallRoom() {
        StartInfo info;
        info.build = build_identity();
        info.clock = "2003-01-02 10:20:30";
        info.seats = 2;
        info.invite_keys = {invite1.public_key, invite2.public_key};
        info.command = "*REIKA 1 ä";
        info.files = {{"kuoppa.dat", sha256_hex(file_data)}};
        // Each seat counts its own records from 1: seat 1 uses 1 to 4 here and seat 2 uses 1, so
        // the next numbers are 5 and 2. The tests below build on these.
        records = {
            make_record(Kind::start, room, 1, 1, 0, start_fields(info), invite1.secret_key),
            make_record(Kind::file, room, 1, 2, 0,
                        {"kuoppa.dat", sha256_hex(file_data), base64url(file_data)},
                        invite1.secret_key),
            make_record(Kind::join, room, 1, 3, 0, {key_text(session1.public_key)},
                        invite1.secret_key),
            make_record(Kind::join, room, 2, 1, 0, {key_text(session2.public_key)},
                        invite2.secret_key),
            make_record(Kind::input, room, 1, 4, 5'000'000, {"type 2"}, session1.secret_key),
        };
    }
};

}  // namespace

TEST(Records, a_signed_record_reads_back_and_verifies_only_with_its_key) {
    const KeyPair signer = keys(7);
    // The field holds spaces, a percent sign and a letter outside ASCII, which must come back
    // unchanged although spaces also separate the parts of a record.
    const std::string text = make_record(Kind::input, room, 3, 42, 1'234'567'890,
                                         {"type Hyvä 100% #1"}, signer.secret_key);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const std::optional<Record> record = parse_record(text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, Kind::input);
    EXPECT_EQ(record->room, room);
    EXPECT_EQ(record->seat, 3);
    EXPECT_EQ(record->number, 42u);
    EXPECT_EQ(record->time_ns, 1'234'567'890);
    ASSERT_EQ(record->fields.size(), 1u);
    EXPECT_EQ(record->fields[0], "type Hyvä 100% #1");
    // The body is the signed part: the text up to the space before the signature.
    EXPECT_EQ(record->body + ' ', text.substr(0, record->body.size() + 1));
    EXPECT_TRUE(verify(*record, signer.public_key));
    EXPECT_FALSE(verify(*record, keys(8).public_key));

    // One changed byte of the signed text (seat 3 made seat 2) breaks the signature.
    std::string changed = text;
    // The replacement is as long as the original, six characters, so nothing but the seat changes.
    changed.replace(changed.find(" 3 42 "), 6, " 2 42 ");
    // Parsing looks at the form alone, so the changed record still reads; verify() is what refuses
    // it.
    const std::optional<Record> forged = parse_record(changed);
    ASSERT_TRUE(forged);
    EXPECT_FALSE(verify(*forged, signer.public_key));
}

TEST(Records, malformed_texts_are_refused) {
    const KeyPair signer = keys(7);
    const std::string good = make_record(Kind::mark, room, 1, 5, 100, {}, signer.secret_key);
    // Keeps the space in front, so that body + signature gives the good record again.
    const std::string signature = good.substr(good.rfind(' '));
    const std::string body = good.substr(0, good.rfind(' '));
    // The unchanged record must read, or the refusals below would prove nothing.
    ASSERT_TRUE(parse_record(good));
    // The signature does not belong to the altered bodies, but parse_record does not check that,
    // so each refusal comes from the form. The cases without a remark are seats 0 and 10, number
    // 0, a number with a leading zero, a negative time, a word too many, an escape cut off after
    // one digit, a bare space inside a field and a doubled space.
    for (const std::string& text : std::vector<std::string>{
             "",
             "garbage",
             body,                                               // no signature
             body + " AAAA",                                     // too short a signature
             body + signature + "x",                             // not base64url of 64 bytes
             "kuoppala2 mark " + room + " 1 5 100" + signature,  // another protocol
             "kuoppala1 jump " + room + " 1 5 100" + signature,  // no such kind
             "kuoppala1 mark 0123 1 5 100" + signature,          // not a room id
             "kuoppala1 mark " + room + " 0 5 100" + signature,
             "kuoppala1 mark " + room + " 10 5 100" + signature,
             "kuoppala1 mark " + room + " 1 0 100" + signature,
             "kuoppala1 mark " + room + " 1 05 100" + signature,
             "kuoppala1 mark " + room + " 1 5 -100" + signature,
             "kuoppala1 mark " + room + " 1 5 100 extra" + signature,
             "kuoppala1 in " + room + " 1 5 100" + signature,  // a field missing
             "kuoppala1 in " + room + " 1 5 100 =key%2" + signature,
             "kuoppala1 in " + room + " 1 5 100 key%20Enter" + signature,  // no '='
             "kuoppala1 in " + room + " 1 5 100 =key Enter" + signature,
             "kuoppala1 mark " + room + "  1 5 100" + signature,
         })
        EXPECT_FALSE(parse_record(text)) << text;
}

// Feeds the records in their order and reads back what the log gathered from them.
TEST(RoomLog, a_room_reads_in_order_with_its_files_and_seats) {
    const SmallRoom small;
    RoomLog log(room);
    for (const std::string& text : small.records) EXPECT_TRUE(log.accept(text)) << text;
    ASSERT_TRUE(log.start());
    EXPECT_EQ(log.start()->command, "*REIKA 1 ä");
    EXPECT_EQ(log.start()->clock, "2003-01-02 10:20:30");
    ASSERT_TRUE(log.all_files_arrived());
    // Compares the bytes after the trip through base64url, the zero and 0xff included.
    EXPECT_EQ(log.files().at("kuoppa.dat"), small.file_data);
    EXPECT_EQ(log.session_key(2), small.session2.public_key);
    // Seat 1 has used the numbers 1 to 4.
    EXPECT_EQ(log.next_number(1), 5u);
}

TEST(RoomLog, forged_replayed_and_out_of_number_records_are_dropped) {
    const SmallRoom small;
    RoomLog log(room);
    for (const std::string& text : small.records) ASSERT_TRUE(log.accept(text));
    const KeyPair stranger = keys(99);
    const std::string other_room = "fedcba9876543210fedcba9876543210";
    // Most cases have the number that would come next, 2 for seat 2 and 5 for seat 1, so that the
    // number is not what gets them refused. The gap and the repeated input are the ones that test
    // the numbers themselves.
    const struct {
        const char* what;
        std::string text;
    } dropped[] = {
        {"garbage", "\x01\x02 hello"},
        {"signed by a stranger",
         make_record(Kind::input, room, 2, 2, 9'000'000, {"key Enter"}, stranger.secret_key)},
        {"seat 2's record signed by seat 1",
         make_record(Kind::input, room, 2, 2, 9'000'000, {"key Enter"}, small.session1.secret_key)},
        {"seat 2 with its invite key, not its session key",
         make_record(Kind::input, room, 2, 2, 9'000'000, {"key Enter"}, small.invite2.secret_key)},
        {"a seat the room does not have",
         make_record(Kind::input, room, 3, 1, 9'000'000, {"key Enter"}, stranger.secret_key)},
        {"a gap in seat 2's numbers",
         make_record(Kind::input, room, 2, 3, 9'000'000, {"key Enter"}, small.session2.secret_key)},
        {"seat 1's input again", small.records[4]},
        {"another room's record", make_record(Kind::input, other_room, 2, 2, 9'000'000,
                                              {"key Enter"}, small.session2.secret_key)},
        {"a second join of seat 2",
         make_record(Kind::join, room, 2, 2, 0, {key_text(stranger.public_key)},
                     small.invite2.secret_key)},
        {"a second start", make_record(Kind::start, room, 1, 5, 0, start_fields(*log.start()),
                                       small.invite1.secret_key)},
        {"a file the start does not name",
         make_record(Kind::file, room, 1, 5, 0, {"muu.dat", sha256_hex("x"), base64url("x")},
                     small.invite1.secret_key)},
    };
    for (const auto& record : dropped) EXPECT_FALSE(log.accept(record.text)) << record.what;
    // None of them took a number: seat 2's next record goes through.
    EXPECT_TRUE(log.accept(
        make_record(Kind::input, room, 2, 2, 9'000'000, {"key Enter"}, small.session2.secret_key)));
}

TEST(RoomLog, only_a_valid_start_opens_a_room) {
    const SmallRoom small;
    RoomLog log(room);
    // This same record is accepted at the end of the test, so only its coming too early is at
    // fault here.
    EXPECT_FALSE(log.accept(small.records[1])) << "a file before the start";
    std::string forged = small.records[0];
    // Swaps one character of the signature for another valid one, so the text keeps its length and
    // form. An 'A' turns into 'B' and anything else into 'A', so the character does change.
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(log.accept(forged)) << "a start with a broken signature";
    // The refused attempts left nothing behind: the real start still opens the room.
    EXPECT_TRUE(log.accept(small.records[0]));
    // A file whose data is not what the start's hash says.
    EXPECT_FALSE(
        log.accept(make_record(Kind::file, room, 1, 2, 0,
                               {"kuoppa.dat", sha256_hex(small.file_data), base64url("9999\r\n")},
                               small.invite1.secret_key)));
    // The real file has the same number 2 as the refused one, which shows that a refused record
    // does not use up its number.
    EXPECT_TRUE(log.accept(small.records[1]));
}

TEST(Links, seat_and_spectator_links_read_back) {
    // A link only carries the secret's bytes, so a public key does as well as any other seed here.
    const Seed secret = keys(3).public_key;
    const std::string seat = make_link("http://example.invalid", {room, 4, secret});
    // A find from the end limited to position 0 tests how the link begins. The secret stands
    // behind the '#', the part of an address that a browser does not send to the web server.
    EXPECT_EQ(
        seat.rfind("http://example.invalid/kuoppa.html?huone=" + room + "&paikka=4#avain=", 0), 0u);
    const std::optional<Link> read = parse_link(seat);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->room, room);
    EXPECT_EQ(read->seat, 4);
    EXPECT_EQ(read->secret, secret);
    // Seat 0 without a secret is a spectator's link.
    const std::optional<Link> spectator =
        parse_link(make_link("http://h", {room, 0, std::nullopt}));
    ASSERT_TRUE(spectator);
    EXPECT_EQ(spectator->seat, 0);
    EXPECT_FALSE(spectator->secret);

    const std::string key = key_text(secret);
    // The cases without a remark are seat 0 with a secret, seat 12, a secret one character short,
    // and a parameter whose name merely ends in "huone".
    for (const std::string& bad : std::vector<std::string>{
             "", "kuoppa.html", "http://h/kuoppa.html?huone=0123",
             "http://h/kuoppa.html?huone=" + room + "&paikka=4",      // no secret
             "http://h/kuoppa.html?huone=" + room + "#avain=" + key,  // no seat
             "http://h/kuoppa.html?huone=" + room + "&paikka=0#avain=" + key,
             "http://h/kuoppa.html?huone=" + room + "&paikka=12#avain=" + key,
             "http://h/kuoppa.html?huone=" + room + "&paikka=2#avain=" + key.substr(1),
             "http://h/kuoppa.html?xhuone=" + room})
        EXPECT_FALSE(parse_link(bad)) << bad;
}

TEST(Links, only_plain_file_names_are_written) {
    // Spaces and digits in the ending are allowed.
    for (const char* name : {"kuoppa.dat", "REIKA1.kv2", "oma rata.kv1", "kuva.001"})
        EXPECT_TRUE(is_plain_file_name(name)) << name;
    // The names come from a room's records and become files in the room's folder, so separators of
    // either kind, a leading dot, a colon, a line break and the empty name are refused:
    // "../tilasto.dat" would land outside the folder.
    for (const char* name :
         {"", "../tilasto.dat", "a/b", "a\\b", ".bashrc", "c:x", "x\ny", "/etc/passwd"})
        EXPECT_FALSE(is_plain_file_name(name)) << name;
}

TEST(RoomFolder, is_made_afresh_with_the_rooms_files_only) {
    const SmallRoom small;
    RoomLog log(room);
    for (const std::string& text : small.records) ASSERT_TRUE(log.accept(text));
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("kuoppala-room-folder-" + room);
    // Clears what a run that broke off may have left, as the path is the same each time.
    fs::remove_all(base);
    const fs::path folder = base / "huone" / "paikka-1";  // its folders made too
    // Maps each path below the folder to its bytes. The walk goes into subfolders, so leftovers
    // deeper down would spoil the comparison too.
    const auto contents = [&] {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            found[fs::relative(entry.path(), folder).string()] =
                std::string(std::istreambuf_iterator<char>(file), {});
        }
        return found;
    };
    const std::map<std::string, std::string> expected = {{"kuoppa.dat", small.file_data}};
    write_room_folder(log, folder.string());
    EXPECT_EQ(contents(), expected);
    // What an earlier game left there, in folders too, is gone the next time.
    fs::create_directories(folder / "vanha" / "syvempi");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is written again.
    std::ofstream(folder / "vanha" / "syvempi" / "tilasto.dat") << "vanha";
    // A file that the room does have must get the room's bytes back, not keep the changed ones.
    std::ofstream(folder / "kuoppa.dat") << "muutettu";
    write_room_folder(log, folder.string());
    EXPECT_EQ(contents(), expected);
    fs::remove_all(base);
}

TEST(LocalScript, lines_keep_their_delays_and_counts) {
    const std::vector<LocalLine> lines = read_local_script(
        "# a comment\n+0.5 key Space\nkey w *3\nwait 2\ntype ab\n"
        "+1 mouse 10 20 1\nshot x.png\n");
    // One "key Space", three "key w", the typed text and the mouse make six; the comment, the wait
    // and the shot give no line of their own.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_DOUBLE_EQ(lines[0].delay_s, 0.5);
    EXPECT_EQ(lines[0].line, "key Space");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i].line, "key w");
    // The wait's 2 seconds are added to the 0.1 of the line that follows it.
    EXPECT_NEAR(lines[4].delay_s, 2.1, 1e-9) << "the wait, as a script waits";
    EXPECT_EQ(lines[4].line, "type ab");
    // The line's own 1 second and 0.05 for the second character of "ab".
    EXPECT_NEAR(lines[5].delay_s, 1.05, 1e-9) << "counted from the typed text's last character";
    // An unknown command is an error, not a line to be skipped.
    EXPECT_THROW(read_local_script("quux 1\n"), std::runtime_error);
}

// Seat 2 has sent only its join, number 1, so the log expects number 2 from it.
TEST(RoomLog, a_signed_record_beyond_the_next_number_says_records_went_missing) {
    const SmallRoom small;
    RoomLog log(room);
    for (const std::string& text : small.records) ASSERT_TRUE(log.accept(text));
    // A stranger's record with a later number is only dropped...
    EXPECT_FALSE(
        log.accept(make_record(Kind::mark, room, 2, 5, 9'000'000, {}, keys(99).secret_key)));
    // The signature decides before the gap counts, so a record from outside the room cannot report
    // missing ones.
    EXPECT_FALSE(log.take_missed());
    // ...but seat 2's own record numbered 3 means its record 2 never came.
    EXPECT_FALSE(
        log.accept(make_record(Kind::mark, room, 2, 3, 9'000'000, {}, small.session2.secret_key)));
    // Reading the flag clears it, so one gap is reported a single time.
    EXPECT_TRUE(log.take_missed());
    EXPECT_FALSE(log.take_missed()) << "told once";
}
