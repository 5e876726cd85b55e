#include "ads/FirebaseAdMobBannerAdHelper.h"

#include "app/GameLog.h"
#include "dispatch/DispatchQueue.h"
#include "dispatch/ThreadCall.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"
#include "platform/dimension.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace {

using engine::JavaBridge;
using game::kLogTag;
using Helper = FirebaseAdMobBannerAdHelper;

// The banner queue: empty until the first banner operation, emptied again by shutdown. Only the
// main thread touches the pointer.
std::shared_ptr<DispatchQueue>& bannerQueue() {
    static std::shared_ptr<DispatchQueue> queue;
    return queue;
}

// Set by shutdown and cleared by restart, on the main thread. Each shutdown also starts a new
// generation: work posted in an earlier one is dropped, by the worker before its Java call and
// before it hands a box over, and by the main thread before it delivers one.
std::atomic<bool> shutDown = false;
std::atomic<unsigned> generation = 0;

bool isCurrent(unsigned postedIn) {
    return !shutDown && generation == postedIn;
}

// How many boxes are on their way from the Java side to the main thread: counted when asked
// for, and again when the worker has handed the box over or the request was dropped unrun.
struct BoxesOnTheWay {
    std::mutex mutex;
    std::condition_variable handedOver;
    int count = 0;
};

// Never destroyed: work still queued when the process exits may count down as it goes.
BoxesOnTheWay& boxesOnTheWay() {
    static BoxesOnTheWay* boxes = new BoxesOnTheWay;
    return *boxes;
}

// One box on its way, for as long as it lives; it goes with the posted work at the latest.
struct BoxOnTheWay {
    BoxOnTheWay() {
        std::lock_guard lock(boxesOnTheWay().mutex);
        ++boxesOnTheWay().count;
    }
    ~BoxOnTheWay() {
        BoxesOnTheWay& boxes = boxesOnTheWay();
        {
            std::lock_guard lock(boxes.mutex);
            --boxes.count;
        }
        boxes.handedOver.notify_all();
    }
    BoxOnTheWay(const BoxOnTheWay&) = delete;
    BoxOnTheWay& operator=(const BoxOnTheWay&) = delete;
};

// Posts `work` to the banner queue, which the first post makes. Nothing is posted once the queue
// has been shut down: a banner let go during the exit would otherwise make a new queue, whose
// worker nobody ends.
template <typename F>
void post(const char* operation, F work) {
    if (shutDown) {
        engine::logPrint(engine::LogPriority::Debug, kLogTag,
                         "FirebaseAdMobBannerAdHelper: %s after shutdown, not posted", operation);
        return;
    }
    std::shared_ptr<DispatchQueue>& queue = bannerQueue();
    if (!queue) {
        queue = DispatchQueue::create(1);
    }
    try {
        queue->async([work = std::move(work), postedIn = generation.load()]() mutable {
            // Queued work left when shutdown began is dropped: the worker is on its way out.
            if (isCurrent(postedIn)) {
                work();
            }
        });
    } catch (const std::system_error& error) {
        // The work stays queued; the next post starts a worker again.
        engine::logPrint(engine::LogPriority::Warn, kLogTag,
                         "FirebaseAdMobBannerAdHelper: cannot start the banner worker for %s (%s)",
                         operation, error.what());
    }
}

} // namespace

void FirebaseAdMobBannerAdHelper::setup(int id, const char* adUnitId,
                                        FirebaseAdMobBannerAd::Position position,
                                        FirebaseAdMobBannerAd::Size size) {
    post("setup", [id, adUnitId, position, size] {
        JavaBridge::callStatic(kJavaClass, "setup", id, adUnitId, position, size);
    });
}

void FirebaseAdMobBannerAdHelper::loadRequest(int id) {
    post("loadRequest", [id] { JavaBridge::callStatic(kJavaClass, "loadRequest", id); });
}

