// Object ownership, behaviour bookkeeping and the frame loop.
#include "engine/Engine.hpp"

#include "engine/Application.hpp"
#include "engine/Component.hpp"
#include "engine/Log.hpp"
#include "engine/Physics2D.hpp"
#include "engine/RoutineScheduler.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace tovi {
namespace {

// Set by the constructor and cleared as the destructor's last step, so OnDestroy hooks run during
// teardown can still reach the engine through Get.
Engine* g_current = nullptr;

// Every hook runs behind this guard: an exception from gameplay code reaches the log and the
// frame goes on, as the rest of the system expects of errors outside its named boundaries.
template <class F>
void Guarded(F&& hook) {
    // Catches what derives from std::exception; anything else thrown passes on to the caller.
    try {
        hook();
    } catch (const std::exception& error) {
        Log::Exception(error);
    }
}

} // namespace

Engine::Engine(Backend& backend)
    : backend_(backend), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      routines_(std::make_unique<RoutineScheduler>()), tweens_(std::make_unique<TweenSystem>()),
      ui_(std::make_unique<ui::EventSystem>()) {
    if (g_current != nullptr) {
        throw std::logic_error("an engine is already running");
    }
    g_current = this;
    Time::Reset();
    Input::Reset();
    Application::Reset();
    notices_.reserve(16);
    updateList_.reserve(1024);
    updatable_.reserve(1024);
    pendingStart_.reserve(1024);
    pendingDestroy_.reserve(256);
    loaded_.push_back(std::make_unique<Scene>("Untitled", -1));
    active_ = loaded_.back().get();
}

Engine::~Engine() {
    routines_->Clear();
    tweens_->Clear();
    // OnDestroy for everything still alive, then the objects go; physics bodies need their world
    // until then.
    std::vector<SceneObject*> roots;
    for (const auto& scene : loaded_) {
        roots.insert(roots.end(), scene->roots_.begin(), scene->roots_.end());
    }
    roots.insert(roots.end(), persistent_->roots_.begin(), persistent_->roots_.end());
    // No detaching here, because the root lists are cleared whole just below.
    DestroyTrees(roots, false);
    for (const auto& scene : loaded_) {
        scene->roots_.clear();
    }
    persistent_->roots_.clear();
    // Cleared a second time because an OnDestroy hook may have started routines since the first.
    routines_->Clear();
    objects_.clear();
    physics_.reset();
    g_current = nullptr;
}

Engine& Engine::Get() {
    if (g_current == nullptr) {
        throw std::logic_error("no engine is running");
    }
    return *g_current;
}

Engine* Engine::Current() {
    return g_current;
}

// Made on first request; until then RunFrame skips the physics step.
PhysicsWorld& Engine::physics() {
    if (!physics_) {
        physics_ = std::make_unique<PhysicsWorld>();
    }
    return *physics_;
}

void Engine::RunFrames(long count) {
    for (long i = 0; i < count; ++i) {
        RunFrame();
    }
}

void Engine::Run() {
    while (!Application::quitRequested()) {
        RunFrame();
    }
}

// The order matters. Input and time are set before the notices and hooks that read them. Start
// comes before Update, so a behaviour that was waiting gets both in the same frame. Routines,
// tweens and physics move things before the scene is drawn, and objects marked along the way are
// freed after drawing.
void Engine::RunFrame() {
    input_.Clear();
    notices_.clear();
    const double now = backend_.BeginFrame(input_, notices_);
    Input::Apply(input_);
    Time::Advance(now);
    DeliverNotices();
    ProcessSceneRequests();
    StartPending();
    ui_->Process();
    UpdateBehaviours();
    routines_->ResumeAll();
    tweens_->Advance();
    if (physics_) {
        physics_->Step(Time::deltaTime());
    }
    backend_.Render(*this);
    DestroyMarked();
    backend_.EndFrame();
}

