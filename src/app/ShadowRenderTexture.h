#pragma once

#include "engine/base/Geometry.h"
#include "engine/nodes/Node.h"
#include "engine/render/DamageRegion.h"

#include <vector>

namespace engine {
class RenderTexture;
}

// Draws soft drop shadows under a chosen set of nodes (the cards and the stock button of the
// table). The tracked nodes are drawn into an offscreen texture with the model-view of this
// layer's parent, so they must be children of the same parent as the layer; the texture is shown
// tinted black at low opacity. Placing the layer slightly off the spot where the texture would
// coincide with the screen shifts the whole silhouette picture: that shift is the shadow offset.
//
// The offscreen pass runs only in frames in which a tracked node moved, runs an action (or its
// action ended since the last pass), or the set changed; otherwise the previous picture is shown
// again. A node that only turns, scales or changes its picture without moving or an action keeps
// its old shadow until something else triggers a redraw.
//
// In frames driven by damage the pass redraws only the parts of the texture where a tracked node
// changed since the last pass (gathered from the director's measuring pass, frame by frame, so
// the picture is the one a whole pass would make), and damages the screen under those parts of
// the shown shadow. A visit outside such a frame redraws the whole texture.
class ShadowRenderTexture : public engine::Node {
public:
    // Null on failure. The texture is width x height pixels, both truncated to integers.
    static ShadowRenderTexture* create(float width, float height);
    static ShadowRenderTexture* create(const engine::Size& size);
    ~ShadowRenderTexture() override;

    // Performs the set-up of `create` on this layer; true.
    bool initWithWidthAndHeight(float width, float height);

    // Tracks the node (one reference) unless it is tracked already.
    void addNode(engine::Node* node);
    void deleteNode(engine::Node* node);
    void deleteAllNode();

    // True when a tracked node runs an action or ran one at the last redraw (its last step is
    // still to be drawn), the set changed since the last redraw, or a tracked node is not where
    // it was then (exact comparison).
    bool checkShouldRedraw() const;
    // Remembers where every tracked node is now, in list order, and whether any runs an action.
    void storeLastPositions();

    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform) override;

    engine::RenderTexture* getRenderTexture() const { return renderTexture; } // scene graph owns
    const std::vector<engine::Node*>& getNodes() const { return nodes; } // retained by this layer

protected:
    ShadowRenderTexture() = default;

private:
    // After the director's measure: gathers where tracked nodes changed and, when a pass is due,
    // plans it and damages the screen under the shadow's changed parts.
    void planPass(engine::Renderer& renderer);
    void runPlannedPass(engine::Renderer& renderer, const engine::AffineTransform& parentTransform);
    void runWholePass(engine::Renderer* renderer, const engine::AffineTransform& parentTransform);
    // Screen pixels where a tracked node was drawn (a node joining or leaving the set).
    void noteTrackedArea(const engine::Node* node);

    engine::RenderTexture* renderTexture = nullptr; // a child, retained by the scene graph
    std::vector<engine::Node*> nodes;               // one reference each, at most once each
    std::vector<engine::Vec2> lastPositions;        // of `nodes`, in order, at the last redraw
    bool actionsRunningAtLastRedraw = false;

    // Screen pixels under tracked nodes that changed since the last pass.
    engine::DamageRegion changedSinceLastPass;
    // The pass planned by the last measure: its serial, and the texture parts to redraw (scene
    // units, which are texels); no parts when no pass is due.
    std::uint64_t plannedMeasure = 0;
    bool passPlanned = false;
    std::vector<engine::Rect> plannedParts;
};