void FirebaseAdMobBannerAdHelper::setIsHidden(int id, bool hidden) {
    post("setIsHidden",
         [id, hidden] { JavaBridge::callStatic(kJavaClass, "setIsHidden", id, hidden); });
}

void FirebaseAdMobBannerAdHelper::remove(int id) {
    post("remove", [id] { JavaBridge::callStatic(kJavaClass, "remove", id); });
}

void FirebaseAdMobBannerAdHelper::getBoundingBox(int id, BoundingBoxCallback callback) {
    if (!callback) {
        return;
    }
    auto onTheWay = std::make_shared<BoxOnTheWay>();
    const unsigned postedIn = generation;
    post("getBoundingBox", [id, callback = std::move(callback), onTheWay, postedIn]() mutable {
        std::vector<float> pixels =
            JavaBridge::callStatic<std::vector<float>>(kJavaClass, "getBoundingBox", id);
        if (!isCurrent(postedIn)) {
            return; // the director may be going: nothing more is handed to the main thread
        }
        // The conversion reads the view, so it waits for the main thread too. ThreadCall owns
        // itself; a failed allocation drops the box.
        new (std::nothrow) ThreadCall([pixels = std::move(pixels), callback, postedIn] {
            if (isCurrent(postedIn)) {
                callback(toSceneBox(pixels));
            }
        });
        onTheWay.reset();
    });
}

engine::Rect FirebaseAdMobBannerAdHelper::toSceneBox(const std::vector<float>& pixels) {
    if (pixels.size() < 4) {
        engine::logPrint(engine::LogPriority::Warn, kLogTag,
                         "FirebaseAdMobBannerAdHelper: the banner box came as %zu values, not 4; "
                         "using the zero rectangle",
                         pixels.size());
        return engine::Rect();
    }
    using dimension::NativeRawScreen;
    using dimension::ScenePoint;
    const float x = pixels[0];
    const float y = pixels[1];
    const float width = pixels[2];
    const float height = pixels[3];
    // The Java side measures y downward from the top; the scene measures it upward from the
    // bottom, and the conversion only scales.
    const float screenHeight = dimension::helper::getScreenSize<NativeRawScreen>().height;
    const auto [originX, originY] =
        dimension::trip<NativeRawScreen, ScenePoint>(x, screenHeight - y - height);
    const auto [sceneWidth, sceneHeight] =
        dimension::trip<NativeRawScreen, ScenePoint>(width, height);
    return engine::Rect(originX, originY, sceneWidth, sceneHeight);
}

bool FirebaseAdMobBannerAdHelper::waitForBoxesOnTheWay(std::chrono::milliseconds limit) {
    BoxesOnTheWay& boxes = boxesOnTheWay();
    std::unique_lock lock(boxes.mutex);
    return boxes.handedOver.wait_for(lock, limit, [&] { return boxes.count == 0; });
}

void FirebaseAdMobBannerAdHelper::shutdown() {
    if (shutDown.exchange(true)) {
        return;
    }
    ++generation;
    std::shared_ptr<DispatchQueue> queue = std::move(bannerQueue());
    if (!queue) {
        return;
    }
    // The worker's last task, behind whatever is queued (which now does nothing): it leaves the
    // Java VM here, while the VM is sure to be up, not later in its thread's exit.
    auto leave = std::make_shared<ClosureTask<void (*)()>>(&JavaBridge::detachCurrentThread);
    try {
        queue->syncImpl(leave);
    } catch (const std::system_error& error) {
        // No worker could be started for it, so none is in the VM either.
        engine::logPrint(engine::LogPriority::Warn, kLogTag,
                         "FirebaseAdMobBannerAdHelper: cannot reach the banner worker at shutdown "
                         "(%s)",
                         error.what());
    }
    // Waits for the worker to end; nothing is left in the queue.
    queue.reset();
}

void FirebaseAdMobBannerAdHelper::restart() {
    shutDown = false;
}

bool FirebaseAdMobBannerAdHelper::isShutDown() {
    return shutDown;
}
