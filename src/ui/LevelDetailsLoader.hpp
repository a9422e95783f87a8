// Reads level details on a worker thread, in the order the menu asks for them, so the menu never
// waits for a level to be read. The menu replaces the waiting requests whenever what it shows
// changes (the selected level first, then the rows on screen, then the rest); results come back
// through TakeResults on the main thread.
#pragma once

#include "ui/LevelDetails.hpp"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovi {

class LevelDetailsLoader {
public:
    struct Request {
        std::filesystem::path folder;
        // Read the folder (otherwise only the preview of a known illustration).
        bool details{true};
        bool preview{false};
        // The illustration to reduce, for a preview of a level already read.
        std::optional<std::string> illustrationFile;
    };
    struct Result {
        std::filesystem::path folder;
        std::optional<LevelDetails> details;
        // Set when a preview was asked for (nullptr when there is none).
        bool previewRead{false};
        std::shared_ptr<const Image> preview;
    };

    LevelDetailsLoader();
    ~LevelDetailsLoader();
    LevelDetailsLoader(const LevelDetailsLoader&) = delete;
    LevelDetailsLoader& operator=(const LevelDetailsLoader&) = delete;

    // Replaces every request still waiting; the one being read finishes first.
    void SetRequests(std::vector<Request> requests);
    // A paused loader finishes what it is reading and then waits.
    void SetPaused(bool paused);
    // Appends the results that arrived since the last call.
    void TakeResults(std::vector<Result>& out);
    // Nothing waiting, nothing being read, no result untaken.
    bool idle() const;

private:
    void Work(std::stop_token stop);

    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<Request> waiting_;
    std::vector<Result> done_;
    bool busy_{false};
    bool paused_{false};
    std::jthread worker_;
};

} // namespace tovi
