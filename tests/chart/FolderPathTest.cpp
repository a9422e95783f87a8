// Which file names a chart may name inside its level folder.
#include "chart/FolderPath.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(FolderPath, NamesMustStayInside) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"bg.png", true},
        {"pics/line.png", true},
        {"./a.png", true},
        {"a/../b.png", true},
        {"a..b.png", true},
        {"..png", true},
        {"", true},
        {"../a.png", false},
        {"a/../../b.png", false},
        {"/etc/passwd", false},
        {"//server/x", false},
        {"..", false},
        {"a/b/../../../c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
    }
    EXPECT_EQ(PathInsideFolder("/lv", "//", "bg.jpg", "Illustration"), "/lv//bg.jpg");
    EXPECT_EQ(PathInsideFolder("/lv", "/", "../bg.jpg", "Illustration"), std::nullopt);
}

} // namespace
} // namespace tovi
