#include "desktop/DesktopHost.h"

#include "ads/FirebaseAdMobBannerAdHelper.h"
#include "app/GameLog.h"
#include "desktop/AdOverlay.h"
#include "desktop/Hint.h"
#include "desktop/InstallLayout.h"
#include "desktop/JavaSide.h"
#include "desktop/KeyShortcuts.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/Scheduler.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/render/FontBackend.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sdl/SdlSubsystem.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "firebase/desktop.h"
#include "game/GameScene.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <utility>

namespace desktop {
namespace {

using game::kLogTag;
constexpr float kFrameSeconds = 1.0f / 60;
// The longest sleep, in frames: SDL's wait is not cut short by a stop signal, so it is seen
// within a quarter of a second. The display wait is (the handler wakes it), and there a still
// table sleeps from one change of the clock to the next.
constexpr unsigned kMaxQuietFrames = 15;
constexpr unsigned kMaxQuietFramesOnDisplayWait = 120;
// Frames drawn without a sleep between them that make a busy spell, after which the heap is
// trimmed: a drag or an animation frees enough to give back, the clock's one label a second does
// not (and a trim, about 2 ms, costs more than several seconds of a still table).
constexpr std::uint64_t kBusySpellFrames = 30;
constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 1280;
constexpr std::uint32_t kVideo = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Touch ids of the three kinds of finger, so that they never take one another's place.
constexpr std::intptr_t kMouseTouchId = -1;
constexpr std::intptr_t kScriptTouchId = -2;

enum TouchPhase { kBegin, kMove, kEnd };

// Set by the handler on whichever thread the signal lands (a worker decoding images, say) and
// read by the main thread: an atomic, which a volatile flag is not between threads. Lock-free, so
// the handler may touch it.
std::atomic<bool> stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int) {
    stopSignal.store(true);
    DisplayWait::wakeFromSignal();
}

void installStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void say(const char* text) {
    std::fprintf(stderr, "klondike: %s\n", text);
}

// 720 x 1280 made smaller, in proportion, until it fits the screen's usable area with room for
// the title bar.
void defaultWindowSize(int& width, int& height) {
    width = kDefaultWidth;
    height = kDefaultHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return;
    }
    const double fit =
        std::min({1.0, usable.w * 0.96 / kDefaultWidth, usable.h * 0.92 / kDefaultHeight});
    width = std::max(1, static_cast<int>(std::lround(kDefaultWidth * fit)));
    height = std::max(1, static_cast<int>(std::lround(kDefaultHeight * fit)));
}

void applyContextAttributes() {
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
}

} // namespace

DesktopHost::DesktopHost(Options options, std::vector<ScriptCommand> commands)
    : options(std::move(options))
    , script(std::move(commands)) {}

DesktopHost::~DesktopHost() {
    // `run` tears everything down; this only covers a run that never started.
    renderer.reset();
    if (window) {
        SDL_DestroyWindow(window);
    }
    if (videoAcquired) {
        engine::sdl::SdlSubsystem::release(kVideo);
    }
}

int DesktopHost::run(engine::Application& application) {
    app = &application;
    if (!start(application)) {
        finish();
        return 1;
    }
    if (options.autoplay) {
        autoPlayer = std::make_unique<AutoPlayer>();
        drawOnDemand = !window;
    }
    runFrames();
    finish();
    return exitCode;
}

bool DesktopHost::start(engine::Application& application) {
    engine::setMainThread();
    // SIGINT and SIGTERM are ours from the start (not SDL's, not the Java VM's): they end the
    // run at the next frame boundary through the background, like a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installStopSignals();

    InstallLayout::useInstalledData();
    if (!options.dataDirectory.empty()) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(options.dataDirectory, error);
        engine::FileUtils::getInstance()->setDataDirectory(error ? options.dataDirectory
                                                                 : absolute.string());
    }
    application.setCurrentLanguage(options.language);
    // Winnable deals only, or any deal again, from now on: the setting keeps it for later runs.
    storeWinnableChoice(options);

    engine::ImageCodec::install(std::make_unique<engine::sdl::SdlImageCodec>());
    engine::FontBackend::install(engine::sdl::SdlFontBackend::create());

    // The surface attributes come before any surface exists.
    application.initGLContextAttrs();
    if (!startVideo()) {
        return false;
    }

    director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("klondike");
    view->setFrameSize(static_cast<float>(surfaceWidth), static_cast<float>(surfaceHeight));
    if (dpi > 0) {
        view->setDPI(dpi);
    }
    director->setOpenGLView(view);
    director->setRenderer(renderer.get());
    KeyShortcuts::install();

    startJava();
    // Firebase's stand-in serves no ad to a run that wants none.
    firebase::desktop::setNoFill(options.noAds);
    // An earlier run in this process has shut the banner queue down.
    FirebaseAdMobBannerAdHelper::restart();

    if (!application.applicationDidFinishLaunching()) {
        say("the application refused to launch");
        return false;
    }
    // After the launch, which chooses the pictures' set for the view; the first table is made
    // when the banner's box comes back, frames later.
    engine::TextureCache::getInstance()->prefetch(firstImages);
    launched = true;
    return true;
}