void Engine::DeliverNotices() {
    for (const AppNotice notice : notices_) {
        Application::Deliver(notice);
        // Behaviours added by a hook are not told of this notice. The list may grow meanwhile, so
        // entries are reached by index rather than by iterator.
        const size_t count = noticeList_.size();
        for (size_t i = 0; i < count; ++i) {
            Behaviour* behaviour = noticeList_[i].get();
            if (behaviour == nullptr || !behaviour->isActiveAndEnabled() || behaviour->IsDestroying()) {
                continue;
            }
            switch (notice) {
            case AppNotice::FocusGained:
            case AppNotice::FocusLost:
                Guarded([&] { behaviour->OnApplicationFocus(notice == AppNotice::FocusGained); });
                break;
            case AppNotice::Paused:
            case AppNotice::Resumed:
                Guarded([&] { behaviour->OnApplicationPause(notice == AppNotice::Paused); });
                break;
            case AppNotice::Quit:
                break;
            }
        }
    }
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(SceneObject::Key{}, *this, std::move(name));
    SceneObject& object = *owned;
    // Lets FreeObject find the slot without a search; it must be kept equal to the object's
    // position in objects_.
    object.storageIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    // Just a root gets a scene_ and a place in a scene's root list. A child is held by its
    // parent's list, and DestroyTrees uses the same distinction when it detaches a tree.
    if (parent != nullptr) {
        object.parent_ = parent;
        parent->children_.push_back(&object);
        object.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        Scene& scene = TargetScene();
        object.scene_ = &scene;
        scene.roots_.push_back(&object);
    }
    return object;
}

// A scene under construction wins over the active one, so objects made while building land in it.
// With no active scene, an empty one is added and made active.
Scene& Engine::TargetScene() {
    if (building_ != nullptr) {
        return *building_;
    }
    if (active_ == nullptr) {
        loaded_.push_back(std::make_unique<Scene>("Untitled", -1));
        active_ = loaded_.back().get();
    }
    return *active_;
}

void Engine::OnAttached(Component& component, bool behaviour, bool update, bool notices) {
    if (behaviour) {
        auto& b = static_cast<Behaviour&>(component);
        if (update) {
            b.updateIndex_ = static_cast<int>(updateList_.size());
            updateList_.push_back(&b);
            // One word holds 64 entries: the 65th gives 65 > 1 * 64 and adds a second word. The
            // new bit stays clear until Start has run.
            if (updateList_.size() > updatable_.size() * 64) {
                updatable_.push_back(0);
            }
        }
        if (notices) {
            b.wantsNotices_ = true;
            noticeList_.emplace_back(b);
        }
    }
    if (awakeBatchDepth_ > 0) {
        pendingAwake_.emplace_back(component);
    } else {
        RunAwake(component);
    }
    // After Awake where that runs at once, so a behaviour that disables itself in Awake is not
    // queued for Start.
    if (behaviour) {
        RefreshBehaviour(static_cast<Behaviour&>(component));
    }
}

void Engine::RunAwake(Component& component) {
    if (component.awoken_) {
        return;
    }
    // Set before the call, so Awake cannot run twice and OnDestroy still follows an Awake that
    // threw.
    component.awoken_ = true;
    Guarded([&] { component.Awake(); });
}

// Batches nest like a stack. If an outer batch has queued 3 components, start_ is 3; closing this
// one runs entries 3 onwards and cuts the list back to 3, leaving the outer entries to their own
// batch.
Engine::AwakeBatch::AwakeBatch() : start_(Engine::Get().pendingAwake_.size()) {
    ++Engine::Get().awakeBatchDepth_;
}

Engine::AwakeBatch::~AwakeBatch() {
    Engine& engine = Engine::Get();
    // Lowered before the loop, so when the outermost batch closes, components added by these
    // Awakes are awoken at once instead of being queued.
    --engine.awakeBatchDepth_;
    // Components added by an Awake while an outer batch is open are appended and handled here.
    for (size_t i = start_; i < engine.pendingAwake_.size(); ++i) {
        if (Component* component = engine.pendingAwake_[i].get()) {
            engine.RunAwake(*component);
        }
    }
    engine.pendingAwake_.resize(start_);
}

