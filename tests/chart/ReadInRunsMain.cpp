// The chart tests' main. Every test runs three times (--gtest_repeat=3): as the program reads,
// then with the JSON readers' window cut to a few bytes and to a few dozen, so that each text
// the tables hold is also read in runs, item by item and member by member, and must read the
// same or fail with the same message.
#include "chart/JsonWindowReader.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace {

class WindowPerRun final : public testing::EmptyTestEventListener {
public:
    void OnTestIterationStart(const testing::UnitTest&, int iteration) override {
        window_.reset();
        constexpr size_t kWindows[] = {0, 7, 48};
        if (const size_t bytes = kWindows[iteration % 3]; bytes != 0) {
            window_.emplace(bytes);
        }
    }

private:
    std::optional<tovi::json::window::ScopedWindow> window_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WindowPerRun);
    return RUN_ALL_TESTS();
}
