#pragma once

#include "engine/actions/ActionInterval.h"

#include <functional>

namespace engine {

// A value action: over its duration, hands a value interpolated linearly from `from` to `to`
// to a callback, once per step; the last call receives exactly `to`. It changes no node by
// itself (the callback does what the value is for, such as a volume fade).
class ActionFloat : public ActionInterval {
public:
    using Callback = std::function<void(float value)>;

    // Null (and a log line) for a negative or non-finite duration.
    static ActionFloat* create(float duration, float from, float to, Callback callback);

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;
    void update(float t) override;

private:
    ActionFloat(float duration, float from, float to, Callback callback)
        : ActionInterval(duration)
        , from(from)
        , to(to)
        , callback(std::move(callback)) {}

    float from = 0;
    float to = 0;
    Callback callback;
};

} // namespace engine
