// A probe that bench/process_bench.sh loads into kuoppa or vallimo with LD_PRELOAD: it passes
// every SDL_UpdateTexture, SDL_RenderPresent, SDL_UpdateWindowSurface and
// SDL_UpdateWindowSurfaceRects on to SDL and writes one line per present to the file named by
// KUOPPALA_PRESENT_LOG:
//   END_NS UPLOAD_NS
// END_NS: when the present returned (CLOCK_REALTIME, nanoseconds, the clock of `date +%s%N`);
// UPLOAD_NS: SDL's part of the present: with a renderer, from the first texture upload of that
// frame to the end of the present (0 when the frame needed no upload); drawn into the window's
// surface, how long SDL took to send the surface (or its changed rows) to the window system.
// The programs themselves are not changed.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::FILE* log_file() {
    static std::FILE* file = [] {
        const char* path = std::getenv("KUOPPALA_PRESENT_LOG");
        return path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

long long upload_start_ns = 0;

template <typename Function>
Function next_definition(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "present probe: no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

extern "C" {

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Window;

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    using Update = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
    static const Update update = next_definition<Update>("SDL_UpdateTexture");
    if (upload_start_ns == 0) upload_start_ns = now_ns();
    return update(texture, rect, pixels, pitch);
}

}  // extern "C"

namespace {

void log_present(long long end, long long upload_ns) {
    if (std::FILE* file = log_file()) {
        std::fprintf(file, "%lld %lld\n", end, upload_ns);
        std::fflush(file);
    }
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static const Present present = next_definition<Present>("SDL_RenderPresent");
    present(renderer);
    const long long end = now_ns();
    log_present(end, upload_start_ns ? end - upload_start_ns : 0);
    upload_start_ns = 0;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    using Update = int (*)(SDL_Window*);
    static const Update update = next_definition<Update>("SDL_UpdateWindowSurface");
    const long long start = now_ns();
    const int result = update(window);
    const long long end = now_ns();
    log_present(end, end - start);
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
    static const Update update = next_definition<Update>("SDL_UpdateWindowSurfaceRects");
    const long long start = now_ns();
    const int result = update(window, rects, count);
    const long long end = now_ns();
    log_present(end, end - start);
    return result;
}

}  // extern "C"