bool DesktopHost::startVideo() {
    if (!options.headless) {
        const char* reason = nullptr;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            reason = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        } else if (!(videoAcquired = engine::sdl::SdlSubsystem::acquire(kVideo))) {
            reason = "no display (SDL cannot start its video)";
        } else if (!openWindow()) {
            reason = "no window could be opened";
        }
        if (!reason) {
            return true;
        }
        std::fprintf(stderr, "klondike: %s; running headless\n", reason);
    }
    return openHeadless();
}

bool DesktopHost::openWindow() {
    if (options.width && options.height) {
        surfaceWidth = *options.width;
        surfaceHeight = *options.height;
    } else {
        defaultWindowSize(surfaceWidth, surfaceHeight);
    }
    const bool gpu = options.renderer == WindowRenderer::Gl;
    if (gpu) {
        applyContextAttributes();
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window = SDL_CreateWindow("Klondike", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              surfaceWidth, surfaceHeight, flags);
    if (!window) {
        // Attributes the display cannot meet should not cost the window.
        SDL_GL_ResetAttributes();
        window = SDL_CreateWindow("Klondike", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  surfaceWidth, surfaceHeight, flags);
    }
    if (window) {
        renderer = engine::sdl::SdlRenderer::createForWindow(
            window, gpu ? engine::sdl::SdlRenderer::WindowBackend::Gpu
                        : engine::sdl::SdlRenderer::WindowBackend::Software);
    }
    if (!renderer) {
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        return false;
    }
    dressWindow(window);
    pointerShape = std::make_unique<PointerShape>();
    const engine::Size output = renderer->getOutputSize();
    surfaceWidth = static_cast<int>(output.width);
    surfaceHeight = static_cast<int>(output.height);
    float diagonal = 0;
    float horizontal = 0;
    float vertical = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &diagonal, &horizontal, &vertical) ==
            0 &&
        diagonal > 0) {
        dpi = diagonal;
    }
    return true;
}

bool DesktopHost::openHeadless() {
    surfaceWidth = options.width.value_or(kDefaultWidth);
    surfaceHeight = options.height.value_or(kDefaultHeight);
    renderer = engine::sdl::SdlRenderer::createHeadless(surfaceWidth, surfaceHeight);
    if (!renderer) {
        say("cannot make a drawing surface");
        return false;
    }
    return true;
}

void DesktopHost::startAudio() {
    // After the first frame: opening the device (tens of milliseconds, more where there is none)
    // and decoding the sounds preloaded so far need not hold up the table.
    // SDL_mixer, or silence (the back end says why in one line).
    engine::AudioEngine::setBackend(engine::sdl::SdlAudioBackend::create());
}

void DesktopHost::startJava() {
    // Without a VM the run goes on: EmbeddedJvm has said why, and Java calls take their neutral
    // results.
    if (!JavaSide::start(JavaSide::defaultJarPath())) {
        return;
    }
    JavaSide::setBannerEnabled(!options.noBanner && !options.noAds);
    JavaSide::setWindowSize(surfaceWidth, surfaceHeight);
}

