#pragma once

#include "engine/actions/ActionInterval.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace engine {

// Runs actions one after the other on one timeline: each starts when the one before it ends, and
// time past an end already counts for the next action (so instant actions fire in the frame in
// which their time falls). Its duration is the sum of the durations.
class Sequence : public ActionInterval {
public:
    // Null (and a log line) for an empty list or a null entry (a create that failed upstream).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    template <typename... Actions>
    requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> &&
                                        ...)) static Sequence* create(Actions... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }

    ~Sequence() override;

    Sequence* clone() const override;
    // The reversed actions in reverse order; null when one of them has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The rest of the current action when it is a delay, else 0.
    double getQuietTime() const override;

private:
    Sequence(std::vector<FiniteTimeAction*> actions, float duration);

    std::vector<FiniteTimeAction*> actions; // one reference each
    std::vector<double> starts;             // start time of each action on the timeline
    std::size_t current = 0;                // the action running now; actions.size() when done
    bool currentStarted = false;
};

} // namespace engine
