/*
 * Checks that a fresh scene and a fresh layer take the visible area's size, sit with their corner
 * at the origin and still scale about their middle.
 */
#include "engine/nodes/Scene.h"

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/nodes/Layer.h"
#include "tests/support/EngineScope.h"

#include <gtest/gtest.h>

namespace {

using engine::Director;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GLView* view = engine::GLView::create("test");
        // With the height fixed, 2160 pixels show 1280 units, 1.6875 pixels each, so the 1080
        // pixels of width show 640 units. The visible width thus differs from the design's 720,
        // and a node sized by the design would be noticed.
        view->setFrameSize(1080, 2160);
        view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
        Director::getInstance()->setOpenGLView(view);
    }
    void TearDown() override { test_support::EngineScope::reset(); }
};

TEST_F(SceneTest, ScenesAndLayersFillTheVisibleAreaFromTheirCorner) {
    const engine::Size visible = Director::getInstance()->getVisibleSize();
    ASSERT_GT(visible.width, 0);
    engine::Node* nodes[] = {engine::Scene::create(), engine::Layer::create()};
    for (engine::Node* node : nodes) {
        EXPECT_EQ(node->getContentSize(), visible);
        EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(node->getBoundingBox(), engine::Rect(engine::Vec2(), visible));
        // The anchor stays the pivot: a scaled layer shrinks towards the screen's centre.
        node->setScale(0.5f);
        EXPECT_EQ(node->getBoundingBox().getMidX(), visible.width / 2);
    }
}

} // namespace
