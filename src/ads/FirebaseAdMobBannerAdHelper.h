#pragma once

#include "ads/FirebaseAdMobBannerAd.h"
#include "engine/base/Geometry.h"

#include <chrono>
#include <functional>
#include <vector>

// The static bridge to the Java side's banners: every Java call for a banner runs on one
// background queue with a single worker, one at a time in posting order, so a banner's `setup`
// always reaches Java before anything else about it. The banner's bounding box is carried back
// to the main thread with a ThreadCall and handed over there in scene units.
//
// The operations are called on the main thread and return at once after posting. The queue is
// made by the first of them and lives until `shutdown` (without one, until process exit).
class FirebaseAdMobBannerAdHelper {
public:
    FirebaseAdMobBannerAdHelper() = delete;

    static constexpr const char* kJavaClass =
        "quillmoss/firebase/admob/FirebaseAdMobBannerAdHelper";

    // Receives the banner's box in scene units, origin at the lower-left corner.
    using BoundingBoxCallback = std::function<void(const engine::Rect& box)>;

    // `adUnitId` is posted as the pointer: its text must stay valid until the setup has run.
    static void setup(int id, const char* adUnitId, FirebaseAdMobBannerAd::Position position,
                      FirebaseAdMobBannerAd::Size size);
    static void loadRequest(int id);
    static void setIsHidden(int id, bool hidden);
    static void remove(int id);
    // The callback runs on the main thread at a frame after the Java side answered; an empty one
    // posts nothing.
    static void getBoundingBox(int id, BoundingBoxCallback callback);

    // The Java side's answer (x, y, width, height in screen pixels, origin at the top-left
    // corner, y growing downward) as a rectangle in scene units from the lower-left corner. An
    // answer of fewer than four values gives the zero rectangle, so that whoever waits for the
    // box still gets one. Main thread: it reads the view.
    static engine::Rect toSceneBox(const std::vector<float>& pixels);

    // Blocks until every box asked for so far has been handed to the main thread (or dropped),
    // or until `limit` has passed, then false. A host that steps frames as fast as it can waits
    // here before each frame, so that a box lands at the same frame in every run. Main thread.
    static bool waitForBoxesOnTheWay(std::chrono::milliseconds limit);

    // Ends the banner queue, on the main thread, before the director and the Java VM go: calls
    // still queued are dropped unrun, the one running finishes, the worker leaves the Java VM and
    // ends, and a box fetched but not yet delivered is dropped. Returns after all of that. Banner
    // operations after it post nothing (a banner let go during the exit would otherwise start a
    // new worker); a second call does nothing.
    static void shutdown();
    // Lets banner operations post again after a shutdown, to a new queue, for a host that starts
    // again in the same process (tests run one host after another). Work from before the
    // shutdown stays dropped.
    static void restart();
    static bool isShutDown();
};