// Brings the update bit and the start queue in line with the behaviour's flags; call it after
// changing any flag it reads. A live behaviour gets its bit once started. Before that it is queued
// for Start, and pendingStart_ keeps it from being queued twice.
void Engine::RefreshBehaviour(Behaviour& b) {
    const bool live = b.enabled_ && b.object_->activeInHierarchy_ && !b.destroying_;
    if (b.updateIndex_ >= 0) {
        SetUpdatable(b.updateIndex_, live && b.started_);
    }
    if (live && !b.started_ && !b.pendingStart_) {
        b.pendingStart_ = true;
        pendingStart_.emplace_back(b);
    }
}

void Engine::RefreshObjectBehaviours(SceneObject& object) {
    for (const auto& component : object.components_) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
            RefreshBehaviour(*behaviour);
        }
    }
}

void Engine::StartPending() {
    // Behaviours queued by these Starts lie past count and wait for the next frame; just the first
    // count entries are erased at the end.
    const size_t count = pendingStart_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = pendingStart_[i].get();
        if (b == nullptr) {
            continue;
        }
        // Cleared before the tests, so a behaviour that is switched off now can be queued again
        // when it is switched on.
        b->pendingStart_ = false;
        if (b->started_ || !b->enabled_ || !b->object_->activeInHierarchy_ || b->destroying_) {
            continue;
        }
        // Set before the call, so a Start that throws is not repeated and Update follows as usual.
        b->started_ = true;
        Guarded([&] { b->Start(); });
        // Turns updates on, unless Start disabled the behaviour or marked it for destruction.
        RefreshBehaviour(*b);
    }
    pendingStart_.erase(pendingStart_.begin(), pendingStart_.begin() + static_cast<std::ptrdiff_t>(count));
}

void Engine::SetUpdatable(int index, bool updatable) {
    const auto i = static_cast<size_t>(index);
    // Entry 70, for example, is bit 6 of word 1.
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (updatable) {
        updatable_[i / 64] |= bit;
    } else {
        updatable_[i / 64] &= ~bit;
    }
}

void Engine::UpdateBehaviours() {
    // Behaviours created during this pass wait for their Start next frame. A behaviour switched
    // off by an earlier one in this pass is skipped: each word is read again after every call.
    const size_t count = updateList_.size();
    for (size_t word = 0; word * 64 < count; ++word) {
        const size_t base = word * 64;
        // Masks off bits past count. With 70 entries the second word has base 64, leaving 6, so
        // the mask is (1 << 6) - 1 = 63, bits 0 to 5. A full word is handled apart because
        // shifting a 64-bit value by 64 is undefined.
        const uint64_t inRange = count - base >= 64 ? ~uint64_t{0} : (uint64_t{1} << (count - base)) - 1;
        uint64_t pending = updatable_[word] & inRange;
        while (pending != 0) {
            const int bit = std::countr_zero(pending);
            // Not null while its bit is set: UnregisterBehaviour clears the entry and the bit
            // together.
            Behaviour* b = updateList_[base + static_cast<size_t>(bit)];
            Guarded([b] { b->Update(); });
            // Keeps the bits above the one just run, so no entry runs twice and one switched on
            // behind this position waits for the next frame. Bit 63 has nothing above it and would
            // need a shift by 64.
            const uint64_t after = bit == 63 ? 0 : ~uint64_t{0} << (bit + 1);
            pending = updatable_[word] & inRange & after;
        }
    }
}

// Marks the whole subtree at once. The refresh clears the update bits, so updates stop immediately
// although the memory stays until DestroyMarked.
void Engine::MarkDestroy(SceneObject& object) {
    object.destroying_ = true;
    for (const auto& component : object.components_) {
        component->destroying_ = true;
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
            RefreshBehaviour(*behaviour);
        }
    }
    for (SceneObject* child : object.children_) {
        MarkDestroy(*child);
    }
}

