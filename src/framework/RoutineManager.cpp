/*
 * Keeps routine hosts in a tree of scene objects: one persistent parent, a child per type and a
 * grandchild per key. A start request walks down the tree, makes whatever level is missing and
 * starts the routine on the RoutineScript at the end. The registry mirrors the tree through Refs,
 * which are checked before use because the objects can be destroyed from elsewhere. Stop requests
 * only look levels up and create none.
 */
#include "framework/RoutineManager.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {
namespace {

struct RoutineRegistry {
    Ref<SceneObject> m_parentObject;
    std::map<int, std::unique_ptr<RoutineData>> m_routineDatas;
};

RoutineRegistry& Registry() {
    static RoutineRegistry registry;
    return registry;
}

// Stops the host's routines now and lets its object go at the end of the frame.
void DestroyHost(RoutineScript& host) {
    host.StopAllRoutines();
    Destroy(host.object());
}

} // namespace

SceneObject& RoutineManager::Parent() {
    RoutineRegistry& registry = Registry();
    if (SceneObject* parent = registry.m_parentObject.get()) {
        return *parent;
    }
    // The records of a parent that is gone name objects that went with it.
    registry.m_routineDatas.clear();
    SceneObject& parent = SceneObject::Create(kParentName);
    parent.MarkPersistent();
    registry.m_parentObject = parent;
    return parent;
}

RoutineHandle RoutineManager::CreateRoutine(int type, int key, Routine routine) {
    Parent();
    return GetRoutineData(type).GetRoutineScript(key).StartRoutine(std::move(routine));
}

RoutineData& RoutineManager::GetRoutineData(int type) {
    // Must come before the lookup: when the old parent is gone, Parent() clears the map, and a
    // record found earlier would be left dangling.
    SceneObject& parent = Parent();
    auto& datas = Registry().m_routineDatas;
    if (const auto found = datas.find(type); found != datas.end()) {
        return *found->second;
    }
    auto data = std::make_unique<RoutineData>();
    data->m_type = type;
    data->m_parent = parent;
    data->m_kindObject = SceneObject::Create(kPrefix + std::to_string(type), &parent);
    // The map holds pointers, so the returned reference survives other types being added; it ends
    // when this type's record is erased.
    return *datas.emplace(type, std::move(data)).first->second;
}

RoutineScript& RoutineManager::GetRoutineScript(int type, int key) {
    return GetRoutineData(type).GetRoutineScript(key);
}

RoutineScript& RoutineData::GetRoutineScript(int key) {
    if (const auto found = m_routinesScript.find(key); found != m_routinesScript.end()) {
        // A host waiting to be destroyed can still be reached through its Ref, and a routine
        // started on it would go with it, so it counts as missing.
        if (RoutineScript* live = found->second.get(); live != nullptr && !live->IsDestroying()) {
            return *live;
        }
    }
    SceneObject* kind = m_kindObject.get();
    if (kind == nullptr || kind->IsDestroying()) {
        // The kind object was destroyed by other means: a fresh one under the parent.
        kind = &SceneObject::Create(RoutineManager::kPrefix + std::to_string(m_type), m_parent.get());
        m_kindObject = kind;
    }
    SceneObject& object = SceneObject::Create(
        RoutineManager::kPrefix + std::to_string(m_type) + "_" + std::to_string(key), kind);
    RoutineScript& script = object.AddComponent<RoutineScript>();
    // Assigned rather than emplaced, because the key may still hold the Ref of a dead host, which
    // emplace would leave in place.
    m_routinesScript[key] = script;
    return script;
}

void RoutineData::DestroyAllRoutine() {
    for (const auto& [key, host] : m_routinesScript) {
        // Hosts already destroyed by other means give null and are skipped; the clear below drops
        // their entries too.
        if (RoutineScript* live = host.get()) {
            DestroyHost(*live);
        }
    }
    m_routinesScript.clear();
    if (SceneObject* kind = m_kindObject.get()) {
        Destroy(*kind);
    }
}

void RoutineManager::DestroyRoutine(int type, int key) {
    RoutineRegistry& registry = Registry();
    // Without a parent there is nothing to stop, and testing the Ref avoids creating one. Leftover
    // records wait for Parent() to clear them.
    if (!registry.m_parentObject) {
        return;
    }
    const auto data = registry.m_routineDatas.find(type);
    if (data == registry.m_routineDatas.end()) {
        return;
    }
    auto& hosts = data->second->m_routinesScript;
    const auto host = hosts.find(key);
    if (host != hosts.end() && host->second) {
        DestroyHost(*host->second);
        // Only the host goes; the kind object and its record stay for the next start of this type.
        hosts.erase(host);
    }
}

void RoutineManager::DestroyRoutine(int type) {
    RoutineRegistry& registry = Registry();
    if (!registry.m_parentObject) {
        return;
    }
    const auto data = registry.m_routineDatas.find(type);
    if (data != registry.m_routineDatas.end()) {
        data->second->DestroyAllRoutine();
        // Invalidates references obtained from GetRoutineData for this type; the next start builds
        // a new record and kind object.
        registry.m_routineDatas.erase(data);
    }
}

void RoutineManager::DestroyAllRoutine() {
    RoutineRegistry& registry = Registry();
    if (!registry.m_parentObject) {
        return;
    }
    // Each call changes only its own record's hosts, so the map can be walked here and emptied
    // afterwards.
    for (const auto& [type, data] : registry.m_routineDatas) {
        data->DestroyAllRoutine();
    }
    registry.m_routineDatas.clear();
}

} // namespace tovi
