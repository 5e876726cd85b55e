/*
 * Checks who keeps a Ref alive: the creation reference, which autorelease() hands to the pool
 * until clear(), and the RefPtrs. Destructors count into an int of the test, so each step can be
 * checked at once.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

namespace {

// Counts its own destruction so tests can see exactly when the last reference goes.
class Tracked : public engine::Ref {
public:
    explicit Tracked(int& destroyed)
        : destroyed(destroyed) {}
    ~Tracked() override { ++destroyed; }

private:
    int& destroyed;
};

TEST(RefTest, AutoreleasedObjectLivesUntilThePoolIsDrained) {
    int destroyed = 0;
    auto* object = new Tracked(destroyed);
    object->autorelease();
    EXPECT_EQ(destroyed, 0);
    engine::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, RetainedObjectSurvivesTheDrainAndRefPtrReleasesIt) {
    int destroyed = 0;
    {
        engine::RefPtr<Tracked> holder;
        {
            auto* object = new Tracked(destroyed);
            object->autorelease();
            holder = object;
            // One reference is the creation reference now owed to the pool, the other is the
            // holder's. The drain takes the first, so the copy below brings the count from 1 back
            // to 2.
            EXPECT_EQ(object->getReferenceCount(), 2u);
        }
        engine::AutoreleasePool::getInstance().clear();
        EXPECT_EQ(destroyed, 0);
        engine::RefPtr<Tracked> copy = holder;
        EXPECT_EQ(holder->getReferenceCount(), 2u);
        holder = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    int destroyed = 0;
    // Releasing the first object autoreleases a second one, as a destructor may do.
    class Chained : public engine::Ref {
    public:
        Chained(int& destroyed, engine::Ref* next)
            : destroyed(destroyed)
            , next(next) {}
        ~Chained() override {
            ++destroyed;
            next->autorelease();
        }

    private:
        int& destroyed;
        // Not retained: the second object lives on its creation reference until this destructor
        // gives it to the pool.
        engine::Ref* next;
    };
    auto* second = new Tracked(destroyed);
    (new Chained(destroyed, second))->autorelease();
    auto& pool = engine::AutoreleasePool::getInstance();
    // Drains only what was there at the start, so the count is 1 and `second` is left in the pool.
    pool.clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(pool.contains(second));
    pool.clear();
    EXPECT_EQ(destroyed, 2);
}

} // namespace
