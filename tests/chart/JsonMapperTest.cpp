// The two readings of the JSON mapper agree: a text the event reading takes reads as the
// On-Demand reading reads it, and a text it refuses gets the On-Demand reading's result or
// message unchanged.
#include "chart/JsonMapper.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tovi {
namespace {

enum class Kind : int32_t { A = 1, B = 2 };

struct Inner {
    double x{0};
    std::array<int32_t, 2> pair{};

    bool operator==(const Inner&) const = default;
};

struct Outer {
    double wide{0};
    float narrow{0};
    int32_t whole{0};
    bool flag{false};
    std::string text;
    Kind kind{Kind::A};
    std::optional<int32_t> maybe;
    std::vector<Inner> items;
    std::vector<std::vector<float>> layers;
    std::vector<std::optional<Inner>> gaps;
    Inner inner;
    std::unique_ptr<std::string> rare;

    bool operator==(const Outer& other) const {
        const bool rareSame = (rare == nullptr) == (other.rare == nullptr) && (!rare || *rare == *other.rare);
        return wide == other.wide && narrow == other.narrow && whole == other.whole && flag == other.flag &&
               text == other.text && kind == other.kind && maybe == other.maybe && items == other.items &&
               layers == other.layers && gaps == other.gaps && inner == other.inner && rareSame &&
               std::signbit(wide) == std::signbit(other.wide);
    }
};

} // namespace

namespace json {

template <>
struct Record<Inner> {
    static constexpr auto fields = std::tuple{Field{"x", &Inner::x}, Field{"pair", &Inner::pair}};
};

template <>
struct Record<Outer> {
    static constexpr auto fields = std::tuple{
        Field{"wide", &Outer::wide},   Field{"narrow", &Outer::narrow}, Field{"whole", &Outer::whole},
        Field{"flag", &Outer::flag},   Field{"text", &Outer::text},     Field{"kind", &Outer::kind},
        Field{"maybe", &Outer::maybe}, Field{"items", &Outer::items},   Field{"layers", &Outer::layers},
        Field{"gaps", &Outer::gaps},   Field{"inner", &Outer::inner},   Field{"rare", &Outer::rare}};
};

} // namespace json

namespace {

// What a reading gives: the record, or the message of its error.
struct Outcome {
    std::optional<Outer> record;
    std::string message;
};

template <class Read>
Outcome OutcomeOf(Read read) {
    try {
        return {read(), ""};
    } catch (const ChartFormatError& e) {
        return {std::nullopt, e.what()};
    }
}

// The text read whole, as the program reads it and in runs of a few windows: all the same.
// Whether it reads.
bool ExpectSameOutcome(const std::string& text) {
    const Outcome reference = OutcomeOf([&] { return json::ReadOnDemand<Outer>(text); });
    const auto expectSame = [&](const Outcome& outcome, size_t window) {
        EXPECT_EQ(outcome.message, reference.message) << text << " in runs of " << window;
        EXPECT_EQ(outcome.record.has_value(), reference.record.has_value())
            << text << " in runs of " << window;
        if (outcome.record && reference.record) {
            EXPECT_TRUE(*outcome.record == *reference.record) << text << " in runs of " << window;
        }
    };
    expectSame(OutcomeOf([&] { return json::ReadDocument<Outer>(text); }), 0);
    for (const size_t window : {1, 3, 10, 40}) {
        expectSame(OutcomeOf([&] { return json::window::ReadInWindows<Outer>(text, window); }), window);
    }
    return reference.record.has_value();
}

TEST(JsonMapper, ReadingInRunsTakesWhatTheWholeReadingReads) {
    const std::string cases[] = {
        R"({})",
        " \t\r\n{ \"wide\" : 1.5 } \n",
        R"({"wide":-0.0,"narrow":3.4028234e38,"whole":-2147483648,"flag":true,"text":"x"})",
        // Integers whole, other numbers correctly rounded; integer fields truncate.
        R"({"wide":9007199254740993,"narrow":0.1,"whole":-3.99})",
        R"({"wide":-0,"whole":1e2,"flag":0.0})",
        R"({"whole":2147483647.9})",
        R"({"wide":1.7976931348623157e308,"narrow":1e-50})",
        R"({"wide":4.9e-324,"flag":-1e-300})",
        R"({"wide":12345678901234567890})",
        R"({"narrow":0.)" + std::string(300, '0') + R"(1e305})",
        // Escapes, in strings and keys.
        R"({"text":"a\"b\\c\/d\b\f\n\r\t\u00e9\ud83c\udfb5\u0000end"})",
        R"({"te\u0078t":"escaped key","kind":2,"maybe":7})",
        "{\"text\":\"\xE4\xB8\xAD\xE6\x96\x87\"}",
        // Nulls leave defaults; null items of lists of lists and of optionals are absent.
        R"({"wide":null,"text":null,"items":null,"inner":null,"maybe":null})",
        R"({"layers":[[1,2],null,[]],"gaps":[null,{"x":2},null]})",
        // Unknown keys of any kind are walked; the last of a repeated key counts.
        R"({"extra":{"a":[1,2,{"b":null}],"c":"d","e":true},"big":12345678901234567890})",
        R"({"more":-1e-300,"items":[{"x":1}],"items":[{"x":2,"pair":[3,4]}]})",
        R"({"inner":{"x":1},"inner":{"pair":[5,6]}})",
        R"({"rare":"seldom","items":[{},{"pair":[1,2],"x":-7.25}]})",
        R"({"extra":)" + std::string(1000, '[') + std::string(1000, ']') + "}",
    };
    for (const std::string& text : cases) {
        EXPECT_TRUE(ExpectSameOutcome(text)) << text;
    }
}

