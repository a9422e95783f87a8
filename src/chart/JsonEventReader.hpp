// Reads a JSON text into records as a stream of events, front to back over the text where it
// lies (rapidjson's SAX parser), so that nothing of the text is held but the value being read.
//
// Each value is taken by a Take overload for its kind; an object or an array opens a container on
// the reader's stack, and the values inside it go to that container's items until it closes.
// Whatever the reading does not take as it is (text that is not JSON, a value of the wrong kind,
// a number it cannot give exactly as the On-Demand reading does) raises Refusal: the text is then
// read again by the On-Demand reading, which says why, so both readings agree on every text.
#pragma once

#include "chart/JsonRecord.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi::json {

struct Refusal {};

enum class TokenKind : uint8_t { Null, Bool, Number, String, Object, Array };

// A value as it begins: a whole scalar (a number or a string by its text), or the opening of an
// object or an array, whose items follow.
struct Token {
    TokenKind kind{TokenKind::Null};
    bool truth{false};
    std::string_view text;
};

class EventReader;

// How the items of an open container are taken: a record's by the field its key names, a list's
// by their place.
struct Container {
    // For a record: the field `key` names, searching from `start`, or `fields` for none.
    size_t (*findField)(std::string_view key, size_t start){nullptr};
    size_t fields{0};
    // Takes the item at `slot` (the field, or the place in the list) into `target`.
    void (*take)(EventReader& in, const Token& token, void* target, size_t slot){nullptr};
    // When a list closes, with the number of its items.
    void (*close)(void* target, size_t items){nullptr};
};

class EventReader {
public:
    // Reads the object `text` holds into `target` by `root`; raises Refusal. `terminated`: a zero
    // byte follows the text.
    static void Read(std::string_view text, bool terminated, void* target, const Container& root);

    // Opens the container that `token` begins, filling `target`.
    void Open(void* target, const Container& kind);

    // The events, in the order the text holds them.
    void Value(const Token& token);
    void Key(std::string_view key);
    void Close();

private:
    // An open container; with no kind, one whose items no field takes, walked and checked.
    struct Frame {
        void* target;
        const Container* kind;
        // A record's field of the last key and where the next key's search starts; a list's
        // count of items.
        size_t slot;
        size_t next;
    };

    EventReader(void* target, const Container& root);
    void SkipValue(const Token& token);

    void* rootTarget_;
    const Container* root_;
    std::vector<Frame> frames_;
};

// The value a number's text stands for, as the On-Demand reading gives it: an integer without
// a fraction or an exponent is read whole; anything it cannot give exactly raises Refusal.
double NumberValue(std::string_view text);
// Whether text that came from valid UTF-8 holds a surrogate, which only an escape can make.
bool HasSurrogate(std::string_view text);

void Take(EventReader& in, const Token& token, double& out);
void Take(EventReader& in, const Token& token, float& out);
void Take(EventReader& in, const Token& token, int32_t& out);
void Take(EventReader& in, const Token& token, bool& out);
void Take(EventReader& in, const Token& token, std::string& out);
template <class E>
requires std::is_enum_v<E>
void Take(EventReader& in, const Token& token, E& out);
template <class T>
void Take(EventReader& in, const Token& token, std::optional<T>& out);
template <class T>
void Take(EventReader& in, const Token& token, std::unique_ptr<T>& out);
template <class T>
void Take(EventReader& in, const Token& token, std::vector<T>& out);
template <class T, size_t N>
void Take(EventReader& in, const Token& token, std::array<T, N>& out);
template <MappedRecord T>
void Take(EventReader& in, const Token& token, T& out);

namespace detail {

template <class T>
void TakeEntry(EventReader& in, const Token& token, void* target, size_t) {
    auto& list = *static_cast<std::vector<T>*>(target);
    T& slot = list.emplace_back();
    // A null inside a list of lists is an absent layer: it stays empty; inside a list of
    // optionals it is an absent item.
    if constexpr (NullItemIsAbsent<T>::value) {
        if (token.kind == TokenKind::Null) {
            return;
        }
    }
    Take(in, token, slot);
}

template <class T>
void CloseList(void* target, size_t) {
    // Grown as items came, a list gives back what doubling left over once it is long.
    auto& list = *static_cast<std::vector<T>*>(target);
    if (list.capacity() - list.size() > list.size() / 8 && list.size() >= 64) {
        list.shrink_to_fit();
    }
}

template <class T>
inline constexpr Container kList{nullptr, 0, &TakeEntry<T>, &CloseList<T>};

template <class T, size_t N>
void TakeFixedEntry(EventReader& in, const Token& token, void* target, size_t slot) {
    if (slot >= N) {
        throw Refusal{};
    }
    Take(in, token, (*static_cast<std::array<T, N>*>(target))[slot]);
}

template <size_t N>
void CloseFixedList(void*, size_t items) {
    if (items != N) {
        throw Refusal{};
    }
}

template <class T, size_t N>
inline constexpr Container kFixedList{nullptr, 0, &TakeFixedEntry<T, N>, &CloseFixedList<N>};

template <class T, size_t I>
void TakeField(EventReader& in, const Token& token, T& out) {
    Take(in, token, out.*(std::get<I>(Record<T>::fields).member));
}

template <class T, size_t... I>
constexpr auto FieldTakers(std::index_sequence<I...>) {
    return std::array<void (*)(EventReader&, const Token&, T&), sizeof...(I)>{&TakeField<T, I>...};
}

template <class T>
void TakeRecordField(EventReader& in, const Token& token, void* target, size_t field) {
    static constexpr auto takers = FieldTakers<T>(std::make_index_sequence<kFieldCount<T>>{});
    takers[field](in, token, *static_cast<T*>(target));
}

template <class T>
size_t FindRecordField(std::string_view key, size_t start) {
    return FindField(kFieldNames<T>, key, start);
}

} // namespace detail

template <MappedRecord T>
inline constexpr Container kRecord{&detail::FindRecordField<T>, detail::kFieldCount<T>,
                                   &detail::TakeRecordField<T>, nullptr};

template <class E>
requires std::is_enum_v<E>
void Take(EventReader& in, const Token& token, E& out) {
    static_assert(sizeof(E) == sizeof(int32_t), "mapped enumerations are 32-bit");
    int32_t raw = 0;
    Take(in, token, raw);
    out = static_cast<E>(raw);
}

template <class T>
void Take(EventReader& in, const Token& token, std::optional<T>& out) {
    out.emplace();
    Take(in, token, *out);
}

template <class T>
void Take(EventReader& in, const Token& token, std::unique_ptr<T>& out) {
    out = std::make_unique<T>();
    Take(in, token, *out);
}

template <class T>
void Take(EventReader& in, const Token& token, std::vector<T>& out) {
    if (token.kind != TokenKind::Array) {
        throw Refusal{};
    }
    out.clear();
    in.Open(&out, detail::kList<T>);
}

template <class T, size_t N>
void Take(EventReader& in, const Token& token, std::array<T, N>& out) {
    if (token.kind != TokenKind::Array) {
        throw Refusal{};
    }
    in.Open(&out, detail::kFixedList<T, N>);
}

template <MappedRecord T>
void Take(EventReader& in, const Token& token, T& out) {
    if (token.kind != TokenKind::Object) {
        throw Refusal{};
    }
    in.Open(&out, kRecord<T>);
}

} // namespace tovi::json
