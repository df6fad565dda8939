/*
 * Starts nats-server processes, a TCP relay and game programs for a test and reads back what they
 * print. Ports come from reserve_port, which keeps a locked file per port, and child processes
 * from spawn, which sends their output to files. A server counts as up once its port takes a
 * connection, and the destructors end and reap the children still running. The relay works on a
 * thread of its own, steered through atomic flags.
 */
#include "online/online_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/game_e2e_support.h"
#include "online/broker.h"
#include "online/record.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace online_test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Whether a server listens on the port (connect), or the port is free for one (bind).
bool port_answers(int port) {
    // A new socket for each try, as a socket whose connect failed is not to be used again.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

bool port_free(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without this a port whose old connections linger in TIME_WAIT would count as taken.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(port);
    const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// A port of the project's range from `from` on, kept for this test process alone: tests that
// run side by side never share one, also while a server of theirs is stopped for a while.
int reserve_port(int from) {
    static std::vector<int> held;  // the lock files' descriptors, open until the process ends
    for (int port = from; port < 18800; ++port) {
        const fs::path lock =
            fs::temp_directory_path() / ("kuoppala-test-port-" + std::to_string(port) + ".lock");
        // A flock belongs to the open file, so a second open of the same lock file conflicts
        // within this process too, and two calls here do not get the same port.
        const int fd = ::open(lock.c_str(), O_CREAT | O_RDWR, 0600);
        if (fd < 0) continue;
        // The lock comes first, then the bind test. With 18720 locked by another test and 18721 in
        // use by some other program, the call returns 18722; closing the descriptor gives up the
        // lock on 18721 again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && port_free(port)) {
            held.push_back(fd);
            return port;
        }
        ::close(fd);
    }
    throw std::runtime_error("no free port for nats-server");
}

// Forks and runs a program with its own directory, output files and extra environment. The parent
// returns at once, before it is known whether the program could be run: a failure shows later as
// exit status 125 (setup) or 127 (exec), or as a port that does not answer.
pid_t spawn(const std::vector<std::string>& argv_text, const fs::path& directory,
            const fs::path& out, const fs::path& err,
            const std::vector<std::pair<std::string, std::string>>& env) {
    // execvp wants writable, null-terminated strings; argv points into this copy, so the copy must
    // not change once the pointers are taken.
    std::vector<std::string> copy = argv_text;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Done before the files are opened, so relative output paths count from the new directory.
        // The child leaves with _exit, which runs none of the parent's exit handlers and flushes
        // none of its buffered streams a second time.
        if (::chdir(directory.c_str()) != 0) _exit(125);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        const int in = ::open("/dev/null", O_RDONLY);
        // Truncated at each start: a server started again begins its output files anew.
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(125);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

NatsServer::NatsServer(const fs::path& directory) : directory_(directory) {
    fs::create_directories(directory_);
    port_ = reserve_port(18720);
    std::ofstream config(directory_ / "nats.conf");
    config << "listen: 127.0.0.1:" << port_ << "\n"
           << "jetstream { store_dir: \"" << (directory_ / "js").string()
           << "\", max_memory_store: 64MB, max_file_store: 256MB }\n";
    // Closed before start(), so the whole configuration is on file when the server reads it.
    config.close();
    start();
}

NatsServer::~NatsServer() {
    stop();
}

// Does nothing while the server runs. The port and the store stand in the configuration file, so a
// start after stop() finds both again.
void NatsServer::start() {
    if (pid_ > 0) return;
    pid_ = spawn({"nats-server", "-c", (directory_ / "nats.conf").string()}, directory_,
                 directory_ / "nats.out", directory_ / "nats.err", {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Asks every 20 ms for up to ten seconds, as the process exists well before it listens.
    while (!port_answers(port_)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("nats-server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// SIGTERM lets the server shut down in order; waiting for its end means that the port and the
// store are let go before a later start().
void NatsServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// The socket listens before the thread starts, so a client may connect as soon as the constructor
// returns: it waits in the backlog until run() accepts it.
Relay::Relay(int target_port) : target_port_(target_port) {
    port_ = reserve_port(18780);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(port_);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("the relay cannot listen");
    thread_ = std::thread([this] { run(); });
}

// The order matters: run() uses the listener until the join is over. It reads the flag once a
// round, and its poll waits 20 ms at most.
Relay::~Relay() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

// Sets the flag only. The links belong to the relay's thread, which closes them at the start of
// its next round, so they may live on for a moment after this returns.
void Relay::cut() {
    cut_ = true;
}

// Lets new links through; those already closed stay closed, and the client has to connect again.
void Relay::mend() {
    cut_ = false;
}

// One thread: accepts links (closing them at once while cut), and copies bytes both ways.
void Relay::run() {
    std::vector<std::pair<int, int>> links;  // client, server
    auto close_all = [&] {
        for (const auto& [client, server] : links) {
            ::close(client);
            ::close(server);
        }
        links.clear();
    };
    while (!stopping_) {
        if (cut_) close_all();
        // Built afresh each round: the listener at index 0, then link k's client at 2k + 1 and its
        // server at 2k + 2.
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const auto& [client, server] : links) {
            fds.push_back({client, POLLIN, 0});
            fds.push_back({server, POLLIN, 0});
        }
        // The short timeout brings the loop back to the two flags even when no bytes move.
        if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(target_port_);
            // The flag is read again because cut() may have come during the poll. A target that
            // refuses the connection, such as a stopped server, ends the client's link in the same
            // way.
            if (cut_ || ::connect(server, reinterpret_cast<const sockaddr*>(&address),
                                  sizeof address) != 0) {
                ::close(client);
                ::close(server);
            } else {
                // Appended behind the links that fds describes, so the indices below still fit;
                // the new link is first polled in the next round.
                links.emplace_back(client, server);
            }
        }
        bool broken = false;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Undoes the layout of fds: indices 1 and 2 give link 0, 3 and 4 give link 1.
            const auto& [client, server] = links[(i - 1) / 2];
            const int from = fds[i].fd, to = from == client ? server : client;
            char buffer[65536];
            ssize_t got = ::read(from, buffer, sizeof buffer);
            // Zero is the end of the stream and a negative count an error; both end the link.
            if (got <= 0) broken = true;
            // A write may take fewer bytes than offered, so the rest is offered again until
            // nothing is left.
            for (const char* at = buffer; got > 0;) {
                const ssize_t put = ::write(to, at, std::size_t(got));
                if (put <= 0) {
                    broken = true;
                    break;
                }
                at += put;
                got -= put;
            }
        }
        // Left until the loop is over, as clearing the links earlier would take away what the
        // indices refer to.
        if (broken) close_all();  // one client at a time in the tests: a broken link ends all
    }
    close_all();
}

NatsCluster::NatsCluster(const fs::path& directory, int started) : directory_(directory) {
    fs::create_directories(directory);
    std::vector<int> routes, websockets;
    // Each search starts behind the port found last, so the nine ports differ. When all are free,
    // n1 gets 18760 to 18762 and n2 starts from 18763.
    int next = 18760;
    for (int i = 0; i < 3; ++i) {
        ports_.push_back(reserve_port(next));
        routes.push_back(reserve_port(ports_.back() + 1));
        websockets.push_back(reserve_port(routes.back() + 1));
        next = websockets.back() + 1;
    }
    // A second loop, because each node's environment names the route ports of all three nodes.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "n" + std::to_string(i + 1);
        std::vector<std::pair<std::string, std::string>> env = {
            {"KUOPPALA_NODE_NAME", name},
            {"KUOPPALA_NODE_PORT", std::to_string(ports_[i])},
            {"KUOPPALA_ROUTE_PORT", std::to_string(routes[i])},
            {"KUOPPALA_NODE_WS_PORT", std::to_string(websockets[i])},
            {"KUOPPALA_NODE_STORE", (directory / name).string()},
        };
        for (int r = 0; r < 3; ++r)
            env.emplace_back("KUOPPALA_ROUTE_" + std::to_string(r + 1),
                             "nats-route://127.0.0.1:" + std::to_string(routes[r]));
        // Kept so that start() can bring a node back with the same ports and store after kill().
        envs_[name] = env;
        if (i < started) start(name);
    }
    // One deadline for both waits below, the ports and then JetStream.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < started; ++i)
        while (!port_answers(ports_[std::size_t(i)])) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the cluster did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    if (started < 3) return;
    // Ready once JetStream has its leader and keeps the rooms' stream on three nodes.
    for (;;) {
        // A runtime_error here means not ready yet, and the next round tries again with a new
        // Broker.
        try {
            kuoppala::online::Broker broker(url());
            broker.ensure_stream();
            if (!broker.stream_leader().empty()) return;
        } catch (const std::runtime_error&) {
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the cluster's JetStream did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The nodes share one configuration file and differ by environment. Call it for a node that is not
// running, since the stored pid is replaced; it does not wait for the port. An unknown name throws
// std::out_of_range.
void NatsCluster::start(const std::string& node) {
    const fs::path config = fs::path(PROJECT_SOURCE_DIR) / "packaging/nats/cluster-node.conf";
    pids_[node] = spawn({"nats-server", "-c", config.string()}, directory_,
                        directory_ / (node + ".out"), directory_ / (node + ".err"), envs_.at(node));
}

NatsCluster::~NatsCluster() {
    // kill() sets the pid to -1 and erases nothing, so the map can be walked meanwhile.
    for (auto& [name, pid] : pids_) kill(name);
}

// Returns once the process is gone. A second call does nothing; a node that was not started yet
// throws std::out_of_range.
void NatsCluster::kill(const std::string& node) {
    pid_t& pid = pids_.at(node);
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Joined by commas in node order, nodes that are not running included.
std::string NatsCluster::url() const {
    std::string url;
    for (const int port : ports_)
        url += (url.empty() ? "" : ",") + std::string("nats://127.0.0.1:") + std::to_string(port);
    return url;
}

Process::Process(const std::string& binary, const std::vector<std::string>& args,
                 const fs::path& directory,
                 const std::vector<std::pair<std::string, std::string>>& env) {
    // The files stand beside the directory and take its name: "a/seat1" gives "a/seat1.out".
    // Programs running at the same time therefore need directories of different names.
    out_path_ = directory.parent_path() / (directory.filename().string() + ".out");
    err_path_ = directory.parent_path() / (directory.filename().string() + ".err");
    // There from the start, so that the output can be read while the program runs.
    kuoppala::testing::write_file_bytes(out_path_, "");
    kuoppala::testing::write_file_bytes(err_path_, "");
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = spawn(argv, directory, out_path_, err_path_, env);
}

Process::~Process() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Polls until the child ends and reaps it once; later calls return the stored status.
int Process::wait(double timeout_s) {
    if (pid_ <= 0) return status_;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    int wstatus = 0;
    for (;;) {
        if (::waitpid(pid_, &wstatus, WNOHANG) == pid_) break;
        // A program killed here gives 128 + 9 = 137, so a timeout can be told from an ordinary
        // failure.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The pid is reaped and may be given to another process, so the destructor must not signal it.
    pid_ = -1;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return status_;
}

std::string Process::out() const {
    return kuoppala::testing::read_file_text(out_path_);
}
std::string Process::err() const {
    return kuoppala::testing::read_file_text(err_path_);
}

void write_two_hole_game(const fs::path& where, const std::string& list_name) {
    // Made in a scratch directory and copied in.
    e2e::TempDir scratch;
    game_e2e::write_game_files(scratch, 10);
    game_e2e::write_hole_course(scratch, "REIKA1", 120);
    game_e2e::write_hole_course(scratch, "REIKA2", 250);
    e2e::write_file_bytes(scratch / list_name, "REIKA1\r\nREIKA2\r\n");
    fs::create_directories(where);
    // Replaces files of the same names in `where` and leaves others there alone.
    for (const auto& entry : fs::directory_iterator(scratch.path))
        fs::copy_file(entry.path(), where / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

RoomLinks wait_for_links(const Process& creator, double timeout_s) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string out = creator.out();
        // The line break must be there too, or a link still being written would be read cut short.
        // The lines before it are whole by then.
        if (out.find("katsojat: ") != std::string::npos &&
            out.find('\n', out.find("katsojat: ")) != std::string::npos) {
            RoomLinks links;
            std::istringstream lines(out);
            std::string line;
            while (std::getline(lines, line)) {
                const std::size_t seat = line.find("paikka ");
                const std::size_t spectators = line.find("katsojat: ");
                if (line.rfind("Huone ", 0) == 0) links.room = line.substr(6, 32);
                if (spectators != std::string::npos) {
                    links.spectators = line.substr(spectators + 10);
                } else if (seat != std::string::npos && line.find(": ") != std::string::npos) {
                    // Cuts at the first colon followed by a space, which ends the label; the
                    // colons inside a link have no space after them.
                    links.seats.push_back(line.substr(line.find(": ") + 2));
                }
            }
            return links;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

std::string publish_room_of_another_build(const std::string& url) {
    using namespace kuoppala::online;
    Broker broker(url);
    broker.ensure_stream();
    const std::string room = random_room_id();
    const Seed secret = random_seed();
    StartInfo info;
    info.build = "kuoppa-0.9";
    info.clock = game_e2e::clock_start;
    info.seats = 1;
    // The start is signed with the secret half of this same key, so its signature fits the invite
    // key it names.
    info.invite_keys = {key_pair_from_seed(secret).public_key};
    info.files = {{"kuoppa.dat", sha256_hex("10\r\n")}};
    std::uint64_t seq = 0;
    const std::string start = make_record(Kind::start, room, 1, 1, 0, start_fields(info),
                                          key_pair_from_seed(secret).secret_key);
    return broker.publish_log(room, start, 0, seq) == PublishResult::ok ? room : "";
}

}  // namespace online_test