void DesktopHost::runFrames() {
    // A run with an end goes as fast as it can when nobody watches; a window (unless asked to
    // step as fast as it draws), or a headless run that lasts until it is stopped, keeps to 60
    // frames a second and sleeps while nothing moves.
    // A script that holds no command (empty, or only comments) still ends a headless run, at once.
    const bool hasScript = !options.scriptPath.empty() || !script.isEmpty();
    const bool paced = window ? options.realTime : !options.frames && !hasScript && !autoPlayer;
    const bool endsWithScript = !window && !options.frames && hasScript;
    const bool endsWithBot = !window && autoPlayer;
    if (drawOnDemand) {
        director->setRenderer(nullptr);
    }
    if (paced) {
        startWaking();
    }
    ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    frameTicks = static_cast<Uint64>(ticksPerSecond * kFrameSeconds);
    deadline = SDL_GetPerformanceCounter() + frameTicks;

    while (!quitRequested) {
        if (stopSignal.load()) {
            quit();
            break;
        }
        ++boundaries;
        if (frameHook) {
            frameHook();
        }
        pollEvents();
        if (quitRequested) {
            break;
        }
        script.atFrameBoundary(*this);
        if (autoPlayer) {
            autoPlayer->atFrameBoundary();
        }
        applyPendingSurfaceSize();
        if (quitRequested) {
            break;
        }
        if (endsWithBot ? autoPlayer->isFinished() && (script.isEmpty() || script.isFinished())
                        : endsWithScript && script.isFinished()) {
            break;
        }
        bannerBand.atFrameBoundary(!paced);
        runFrame();
        if (frameLimitReached()) {
            break;
        }
        if (paced) {
            waitForNextFrame();
            if (frameLimitReached()) {
                break;
            }
        }
    }
    stopWaking();
}

void DesktopHost::runFrame() {
    director->mainLoop(kFrameSeconds);
    // A shown ad covers the window, whichever scene the frame left running; in a window the
    // change is shown with this frame, as the loop may sleep until the ad is closed.
    if (AdOverlay::update() && window) {
        forceRedraw = true;
    }
    presentIfDrawn();
    ++frames;
    // The sound device opens once the first frame is shown; a headless run that draws no frame
    // opens it after its first frame all the same.
    const bool drawn = director->getDrawnFrames() > 0;
    if (!firstFrameShown && (drawn || !window)) {
        firstFrameShown = true;
        if (drawn) {
            // On the monotonic clock, so that a measurement can set it against when it started us.
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
            engine::logPrint(engine::LogPriority::Debug, kLogTag,
                             "DesktopHost: first frame shown at %.6f s", seconds);
        }
        startAudio();
    }
}

bool DesktopHost::frameLimitReached() const {
    return options.frames && frames >= *options.frames;
}

bool DesktopHost::maySleep() const {
    // The bot and a play script act at every frame boundary, and a held button may move.
    return !autoPlayer && (script.isEmpty() || script.isFinished()) && !mouseDown && !forceRedraw;
}

void DesktopHost::waitForNextFrame() {
    const unsigned limit = displayWait ? kMaxQuietFramesOnDisplayWait : kMaxQuietFrames;
    const unsigned quiet = maySleep() ? director->getQuietFrames(kFrameSeconds, limit) : 0;
    if (quiet > 0) {
        if (director->getDrawnFrames() >= drawnAtSleep + kBusySpellFrames) {
            // Drawing leaves freed blocks in the heap, kept for reuse while frames follow one
            // another; before a sleep after a busy spell they go back to the system.
            malloc_trim(0);
        }
        drawnAtSleep = director->getDrawnFrames();
        // Asleep until the first frame with work is due, or input (or work from another thread)
        // arrives. The frames whose time came meanwhile then run one after the other: each is a
        // whole 1/60 s, so timers fire at the same game times as when every frame ran on time.
        sleepUntil(deadline + quiet * frameTicks);
        const Uint64 now = SDL_GetPerformanceCounter();
        for (unsigned i = 0; i < quiet && deadline <= now && !frameLimitReached(); ++i) {
            runFrame();
            ++framesSleptThrough;
            deadline += frameTicks;
        }
        if (frameLimitReached()) {
            return;
        }
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now < deadline) {
        SDL_Delay(static_cast<Uint32>((deadline - now) * 1000 / ticksPerSecond));
        deadline += frameTicks;
    } else {
        // Behind (a slow frame, a stopped process): start counting again from now rather than
        // rushing frames to catch up.
        deadline = now + frameTicks;
    }
}

