// The string-keyed event hub. A name holds listeners of one kind: without an argument, or with
// one argument of one type; using a name with the other kind raises EventKindError. Triggering a
// name that is not there does nothing.
#pragma once

#include "engine/Callback.hpp"
#include "engine/Error.hpp"
#include "framework/Singleton.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tovi {

class EventKindError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "EventKindError"; }
};

class IEventInfo {
public:
    virtual ~IEventInfo() = default;
};

// EventInfo<> holds listeners without an argument, EventInfo<T> listeners taking a T.
template <class... T>
class EventInfo final : public IEventInfo {
public:
    explicit EventInfo(Callback<void(T...)> action) { actions.Add(std::move(action)); }
    CallbackList<void(T...)> actions;
};

class EventCenter : public Singleton<EventCenter> {
public:
    void AddEventListener(std::string_view name, Callback<void()> action) { Add<>(name, std::move(action)); }
    template <class T>
    void AddEventListener(std::string_view name, Callback<void(T)> action) {
        Add<T>(name, std::move(action));
    }

    // Takes away the last matching listener; the name stays, even when it has none left.
    void RemoveEventListener(std::string_view name, const Callback<void()>& action) {
        Remove<>(name, action);
    }
    template <class T>
    void RemoveEventListener(std::string_view name, const Callback<void(T)>& action) {
        Remove<T>(name, action);
    }

    // Runs the listeners in the order they were added.
    void EventTrigger(std::string_view name) {
        if (auto* holder = Holder<>(name)) {
            holder->actions.Invoke();
        }
    }
    template <class T>
    void EventTrigger(std::string_view name, T info) {
        if (auto* holder = Holder<T>(name)) {
            holder->actions.Invoke(info);
        }
    }

    void Clear() { eventDic.clear(); }

private:
    template <class... T>
    EventInfo<T...>* Holder(std::string_view name) {
        const auto entry = eventDic.find(name);
        if (entry == eventDic.end()) {
            return nullptr;
        }
        auto* holder = dynamic_cast<EventInfo<T...>*>(entry->second.get());
        if (holder == nullptr) {
            throw EventKindError("the event \"" + std::string(name) + "\" holds listeners of another kind");
        }
        return holder;
    }
    template <class... T>
    void Add(std::string_view name, Callback<void(T...)> action) {
        if (auto* holder = Holder<T...>(name)) {
            holder->actions.Add(std::move(action));
        } else {
            eventDic.emplace(std::string(name), std::make_unique<EventInfo<T...>>(std::move(action)));
        }
    }
    template <class... T>
    void Remove(std::string_view name, const Callback<void(T...)>& action) {
        if (auto* holder = Holder<T...>(name)) {
            holder->actions.Remove(action);
        }
    }

    std::map<std::string, std::unique_ptr<IEventInfo>, std::less<>> eventDic;
};

} // namespace tovi
