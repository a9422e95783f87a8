// The three single-instance patterns:
//   Singleton<T>       a plain object made on first use and kept for the run;
//   HostSingleton<T>   a behaviour made on first use on its own object under the persistent host
//                      object, and made again if that object was destroyed;
//   SceneSingleton<T>  a behaviour placed in a scene: the first one created while no other is
//                      alive becomes the instance and runs OnCreate; any later copy destroys its
//                      whole object instead.
#pragma once

#include "engine/Component.hpp"
#include "engine/Error.hpp"
#include "engine/Object.hpp"
#include "engine/SceneObject.hpp"
#include "framework/TypeName.hpp"

#include <memory>
#include <string>

namespace tovi {

// A second plain singleton of one type.
class SingletonError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SingletonError"; }
};

namespace detail {
void RegisterSingletonReset(void (*reset)());
}

// Forgets every plain singleton made so far (the end of a run; tests between cases).
void ResetAllSingletons();

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance_) {
            auto made = std::make_unique<T>();
            T* raw = made.get();
            instance_ = std::move(made);
            detail::RegisterSingletonReset(&Reset);
            raw->Init();
        }
        return *instance_;
    }

    virtual ~Singleton() = default;
    virtual void Init() {}

protected:
    // Raises SingletonError when the instance exists already.
    Singleton() {
        if (instance_) {
            throw SingletonError("This " + TypeName<T>() + " Singleton Instance is not null !!!");
        }
    }

private:
    static void Reset() { instance_.reset(); }
    static inline std::unique_ptr<T> instance_;
};

// The fixed name of the persistent object that carries every host singleton.
inline constexpr const char* kSingletonHostName = "SingletonHost";

template <class T>
class HostSingleton : public Behaviour {
public:
    static T& instance() {
        if (auto* live = instance_.get()) {
            return static_cast<T&>(*live);
        }
        SceneObject* host = SceneObject::Find(kSingletonHostName);
        if (host == nullptr || !host->isPersistent()) {
            host = &SceneObject::Create(kSingletonHostName);
            host->MarkPersistent();
        }
        SceneObject& object = SceneObject::Create(TypeName<T>(), host);
        return object.AddComponent<T>();
    }
    // The instance if it exists, without making one.
    static T* existingInstance() { return static_cast<T*>(instance_.get()); }

protected:
    HostSingleton() { instance_ = this; }

private:
    static inline Ref<HostSingleton> instance_;
};

template <class T>
class SceneSingleton : public Behaviour {
public:
    static T* instance() { return static_cast<T*>(instance_.get()); }

    void Awake() final {
        if (instance_ && !instance_.Is(this)) {
            Destroy(object());
            return;
        }
        instance_ = this;
        OnCreate();
    }

    virtual void OnCreate() {}

private:
    static inline Ref<SceneSingleton> instance_;
};

} // namespace tovi
