/*
 * Turns values of a JSON text into C++ numbers, booleans and strings, and reports why a text
 * cannot be read. Begin starts the parse, the Read overloads and Skip then consume the values
 * front to back, and End rejects whatever follows the top-level value. Kind and range problems are
 * raised through the Path, while broken JSON travels as a SyntaxFault holding just a code.
 * FailRead settles which of the two is reported by parsing the whole text a second time. One
 * thread-local depth shift is shared with the reading in runs.
 */
#include "chart/JsonOnDemandReader.hpp"

#include "chart/JsonErrorPlace.hpp"
#include "engine/Files.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace tovi::json {

// Text read from a file comes with the room the parser reads ahead into.
static_assert(kReadAheadBytes >= simdjson::SIMDJSON_PADDING);

namespace {

// The parse of the whole text at once, which finds every place where it is not JSON; used only
// once a read has failed, to tell which problem the text has.
void CheckWholeText(std::string_view text) {
    // Returns normally when the text is valid JSON, so a caller can go on to raise its own fault.
    // The parse builds a tree of the whole document, a cost paid on failure alone.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const simdjson::error_code error = parser.parse(text.data(), text.size()).get(root);
    if (error == simdjson::EMPTY) {
        throw ChartFormatError("not valid JSON: the text is empty");
    }
    if (error != simdjson::SUCCESS) {
        throw ChartFormatError(std::string("not valid JSON: ") + simdjson::error_message(error),
                               DescribeJsonError(text).value_or(""));
    }
}

// A number as the parser classed it, and its text.
struct NumberRead {
    simdjson::ondemand::number number;
    // Points into the text being read and has no white space at its end.
    std::string_view text;
};

// The kind is checked first, so that a string or an object is reported with its path and not as
// broken JSON.
NumberRead Number(Element& value, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::number) {
        path.Fail("expected a number");
    }
    NumberRead read;
    read.text = value.raw_json_token();
    while (!read.text.empty() && (read.text.back() == ' ' || read.text.back() == '\t' ||
                                  read.text.back() == '\n' || read.text.back() == '\r')) {
        read.text.remove_suffix(1);
    }
    if (const simdjson::error_code error = value.get_number().get(read.number)) {
        FailSyntax(error);
    }
    return read;
}

// The parser reads some numbers of twenty digits or more wrongly (0.30000000000000004441 as
// 0.1155...), so a number with a fraction or an exponent is read from its text, correctly
// rounded; the parser's value stands only where that gives none (out of range).
double ToDouble(const NumberRead& read) {
    // Integers skip the text and are converted from the parser's value. The result of from_chars
    // counts only if it used the text to its last character.
    if (read.number.get_number_type() == simdjson::ondemand::number_type::floating_point_number) {
        double value = 0;
        const char* const last = read.text.data() + read.text.size();
        if (const auto [end, error] = std::from_chars(read.text.data(), last, value);
            error == std::errc{} && end == last) {
            return value;
        }
    }
    return read.number.as_double();
}

} // namespace

// Carries no message or place, because the text is not at hand here; FailRead adds both.
void FailSyntax(simdjson::error_code code) {
    throw SyntaxFault{code};
}

namespace detail {

// The document points into the parser and into the text or `copy`, so the caller has to keep all
// of them alive until the reading ends.
simdjson::ondemand::document Begin(simdjson::ondemand::parser& parser, const ChartText& text,
                                   simdjson::padded_string& copy) {
    const std::string_view view = text.view();
    simdjson::ondemand::document document;
    simdjson::error_code error = simdjson::SUCCESS;
    if (text.room() >= simdjson::SIMDJSON_PADDING) {
        error =
            parser.iterate(simdjson::padded_string_view(view.data(), view.size(), view.size() + text.room()))
                .get(document);
    } else {
        copy = simdjson::padded_string(view);
        error = parser.iterate(copy).get(document);
    }
    if (error) {
        FailSyntax(error);
    }
    return document;
}

void End(simdjson::ondemand::document& document) {
    // Past the top-level value the parser has no place left to report, unless more follows.
    const char* place = nullptr;
    // Call this only after the top-level value has been read to its end, since unread parts of it
    // would also count as trailing content.
    if (document.current_location().get(place) == simdjson::SUCCESS) {
        FailSyntax(simdjson::TRAILING_CONTENT);
    }
}

// Exceptions of other types, such as std::bad_alloc, match neither handler and pass through
// unchanged, without the second parse.
void FailRead(std::string_view text, std::exception_ptr fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const SyntaxFault& syntax) {
        CheckWholeText(text);
        // The parse of the whole text found nothing: the fault is the reader's own.
        throw ChartFormatError(std::string("not valid JSON: ") + simdjson::error_message(syntax.code));
    } catch (const ChartFormatError&) {
        CheckWholeText(text);
        throw;
    }
}

// A value that is not null is left unread, so the caller can still read it afterwards.
bool IsNull(Element& value) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::null) {
        return false;
    }
    // The type is judged from the first character alone, so "nul" also gets this far; reading the
    // literal exposes it.
    bool null = false;
    if (const simdjson::error_code error = value.is_null().get(null)) {
        FailSyntax(error);
    }
    if (!null) {
        FailSyntax(simdjson::N_ATOM_ERROR);
    }
    return true;
}

