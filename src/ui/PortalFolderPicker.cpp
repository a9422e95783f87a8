/*
 * Asks the desktop portal for a folder over D-Bus without blocking the caller. Open starts a
 * worker thread that runs Ask: it subscribes to the reply signal, sends the request, then pumps
 * the bus until OnResponse has filled a Reply or a stop is requested. The outcome goes through
 * Answer into `answer_` under `lock_`, where TakeAnswer collects it from the caller's side. Each
 * way out of Ask has to call Answer, or the picker would count as open for good.
 */
#include "ui/PortalFolderPicker.hpp"

#include "engine/Log.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <systemd/sd-bus.h>
#include <vector>

namespace tovi {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr uint64_t kCallTimeout = 10'000'000; // microseconds
// The wait is cut into slices of 0.1 s, so a stop request is noticed soon even when the bus is
// silent.
constexpr uint64_t kPoll = 100'000;

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;

// Owns the strings sd-bus puts into the error. Copying is off because two copies would free the
// same strings.
class BusError {
public:
    BusError() = default;
    ~BusError() { sd_bus_error_free(&error_); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    sd_bus_error* get() { return &error_; }
    std::string text(int code) const {
        // Without a message from the bus, the negative return code is shown as a positive errno.
        return error_.message != nullptr ? error_.message : std::string("error ") + std::to_string(-code);
    }

private:
    sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// The value of a hex digit, so 'f' gives 15, or -1 for anything else, which PathOfUri uses as its
// validity test.
int Hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct Reply {
    bool done{false};
    // In the portal's protocol 0 is success, 1 a cancel by the user and 2 any other ending, so a
    // reply that is never filled in counts as a failure.
    uint32_t response{2};
    std::vector<std::string> uris;
};

// Response(u response, a{sv} results): the chosen URIs are results["uris"].
int OnResponse(sd_bus_message* message, void* data, sd_bus_error*) {
    auto& reply = *static_cast<Reply*>(data);
    // Set before anything is read, so that even a malformed signal ends the loop in Ask.
    reply.done = true;
    if (sd_bus_message_read(message, "u", &reply.response) < 0) {
        reply.response = 2;
        return 0;
    }
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
        return 0;
    }
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) {
            break;
        }
        if (std::string_view(key) == "uris" && sd_bus_message_enter_container(message, 'v', "as") > 0) {
            char** list = nullptr;
            if (sd_bus_message_read_strv(message, &list) >= 0 && list != nullptr) {
                for (char** at = list; *at != nullptr; ++at) {
                    // sd-bus hands over both the array and its strings. Each string is copied here
                    // and then freed, and the array after them.
                    reply.uris.emplace_back(*at);
                    std::free(*at);
                }
                std::free(list);
            }
            sd_bus_message_exit_container(message);
        } else {
            // An unread value must be skipped, or the entry could not be closed and the next one
            // not reached.
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    return 0;
}

// Appends one {sv} entry. The first error is carried through and the remaining steps are skipped.
// `type` serves both as the variant's signature and as the append format, which suits single basic
// values; the byte array in Ask is therefore built by hand.
int AppendOption(sd_bus_message* m, const char* key, const char* type, auto... values) {
    int r = sd_bus_message_open_container(m, 'e', "sv");
    r = r < 0 ? r : sd_bus_message_append(m, "s", key);
    r = r < 0 ? r : sd_bus_message_open_container(m, 'v', type);
    r = r < 0 ? r : sd_bus_message_append(m, type, values...);
    r = r < 0 ? r : sd_bus_message_close_container(m);
    return r < 0 ? r : sd_bus_message_close_container(m);
}

} // namespace

PortalFolderPicker::~PortalFolderPicker() {
    // The jthread joins when it is destroyed, so destruction waits for Ask to return.
    worker_.request_stop();
}

// A cheap check that does not connect: a session bus seems to exist, but the portal may still fail
// to answer, which Ask then reports. With XDG_RUNTIME_DIR at /run/user/1000 it looks for
// /run/user/1000/bus.
bool PortalFolderPicker::Available() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && *runtime == '/' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

std::optional<std::filesystem::path> PortalFolderPicker::PathOfUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (!uri.starts_with(scheme)) {
        return std::nullopt;
    }
    uri.remove_prefix(scheme.size());
    // Only this machine's files: an empty host or "localhost".
    if (uri.starts_with("localhost/")) {
        // Nine is the length of "localhost"; the slash after it stays as the start of the path.
        uri.remove_prefix(9);
    }
    if (!uri.starts_with('/')) {
        return std::nullopt;
    }
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && Hex(uri[i + 1]) >= 0 && Hex(uri[i + 2]) >= 0) {
            // For "%20" this is 2 * 16 + 0 = 32, a space. An incomplete or invalid escape such as
            // "%zz" is kept as it stands.
            path.push_back(static_cast<char>(Hex(uri[i + 1]) * 16 + Hex(uri[i + 2])));
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    // "%00" decodes to a zero byte, at which system calls would cut the path short.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

void PortalFolderPicker::Open(const FolderPickerRequest& request) {
    if (open_) {
        return;
    }
    failed_ = false;
    {
        const std::lock_guard guard(lock_);
        // Drops an answer nobody collected, so it cannot be taken for the answer to this request.
        answer_.reset();
    }
    // Set before the thread starts; otherwise a worker that fails at once could clear it first and
    // the picker would then stay open.
    open_ = true;
    // The request is captured by value because the thread can outlive the caller's object.
    // Assigning also joins the previous worker, which has already given its answer.
    worker_ = std::jthread([this, request](std::stop_token stop) { Ask(request, stop); });
}

bool PortalFolderPicker::isOpen() const {
    return open_;
}

std::optional<FolderChoice> PortalFolderPicker::TakeAnswer() {
    const std::lock_guard guard(lock_);
    std::optional<FolderChoice> answer = std::move(answer_);
    // Moving out of an optional leaves it engaged, so without the reset the same answer would be
    // delivered again.
    answer_.reset();
    return answer;
}

void PortalFolderPicker::Answer(FolderChoice choice, bool failed) {
    {
        const std::lock_guard guard(lock_);
        answer_ = std::move(choice);
    }
    failed_ = failed;
    // Cleared last, so the answer is already in place when the picker reports itself closed.
    open_ = false;
}

void PortalFolderPicker::Ask(const FolderPickerRequest& request, std::stop_token stop) {
    const auto fail = [this](const std::string& why) {
        Log::Warning("The desktop portal's folder picker is not available: " + why);
        Answer(std::nullopt, true);
    };
    sd_bus* raw = nullptr;
    if (const int r = sd_bus_open_user(&raw); r < 0) {
        fail("no session bus (error " + std::to_string(-r) + ")");
        return;
    }
    const BusPtr bus(raw);
    const char* unique = nullptr;
    if (const int r = sd_bus_get_unique_name(bus.get(), &unique); r < 0) {
        fail("the bus gave no name (error " + std::to_string(-r) + ")");
        return;
    }
    // The portal answers on a request object named after the caller and a token of its choosing;
    // listening there before asking means no answer can be missed.
    std::string sender(unique + 1);
    // A unique name such as ":1.42" becomes "1_42": the colon was skipped above, and dots are not
    // allowed in an object path.
    for (char& c : sender) {
        c = c == '.' ? '_' : c;
    }
    // Shared by all pickers of the process, so no two requests listen on the same path.
    static std::atomic<int> requests{0};
    const std::string token = "tovi" + std::to_string(++requests);
    std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;
    // Declared before the slot, so the slot goes first on return and the callback cannot write to
    // a Reply that is gone.
    Reply reply;
    sd_bus_slot* rawSlot = nullptr;
    if (const int r = sd_bus_match_signal(bus.get(), &rawSlot, kPortal, handle.c_str(),
                                          "org.freedesktop.portal.Request", "Response", OnResponse, &reply);
        r < 0) {
        fail("cannot listen for its answer (error " + std::to_string(-r) + ")");
        return;
    }
    SlotPtr slot(rawSlot);

    sd_bus_message* rawCall = nullptr;
    int r = sd_bus_message_new_method_call(bus.get(), &rawCall, kPortal, kPortalPath,
                                           "org.freedesktop.portal.FileChooser", "OpenFile");
    const MessagePtr call(rawCall);
    std::string start = request.startFolder.string();
    r = r < 0 ? r : sd_bus_message_append(call.get(), "ss", "", request.title.c_str());
    r = r < 0 ? r : sd_bus_message_open_container(call.get(), 'a', "{sv}");
    r = r < 0 ? r : AppendOption(call.get(), "handle_token", "s", token.c_str());
    r = r < 0 ? r : AppendOption(call.get(), "accept_label", "s", request.confirmLabel.c_str());
    r = r < 0 ? r : AppendOption(call.get(), "directory", "b", 1);
    r = r < 0 ? r : AppendOption(call.get(), "modal", "b", 1);
    if (r >= 0 && !start.empty()) {
        // The folder is a byte string with its terminating zero.
        r = sd_bus_message_open_container(call.get(), 'e', "sv");
        r = r < 0 ? r : sd_bus_message_append(call.get(), "s", "current_folder");
        r = r < 0 ? r : sd_bus_message_open_container(call.get(), 'v', "ay");
        // The extra byte is the terminator: "/a" is sent as three bytes.
        r = r < 0 ? r : sd_bus_message_append_array(call.get(), 'y', start.c_str(), start.size() + 1);
        r = r < 0 ? r : sd_bus_message_close_container(call.get());
        r = r < 0 ? r : sd_bus_message_close_container(call.get());
    }
    r = r < 0 ? r : sd_bus_message_close_container(call.get());
    if (r < 0) {
        fail("cannot build the request (error " + std::to_string(-r) + ")");
        return;
    }
    BusError error;
    sd_bus_message* rawAnswer = nullptr;
    // This reply only acknowledges the request. The timeout covers that step alone, and the user
    // may take any time to choose.
    r = sd_bus_call(bus.get(), call.get(), kCallTimeout, error.get(), &rawAnswer);
    const MessagePtr answer(rawAnswer);
    if (r < 0) {
        fail(error.text(r));
        return;
    }
    const char* returned = nullptr;
    if (sd_bus_message_read(answer.get(), "o", &returned) >= 0 && returned != nullptr && handle != returned) {
        // An older portal names the request itself.
        handle = returned;
        slot.reset();
        rawSlot = nullptr;
        sd_bus_match_signal(bus.get(), &rawSlot, kPortal, handle.c_str(), "org.freedesktop.portal.Request",
                            "Response", OnResponse, &reply);
        slot.reset(rawSlot);
    }
    while (!reply.done && !stop.stop_requested()) {
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) {
            fail("the bus connection broke (error " + std::to_string(-r) + ")");
            return;
        }
        // Zero means there was nothing left to process. Otherwise the loop goes round at once, as
        // more messages may be queued.
        if (r == 0) {
            sd_bus_wait(bus.get(), kPoll);
        }
    }
    if (!reply.done) {
        // The program is closing: take the picker away.
        sd_bus_call_method(bus.get(), kPortal, handle.c_str(), "org.freedesktop.portal.Request", "Close",
                           nullptr, nullptr, "");
        Answer(std::nullopt, false);
        return;
    }
    if (reply.response == 0 && !reply.uris.empty()) {
        if (std::optional<std::filesystem::path> path = PathOfUri(reply.uris.front())) {
            Answer(std::move(*path), false);
            return;
        }
        // The log line is followed by an empty answer that is not marked as failed, since the
        // response was 0.
        Log::Warning("The desktop portal chose " + reply.uris.front() + ", which is not a local folder");
    }
    // A cancel is an ordinary empty answer; only response 2 marks the picker as failed.
    Answer(std::nullopt, reply.response == 2);
}

} // namespace tovi
