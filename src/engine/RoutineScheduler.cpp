/*
 * Runs coroutines from the frame loop. An awaiter calls SuspendFor to note in the promise what it
 * waits for; ResumeAll later tests that with WaitIsOver and continues the routine through Step.
 * The scheduler owns each coroutine frame from Start until Finish destroys it, and an empty handle
 * marks an entry as dead. Dead entries stay in the list until ResumeAll sweeps them or Clear
 * empties it.
 */
#include "engine/RoutineScheduler.hpp"

#include "engine/Component.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

#include <algorithm>

namespace tovi {

namespace detail {

void SuspendFor(Routine::promise_type& promise, Routine::WaitKind kind, double seconds) {
    promise.wait = kind;
    promise.frame = Time::frameCount();
    // Cleared for every kind, so WaitUntil has to set its own pair after this call.
    promise.condition = nullptr;
    promise.check = nullptr;
    switch (kind) {
    case Routine::WaitKind::ScaledTime:
        promise.deadline = Time::time() + seconds;
        break;
    case Routine::WaitKind::Realtime:
        promise.deadline = Time::realtimeSinceStartup() + seconds;
        break;
    default:
        promise.deadline = 0;
        break;
    }
}

} // namespace detail

namespace {

bool WaitIsOver(Routine::promise_type& p) {
    switch (p.wait) {
    case Routine::WaitKind::None:
        return true;
    case Routine::WaitKind::NextFrame:
        return Time::frameCount() > p.frame;
    case Routine::WaitKind::ScaledTime:
        // The frame test makes even a wait of 0 seconds give up the frame; the slack forgives
        // rounding in the summed times.
        return Time::frameCount() > p.frame && Time::time() + Time::kDeadlineSlack >= p.deadline;
    case Routine::WaitKind::Realtime:
        return Time::frameCount() > p.frame &&
               Time::realtimeSinceStartup() + Time::kDeadlineSlack >= p.deadline;
    case Routine::WaitKind::Condition:
        // The awaiter behind this pointer lives in the suspended coroutine's frame, so it exists
        // as long as the wait does.
        return p.check(p.condition);
    }
    return true;
}

} // namespace

bool RoutineHandle::IsRunning() const {
    const Engine* engine = Engine::Current();
    // A handle can outlive the engine, and then reads as not running.
    return engine != nullptr && id_ != 0 && Engine::Get().routines().IsRunning(id_);
}

void RoutineHandle::Stop() const {
    if (Engine::Current() != nullptr && id_ != 0) {
        Engine::Get().routines().Stop(id_);
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& host, Routine routine) {
    Routine::Handle handle = routine.Release();
    // An empty Routine gives a handle with id 0, which never counts as running.
    if (!handle) {
        return {};
    }
    const uint64_t id = nextId_++;
    // Listed before its first step, so that the routine can already be stopped while it runs.
    entries_.push_back({handle, Ref<Behaviour>(host), id, false, false});
    Step(entries_.size() - 1);
    return RoutineHandle(id);
}

void RoutineScheduler::Step(size_t i) {
    Routine::Handle handle = entries_[i].handle;
    // Tells Stop and StopAll not to destroy the frame while its code is executing; they only set
    // stopped, and the end of this method does the rest.
    entries_[i].running = true;
    try {
        handle.resume();
    } catch (const std::exception& error) {
        // A throw from the routine body is caught by its promise; only a throwing awaiter gets here.
        Log::Exception(error);
    }
    // The routine may have started others, so the entry is looked up again.
    Entry& entry = entries_[i];
    entry.running = false;
    if (handle.promise().error) {
        try {
            std::rethrow_exception(handle.promise().error);
        } catch (const std::exception& error) {
            Log::Exception(error);
        } catch (...) {
            Log::Exception("a routine ended with an unknown exception");
        }
    }
    // The final suspend keeps a finished frame alive, so it has to be destroyed here.
    if (handle.done() || entry.stopped) {
        Finish(entry);
    }
}

void RoutineScheduler::Finish(Entry& entry) {
    if (entry.handle) {
        // The handle is emptied first, so a destructor in the frame that stops this same routine
        // finds nothing left to destroy.
        Routine::Handle handle = std::exchange(entry.handle, {});
        handle.destroy();
    }
}

void RoutineScheduler::Stop(uint64_t id) {
    for (Entry& entry : entries_) {
        if (entry.id == id && entry.handle) {
            entry.stopped = true;
            if (!entry.running) {
                Finish(entry);
            }
            return;
        }
    }
}

void RoutineScheduler::StopAll(const Behaviour& host) {
    // By index, because destroying a frame runs destructors that could add entries.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.handle && entry.host.Is(&host)) {
            entry.stopped = true;
            if (!entry.running) {
                Finish(entry);
            }
        }
    }
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    // A routine that stopped itself reads as not running at once, even before its code has given
    // up control.
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return e.id == id && e.handle && !e.stopped; });
}

void RoutineScheduler::ResumeAll() {
    // Routines started during this pass have already run to their first wait in Start, so they are
    // left for the next pass.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = entries_[i];
        if (!entry.handle || entry.running) {
            continue;
        }
        Behaviour* host = entry.host.get();
        if (host == nullptr) {
            Finish(entry);
            continue;
        }
        // A host marked for destruction holds its routines until it goes at the frame's end.
        if (host->IsDestroying()) {
            continue;
        }
        if (WaitIsOver(entry.handle.promise())) {
            Step(i);
        }
    }
    // Sweeping only after the loop keeps the indices used by Step valid.
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::Clear() {
    // Destroying a frame runs its locals' destructors, which may stop other routines.
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].stopped = true;
        Finish(entries_[i]);
    }
    entries_.clear();
}

} // namespace tovi
