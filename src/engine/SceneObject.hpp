// A scene object: name, active flag, parent and children, transform (local position, rotation
// about the screen normal in degrees, local scale) and components. It belongs to a scene, or to
// the persistent set once MarkPersistent was called on it (or on its root).
#pragma once

#include "engine/Component.hpp"
#include "engine/Matrix.hpp"
#include "engine/Object.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tovi {

class Scene;

namespace detail {

struct ComponentTraits {
    bool behaviour{false};
    bool update{false};
    bool notices{false};
};

// The object a component under construction belongs to; AddComponent sets it around the
// constructor so components can reach their object from the start.
class ConstructingOwner {
public:
    explicit ConstructingOwner(SceneObject* owner);
    ~ConstructingOwner();
    ConstructingOwner(const ConstructingOwner&) = delete;
    ConstructingOwner& operator=(const ConstructingOwner&) = delete;
    static SceneObject* Take();

private:
    SceneObject* previous_;
};

} // namespace detail

class SceneObject final : public Object {
public:
    struct Key {
    private:
        friend class Engine;
        Key() = default;
    };
    SceneObject(Key, Engine& engine, std::string name);
    ~SceneObject() override;

    // A new active object at the origin: under parent when given, else a root of the scene being
    // built (while a scene builder runs) or of the active scene.
    static SceneObject& Create(std::string name = "New Object", SceneObject* parent = nullptr);
    // The first active object with this name, searching every loaded scene and the persistent
    // set, each in hierarchy order; nullptr when none.
    static SceneObject* Find(std::string_view name);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    SceneObject* parent() const { return parent_; }
    // keepWorldPlacement: the world position, rotation and scale stay as they were.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    std::span<SceneObject* const> children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* GetChild(int index) const;
    // A descendant by path of names ("Panel/Start"), active or not; nullptr when none.
    SceneObject* FindChild(std::string_view path) const;
    SceneObject& root();
    const SceneObject& root() const;
    bool IsChildOf(const SceneObject& ancestor) const;
    Scene& scene() const;

    // Moves the root of this object's tree to the persistent set, which survives scene loads.
    void MarkPersistent();
    bool isPersistent() const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);

    const AffineMatrix& localToWorld() const;
    AffineMatrix worldToLocal() const { return localToWorld().Inverse(); }
    Vector3 position() const { return localToWorld().translation(); }
    void SetPosition(Vector3 worldPosition);
    // Degrees about the screen normal in the world.
    float rotation() const { return localToWorld().rotationZ(); }
    void SetRotation(float worldDegrees);
    // Scale in the world (axis lengths of the world matrix).
    Vector3 lossyScale() const { return localToWorld().axisLengths(); }
    Vector3 TransformPoint(Vector3 local) const { return localToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocal().MultiplyPoint(world); }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
        std::unique_ptr<T> component;
        {
            detail::ConstructingOwner owner(this);
            component = std::make_unique<T>(std::forward<Args>(args)...);
        }
        T& added = *component;
        detail::ComponentTraits traits;
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            traits.behaviour = true;
            traits.update = detail::kHasOwnUpdate<T>;
            traits.notices = detail::kHasOwnNotices<T>;
        }
        Attach(std::move(component), traits);
        return added;
    }

    // The first component of type T (components being destroyed included until the frame ends).
    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                return match;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& component : components_) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                out.push_back(match);
            }
        }
    }
    // This object first, then its descendants depth first; inactive subtrees are skipped unless
    // includeInactive (this object's own active state is not looked at).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const SceneObject* child : children_) {
            if (includeInactive || child->activeSelf_) {
                if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        GetComponents(out);
        for (const SceneObject* child : children_) {
            if (includeInactive || child->activeSelf_) {
                child->GetComponentsInChildren(out, includeInactive);
            }
        }
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* at = this; at != nullptr; at = at->parent_) {
            if (T* found = at->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    std::span<const std::unique_ptr<Component>> components() const { return components_; }

private:
    friend class Engine;
    friend class Scene;
    void Attach(std::unique_ptr<Component> component, detail::ComponentTraits traits);
    void MarkWorldDirty();
    void RefreshActive(bool parentActive);

    Engine* engine_;
    std::string name_;
    bool activeSelf_{true};
    bool activeInHierarchy_{true};
    SceneObject* parent_{nullptr};
    std::vector<SceneObject*> children_;
    // Set on roots only: the scene whose root list holds this object.
    Scene* scene_{nullptr};
    Vector3 localPosition_;
    float localRotation_{0};
    // Of the local rotation, kept so the world matrix needs no trigonometry per frame.
    float cosine_{1};
    float sine_{0};
    Vector3 localScale_{1, 1, 1};
    // Moving an object costs the same however many descendants it has: every change of a local
    // transform takes a new stamp from one counter, and a cached world matrix is valid while it
    // was made with the newest stamp along the parent chain.
    uint64_t localStamp_{NextTransformStamp()};
    mutable uint64_t worldStamp_{0};
    mutable AffineMatrix world_;
    static uint64_t NextTransformStamp();
    std::vector<std::unique_ptr<Component>> components_;
    size_t storageIndex_{0};
};

// Marks the object (and its children) or the component for destruction at the end of the frame.
void Destroy(SceneObject& object);
void Destroy(Component& component);
// The same once this many seconds of scaled time have passed.
void Destroy(SceneObject& object, float delaySeconds);

} // namespace tovi
