#pragma once

#include "desktop/AutoPlayer.h"
#include "desktop/BannerBand.h"
#include "desktop/DisplayWait.h"
#include "desktop/Options.h"
#include "desktop/ScriptHost.h"
#include "desktop/ScriptRunner.h"
#include "desktop/WindowHabits.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {
class Application;
class Director;
namespace sdl {
class SdlRenderer;
}
} // namespace engine

namespace desktop {

// Hosts the engine on the Linux desktop, as a phone's engine hosts the game: it brings up the
// services (data directory, language, sound, image codec, view, the Java VM), launches the
// application, then runs frames of exactly 1/60 s until the run ends.
//
// A frame: window events and the play script at the frame boundary, one Director::mainLoop, and
// in a window a present when the director drew (it redraws only the damaged parts of frames that
// differ from the last, and the present shows only those; after expose and resize the whole
// window is drawn and shown). By default the window is drawn in software into its own surface,
// with no GL context; --renderer gl takes SDL's GPU renderer, drawing whole frames. Window frames
// are paced to 60 a second with SDL_Delay; headless runs with an end (--frames or a script) go as
// fast as they can.
//
// A paced run sleeps while nothing moves: when the director says the next frames would do
// nothing (Director::getQuietFrames) and no bot, script or held button needs every boundary, the
// host waits for the first frame with work, an input event or a post from another thread, then
// steps every frame whose time came, each of exactly 1/60 s, before it reads input again. Game
// time therefore advances by the same frames as when every frame ran on time; only the frames
// slept through have no boundary of their own (no frame hook, no input read).
//
// With --autoplay the player bot touches the screen at every frame boundary, after the script;
// a headless run then ends when the bot is done and draws only the frames that are saved, and
// the bot's closing line is the last thing the run prints (on stdout).
//
// Lifecycle as on a phone: a surface-size change for a resized window (at most one a frame, with
// the size the frame boundary ends with, however many resize events came), background when it is
// minimised, foreground when it is restored. Every way the run ends (closing the window, quit,
// the last frame, SIGINT, SIGTERM) goes to the background first, so the game is suspended and
// saved before the process exits.
class DesktopHost : public ScriptHost {
public:
    DesktopHost(Options options, std::vector<ScriptCommand> script);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // The whole run with `app` (not owned; it must outlive the call). Returns the process exit
    // code: 0, or 1 when the program could not start or a screenshot could not be written.
    int run(engine::Application& app);
    // Picture files that `run` starts decoding on worker threads once the application has
    // launched (and chosen its pictures' set), so that the first frame finds them ready
    // (TextureCache::prefetch).
    void prefetchImages(std::vector<std::string> files) { firstImages = std::move(files); }

    const Options& getOptions() const { return options; }
    bool isHeadless() const { return window == nullptr; }
    // The window; owned by the host, null when headless and outside `run`.
    SDL_Window* getWindow() const { return window; }
    // Called at every frame boundary of `run`, before the window's events are polled, so that
    // events it pushes into SDL's queue are handled in that same frame, as a mouse's would be.
    // Frames slept through have no boundary.
    void setFrameHook(std::function<void()> hook) { frameHook = std::move(hook); }

    // The play script's finger, surface and lifecycle; also used for the mouse and window.
    void touchBegin(float x, float y) override;
    void touchMove(float x, float y) override;
    void touchEnd(float x, float y) override;
    bool saveScreenshot(const std::string& file) override;
    void resizeSurface(int width, int height) override;
    void enterBackground() override;
    void enterForeground() override;
    void quit() override;

private:
    bool start(engine::Application& app);
    bool startVideo();
    bool openWindow();
    bool openHeadless();
    void startJava();
    void startAudio();
    void runFrames();
    void runFrame();
    bool frameLimitReached() const;
    // Whether the loop may sleep through quiet frames: no bot, script or held button drives it.
    bool maySleep() const;
    // Paces the loop: until the next frame is due, or through the frames the director says are
    // quiet, stepping them when it wakes.
    void waitForNextFrame();
    // Sleeps until `wakeAt` (performance-counter ticks), an input event or a post from another
    // thread.
    void sleepUntil(std::uint64_t wakeAt);
    // The scheduler's posts wake the loop while it runs.
    void startWaking();
    void stopWaking();
    void finish();

    void pollEvents();
    void handleEvent(const SDL_Event& event);
    // Window coordinates to surface pixels (they differ on high-density screens).
    float toPixelsX(float windowX) const;
    float toPixelsY(float windowY) const;
    void sendTouch(int phase, std::intptr_t id, float x, float y);
    // The surface now measures width x height pixels: tells the app and the Java side.
    void surfaceSizeChanged(int width, int height);
    // Reports the size changes of this frame boundary (window events, script lines) as one, with
    // the last size.
    void applyPendingSurfaceSize();
    void presentIfDrawn();

    Options options;
    ScriptRunner script;
    std::unique_ptr<AutoPlayer> autoPlayer; // set with --autoplay
    BannerBand bannerBand;
    std::function<void()> frameHook;
    std::vector<std::string> firstImages;
    // Headless with the bot: the director gets the renderer only for a frame that is saved.
    bool drawOnDemand = false;
    engine::Application* app = nullptr;   // not owned
    engine::Director* director = nullptr; // the process's director; not owned
    SDL_Window* window = nullptr;         // owned; null when headless
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
    bool videoAcquired = false;
    bool launched = false;

    int surfaceWidth = 720;
    int surfaceHeight = 1280;
    // A size change waits for the end of the frame boundary; headless, with the size asked for.
    bool surfaceSizePending = false;
    int pendingWidth = 0;
    int pendingHeight = 0;
    float dpi = 0; // 0 when the screen does not say
    bool inBackground = false;
    bool minimised = false;
    bool quitRequested = false;
    bool mouseDown = false;
    // The hand over what can be touched; made with the window, freed before it goes.
    std::unique_ptr<PointerShape> pointerShape;
    bool forceRedraw = false;
    std::uint64_t presentedFrames = 0;
    std::uint64_t frames = 0;
    std::uint64_t boundaries = 0; // frames that read input first
    bool firstFrameShown = false;
    std::uint64_t drawnAtSleep = 0;       // drawn frames when the host last went to sleep
    std::uint64_t framesSleptThrough = 0; // quiet frames stepped after a sleep

    // The frame clock, in performance-counter ticks.
    double ticksPerSecond = 1;
    std::uint64_t frameTicks = 1;
    std::uint64_t deadline = 0; // when the next frame is due
    // The event that ended a sleep, handled at the next frame boundary.
    std::unique_ptr<SDL_Event> wakingEvent;
    // The last sleep ran out with nothing on the display's connection: SDL read it just before,
    // so only what other threads queued since needs taking.
    bool pumpedBySleep = false;
    std::uint32_t wakeEventType = 0;
    // The window's sleep on X11 (SDL's timed wait elsewhere); made while the loop is paced.
    std::unique_ptr<DisplayWait> displayWait;
    std::mutex wakeMutex;
    std::condition_variable wakeCondition;
    bool wakeRequested = false; // guarded by wakeMutex
    int exitCode = 0;
};

} // namespace desktop
