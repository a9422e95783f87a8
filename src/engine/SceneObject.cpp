/*
 * Keeps a tree of named objects consistent: parent and child links, the root lists of scenes,
 * active state and world placement. Only a root holds a scene pointer, so an object's scene is
 * found by walking up. Active state is pushed down the tree at once by RefreshActive, while
 * placement is pulled: the setters take a new stamp, and localToWorld rebuilds a cached matrix
 * when the stamps along the parent chain have moved on. Components come in through Attach, which
 * stores them and then tells the engine.
 */
#include "engine/SceneObject.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

#include <algorithm>
#include <stdexcept>

namespace tovi {
namespace detail {
namespace {

thread_local SceneObject* g_constructingOwner = nullptr;

} // namespace

ConstructingOwner::ConstructingOwner(SceneObject* owner) : previous_(g_constructingOwner) {
    g_constructingOwner = owner;
}

// Puts the outer value back, so a component constructor may itself add components to other
// objects.
ConstructingOwner::~ConstructingOwner() {
    g_constructingOwner = previous_;
}

// Clears the owner as it reads it, so a second call within the same scope gets null.
SceneObject* ConstructingOwner::Take() {
    return std::exchange(g_constructingOwner, nullptr);
}

} // namespace detail

SceneObject::SceneObject(Key, Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent) {
    return Engine::Get().CreateObject(std::move(name), parent);
}

namespace {

// Depth first, each object before its children. An inactive object is skipped with its whole
// subtree, since nothing below it can be active in the hierarchy.
SceneObject* FindIn(std::span<SceneObject* const> objects, std::string_view name) {
    for (SceneObject* object : objects) {
        if (!object->activeInHierarchy()) {
            continue;
        }
        if (object->name() == name) {
            return object;
        }
        if (SceneObject* found = FindIn(object->children(), name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

SceneObject* SceneObject::Find(std::string_view name) {
    Engine& engine = Engine::Get();
    for (const auto& scene : engine.loadedScenes()) {
        if (SceneObject* found = FindIn(scene->rootObjects(), name)) {
            return found;
        }
    }
    return FindIn(engine.persistentScene().rootObjects(), name);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActive(parent_ == nullptr || parent_->activeInHierarchy_);
}

// Descendants depend on this object only through activeInHierarchy_, so the walk stops where that
// does not change. Switching on a child of an inactive parent therefore changes activeSelf_ alone.
void SceneObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    engine_->RefreshObjectBehaviours(*this);
    for (SceneObject* child : children_) {
        child->RefreshActive(now);
    }
}

SceneObject* SceneObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// Takes one name per step: "Panel/Start" finds the child Panel, then Start below it. Only the
// first sibling with a matching name is followed, so a second Panel that holds Start is not tried.
// An empty path gives nullptr, and a trailing slash is ignored.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const SceneObject* child : at->children_) {
            if (child->name_ == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

SceneObject& SceneObject::root() {
    SceneObject* at = this;
    while (at->parent_ != nullptr) {
        at = at->parent_;
    }
    return *at;
}

const SceneObject& SceneObject::root() const {
    const SceneObject* at = this;
    while (at->parent_ != nullptr) {
        at = at->parent_;
    }
    return *at;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* at = parent_; at != nullptr; at = at->parent_) {
        if (at == &ancestor) {
            return true;
        }
    }
    return false;
}

Scene& SceneObject::scene() const {
    return *root().scene_;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == parent_) {
        return;
    }
    // A cycle would make the walks up the parent chain endless. Checked before a link changes, so
    // a throw leaves the tree intact.
    if (parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
        throw std::invalid_argument("cannot put " + name_ + " under itself or one of its children");
    }
    Vector3 worldPosition;
    float worldRotation = 0;
    Vector3 worldScale;
    if (keepWorldPlacement) {
        worldPosition = position();
        worldRotation = rotation();
        // This is the old parent's world scale, not the object's own.
        worldScale = parent_ != nullptr ? parent_->lossyScale() : Vector3{1, 1, 1};
    }
    // Read before unlinking, because the lookup needs the old parent chain, or the scene_ that is
    // cleared below.
    Scene* scene = &this->scene();
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
    } else {
        std::erase(scene_->roots_, this);
        scene_ = nullptr;
    }
    parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(this);
    } else {
        scene_ = scene;
        scene->roots_.push_back(this);
    }
    if (keepWorldPlacement) {
        const Vector3 newParentScale = parent != nullptr ? parent->lossyScale() : Vector3{1, 1, 1};
        // Swaps the old parent's scale for the new one's: a local scale of 3 under a parent of
        // scale 2 becomes 3 * 2 / 4 = 1.5 under a parent of scale 4, 6 in the world both times. A
        // zero axis in the new parent leaves the local value alone instead of dividing by it.
        auto ratio = [](float from, float to) { return to != 0 ? from / to : 1.0f; };
        localScale_ = {localScale_.x * ratio(worldScale.x, newParentScale.x),
                       localScale_.y * ratio(worldScale.y, newParentScale.y),
                       localScale_.z * ratio(worldScale.z, newParentScale.z)};
        MarkWorldDirty();
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    } else {
        MarkWorldDirty();
    }
    // The new parent may differ from the old one in active state.
    RefreshActive(parent == nullptr || parent->activeInHierarchy_);
}

void SceneObject::MarkPersistent() {
    SceneObject& top = root();
    Scene& persistent = engine_->persistentScene();
    if (top.scene_ == &persistent) {
        return;
    }
    // Only the root changes lists; its descendants follow because scene() asks the root.
    std::erase(top.scene_->roots_, &top);
    top.scene_ = &persistent;
    persistent.roots_.push_back(&top);
}

bool SceneObject::isPersistent() const {
    return root().scene_ == &engine_->persistentScene();
}

void SceneObject::SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    MarkWorldDirty();
}

void SceneObject::SetLocalRotation(float degrees) {
    if (degrees != localRotation_) {
        localRotation_ = degrees;
        AffineMatrix::CosSin(degrees, cosine_, sine_);
    }
    MarkWorldDirty();
}

void SceneObject::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkWorldDirty();
}

