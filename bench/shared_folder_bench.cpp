// Changes in a folder that other programs share: a course save and a statistics append, each
// taking the folder's lock, in a quiet folder and while another process saves a course in the
// same folder over and over (so every change waits for the other's).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "course/course_image.h"
#include "files/file_access.h"

namespace kuoppala {
namespace {

// A scratch folder made the current directory for one benchmark, and optionally a neighbour:
// a child process saving another course there until the benchmark ends.
class SharedFolder {
public:
    SharedFolder(benchmark::State& state, bool with_neighbour) {
        previous_ = std::filesystem::current_path();
        directory_ = (std::filesystem::temp_directory_path() / "kuoppala-bench-XXXXXX").string();
        if (!::mkdtemp(directory_.data())) {
            state.SkipWithError("no temporary directory");
            return;
        }
        std::filesystem::current_path(directory_);
        upper_ = std::make_unique<CourseBuffer>();
        lower_ = std::make_unique<CourseBuffer>();
        for (std::size_t i = 0; i < upper_->size(); ++i) (*upper_)[i] = std::uint8_t(i * 7);
        *lower_ = *upper_;
        if (!with_neighbour) return;
        neighbour_ = ::fork();
        if (neighbour_ == 0) {
            for (;;) save_course_files("naapuri", *upper_, *lower_);
        }
    }
    ~SharedFolder() {
        if (neighbour_ > 0) {
            ::kill(neighbour_, SIGKILL);
            ::waitpid(neighbour_, nullptr, 0);
        }
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    const CourseBuffer& upper() const { return *upper_; }
    const CourseBuffer& lower() const { return *lower_; }

private:
    std::filesystem::path previous_;
    std::string directory_;
    std::unique_ptr<CourseBuffer> upper_, lower_;
    pid_t neighbour_ = -1;
};

void course_save_locked(benchmark::State& state) {
    const SharedFolder folder(state, state.range(0) != 0);
    for (auto _ : state) save_course_files("rata", folder.upper(), folder.lower());
}
BENCHMARK(course_save_locked)
    ->ArgName("neighbour_saving")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void statistics_append_locked(benchmark::State& state) {
    const SharedFolder folder(state, state.range(0) != 0);
    const std::string line =
        "01-02-2003 * 10:20:30 * Pelaaja       Reiki\x84:  18  Ly\x94ntej\x84:  54 \r\n";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    for (auto _ : state) append_file("tilasto.dat", bytes);
}
BENCHMARK(statistics_append_locked)
    ->ArgName("neighbour_saving")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kuoppala
