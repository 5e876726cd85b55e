#pragma once

struct SDL_Window;

namespace desktop {

// The host's sleep in a window on X11, for less than SDL's timed wait costs. SDL_WaitEventTimeout
// reads the display's connection over and over around its poll (a dozen failed reads a wake-up)
// and pumps every event source when it times out; a still table wakes ten times a second for
// the game's timer, and there those reads were most of the cost. This waits in one poll on the
// display's connection and on a wake-up counter of its own that other threads bump (SDL's queue
// is not watched: a thread's post comes through `wake`).
//
// Unavailable (and then the host keeps SDL's wait) where SDL does not run on X11.
class DisplayWait {
public:
    // For `window` (not owned; it must outlive this object).
    explicit DisplayWait(SDL_Window* window);
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    bool isAvailable() const { return display != nullptr && wakeFd >= 0; }

    enum class Outcome {
        TimedOut,    // nothing came: the connection stayed silent, nobody called `wake`
        DisplayData, // the display has something to read (or queued already): pump SDL's events
        Woken,       // only `wake` was called
    };
    // Sleeps up to `milliseconds`, until the display's connection has data, or `wake` is
    // called. Returns at once when events already wait in SDL's or Xlib's queue. Main thread.
    Outcome wait(int milliseconds);
    // Ends the current or the next `wait`; from any thread.
    void wake();
    // The same for the live waiter, if any, from a signal handler (a stop need not wait for the
    // end of a long sleep, whichever thread the signal lands on).
    static void wakeFromSignal();

private:
    void* display = nullptr;          // Xlib's Display; SDL's, not owned
    int displayFd = -1;               // SDL's connection, not owned
    int wakeFd = -1;                  // owned eventfd
    unsigned long flushedRequest = 0; // Xlib's next request number at the last flush
};

} // namespace desktop
