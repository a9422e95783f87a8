/*
 * Runs one worker thread that takes requests from a queue, reads each with the lock released, and
 * leaves the result in a list until the caller collects it. One mutex guards the queue, the
 * results and the two flags; changing the requests or the pause wakes the worker.
 */
#include "ui/LevelDetailsLoader.hpp"

#include <exception>
#include <malloc.h>

namespace tovi {

// worker_ is declared last, so the members the thread uses exist before it starts and outlive its
// join.
LevelDetailsLoader::LevelDetailsLoader() : worker_([this](std::stop_token stop) { Work(stop); }) {}

LevelDetailsLoader::~LevelDetailsLoader() {
    // The jthread joins in its own destructor, so a read under way is finished first.
    worker_.request_stop();
    wake_.notify_all();
}

void LevelDetailsLoader::SetRequests(std::vector<Request> requests) {
    {
        const std::lock_guard guard(lock_);
        waiting_.assign(std::make_move_iterator(requests.begin()), std::make_move_iterator(requests.end()));
    }
    wake_.notify_all();
}

void LevelDetailsLoader::SetPaused(bool paused) {
    {
        const std::lock_guard guard(lock_);
        paused_ = paused;
    }
    wake_.notify_all();
}

void LevelDetailsLoader::TakeResults(std::vector<Result>& out) {
    const std::lock_guard guard(lock_);
    for (Result& result : done_) {
        out.push_back(std::move(result));
    }
    done_.clear();
}

bool LevelDetailsLoader::idle() const {
    const std::lock_guard guard(lock_);
    // Waiting requests do not count while paused, since none of them will be started.
    return (waiting_.empty() || paused_) && !busy_ && done_.empty();
}

void LevelDetailsLoader::Work(std::stop_token stop) {
    std::unique_lock guard(lock_);
    while (!stop.stop_requested()) {
        // Comes back false only when a stop is requested and there is nothing to take.
        if (!wake_.wait(guard, stop, [this] { return !paused_ && !waiting_.empty(); })) {
            return;
        }
        Request request = std::move(waiting_.front());
        waiting_.pop_front();
        // Set under the same lock that empties the queue, so idle never misses the request in
        // between.
        busy_ = true;
        guard.unlock();

        Result result;
        result.folder = request.folder;
        if (request.details) {
            try {
                result.details = ReadLevelDetails(request.folder, request.preview);
            } catch (const std::exception& e) {
                // Out of memory, or a failure no reader names: the level shows it as its problem.
                result.details = LevelDetails{};
                result.details->problem = e.what();
            }
            result.previewRead = request.preview;
            // Moved out so that the details, kept for each level read, do not hold on to the large
            // picture.
            result.preview = std::move(result.details->preview);
            result.details->preview.reset();
        } else if (request.preview && request.illustrationFile) {
            result.previewRead = true;
            result.preview = ReadLevelPreview(*request.illustrationFile);
        }
        // A full-size illustration and a whole chart were just freed; without this the
        // allocator keeps their pages for this thread, some megabytes per level read.
        malloc_trim(0);

        guard.lock();
        busy_ = false;
        done_.push_back(std::move(result));
    }
}

} // namespace tovi
