/*
 * Splits an entry's name at its separators into folders and a file, refusing names that are
 * absolute or contain "..". For example, "a\b/./c.txt" gives the folders a and b and the file
 * c.txt.
 */
#include "util/ZipEntryPath.hpp"

#include "engine/Error.hpp"

#include <algorithm>

namespace tovi {

ZipEntryPath ParseZipEntryName(std::string_view name) {
    ZipEntryPath path;
    path.text = std::string(name);
    std::replace(path.text.begin(), path.text.end(), '\\', '/');
    if (path.text.starts_with('/')) {
        throw FileError("the entry " + path.text +
                        " has an absolute path and would be written outside the folder");
    }
    std::vector<std::string> segments;
    size_t start = 0;
    // The bound is inclusive so that "a/" yields a last, empty segment, and an empty name yields
    // one segment for back() to read.
    while (start <= path.text.size()) {
        const size_t end = std::min(path.text.find('/', start), path.text.size());
        segments.push_back(path.text.substr(start, end - start));
        start = end + 1;
    }
    // The last segment is the file part; it is empty when the name ends with a separator.
    path.file = segments.back();
    segments.pop_back();
    if (path.file == ".") {
        path.file.clear();
    }
    for (const std::string& segment : segments) {
        if (!segment.empty() && segment != ".") {
            path.folders.push_back(segment);
        }
    }
    const auto climbs = [](const std::string& segment) { return segment == ".."; };
    // Even "a/../b", which would stay inside the folder, is refused.
    if (path.file == ".." || std::any_of(path.folders.begin(), path.folders.end(), climbs)) {
        throw FileError("the entry " + path.text + " climbs out of the folder with \"..\" and is refused");
    }
    return path;
}

} // namespace tovi