void DesktopHost::startWaking() {
    if (window) {
        displayWait = std::make_unique<DisplayWait>(window);
        if (!displayWait->isAvailable()) {
            displayWait.reset();
        }
    }
    if (displayWait) {
        DisplayWait* wait = displayWait.get();
        director->getScheduler()->setPostListener([wait] { wait->wake(); });
        return;
    }
    if (window) {
        // Any type the event handler ignores will do when none is left to register.
        wakeEventType = SDL_RegisterEvents(1);
        if (wakeEventType == static_cast<Uint32>(-1)) {
            wakeEventType = SDL_USEREVENT;
        }
    }
    // SDL's queue is thread-safe; headless there is no queue, so a condition variable stands in.
    const Uint32 eventType = wakeEventType;
    const bool windowed = window != nullptr;
    director->getScheduler()->setPostListener([this, eventType, windowed] {
        if (windowed) {
            SDL_Event event{};
            event.type = eventType;
            SDL_PushEvent(&event);
            return;
        }
        {
            std::lock_guard lock(wakeMutex);
            wakeRequested = true;
        }
        wakeCondition.notify_one();
    });
}

void DesktopHost::stopWaking() {
    if (director) {
        director->getScheduler()->setPostListener(nullptr);
    }
    displayWait.reset();
}

void DesktopHost::sleepUntil(Uint64 wakeAt) {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (now >= wakeAt) {
        return;
    }
    const double seconds = static_cast<double>(wakeAt - now) / ticksPerSecond;
    // Rounded up: waking a hair early would find the frame not yet due.
    const int ms = static_cast<int>(std::ceil(seconds * 1000));
    if (displayWait) {
        pumpedBySleep = displayWait->wait(ms) != DisplayWait::Outcome::DisplayData;
        return;
    }
    if (window) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, ms) == 1) {
            // Handled at the next frame boundary, after the frames it did not belong to.
            wakingEvent = std::make_unique<SDL_Event>(event);
        } else {
            pumpedBySleep = true;
        }
        return;
    }
    std::unique_lock lock(wakeMutex);
    wakeCondition.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return wakeRequested; });
    wakeRequested = false;
}

void DesktopHost::finish() {
    if (director) {
        engine::logPrint(engine::LogPriority::Debug, kLogTag,
                         "DesktopHost: %llu frames run, %llu drawn, %llu slept through",
                         (unsigned long long)frames, (unsigned long long)director->getDrawnFrames(),
                         (unsigned long long)framesSleptThrough);
    }
    for (const std::string& failure : script.getFailures()) {
        say(failure.c_str());
        exitCode = 1;
    }
    if (director && !options.screenshotPath.empty() && !saveScreenshot(options.screenshotPath)) {
        exitCode = 1;
    }
    if (launched) {
        enterBackground();
    }
    // The game flushes its own writes; this catches a value left unflushed.
    engine::UserDefault::getInstance()->flush();
    // Read while the table is still there; printed once everything else has had its say.
    const std::string autoplayLine = autoPlayer && launched ? autoPlayer->resultLine() : "";

    // Before the director goes: the banner worker must not hand it a box, nor be inside the
    // Java VM while the process exits.
    FirebaseAdMobBannerAdHelper::shutdown();
    engine::Director::destroyInstance();
    director = nullptr;
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    engine::AudioEngine::end();
    renderer.reset();
    pointerShape.reset();
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoAcquired) {
        engine::sdl::SdlSubsystem::release(kVideo);
        videoAcquired = false;
    }
    engine::FontBackend::install(nullptr);
    engine::ImageCodec::install(nullptr);
    if (!autoplayLine.empty()) {
        std::fflush(stderr);
        std::printf("%s\n", autoplayLine.c_str());
        std::fflush(stdout);
    }
}

void DesktopHost::pollEvents() {
    if (!window) {
        return;
    }
    if (wakingEvent) {
        const SDL_Event event = *wakingEvent;
        wakingEvent.reset();
        handleEvent(event);
    }
    SDL_Event event;
    if (std::exchange(pumpedBySleep, false)) {
        // Reading the display again would find nothing: its connection stayed silent all along.
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            handleEvent(event);
        }
        return;
    }
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
}

void DesktopHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A drag sends a stream of these; the frame reports the size it ends with.
            surfaceSizePending = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!inBackground) {
                enterBackground();
                minimised = true;
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Only a window that went away by being minimised comes back by being restored.
            if (minimised) {
                minimised = false;
                enterForeground();
            }
            forceRedraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            forceRedraw = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            const float x = toPixelsX(static_cast<float>(event.button.x));
            const float y = toPixelsY(static_cast<float>(event.button.y));
            // The first click of a double-click on a card made the move; its release is
            // dropped with it, as mouseDown stays false.
            if (isRepeatClickOnCard(event.button.clicks, scenePointAt(x, y))) {
                break;
            }
            mouseDown = true;
            sendTouch(kBegin, kMouseTouchId, x, y);
        }
        break;
    case SDL_MOUSEMOTION:
        // A held card goes with the pointer, so its shape stays until the pointer moves after
        // the release: a drag does not look up what lies under it sixty times a second.
        if (pointerShape && !mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
            pointerShape->update(scenePointAt(toPixelsX(static_cast<float>(event.motion.x)),
                                              toPixelsY(static_cast<float>(event.motion.y))));
        }
        if (mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
            sendTouch(kMove, kMouseTouchId, toPixelsX(static_cast<float>(event.motion.x)),
                      toPixelsY(static_cast<float>(event.motion.y)));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown &&
            event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown = false;
            sendTouch(kEnd, kMouseTouchId, toPixelsX(static_cast<float>(event.button.x)),
                      toPixelsY(static_cast<float>(event.button.y)));
        }
        break;
    case SDL_MOUSEWHEEL:
        // The wheel scrolls what lies under the pointer, as the system's setting turns it (the
        // amounts come already flipped for "natural" scrolling).
        if (event.wheel.which != SDL_TOUCH_MOUSEID) {
            if (engine::GLView* view = director ? director->getOpenGLView() : nullptr) {
                view->handleMouseScroll(toPixelsX(static_cast<float>(event.wheel.mouseX)),
                                        toPixelsY(static_cast<float>(event.wheel.mouseY)),
                                        event.wheel.preciseX, event.wheel.preciseY);
            }
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key's repeats are no new presses.
        if (event.key.repeat == 0) {
            // H: the solver's next move.
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_h) {
                if (GameScene* table = GameScene::running()) {
                    showHint(*table);
                }
            }
            if (engine::GLView* view = director ? director->getOpenGLView() : nullptr) {
                view->handleKey(KeyShortcuts::fromSdlKey(event.key.keysym.sym),
                                event.type == SDL_KEYDOWN,
                                KeyShortcuts::fromSdlModifiers(event.key.keysym.mod));
            }
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        if (event.tfinger.touchId != SDL_MOUSE_TOUCHID) {
            // Finger positions come as fractions of the window.
            const int phase = event.type == SDL_FINGERDOWN ? kBegin
                              : event.type == SDL_FINGERUP ? kEnd
                                                           : kMove;
            sendTouch(phase, static_cast<std::intptr_t>(event.tfinger.fingerId),
                      event.tfinger.x * static_cast<float>(surfaceWidth),
                      event.tfinger.y * static_cast<float>(surfaceHeight));
        }
        break;
    default:
        break;
    }
}

float DesktopHost::toPixelsX(float windowX) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    return windowWidth > 0 ? windowX * static_cast<float>(surfaceWidth) / windowWidth : windowX;
}

float DesktopHost::toPixelsY(float windowY) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    return windowHeight > 0 ? windowY * static_cast<float>(surfaceHeight) / windowHeight : windowY;
}

void DesktopHost::sendTouch(int phase, std::intptr_t id, float x, float y) {
    engine::GLView* view = director ? director->getOpenGLView() : nullptr;
    // No touch reaches an app in the background, as on a phone.
    if (!view || inBackground) {
        return;
    }
    switch (phase) {
    case kBegin:
        view->handleTouchesBegin(1, &id, &x, &y);
        break;
    case kMove:
        view->handleTouchesMove(1, &id, &x, &y);
        break;
    default:
        view->handleTouchesEnd(1, &id, &x, &y);
        break;
    }
}

void DesktopHost::surfaceSizeChanged(int width, int height) {
    if (width <= 0 || height <= 0 || (width == surfaceWidth && height == surfaceHeight)) {
        return;
    }
    surfaceWidth = width;
    surfaceHeight = height;
    JavaSide::setWindowSize(width, height);
    app->changeSurfaceSize(width, height);
    // The application may have made a new view; it gets the screen's density too.
    if (engine::GLView* view = director->getOpenGLView(); view && dpi > 0) {
        view->setDPI(dpi);
    }
    forceRedraw = true;
}

