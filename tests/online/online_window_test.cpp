// An online seat's real window (SDL's dummy drivers) in this process: clicks whose press and
// release arrive in one batch of window events, as a touchpad tap or a fast mouse delivers them,
// go through the room's log and back, and every one of them counts in the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "backends/sdl/sdl_device.h"
#include "e2e/e2e_support.h"
#include "game/game_state.h"
#include "game/maus.h"
#include "game/stages.h"
#include "online/broker.h"
#include "online/online_device.h"
#include "online/online_support.h"
#include "online/room.h"
#include "online/room_log.h"
#include "screen/screen.h"
#include "screen/surface.h"
#include "support/sdl_dummy.h"

namespace kuoppala {
namespace {

using namespace online;

TEST(OnlineWindow, ten_quick_clicks_on_the_power_bar_raise_the_power_by_ten) {
    e2e::TempDir dir;
    online_test::NatsServer server(dir / "nats");
    Broker broker(server.url());
    broker.ensure_stream();
    const NewRoom made =
        create_room(broker, 1, "*REIKA1", "2026-12-24 12:00:00", {{"kuoppa.dat", "1540\r\n"}});
    RoomLog log(made.room);
    OpenedRoom opened = open_room(broker, log, {made.room, 1, made.invite_secrets[0]},
                                  (dir / "paikka-1.avain").string());
    ASSERT_EQ(opened.me.seat, 1);

    // Esc, pressed in the window after the clicks, ends the aiming.
    testing::use_sdl_dummy_drivers();
    SdlOptions window = testing::dummy_window_options("clicks", "+1.5 key Esc\nwait 10\n");
    window.hold_final_text_screen = false;
    OnlineOptions options;
    options.room = made.room;
    options.me = opened.me;
    options.view = make_sdl_device(window);
    options.status_in_view = true;
    OnlineDevice device(broker, log, std::move(opened.records), opened.last_log_seq,
                        std::move(options));

    Screen screen;
    screen.device = &device;
    device.attach(&screen.frame);
    set_mode(screen, 12);
    device.wait_input_for(0.05);  // live: the window opens, and with it SDL's event queue
    GameState game;
    take_mouse_reading(screen, game.last_mouse_reading);
    game.power = 1;
    testing::push_clicks(10, 165, 407);
    EXPECT_EQ(aim_and_strike(screen, game), Stage::end_program);
    EXPECT_EQ(game.power, 11);
    // The window's title tells the room's state, as a page shows it beside the picture.
    EXPECT_STREQ(SDL_GetWindowTitle(testing::the_window()),
                 "clicks – Pelaat paikalla 1 – paikka 1 pelaa – Yhteydessä");
}

TEST(OnlineWindow, the_status_line_tells_the_seats_the_connection_and_a_mismatch) {
    using Seat = RoomStatus::Seat;
    const RoomStatus three{{Seat::playing, Seat::waiting, Seat::away}, 1, true, true};
    RoomStatus lost = three;
    lost.connected = false;
    RoomStatus replaying = three;
    replaying.live = false;
    const struct {
        RoomStatus status;
        int seat;
        std::string trouble, line;
    } cases[] = {
        {three, 2, "",
         "Pelaat paikalla 2 – paikka 1 pelaa, paikka 2 odottaa vuoroaan, paikka 3 poissa – "
         "Yhteydessä"},
        {lost, 0, "",
         "Katsot peliä – paikka 1 pelaa, paikka 2 odottaa vuoroaan, paikka 3 poissa – "
         "Yhteys välittäjään katkesi, yhdistetään uudelleen"},
        {replaying, 0, "EROTUS: x",
         "Katsot peliä – paikka 1 pelaa, paikka 2 odottaa vuoroaan, paikka 3 poissa – "
         "Luetaan peliä alusta – EROTUS: x"},
    };
    for (const auto& c : cases) EXPECT_EQ(room_status_line(c.status, c.seat, c.trouble), c.line);
}

}  // namespace
}  // namespace kuoppala
