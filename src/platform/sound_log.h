// The sound log of KUOPPALA_SOUND_LOG: one line per sound, "START_SECONDS FREQUENCY_HZ
// DURATION_SECONDS" (rests have frequency 0), "START_SECONDS bell" for the bell.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace kuoppala {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns its file (closed with the log at the latest); moved, never copied.
struct SoundLog {
    std::unique_ptr<std::FILE, FileCloser> file;
};

SoundLog open_sound_log(const std::string& path);  // no file for an empty path
void log_tone(SoundLog& log, double start_s, int frequency_hz, double duration_s);
void log_bell(SoundLog& log, double start_s);
void close_sound_log(SoundLog& log);

}  // namespace kuoppala
