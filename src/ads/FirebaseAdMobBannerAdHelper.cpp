#include "ads/FirebaseAdMobBannerAdHelper.h"

#include "app/GameLog.h"
#include "dispatch/DispatchQueue.h"
#include "dispatch/ThreadCall.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaBridge.h"
#include "platform/dimension.h"

#include <atomic>
#include <memory>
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

// Set once, on the main thread, by shutdown. The worker reads it before each Java call and
// before it hands a box over; the main thread reads it before it delivers one.
std::atomic<bool> shutDown = false;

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
        queue->async([work = std::move(work)] {
            // Queued work left when shutdown began is dropped: the worker is on its way out.
            if (!shutDown) {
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
    post("getBoundingBox", [id, callback = std::move(callback)] {
        std::vector<float> pixels =
            JavaBridge::callStatic<std::vector<float>>(kJavaClass, "getBoundingBox", id);
        if (shutDown) {
            return; // the director may be going: nothing more is handed to the main thread
        }
        // The conversion reads the view, so it waits for the main thread too. ThreadCall owns
        // itself; a failed allocation drops the box.
        new (std::nothrow) ThreadCall([pixels = std::move(pixels), callback] {
            if (!shutDown) {
                callback(toSceneBox(pixels));
            }
        });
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

void FirebaseAdMobBannerAdHelper::shutdown() {
    if (shutDown.exchange(true)) {
        return;
    }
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

bool FirebaseAdMobBannerAdHelper::isShutDown() {
    return shutDown;
}
