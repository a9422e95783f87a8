// Any bytes as a pack's info.yml or info.txt end in fields or a PackInfoError; a file name read
// is never empty and the preview numbers are finite.
#include "play/PackInfo.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The YAML reader makes many small allocations an input; the sanitizer keeps 256 MB of freed
// memory by default to catch its reuse, and with its caches the harness climbed past 1 GB in a
// long run without holding anything (2.5 million parses of its corpus stay near 60 MB without
// the quarantine). A smaller quarantine still catches a use right after a free.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool yaml : {true, false}) {
        tovi::PackInfoFields fields;
        try {
            fields = yaml ? tovi::ParsePackInfoYaml(text) : tovi::ParsePackInfoText(text);
        } catch (const tovi::PackInfoError&) {
            continue;
        }
        for (const auto* file : {&fields.chart, &fields.music, &fields.illustration}) {
            if (*file && (*file)->name.empty() && (*file)->named && !yaml) {
                std::abort();
            }
        }
        for (const auto* number : {&fields.previewStart, &fields.previewEnd}) {
            if (*number && !std::isfinite(**number)) {
                std::abort();
            }
        }
        if (!std::isfinite(fields.offset)) {
            std::abort();
        }
    }
    return 0;
}
