// The cost of one frame of the scheduler and the action manager (`Director::mainLoop` with no
// renderer): with a full deck of 52 nodes each running a move, and with nothing to animate.

#include "engine/actions/MoveTo.h"
#include "engine/app/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;
constexpr int kCards = 52;

Scene* startScene() {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame); // the scene enters at the end of this frame
    return scene;
}

// Every node always moves: a finished move is replaced by one back the other way, so each
// iteration steps 52 running moves (replacing them, once a second per node, is part of the cost).
void BM_FrameWith52MovingNodes(benchmark::State& state) {
    Director* director = Director::getInstance();
    Scene* scene = startScene();
    std::vector<Node*> nodes; // retained by the scene
    for (int i = 0; i < kCards; ++i) {
        Node* node = Node::create();
        node->setPosition(static_cast<float>(i * 10), 0);
        scene->addChild(node);
        nodes.push_back(node);
    }
    long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCards; ++i) {
            Node* node = nodes[i];
            if (node->getNumberOfRunningActions() == 0) {
                const float y = node->getPositionY() > 0 ? 0.0f : 500.0f;
                node->runAction(MoveTo::create(1, Vec2(node->getPositionX(), y)));
            }
        }
        director->mainLoop(kFrame);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["moving_nodes"] = kCards;
    Director::destroyInstance();
}
BENCHMARK(BM_FrameWith52MovingNodes);

void BM_FrameWithNothingToAnimate(benchmark::State& state) {
    Director* director = Director::getInstance();
    startScene();
    long frames = 0;
    for (auto _ : state) {
        director->mainLoop(kFrame);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    Director::destroyInstance();
}
BENCHMARK(BM_FrameWithNothingToAnimate);

} // namespace

BENCHMARK_MAIN();