void Engine::RequestDestroy(SceneObject& object) {
    if (object.destroying_) {
        return;
    }
    MarkDestroy(object);
    // Just the top object is queued; DestroyTrees gathers its descendants when the time comes.
    pendingDestroy_.emplace_back(object);
}

void Engine::RequestDestroy(Component& component) {
    if (component.destroying_) {
        return;
    }
    component.destroying_ = true;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        RefreshBehaviour(*behaviour);
    }
    pendingDestroy_.emplace_back(component);
}

void Engine::RequestDestroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds <= 0) {
        RequestDestroy(object);
        return;
    }
    // The object is not marked yet and keeps running until the deadline. The Ref allows for it
    // being destroyed earlier by other means.
    timedDestroy_.push_back({Ref<SceneObject>(object), Time::time() + delaySeconds});
}

void Destroy(SceneObject& object) {
    Engine::Get().RequestDestroy(object);
}

void Destroy(Component& component) {
    Engine::Get().RequestDestroy(component);
}

void Destroy(SceneObject& object, float delaySeconds) {
    Engine::Get().RequestDestroy(object, delaySeconds);
}

void Engine::DestroyMarked() {
    if (!timedDestroy_.empty()) {
        // A deadline within the slack counts as reached. The loop and the erase below share this
        // value, so an entry that was acted on is also removed. RequestDestroy runs no hooks, so
        // the list does not change under the loop.
        const double now = Time::time() + Time::kDeadlineSlack;
        for (const TimedDestroy& timed : timedDestroy_) {
            if (timed.at <= now) {
                if (SceneObject* object = timed.object.get()) {
                    RequestDestroy(*object);
                }
            }
        }
        std::erase_if(timedDestroy_, [now](const TimedDestroy& t) { return t.at <= now || !t.object; });
    }
    // OnDestroy may mark more; they go in this same pass.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Object* target = pendingDestroy_[i].get();
        if (target == nullptr) {
            continue;
        }
        if (auto* object = dynamic_cast<SceneObject*>(target)) {
            SceneObject* root = object;
            DestroyTrees(std::span<SceneObject* const>(&root, 1), true);
        } else if (auto* component = dynamic_cast<Component*>(target)) {
            DestroyComponentNow(*component);
        }
    }
    pendingDestroy_.clear();
    CompactLists();
}

// Works in passes: gather the trees, run OnDestroy while the gathered objects are still allocated,
// then detach and free. Hooks can therefore still reach their parents and children.
void Engine::DestroyTrees(std::span<SceneObject* const> roots, bool detachRoots) {
    // The lists are copied first: OnDestroy may create or mark other objects.
    std::vector<SceneObject*> all;
    // Borrows the scratch vector for its capacity. A nested call would find scratch_ empty and use
    // storage of its own.
    all.swap(scratch_);
    all.clear();
    for (SceneObject* root : roots) {
        const size_t begin = all.size();
        all.push_back(root);
        // Breadth first: the list grows while i walks along it, which places each parent before
        // its children.
        for (size_t i = begin; i < all.size(); ++i) {
            all.insert(all.end(), all[i]->children_.begin(), all[i]->children_.end());
        }
    }
    std::vector<Ref<SceneObject>> refs;
    refs.swap(scratchRefs_);
    refs.clear();
    for (SceneObject* object : all) {
        refs.emplace_back(object);
    }
    for (const Ref<SceneObject>& ref : refs) {
        SceneObject* object = ref.get();
        if (object == nullptr) {
            continue;
        }
        object->destroying_ = true;
        // The size is read again each time because OnDestroy may add components to this object.
        for (size_t c = 0; c < object->components_.size(); ++c) {
            Component* component = object->components_[c].get();
            component->destroying_ = true;
            if (auto* behaviour = dynamic_cast<Behaviour*>(component)) {
                // Before the hook, so the behaviour's routines and updates have ended when
                // OnDestroy runs.
                UnregisterBehaviour(*behaviour);
            }
            // A component that never had its Awake gets no OnDestroy.
            if (component->awoken_) {
                Guarded([component] { component->OnDestroy(); });
            }
        }
    }
    if (detachRoots) {
        for (SceneObject* root : roots) {
            if (root->parent_ != nullptr) {
                std::erase(root->parent_->children_, root);
            } else if (root->scene_ != nullptr) {
                std::erase(root->scene_->roots_, root);
            }
        }
    }
    // Children first, so no parent is freed while a child still points at it.
    for (size_t i = refs.size(); i-- > 0;) {
        if (SceneObject* object = refs[i].get()) {
            FreeObject(*object);
        }
    }
    all.clear();
    scratch_.swap(all);
    refs.clear();
    scratchRefs_.swap(refs);
    destroyedAny_ = true;
}

