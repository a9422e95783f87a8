// A level folder read again while it is previewed: what came of it, with every problem placed in
// its file (the line and column a chart maker goes to), and the reading done off the main thread
// so that the play goes on meanwhile.
#pragma once

#include "play/LevelInfo.hpp"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

// Something wrong with a file of the level: its name within the folder (empty when no one file is
// to blame), where in it when that is known (from 1), and what.
struct ReadProblem {
    std::string file;
    std::optional<size_t> line;
    std::optional<size_t> column;
    std::string message;

    bool operator==(const ReadProblem&) const = default;
};

// "chart.json, line 13, column 9: message", in the menus' language.
std::string DescribeReadProblem(const ReadProblem& problem);

struct LevelReread {
    // The level as read, or nothing when it could not be read (`problem` says why).
    std::shared_ptr<const LevelInfo> level;
    std::optional<ReadProblem> problem;
    // What was read past: PEC rows skipped, parts of extra.json left out.
    std::vector<ReadProblem> warnings;
};

// Reads the folder of `like` again as the play reads a level, keeping what the menu gave it (its
// title, descriptive fields, level number and class). Raises nothing.
LevelReread ReadLevelAgain(const LevelInfo& like);

// One reading at a time on a thread of its own; a reading asked for while one is under way
// follows it, and only the last of those asked for runs.
class LevelRereader {
public:
    LevelRereader() = default;
    // Waits for a reading under way.
    ~LevelRereader();
    LevelRereader(const LevelRereader&) = delete;
    LevelRereader& operator=(const LevelRereader&) = delete;

    void Start(std::shared_ptr<const LevelInfo> like);
    // A reading that is over, once; nothing while one is under way or none was asked for.
    std::optional<LevelReread> Take();
    bool busy() const { return running_.valid() || next_ != nullptr; }

private:
    std::future<LevelReread> running_;
    std::shared_ptr<const LevelInfo> next_;
};

} // namespace tovi
