// Frames of a list view scrolled by a finger: one drag step and one frame drawn on the headless
// software renderer per iteration, for lists of 100, 1,000 and 10,000 rows. Only the rows that
// show are alive as cells, so the frame costs the same whatever the length of the list; the
// counters report the most cells alive at once and how many the data source had to create.

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Scene.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "ui/list/TableView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

using engine::Size;
using engine::Vec2;

constexpr float kFrame = 1.0f / 60;
constexpr float kRowHeight = 60;

// Rows of a colour bar each, as a popup's rows are a picture and a label.
class Rows : public TableViewDataSource {
public:
    explicit Rows(long count)
        : count(count) {}
    Size tableCellSizeForIndex(TableView*, long) override { return Size(600, kRowHeight); }
    TableViewCell* tableCellAtIndex(TableView* table, long index) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            cell->addChild(engine::ColorLayer::create(engine::Color4B(200, 200, 200, 255), 600,
                                                      kRowHeight - 4),
                           0, 1);
            ++created;
        }
        const auto shade = static_cast<std::uint8_t>(120 + index % 100);
        cell->getChildByTag(1)->setColor(engine::Color3B{shade, shade, 220});
        return cell;
    }
    long numberOfCellsInTableView(TableView*) override { return count; }

    long count;
    long created = 0;
};

void BM_ScrollFrame(benchmark::State& state) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("bench");
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    auto renderer = engine::sdl::SdlRenderer::createHeadless(720, 1280);
    director->setRenderer(renderer.get());

    Rows rows(state.range(0));
    engine::Scene* scene = engine::Scene::create();
    TableView* list = TableView::create(&rows, Size(600, 900));
    list->setPosition(60, 200);
    list->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    list->setBounceable(false);
    list->reloadData();
    scene->addChild(list);
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    const float top = list->getContentOffset().y;
    const float bottom = list->maxContainerOffset().y;

    // Screen y goes down: a finger moving up the screen brings later rows up.
    const intptr_t id = 1;
    float x = 360;
    float y = 1000;
    std::size_t mostAlive = 0;
    int step = 0;
    for (auto _ : state) {
        if (step == 0) {
            y = 1000;
            view->handleTouchesBegin(1, &id, &x, &y);
        }
        y -= 19;
        view->handleTouchesMove(1, &id, &x, &y);
        if (++step == 30) {
            view->handleTouchesEnd(1, &id, &x, &y);
            step = 0;
            // Back to the top before the end, so every stroke scrolls.
            if (list->getContentOffset().y + 30 * 19 > bottom) {
                list->setContentOffset(Vec2(0, top));
            }
        }
        director->mainLoop(kFrame);
        mostAlive = std::max(mostAlive, list->getCellsUsed().size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = static_cast<double>(rows.count);
    state.counters["most_cells_alive"] = static_cast<double>(mostAlive);
    state.counters["cells_created"] = static_cast<double>(rows.created);
    director->setRenderer(nullptr);
    engine::Director::destroyInstance();
}
BENCHMARK(BM_ScrollFrame)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
