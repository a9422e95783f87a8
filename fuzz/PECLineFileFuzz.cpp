// Any bytes given as the PEC line file end in a chart or a ChartFormatError; pictures are never
// opened outside the level folder.
#include "chart/ChartFormatError.hpp"
#include "chart/PECChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kChart = "0\nbp 0 120\ncv 0 0 1\ncv 1 0 1\ncv 2 0 1\n";
constexpr const char* kFolder = "/fuzz-level";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovi::PECReadHooks hooks;
    hooks.imageSize = [](const std::string& path) {
        const std::string normal = std::filesystem::path(path).lexically_normal().string();
        if (!normal.starts_with(std::string(kFolder) + "/")) {
            std::abort();
        }
        return tovi::PECImageSize{static_cast<int>(1 + path.size() % 512),
                                  static_cast<int>(1 + path.size() % 64)};
    };
    try {
        tovi::PECChartReader::ReadPECChart(kChart, std::string(kFolder),
                                           std::string(reinterpret_cast<const char*>(data), size), hooks);
    } catch (const tovi::ChartFormatError&) {
    }
    return 0;
}
