// The engine's list of running routines and its routine step. Gameplay starts routines through
// Behaviour::StartRoutine; only the engine holds the scheduler.
#pragma once

#include "engine/Object.hpp"
#include "engine/Routine.hpp"

#include <vector>

namespace tovi {

class Behaviour;

class RoutineScheduler {
public:
    RoutineScheduler() { entries_.reserve(64); }
    ~RoutineScheduler() { Clear(); }
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait; it stays listed only if it did not end there.
    RoutineHandle Start(Behaviour& host, Routine routine);
    void Stop(uint64_t id);
    void StopAll(const Behaviour& host);
    bool IsRunning(uint64_t id) const;

    // Routine step of a frame: resumes, in start order, every routine whose wait is over.
    void ResumeAll();
    void Clear();

private:
    struct Entry {
        Routine::Handle handle;
        Ref<Behaviour> host;
        uint64_t id{0};
        bool running{false};
        bool stopped{false};
    };

    // Runs entry i once; ends it when it finished, failed or was stopped while it ran.
    void Step(size_t i);
    void Finish(Entry& entry);

    std::vector<Entry> entries_;
    uint64_t nextId_{1};
};

} // namespace tovi