void DesktopHost::presentIfDrawn() {
    if (!window) {
        return;
    }
    if (forceRedraw) {
        forceRedraw = false;
        // The frame may have drawn already; a second picture of the same state adds nothing,
        // unless it redrew only its damage: an exposed or new surface needs all of it shown.
        if (director->getDrawnFrames() == presentedFrames || !renderer->getFrameDamage().empty()) {
            director->drawScene();
        }
    }
    if (director->getDrawnFrames() != presentedFrames) {
        presentedFrames = director->getDrawnFrames();
        renderer->present();
    }
}

void DesktopHost::touchBegin(float x, float y) {
    sendTouch(kBegin, kScriptTouchId, x, y);
}

void DesktopHost::touchMove(float x, float y) {
    sendTouch(kMove, kScriptTouchId, x, y);
}

void DesktopHost::touchEnd(float x, float y) {
    sendTouch(kEnd, kScriptTouchId, x, y);
}

bool DesktopHost::saveScreenshot(const std::string& file) {
    // The picture as it stands, which is the last frame's: nothing changes between frames.
    director->setRenderer(renderer.get());
    director->drawScene();
    if (drawOnDemand) {
        director->setRenderer(nullptr);
    }
    const engine::Image image = renderer->readPixels();
    engine::ImageCodec* codec = engine::ImageCodec::get();
    if (image.empty() || !codec || !codec->savePng(image, file)) {
        std::fprintf(stderr, "klondike: cannot write the screenshot \"%s\"\n", file.c_str());
        return false;
    }
    return true;
}

void DesktopHost::resizeSurface(int width, int height) {
    if (window) {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        // Surface pixels to window coordinates (they differ on high-density screens).
        const double ratioX = surfaceWidth > 0 ? double(windowWidth) / surfaceWidth : 1;
        const double ratioY = surfaceHeight > 0 ? double(windowHeight) / surfaceHeight : 1;
        SDL_SetWindowSize(window, std::max(1, static_cast<int>(std::lround(width * ratioX))),
                          std::max(1, static_cast<int>(std::lround(height * ratioY))));
        // The window manager may take its time or refuse; its resize event then brings the size
        // it settled on.
        surfaceSizePending = true;
        return;
    }
    pendingWidth = width;
    pendingHeight = height;
    surfaceSizePending = true;
}

void DesktopHost::applyPendingSurfaceSize() {
    if (!surfaceSizePending) {
        return;
    }
    surfaceSizePending = false;
    if (window) {
        const engine::Size output = renderer->getOutputSize();
        surfaceSizeChanged(static_cast<int>(output.width), static_cast<int>(output.height));
        return;
    }
    if (pendingWidth == surfaceWidth && pendingHeight == surfaceHeight) {
        return;
    }
    auto resized = engine::sdl::SdlRenderer::createHeadless(pendingWidth, pendingHeight);
    if (!resized) {
        say("cannot make a drawing surface of the new size; the old one stays");
        return;
    }
    // The new surface first, then the old one goes (its textures move over as they are drawn).
    director->setRenderer(drawOnDemand ? nullptr : resized.get());
    renderer = std::move(resized);
    surfaceSizeChanged(pendingWidth, pendingHeight);
}

void DesktopHost::enterBackground() {
    if (inBackground) {
        return;
    }
    inBackground = true;
    if (mouseDown) {
        // The finger cannot stay on a screen that went away.
        mouseDown = false;
        if (engine::GLView* view = director->getOpenGLView()) {
            std::intptr_t id = kMouseTouchId;
            float x = 0;
            float y = 0;
            view->handleTouchesCancel(1, &id, &x, &y);
        }
    }
    app->enterBackground();
}

void DesktopHost::enterForeground() {
    if (!inBackground) {
        return;
    }
    inBackground = false;
    minimised = false;
    app->enterForeground();
    forceRedraw = true;
}

void DesktopHost::quit() {
    // Suspended first, exactly as when a phone closes the app.
    enterBackground();
    quitRequested = true;
}

} // namespace desktop
