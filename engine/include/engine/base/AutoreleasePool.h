#pragma once

#include <vector>

namespace engine {

class Ref;

// Objects handed over by `Ref::autorelease`, released together when the pool is drained. The
// director drains the pool at the end of every frame. Main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every object added so far; objects autoreleased while draining wait for the next.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects.size(); }

private:
    AutoreleasePool() = default;

    std::vector<Ref*> objects; // one reference each, owned by the pool
};

} // namespace engine
