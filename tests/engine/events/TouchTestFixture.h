#pragma once

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

// The real director, headless, running an empty scene behind a view whose frame and design are
// both 720 x 1280: one scene unit per pixel, so the screen point (x, 1280 - y) is the scene point
// (x, y). Listeners write what they hear into `log`.
class TouchTestFixture : public ::testing::Test {
public:
    void SetUp() override {
        useView(720, 1280, 720, 1280);
        scene = Scene::create();
        director().runWithScene(scene);
        step();
    }

    void TearDown() override { test_support::EngineScope::reset(); }

    static Director& director() { return *Director::getInstance(); }
    static EventDispatcher& dispatcher() { return *director().getEventDispatcher(); }

    void useView(float frameWidth, float frameHeight, float designWidth, float designHeight) {
        GLView* fresh = GLView::create("test");
        fresh->setFrameSize(frameWidth, frameHeight);
        fresh->setDesignResolutionSize(designWidth, designHeight, ResolutionPolicy::FIXED_HEIGHT);
        director().setOpenGLView(fresh);
        view = fresh;
    }

    void step() { director().mainLoop(1.0f / 60); }

    // One finger at a screen point.
    void begin(float x = 10, float y = 10, intptr_t id = 1) {
        view->handleTouchesBegin(1, &id, &x, &y);
    }
    void move(float x = 20, float y = 20, intptr_t id = 1) {
        view->handleTouchesMove(1, &id, &x, &y);
    }
    void end(float x = 20, float y = 20, intptr_t id = 1) {
        view->handleTouchesEnd(1, &id, &x, &y);
    }
    void cancel(float x = 20, float y = 20, intptr_t id = 1) {
        view->handleTouchesCancel(1, &id, &x, &y);
    }
    void tap() {
        begin();
        end();
    }

    Node* child(Node* parent, int z = 0) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }

    // A listener that logs "name:began", "name:moved", ... and claims when told to.
    EventListenerTouchOneByOne* makeListener(const std::string& name, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            log.push_back(name + ":cancelled");
        };
        return listener;
    }
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true,
                                       bool swallow = false) {
        EventListenerTouchOneByOne* listener = makeListener(name, claim, swallow);
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    EventListenerTouchOneByOne* listenFixed(int priority, const std::string& name,
                                            bool claim = true, bool swallow = false) {
        EventListenerTouchOneByOne* listener = makeListener(name, claim, swallow);
        dispatcher().addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // What was heard since the last call, space-separated.
    std::string heard() {
        std::string joined;
        for (const std::string& entry : log) {
            joined += (joined.empty() ? "" : " ") + entry;
        }
        log.clear();
        return joined;
    }

    GLView* view = nullptr; // retained by the director
    Scene* scene = nullptr; // retained by the director
    std::vector<std::string> log;
};

} // namespace engine::testing
