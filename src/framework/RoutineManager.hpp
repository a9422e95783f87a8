// The routine registry: background routines filed by kind and key, each (kind, key) hosted by
// its own object under one persistent parent, so a caller can stop one routine pair, a whole
// kind or everything without keeping a handle. Routines started here outlive scene changes.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <map>
#include <memory>
#include <string>

namespace tovi {

class SceneObject;

enum class RoutineType { UI = 1, WebRequest = 2, Resources = 3, AssetBundle = 4 };

// Hosts the routines of one (kind, key); destroying its object stops them.
class RoutineScript final : public Behaviour {};

class RoutineData {
public:
    int m_type{0};
    Ref<SceneObject> m_parent;
    Ref<SceneObject> m_kindObject;
    std::map<int, Ref<RoutineScript>> m_routinesScript;

    // The live host for key, made (replacing a destroyed one) when missing.
    RoutineScript& GetRoutineScript(int key);
    // Destroys every live host of the kind and forgets them.
    void DestroyAllRoutine();
};

class RoutineManager {
public:
    // Starts the routine on the host of (type, key); routines already there keep running.
    static RoutineHandle CreateRoutine(int type, int key, Routine routine);
    static RoutineHandle CreateRoutine(RoutineType type, int key, Routine routine) {
        return CreateRoutine(static_cast<int>(type), key, std::move(routine));
    }
    // The stop requests do nothing for kinds or keys without a live host.
    static void DestroyRoutine(int type, int key);
    static void DestroyRoutine(int type);
    static void DestroyRoutine(RoutineType type, int key) { DestroyRoutine(static_cast<int>(type), key); }
    static void DestroyRoutine(RoutineType type) { DestroyRoutine(static_cast<int>(type)); }
    // Every kind; the parent object stays.
    static void DestroyAllRoutine();

    static RoutineScript& GetRoutineScript(int type, int key);
    static RoutineData& GetRoutineData(int type);

    // Object names: the parent, and the prefix of kind ("Routine_2") and key ("Routine_2_0")
    // objects.
    static constexpr const char* kParentName = "RoutineManager";
    static constexpr const char* kPrefix = "Routine_";

private:
    static SceneObject& Parent();
};

} // namespace tovi
