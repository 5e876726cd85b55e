#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Removes the node it runs on from its parent, by default with cleanup (which also stops this
// action and the node's others). The node may be destroyed by it.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    explicit RemoveSelf(bool cleanup)
        : cleanup(cleanup) {}

    bool cleanup = true;
};

} // namespace engine