// The parser gets some numbers of twenty digits or more wrong (0.1155... for the first, 0 for the
// second); the readings give the nearest double.
TEST(JsonMapper, LongNumbersReadAsTheNearestDouble) {
    const Outer first =
        json::ReadDocument<Outer>(R"({"wide":0.30000000000000004441,"narrow":0.30000000000000004441})");
    EXPECT_EQ(first.wide, 0.30000000000000004);
    EXPECT_EQ(first.narrow, 0.3f);
    const Outer second = json::ReadDocument<Outer>(R"({"wide":1.)" + std::string(700, '0') + "1}");
    EXPECT_EQ(second.wide, 1.0);
}

TEST(JsonMapper, TextsTheReadingRefusesFailAlikeInRuns) {
    const std::string cases[] = {
        // Not JSON, or JSON the On-Demand reading does not take.
        "",
        "   ",
        R"({"wide":1} x)",
        std::string("{\"wide\":1}\0{}", 13),
        std::string("{\"text\":\"a\0b\"}", 14),
        "{\"text\":\"\xC3\x28\"}",
        "{\"extra\":1}\xFF",
        R"({"text":"\ud800"})",
        R"({"text":"\udc00"})",
        R"({"t\udc00":1})",
        R"({"wide":01})",
        R"({"wide":1.})",
        R"({"wide":.5})",
        R"({"wide":+1})",
        R"({"wide":1e400})",
        R"({"wide":NaN})",
        R"({"wide":1,})",
        R"({"items":[1,]})",
        R"({"extra":)" + std::string(1024, '[') + std::string(1024, ']') + "}",
        R"({"extra":)" + std::string(1023, '[') + std::string(1023, ']') + "}",
        // Values of the wrong kind or out of range, each with its path.
        R"([])",
        R"({"wide":"1"})",
        R"({"whole":2147483648})",
        R"({"whole":18446744073709551615})",
        R"({"whole":-2147483649.5})",
        R"({"narrow":1e39})",
        R"({"flag":"yes"})",
        R"({"text":5})",
        R"({"items":{}})",
        R"({"items":[{"pair":[1]}]})",
        R"({"items":[{"pair":[1,2,3]}]})",
        R"({"items":[null]})",
        R"({"layers":[[null]]})",
        R"({"inner":[]})",
        R"({"wide":"a","extra":[1 2]})",
        // Numbers beyond what a double holds.
        R"({"wide":1e-400,"whole":-0.5e-400})",
        R"({"wide":0.)" + std::string(700, '0') + R"(1e5})",
        R"({"wide":18446744073709551616})",
        R"({"big":123456789012345678901234567890})",
    };
    for (const std::string& text : cases) {
        ExpectSameOutcome(text);
    }
}

} // namespace
} // namespace tovi
