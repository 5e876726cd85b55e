#pragma once

#include "engine/actions/ActionInterval.h"

#include <initializer_list>
#include <type_traits>
#include <vector>

namespace engine {

// Runs actions side by side, all starting together; each ends at its own duration and the spawn
// ends with the longest.
class Spawn : public ActionInterval {
public:
    // Null (and a log line) for an empty list or a null entry (a create that failed upstream).
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <typename... Actions>
    requires(sizeof...(Actions) > 0 && (std::is_convertible_v<Actions, FiniteTimeAction*> &&
                                        ...)) static Spawn* create(Actions... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }

    ~Spawn() override;

    Spawn* clone() const override;
    // Null when one of the actions has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Spawn(std::vector<FiniteTimeAction*> actions, float duration);

    std::vector<FiniteTimeAction*> actions; // one reference each
    std::vector<bool> finished;
};

} // namespace engine
