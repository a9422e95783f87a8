// The program's log: six levels, any number of subscribers, and a switch that silences it.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace tovi {

// Debug holds what other libraries say about themselves (the sound system probing its cards).
enum class LogLevel { Debug, Info, Warning, Error, Assert, Exception };

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Subscriber = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Assert(std::string_view message) { Write(LogLevel::Assert, message); }
    static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }
    // An exception that reached a boundary of the frame loop: the program's own errors are
    // written as "Kind: message", others by their message.
    static void Exception(const std::exception& error);

    // Hands the line to every subscriber, unless logging is switched off. Safe from any thread;
    // subscribers are called with the log's lock held and must not log themselves.
    static void Write(LogLevel level, std::string_view message);

    // Returns an id for Unsubscribe.
    static int Subscribe(Subscriber subscriber);
    static void Unsubscribe(int id);

    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Lines below this level are dropped, as if logging were off for them (Debug: none dropped).
    static void SetLowestLevel(LogLevel level);
    static LogLevel LowestLevel();
};

// Subscribes for the lifetime of the object.
class LogSubscription {
public:
    explicit LogSubscription(Log::Subscriber subscriber) : id_(Log::Subscribe(std::move(subscriber))) {}
    ~LogSubscription() { Log::Unsubscribe(id_); }
    LogSubscription(const LogSubscription&) = delete;
    LogSubscription& operator=(const LogSubscription&) = delete;

private:
    int id_;
};

} // namespace tovi
