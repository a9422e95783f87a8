// A control's event (a button's click, a toggle's new value): listeners run in the order added.
#pragma once

#include "engine/Callback.hpp"

namespace tovi::ui {

template <class... Args>
class UIEvent {
public:
    void AddListener(Callback<void(Args...)> listener) { listeners_.Add(std::move(listener)); }
    void RemoveListener(const Callback<void(Args...)>& listener) { listeners_.Remove(listener); }
    void RemoveAllListeners() { listeners_.Clear(); }
    void Invoke(Args... args) const { listeners_.Invoke(args...); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    CallbackList<void(Args...)> listeners_;
};

} // namespace tovi::ui
