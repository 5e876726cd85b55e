/*
 * Keeps objects alive by a count inside them: the release that brings it to zero deletes the
 * object, which must therefore come from new. Autorelease takes no reference of its own; it queues
 * the object in the shared pool, whose clear later gives one up.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(referenceCount > 0 && "Ref: retain of a destroyed object");
    ++referenceCount;
}

void Ref::release() {
    assert(referenceCount > 0 && "Ref: release of a destroyed object");
    if (referenceCount == 0) {
        return;
    }
    if (--referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    // Duplicates are kept: an object added twice is released twice.
    objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Ref*> draining;
    // A release may run a destructor that autoreleases more objects; those land in the emptied
    // list and wait for the next clear.
    draining.swap(objects);
    for (Ref* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

} // namespace engine