std::string_view KeyOf(simdjson::ondemand::field& field) {
    // The raw key starts just after its opening quote. An escaped quote has a backslash before it,
    // so a quote met first is the closing one and the key can be returned without copying.
    const char* const raw = field.key().raw();
    for (const char* end = raw;; ++end) {
        if (*end == '"') {
            return {raw, static_cast<size_t>(end - raw)};
        }
        if (*end == '\\') {
            break;
        }
    }
    std::string_view key;
    if (const simdjson::error_code error = field.unescaped_key().get(key)) {
        FailSyntax(error);
    }
    return key;
}

} // namespace detail

namespace {

// Kept per thread, so readings on different threads do not disturb each other. A value stays in
// force on its thread until it is set again.
thread_local int32_t g_depthShift = 0;

} // namespace

int32_t detail::DepthShiftOfRuns() {
    return g_depthShift;
}

void detail::SetDepthShiftOfRuns(int32_t shift) {
    g_depthShift = shift;
}

// The shift makes a run obey the limit of the whole text: with a limit of 1024 and a shift of 3, a
// value at depth 1022 is refused. The check also bounds this function's own recursion.
void Skip(Element& value) {
    // The parser walks the text without a bound on its depth; the whole-text parse has one.
    if (value.current_depth() + g_depthShift > static_cast<int32_t>(simdjson::DEFAULT_MAX_DEPTH)) {
        FailSyntax(simdjson::DEPTH_ERROR);
    }
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    simdjson::error_code error = simdjson::SUCCESS;
    switch (type) {
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object object;
        error = value.get_object().get(object);
        if (!error) {
            for (auto entry : object) {
                simdjson::ondemand::field field;
                if ((error = std::move(entry).get(field))) {
                    break;
                }
                // The key itself is not needed; the call is made for the fault it raises on a bad
                // escape.
                detail::KeyOf(field);
                Skip(field.value());
            }
        }
        break;
    }
    case simdjson::ondemand::json_type::array: {
        simdjson::ondemand::array array;
        error = value.get_array().get(array);
        if (!error) {
            for (auto entry : array) {
                Element item;
                if ((error = std::move(entry).get(item))) {
                    break;
                }
                Skip(item);
            }
        }
        break;
    }
    case simdjson::ondemand::json_type::number:
        // Scalars are parsed in full and their results dropped, because looking at the type would
        // not notice a malformed number, escape or literal.
        error = value.get_number().error();
        break;
    case simdjson::ondemand::json_type::string:
        error = value.get_string().error();
        break;
    case simdjson::ondemand::json_type::boolean:
        error = value.get_bool().error();
        break;
    case simdjson::ondemand::json_type::null:
        detail::IsNull(value);
        break;
    }
    if (error) {
        FailSyntax(error);
    }
}

void Read(Element& value, double& out, Path& path) {
    out = ToDouble(Number(value, path));
}

void Read(Element& value, float& out, Path& path) {
    double wide = 0;
    Read(value, wide, path);
    // A number such as 1e39 is finite as a double but becomes infinity here, and is refused so
    // that `out` keeps its former value.
    const auto narrow = static_cast<float>(wide);
    if (std::isinf(narrow)) {
        path.Fail("number out of range");
    }
    out = narrow;
}

void Read(Element& value, int32_t& out, Path& path) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    const NumberRead read = Number(value, path);
    const simdjson::ondemand::number& number = read.number;
    switch (number.get_number_type()) {
    case simdjson::ondemand::number_type::signed_integer: {
        const int64_t whole = number.get_int64();
        if (whole < lowest || whole > highest) {
            path.Fail("number out of range");
        }
        out = static_cast<int32_t>(whole);
        return;
    }
    // The parser uses this class for integers too large for int64_t, so none of them can fit.
    case simdjson::ondemand::number_type::unsigned_integer:
        path.Fail("number out of range");
    case simdjson::ondemand::number_type::floating_point_number: {
        // Truncation comes before the range check, so 2147483647.9 is accepted as 2147483647 and
        // -0.5 becomes 0.
        const double truncated = std::trunc(ToDouble(read));
        if (truncated < static_cast<double>(lowest) || truncated > static_cast<double>(highest)) {
            path.Fail("number out of range");
        }
        out = static_cast<int32_t>(truncated);
        return;
    }
    }
    path.Fail("expected a number");
}

void Read(Element& value, bool& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type == simdjson::ondemand::json_type::boolean) {
        if (const simdjson::error_code error = value.get_bool().get(out)) {
            FailSyntax(error);
        }
        return;
    }
    if (type != simdjson::ondemand::json_type::number) {
        path.Fail("expected true, false or a number");
    }
    // Compared without truncation, so 0.5 gives true here although an integer field would read it
    // as 0.
    out = ToDouble(Number(value, path)) != 0;
}

void Read(Element& value, std::string& out, Path& path) {
    simdjson::ondemand::json_type type{};
    if (const simdjson::error_code error = value.type().get(type)) {
        FailSyntax(error);
    }
    if (type != simdjson::ondemand::json_type::string) {
        path.Fail("expected a string");
    }
    std::string_view text;
    if (const simdjson::error_code error = value.get_string().get(text)) {
        FailSyntax(error);
    }
    // The view refers to the parser's own buffer, so the characters are copied out to outlast it.
    out.assign(text);
}

} // namespace tovi::json
