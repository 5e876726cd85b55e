#pragma once

#include <cstdint>
#include <utility>

namespace engine {

// Intrusive reference count shared by every scene-graph object. A new object starts with one
// reference owned by whoever called `new`; `create` functions hand that reference to the
// autorelease pool, so the object lives until the end of the frame unless someone retains it.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted when the last one goes.
    void release();
    // Hands one reference to the current autorelease pool, which releases it when drained.
    Ref* autorelease();

    std::uint32_t getReferenceCount() const { return referenceCount; }

protected:
    Ref() = default;

private:
    std::uint32_t referenceCount = 1;
};

// The end of every `create`: `object` comes straight from `new (std::nothrow)` (null when
// allocation failed); when `init(object)` succeeds it is handed to the autorelease pool and
// returned, otherwise it is deleted and the result is null.
template <typename T, typename Init>
T* createAutoreleased(T* object, Init&& init) {
    if (object && std::forward<Init>(init)(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same for an object that needs no initialisation beyond its constructor.
template <typename T>
T* createAutoreleased(T* object) {
    return createAutoreleased(object, [](T*) { return true; });
}

// Owning smart pointer over a Ref: retains what it holds, releases what it replaces.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object)
        : ptr(object) { // NOLINT(google-explicit-constructor): pointer-like
        if (ptr) {
            ptr->retain();
        }
    }
    RefPtr(const RefPtr& other)
        : RefPtr(other.ptr) {}
    RefPtr(RefPtr&& other) noexcept
        : ptr(std::exchange(other.ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }

    void reset() {
        if (ptr) {
            std::exchange(ptr, nullptr)->release();
        }
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    operator T*() const { return ptr; } // NOLINT(google-explicit-constructor): pointer-like

private:
    T* ptr = nullptr;
};

} // namespace engine
