// Callbacks that can be compared and lists of them. Two callbacks are equal when they name the
// same object and operation (Bind), the same free function, or are copies of one callable;
// separately made lambdas are never equal. A list runs over the entries it held when the call
// began, so listeners may add or remove listeners while they run.
#pragma once

#include <array>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tovi {

namespace detail {

struct CallbackIdentity {
    const void* object{nullptr};
    const std::type_info* type{nullptr};
    std::array<unsigned char, 16> bytes{};
    uint64_t unique{0};

    bool operator==(const CallbackIdentity& other) const {
        const bool sameType =
            type == other.type || (type != nullptr && other.type != nullptr && *type == *other.type);
        return object == other.object && sameType && bytes == other.bytes && unique == other.unique;
    }

    template <class P>
    static CallbackIdentity Of(const void* object, P pointer) {
        static_assert(sizeof(P) <= sizeof(bytes));
        CallbackIdentity identity;
        identity.object = object;
        identity.type = &typeid(P);
        std::memcpy(identity.bytes.data(), &pointer, sizeof(P));
        return identity;
    }

    static CallbackIdentity Unique() {
        static std::atomic<uint64_t> next{1};
        CallbackIdentity identity;
        identity.unique = next.fetch_add(1, std::memory_order_relaxed);
        return identity;
    }
};

} // namespace detail

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}
    Callback(R (*function)(Args...))
        : function_(function), identity_(function != nullptr ? detail::CallbackIdentity::Of(nullptr, function)
                                                             : detail::CallbackIdentity{}) {}
    template <class F>
    requires(!std::same_as<std::decay_t<F>, Callback> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, F&, Args...>) Callback(F callable)
        : function_(std::move(callable)), identity_(detail::CallbackIdentity::Unique()) {}

    // The operation `method` of `object`; equal to every other Bind of the same pair.
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static Callback Bind(T* object, R (C::*method)(Args...)) {
        C* target = object;
        Callback callback;
        callback.function_ = [target, method](Args... args) -> R {
            return (target->*method)(std::forward<Args>(args)...);
        };
        callback.identity_ = detail::CallbackIdentity::Of(target, method);
        return callback;
    }
    template <class T, class C>
    requires std::is_base_of_v<C, T>
    static Callback Bind(const T* object, R (C::*method)(Args...) const) {
        const C* target = object;
        Callback callback;
        callback.function_ = [target, method](Args... args) -> R {
            return (target->*method)(std::forward<Args>(args)...);
        };
        callback.identity_ = detail::CallbackIdentity::Of(target, method);
        return callback;
    }

    R operator()(Args... args) const { return function_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(function_); }
    bool operator==(const Callback& other) const { return identity_ == other.identity_; }

private:
    std::function<R(Args...)> function_;
    detail::CallbackIdentity identity_;
};

template <class Signature>
class CallbackList;

template <class R, class... Args>
class CallbackList<R(Args...)> {
public:
    using Entry = Callback<R(Args...)>;

    void Add(Entry callback) {
        if (!callback) {
            return;
        }
        auto next = entries_ ? std::make_shared<std::vector<Entry>>(*entries_)
                             : std::make_shared<std::vector<Entry>>();
        next->push_back(std::move(callback));
        entries_ = std::move(next);
    }

    // Takes away the last entry equal to callback; false when there was none.
    bool Remove(const Entry& callback) {
        if (!entries_) {
            return false;
        }
        for (size_t i = entries_->size(); i-- > 0;) {
            if ((*entries_)[i] == callback) {
                auto next = std::make_shared<std::vector<Entry>>(*entries_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = std::move(next);
                return true;
            }
        }
        return false;
    }

    void Clear() { entries_.reset(); }
    bool empty() const { return !entries_ || entries_->empty(); }
    size_t size() const { return entries_ ? entries_->size() : 0; }

    // Runs every entry in the order added; a list with a result gives the last entry's result.
    R Invoke(Args... args) const {
        const std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        if constexpr (std::is_void_v<R>) {
            if (snapshot) {
                for (const Entry& entry : *snapshot) {
                    entry(args...);
                }
            }
        } else {
            R result{};
            if (snapshot) {
                for (const Entry& entry : *snapshot) {
                    result = entry(args...);
                }
            }
            return result;
        }
    }

private:
    std::shared_ptr<const std::vector<Entry>> entries_;
};

} // namespace tovi
