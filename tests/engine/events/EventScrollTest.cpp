#include "engine/events/EventScroll.h"

#include "engine/events/EventListenerScroll.h"
#include "tests/engine/events/TouchTestFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

using EventScrollTest = TouchTestFixture;

struct Heard {
    std::string who;
    Vec2 location;
    float x = 0;
    float y = 0;
};

class ScrollRecorder {
public:
    // A listener for `node` that records what it hears and, with `take`, stops the turn there.
    EventListenerScroll* listen(Node* node, const std::string& who, bool take = false) {
        auto* listener = EventListenerScroll::create([this, who, take](EventScroll* event) {
            heard.push_back({who, event->getLocation(), event->getScrollX(), event->getScrollY()});
            if (take) {
                event->stopPropagation();
            }
        });
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    std::string order() {
        std::string joined;
        for (const Heard& h : heard) {
            joined += (joined.empty() ? "" : " ") + h.who;
        }
        heard.clear();
        return joined;
    }
    std::vector<Heard> heard;

private:
    static EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }
};

TEST_F(EventScrollTest, TheViewSendsTheWheelTurnWithThePointerInSceneUnits) {
    ScrollRecorder recorder;
    recorder.listen(child(scene), "node");
    view->handleMouseScroll(100, 280, 0.5f, -2);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].location, Vec2(100, 1000));
    EXPECT_EQ(recorder.heard[0].x, 0.5f);
    EXPECT_EQ(recorder.heard[0].y, -2);
    recorder.heard.clear();

    // A turn of nothing, and values that are not numbers, are dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    view->handleMouseScroll(100, 280, 0, 0);
    view->handleMouseScroll(nan, 280, 0, 1);
    view->handleMouseScroll(100, inf, 0, 1);
    view->handleMouseScroll(100, 280, nan, 1);
    view->handleMouseScroll(100, 280, 0, -inf);
    EXPECT_TRUE(recorder.heard.empty());
}

// The wheel is heard like a touch, front-most node first, but hidden nodes hear it too (their
// handlers decide), nodes off stage do not, and the one that takes it ends the turn.
TEST_F(EventScrollTest, FrontMostNodesHearTheTurnFirstAndTheOneThatTakesItEndsIt) {
    ScrollRecorder recorder;
    recorder.listen(child(scene), "back");
    Node* hidden = child(scene);
    hidden->setVisible(false);
    recorder.listen(hidden, "hidden");
    recorder.listen(child(scene, 1), "front");
    RefPtr<Node> offStage(Node::create());
    recorder.listen(offStage, "offStage");
    // Touch listeners hear nothing of it.
    listen(child(scene, 2), "touch");

    view->handleMouseScroll(10, 10, 0, 1);
    EXPECT_EQ(recorder.order(), "front hidden back");
    EXPECT_EQ(heard(), "");

    recorder.listen(child(scene, 1), "taker", true);
    view->handleMouseScroll(10, 10, 0, 1);
    EXPECT_EQ(recorder.order(), "taker");
}

} // namespace
} // namespace engine::testing
