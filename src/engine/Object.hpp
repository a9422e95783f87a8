// Base of everything in a scene that can be destroyed (scene objects and their components) and the
// weak handle Ref<T> that reads as absent once its target is gone. Raw pointers to scene things are
// good for the current frame only (destruction waits for the frame's end); keep a Ref across frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tovi {

class Object;

namespace detail {

// A slot of the process-wide table of live objects and the generation it had when the handle was
// taken; freeing a slot bumps its generation, so every older handle stops matching.
struct HandleId {
    uint32_t index{0};
    uint32_t generation{0};

    bool operator==(const HandleId&) const = default;
};

HandleId AcquireHandle(Object* object);
void ReleaseHandle(HandleId id);
Object* ResolveHandle(HandleId id);

} // namespace detail

class Object {
public:
    Object() : id_(detail::AcquireHandle(this)) {}
    virtual ~Object() { detail::ReleaseHandle(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    detail::HandleId handleId() const { return id_; }

    // Destroy was called on it (or on an object above it); it goes at the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    bool destroying_{false};

private:
    friend class Engine;
    friend class SceneObject;
    detail::HandleId id_;
};

// A weak handle: get() yields the target while it lives and nullptr once it has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target != nullptr ? target->handleId() : detail::HandleId{}) {}
    Ref(T& target) : id_(target.handleId()) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : id_(other.handleId()) {}

    T* get() const {
        static_assert(std::is_base_of_v<Object, T>);
        return static_cast<T*>(detail::ResolveHandle(id_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Names the same target (whether or not it still lives).
    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool Is(const T* target) const { return target != nullptr && id_ == target->handleId(); }

    detail::HandleId handleId() const { return id_; }

private:
    detail::HandleId id_;
};

} // namespace tovi
