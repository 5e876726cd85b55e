#pragma once

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

#include <vector>

// A running scene with one node on it, stepped at 1/60 s per frame through the real director.
// `frame` is the number of the frame being run (1 for the first frame after set-up), so
// callbacks can record when they fired.
class ActionFixture {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void setUpStage() {
        director = engine::Director::getInstance();
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(kFrame); // the scene enters at the end of this frame
        node = makeNode();
    }

    void tearDownStage() { test_support::EngineScope::reset(); }

    engine::Node* makeNode() {
        engine::Node* made = engine::Node::create();
        scene->addChild(made);
        return made;
    }

    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            director->mainLoop(kFrame);
        }
    }

    // A call that records the frame it fires in.
    engine::CallFunc* mark() {
        return engine::CallFunc::create([this] { calls.push_back(frame); });
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr; // retained by the director
    engine::Node* node = nullptr;   // retained by the scene
    int frame = 0;
    std::vector<int> calls;
};
