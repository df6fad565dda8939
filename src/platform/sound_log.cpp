// The sound log: one line per queued tone or bell, written as it happens so that a run that
// ends abruptly still leaves every sound made before.
#include "platform/sound_log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kuoppala {

SoundLog open_sound_log(const std::string& path) {
    SoundLog log;
    if (path.empty()) return log;
    log.file.reset(std::fopen(path.c_str(), "w"));
    if (log.file == nullptr) {
        std::fprintf(stderr, "KUOPPALA_SOUND_LOG: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return log;
    }
    std::setvbuf(log.file.get(), nullptr, _IOLBF, 0);
    return log;
}

void log_tone(SoundLog& log, double start_s, int frequency_hz, double duration_s) {
    if (log.file == nullptr) return;
    std::fprintf(log.file.get(), "%.4f %d %.4f\n", start_s, frequency_hz, duration_s);
}

void log_bell(SoundLog& log, double start_s) {
    if (log.file == nullptr) return;
    std::fprintf(log.file.get(), "%.4f bell\n", start_s);
}

void close_sound_log(SoundLog& log) {
    log.file.reset();
}

}  // namespace kuoppala
