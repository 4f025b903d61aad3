// Preloaded into a windowed program (LD_PRELOAD) by the game harness: the first time the
// program presents a frame, the moment its swap returned and the moment the driver finished
// drawing it are written (CLOCK_MONOTONIC, nanoseconds, one decimal per line) to the file named
// by TANGLEHOP_FIRST_PRESENT_FILE. A swap of an off-screen surface does not wait for the frame,
// so the probe waits (glFinish): a frame the driver has not drawn yet is not on screen. The harness
// reads the clock before it starts the program, so the difference is the cold start to the first
// presented frame, measured the same way for the game and for its floor program, without anything
// in either of them.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::atomic<bool> reported{false};

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Two lines: when the swap returned, and when the frame was drawn.
void Report(long long swappedNs, long long drawnNs) {
    const char* path = std::getenv("TANGLEHOP_FIRST_PRESENT_FILE");
    if (!path) return;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%lld\n%lld\n", swappedNs, drawnNs);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (write(fd, text, static_cast<size_t>(length)) != length) std::perror(path);
    close(fd);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const auto next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next) next(window);
    if (reported.exchange(true)) return;
    const long long swapped = MonotonicNs();
    using Finish = void (*)();
    if (const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"))) finish();
    Report(swapped, MonotonicNs());
}
