// What the online tests share: a private nats-server with JetStream (config and data in the
// test's own directory, ports in the project's private range), real programs started side by
// side, and a room's links read from the creator's output.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace online_test {

class NatsServer {
public:
    explicit NatsServer(const std::filesystem::path& directory);
    ~NatsServer();
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    void start();  // on the same port and store as before
    void stop();
    std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

private:
    std::filesystem::path directory_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// Three nodes of packaging/nats/cluster-node.conf, named n1-n3, the stream kept on all three.
// The first `started` start at once, the others when start() says; with all three the cluster
// is ready when made (its stream has a leader), otherwise the stream is the test's to make.
class NatsCluster {
public:
    explicit NatsCluster(const std::filesystem::path& directory, int started = 3);
    ~NatsCluster();
    NatsCluster(const NatsCluster&) = delete;
    NatsCluster& operator=(const NatsCluster&) = delete;

    void start(const std::string& node);
    void kill(const std::string& node);  // SIGKILL, as a crash would
    std::string url() const;             // the three client addresses

private:
    std::filesystem::path directory_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> envs_;
    std::map<std::string, pid_t> pids_;
    std::vector<int> ports_;
};

// A TCP relay to a local port, for a client whose network the test breaks: cut() closes every
// link and refuses new ones until mend().
class Relay {
public:
    explicit Relay(int target_port);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
    void cut();
    void mend();

private:
    void run();

    int target_port_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> cut_{false}, stopping_{false};
    std::thread thread_;
};

// A program running in its own directory, its output in files.
class Process {
public:
    Process(const std::string& binary, const std::vector<std::string>& args,
            const std::filesystem::path& directory,
            const std::vector<std::pair<std::string, std::string>>& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits for the end (killed after `timeout_s`); the exit status, 128 + signal when killed.
    int wait(double timeout_s = 90);
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path out_path_, err_path_;
    int status_ = -1;
};

// The two-hole game the online tests play (the settings, the pictures, courses REIKA1 and
// REIKA2 in the course list `list_name`), written into `where`.
void write_two_hole_game(const std::filesystem::path& where, const std::string& list_name);

struct RoomLinks {
    std::string room;
    std::vector<std::string> seats;  // seat 1 first
    std::string spectators;
};

// The links the creator prints, once it has printed them all (empty room when it does not
// within the time).
RoomLinks wait_for_links(const Process& creator, double timeout_s = 20);

// Publishes the start of a one-seat room made by another build of the game ("kuoppa-0.9") to
// the broker at `url`: its room id, or "" when the broker refused it.
std::string publish_room_of_another_build(const std::string& url);

}  // namespace online_test
