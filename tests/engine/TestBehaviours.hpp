// Small behaviours and helpers shared by the engine tests: a journal of hook calls and a log
// catcher.
#pragma once

#include "engine/Component.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"

#include <string>
#include <vector>

namespace tovi::test {

// Every hook appends "<name>.<Hook>" to the shared journal.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>& journal, std::string name = {})
        : journal_(journal), name_(name.empty() ? object().name() : std::move(name)) {}

    void Awake() override { journal_.push_back(name_ + ".Awake"); }
    void Start() override { journal_.push_back(name_ + ".Start"); }
    void Update() override { journal_.push_back(name_ + ".Update"); }
    void OnDestroy() override { journal_.push_back(name_ + ".OnDestroy"); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Collects log lines while it lives.
class LogCatcher {
public:
    LogCatcher()
        : subscription_([this](LogLevel level, std::string_view message) {
              lines.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
          }) {}
    std::vector<std::string> lines;

private:
    LogSubscription subscription_;
};

} // namespace tovi::test