void Engine::UnregisterBehaviour(Behaviour& b) {
    if (b.hostsRoutines_) {
        routines_->StopAll(b);
        b.hostsRoutines_ = false;
    }
    if (b.updateIndex_ >= 0) {
        // Leaves a hole instead of shifting the list, so the other behaviours' updateIndex_ values
        // stay right; CompactLists closes the holes later.
        updateList_[static_cast<size_t>(b.updateIndex_)] = nullptr;
        SetUpdatable(b.updateIndex_, false);
        // Makes a second call skip this block, so a hole is counted once.
        b.updateIndex_ = -1;
        ++updateListHoles_;
    }
}

void Engine::FreeObject(SceneObject& object) {
    const size_t index = object.storageIndex_;
    if (index != objects_.size() - 1) {
        // The last object fills the gap, and the assignment frees the one being removed. With 10
        // objects, freeing index 3 moves the one at 9 to slot 3 and sets its storageIndex_ to 3.
        // The order of objects_ therefore carries no meaning.
        objects_[index] = std::move(objects_.back());
        objects_[index]->storageIndex_ = index;
    }
    objects_.pop_back();
}

void Engine::DestroyComponentNow(Component& component) {
    SceneObject& object = *component.object_;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        UnregisterBehaviour(*behaviour);
    }
    if (component.awoken_) {
        Guarded([&] { component.OnDestroy(); });
    }
    // Frees the component, so the reference to it must not be used after this.
    std::erase_if(object.components_,
                  [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    destroyedAny_ = true;
}

void Engine::CompactLists() {
    // Compacts when there are more than 64 holes and they exceed a quarter of the list: 100 holes
    // in 300 entries qualify (400 > 300), 100 in 500 do not. Indices change here, so this must not
    // run during an update pass.
    if (updateListHoles_ > 64 && updateListHoles_ * 4 > updateList_.size()) {
        size_t out = 0;
        for (size_t i = 0; i < updateList_.size(); ++i) {
            if (Behaviour* b = updateList_[i]) {
                const bool updatable = (updatable_[i / 64] >> (i % 64)) & 1;
                updateList_[out] = b;
                b->updateIndex_ = static_cast<int>(out);
                // out <= i: the bit of entry out has been read already when it is written.
                SetUpdatable(static_cast<int>(out), updatable);
                ++out;
            }
        }
        updateList_.resize(out);
        // Rounds up to whole words: 130 entries need (130 + 63) / 64 = 3. The mask below then
        // keeps bits 0 and 1 of the last one.
        updatable_.resize((out + 63) / 64);
        // Bits past the end of the list stay clear for the entries that will come.
        if (out % 64 != 0) {
            updatable_.back() &= (uint64_t{1} << (out % 64)) - 1;
        }
        updateListHoles_ = 0;
    }
    if (destroyedAny_) {
        // Drops references whose behaviour has been freed; the flag saves this scan in frames that
        // destroyed nothing.
        std::erase_if(noticeList_, [](const Ref<Behaviour>& b) { return !b; });
        destroyedAny_ = false;
    }
}

} // namespace tovi
