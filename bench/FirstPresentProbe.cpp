// Preloaded into a windowed program (LD_PRELOAD) by the game harness: the first time the
// program presents a frame, the moment is written (CLOCK_MONOTONIC, nanoseconds, decimal) to
// the file named by TANGLEHOP_FIRST_PRESENT_FILE. The harness reads the clock before it starts
// the program, so the difference is the cold start to the first presented frame, measured the
// same way for the game and for its floor program, without anything in either of them.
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

void ReportOnce() {
    if (reported.exchange(true)) return;
    const char* path = std::getenv("TANGLEHOP_FIRST_PRESENT_FILE");
    if (!path) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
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
    ReportOnce();
}
