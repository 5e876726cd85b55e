#pragma once
// What the banner tests share: a 1080 x 1920 pixel screen laid out for 720 x 1280 (scale 1.5 on
// both axes), and a wait for a banner box that needs no clock: the test blocks until the banner
// worker has handed the box to the main thread, then steps the frames that deliver it.

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/Scheduler.h"
#include "engine/base/Geometry.h"
#include "engine/base/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ads_test {

inline void useBannerTestScreen() {
    engine::GLView* view = engine::GLView::create("banner");
    view->setFrameSize(1080, 1920);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director::getInstance()->setOpenGLView(view);
}

inline void frame() {
    engine::Director::getInstance()->mainLoop(1.0f / 60);
}

// The answers a bounding-box callback received, and where.
struct BoxAnswers {
    int calls = 0;
    engine::Rect box{-1, -1, -1, -1};
    bool onMainThread = false;

    std::function<void(const engine::Rect&)> callback() {
        return [this](const engine::Rect& rect) {
            ++calls;
            box = rect;
            onMainThread = engine::isMainThread();
        };
    }
};

// Counts what other threads post to the main thread from its construction on.
class MainThreadPosts {
public:
    MainThreadPosts() {
        engine::Director::getInstance()->getScheduler()->setPostListener([this] {
            {
                std::lock_guard lock(mutex);
                ++posts;
            }
            arrived.notify_all();
        });
    }
    ~MainThreadPosts() {
        engine::Director::getInstance()->getScheduler()->setPostListener(nullptr);
    }
    MainThreadPosts(const MainThreadPosts&) = delete;
    MainThreadPosts& operator=(const MainThreadPosts&) = delete;

    // Blocks until `count` posts have come. The limit only keeps a broken build from hanging the
    // run: a worker answers a banner call at once.
    bool waitFor(int count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30), [&] { return posts >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    int posts = 0;
};

// After a box was asked for while `posts` watched: waits for the worker's hand-over, then steps
// frames until the callback has run (the first frame registers the delivery, the next runs it).
inline void deliverBox(MainThreadPosts& posts, const BoxAnswers& answers, int expectedCalls = 1) {
    ASSERT_TRUE(posts.waitFor(1)) << "the banner worker handed nothing to the main thread";
    for (int i = 0; i < 3 && answers.calls < expectedCalls; ++i) {
        frame();
    }
}

} // namespace ads_test
