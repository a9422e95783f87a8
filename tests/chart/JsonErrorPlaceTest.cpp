// Where a broken JSON text goes wrong: byte offset, line and column of the first fault.
#include "chart/JsonErrorPlace.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tovi {
namespace {

TEST(JsonErrorPlace, NamesTheFirstFaultyByte) {
    struct Case {
        std::string text;
        std::string place;
    };
    const Case cases[] = {
        {R"({"alphaEvents": [1, 2)",
         "byte 21 (line 1, column 22): Missing a comma or ']' after an array element."},
        {"{\n  \"a\": [1,,2]\n}", "byte 12 (line 2, column 11): Invalid value."},
        // Columns count characters: the three-byte letters before the fault are one column each.
        {"{\"名前\": tru}", "byte 14 (line 1, column 11): Invalid value."},
        {"", "byte 0 (line 1, column 1): The document is empty."},
        {"{} {}", "byte 3 (line 1, column 4): The document root must not be followed by other values."},
        {"[\"\xFF\"]", "byte 2 (line 1, column 3): Invalid encoding in string."},
        // A long number before the fault is passed over, not read to full precision.
        {R"({"alphaEvents": [0.)" + std::string(700, '0') + "1e5, x]}",
         "byte 724 (line 1, column 725): Invalid value."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeJsonError(c.text).value_or("valid"), c.place) << c.text;
    }
    EXPECT_EQ(DescribeJsonError(R"({"a": [1, 2.5e3, "x", null, true]})"), std::nullopt);
}

TEST(JsonErrorPlace, TheReadersErrorCarriesThePlace) {
    try {
        ChartReader::ReadChart("{\"judgeLineList\": [\n  {\"bpm\": }\n]}");
        FAIL() << "read a broken text";
    } catch (const ChartFormatError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("not valid JSON: ")) << e.what();
        EXPECT_EQ(e.Detail(), "byte 30 (line 2, column 11): Invalid value.");
    }
}

} // namespace
} // namespace tovi
