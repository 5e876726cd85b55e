// The host's sleep on the X display's connection and a wake-up counter.
#include "desktop/DisplayWait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if KLONDIKE_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace desktop {
namespace {

// The live waiter's counter, for signal handlers: an int they may read without a lock.
std::atomic<int> signalWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

DisplayWait::DisplayWait(SDL_Window* window) {
#if KLONDIKE_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display) {
        return;
    }
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        return;
    }
    display = info.info.x11.display;
    displayFd = ConnectionNumber(info.info.x11.display);
    signalWakeFd.store(wakeFd);
#else
    (void)window;
#endif
}

DisplayWait::~DisplayWait() {
    if (wakeFd >= 0) {
        int expected = wakeFd;
        signalWakeFd.compare_exchange_strong(expected, -1);
        close(wakeFd);
    }
}

DisplayWait::Outcome DisplayWait::wait(int milliseconds) {
#if KLONDIKE_HAVE_X11
    if (!isAvailable()) {
        return Outcome::DisplayData;
    }
    Display* x = static_cast<Display*>(display);
    // Events SDL took already, or Xlib read off the connection during a reply (the present's
    // sync), would not make the connection readable again.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        return Outcome::DisplayData;
    }
    // Flushing reads the connection too; only requests made since the last flush need it.
    if (NextRequest(x) != flushedRequest) {
        XFlush(x);
        flushedRequest = NextRequest(x);
    }
    // Takes what xcb read along with a reply into Xlib's queue (one read of the connection).
    if (XEventsQueued(x, QueuedAlready) > 0) {
        return Outcome::DisplayData;
    }
    pollfd fds[2] = {{displayFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, milliseconds < 0 ? 0 : milliseconds);
    if (ready < 0) {
        // A signal (a stop) or a failure: the caller reads the display and looks again.
        return Outcome::DisplayData;
    }
    if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        while (read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    if (fds[0].revents != 0) {
        return Outcome::DisplayData;
    }
    return ready == 0 ? Outcome::TimedOut : Outcome::Woken;
#else
    (void)milliseconds;
    return Outcome::DisplayData;
#endif
}

void DisplayWait::wake() {
    if (wakeFd < 0) {
        return;
    }
    const std::uint64_t one = 1;
    // A full counter means a wake-up is pending already.
    while (write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void DisplayWait::wakeFromSignal() {
    const int fd = signalWakeFd.load();
    if (fd >= 0) {
        const std::uint64_t one = 1;
        // write is async-signal-safe; errno is the interrupted code's.
        const int saved = errno;
        (void)!write(fd, &one, sizeof one);
        errno = saved;
    }
}

} // namespace desktop
