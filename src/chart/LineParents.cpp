/*
 * Checks and orders lines that name their parent by index. FindParentProblem describes the first
 * missing parent or else the first loop, and ParentsFirstOrder lists parents ahead of their
 * children. Both follow each line's chain upwards and stop at lines an earlier chain has settled.
 */
#include "chart/LineParents.hpp"

#include <cstdint>

namespace tovi {
namespace {

// Any negative index counts as no parent; the upper bound is left to the callers.
std::optional<size_t> ParentOf(const JudgeLineSet& line) {
    if (!line.father || *line.father < 0) {
        return std::nullopt;
    }
    return static_cast<size_t>(*line.father);
}

} // namespace

std::optional<std::string> FindParentProblem(std::span<const JudgeLineSet> lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<int32_t> father = lines[i].father;
        if (father && *father != -1 && (*father < 0 || static_cast<size_t>(*father) >= lines.size())) {
            return "line " + std::to_string(i) + " has parent line " + std::to_string(*father) +
                   ", which does not exist (the chart has " + std::to_string(lines.size()) + " lines)";
        }
    }
    // 0: not seen, 1: on the chain being followed, 2: known to end without a loop.
    std::vector<uint8_t> mark(lines.size(), 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < lines.size(); ++i) {
        chain.clear();
        std::optional<size_t> at = i;
        // mark is indexed unchecked, which the range check of all lines above allows.
        while (at && mark[*at] == 0) {
            mark[*at] = 1;
            chain.push_back(*at);
            at = ParentOf(lines[*at]);
        }
        // Earlier chains are all marked 2 by now, so a 1 belongs to this chain.
        if (at && mark[*at] == 1) {
            std::string loop;
            bool inLoop = false;
            for (const size_t l : chain) {
                // Skips the lines leading into the loop: parents 1, 2, 1 give the chain 0, 1, 2
                // and the text 1 -> 2 -> 1.
                inLoop = inLoop || l == *at;
                if (inLoop) {
                    loop += (loop.empty() ? "" : " -> ") + std::to_string(l);
                }
            }
            return "the parent lines form a loop: " + loop + " -> " + std::to_string(*at);
        }
        for (const size_t l : chain) {
            mark[l] = 2;
        }
    }
    return std::nullopt;
}

std::vector<size_t> ParentsFirstOrder(std::span<const JudgeLineSet> lines) {
    std::vector<size_t> order;
    order.reserve(lines.size());
    std::vector<bool> placed(lines.size(), false);
    std::vector<size_t> chain;
    for (size_t i = 0; i < lines.size(); ++i) {
        chain.clear();
        std::optional<size_t> at = i;
        while (at && *at < lines.size() && !placed[*at]) {
            chain.push_back(*at);
            at = ParentOf(lines[*at]);
            // Lines are placed only after the walk, so a loop would never end it; a chain longer
            // than the list must repeat a line.
            if (chain.size() > lines.size()) {
                break;
            }
        }
        // The chain runs from child to parent, so it is placed backwards: parents 2, -1, 1 give
        // the order 1, 2, 0.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!placed[*it]) {
                placed[*it] = true;
                order.push_back(*it);
            }
        }
    }
    return order;
}

} // namespace tovi