// The first stamp is 1, so a worldStamp_ of 0 means the matrix was never built.
uint64_t SceneObject::NextTransformStamp() {
    static uint64_t counter = 0;
    return ++counter;
}

void SceneObject::MarkWorldDirty() {
    localStamp_ = NextTransformStamp();
}

const AffineMatrix& SceneObject::localToWorld() const {
    const AffineMatrix* parentWorld = parent_ != nullptr ? &parent_->localToWorld() : nullptr;
    // The parent's worldStamp_ is current only after the localToWorld call above. With a local
    // stamp of 3 under a parent at 5, the matrix is cached as 5; moving the parent to 9 makes the
    // maximum 9, which no longer matches, so it is rebuilt.
    const uint64_t stamp = parentWorld != nullptr ? std::max(localStamp_, parent_->worldStamp_) : localStamp_;
    if (stamp != worldStamp_) {
        const AffineMatrix local = AffineMatrix::TRS(localPosition_, cosine_, sine_, localScale_);
        world_ = parentWorld != nullptr ? *parentWorld * local : local;
        worldStamp_ = stamp;
    }
    return world_;
}

void SceneObject::SetPosition(Vector3 worldPosition) {
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(worldPosition) : worldPosition);
}

void SceneObject::SetRotation(float worldDegrees) {
    // Under a parent turned by 30 degrees, a world rotation of 90 is stored as 60.
    SetLocalRotation(parent_ != nullptr ? worldDegrees - parent_->rotation() : worldDegrees);
}

void SceneObject::Attach(std::unique_ptr<Component> component, detail::ComponentTraits traits) {
    Component& added = *component;
    components_.push_back(std::move(component));
    engine_->OnAttached(added, traits.behaviour, traits.update, traits.notices);
}

} // namespace tovi
