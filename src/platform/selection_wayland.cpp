// Both sides of a Wayland clipboard (wl_data_device), over a connection of
// our own: a compositor announces the clipboard only to the program that
// has the keyboard focus, and takes a new one only with the serial of an
// input event of that program's, so a 1x1 transparent window of this
// connection takes the focus while we ask the owner for the text or make
// ours the clipboard (as wl-paste and wl-copy do), and is gone before any
// text moves through the pipes.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/selection.h"
#include "selection_systems.h"
#include "xdg-shell-client-protocol.h"

namespace hexlines::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLookMilliseconds = 100;
// The types that say UTF-8, the best first.
constexpr std::array<const char*, 3> kUtf8Types = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};

struct Stop {
    SelectionText::Outcome outcome;
};

class Connection {
public:
    Connection(const std::function<bool(std::uint64_t, std::uint64_t)>& progress, int answerMilliseconds)
        : progress_(progress), answer_(answerMilliseconds) {}
    ~Connection() {
        Unmap();
        for (wl_data_offer* offer : offers_) wl_data_offer_destroy(offer);
        if (display_ != nullptr) wl_display_disconnect(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when there is no compositor, or one without what it takes.
    bool Connect() {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) return false;
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        if (wl_display_roundtrip(display_) < 0) return false;
        return compositor_ != nullptr && shm_ != nullptr && shell_ != nullptr && seat_ != nullptr &&
               manager_ != nullptr;
    }

    // Shows the window that takes the focus, and waits for the focus or,
    // with `selection`, the clipboard announced to it. False when the
    // compositor does not give it the focus in time.
    bool AwaitFocus(bool selection) {
        device_ = wl_data_device_manager_get_data_device(manager_, seat_);
        wl_data_device_add_listener(device_, &kDeviceListener, this);
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
        xdg_wm_base_add_listener(shell_, &kShellListener, this);
        surface_ = wl_compositor_create_surface(compositor_);
        xdgSurface_ = xdg_wm_base_get_xdg_surface(shell_, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_set_app_id(toplevel_, "io.github.hexlines.hexlines");
        wl_surface_commit(surface_);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answer_);
        while (!(selection ? announced_ : focusSerial_.has_value())) {
            if (configured_ && buffer_ == nullptr && !MapTransparentPixel()) return false;
            if (!Dispatch(deadline)) return false;
        }
        return true;
    }

    // Asks the owner to write the text into a pipe and lets the focus go;
    // the pipe's end to read, -1 when nobody offers text, -2 when the owner
    // offers no UTF-8.
    int Receive() {
        if (selection_ == nullptr) return -1;
        const std::set<std::string>& types = types_[selection_];
        const auto* type = std::find_if(kUtf8Types.begin(), kUtf8Types.end(),
                                        [&](const char* wanted) { return types.count(wanted) > 0; });
        if (type == kUtf8Types.end()) return -2;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
        wl_data_offer_receive(selection_, *type, ends[1]);
        ::close(ends[1]);
        Unmap();
        wl_display_flush(display_);
        return ends[0];
    }

    // Makes `text` the clipboard, served from this thread until another
    // program's or our next copy takes its place; lets the focus go.
    void Offer(std::shared_ptr<const std::string> text) {
        text_ = std::move(text);
        source_ = wl_data_device_manager_create_data_source(manager_);
        wl_data_source_add_listener(source_, &kSourceListener, this);
        for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"})
            wl_data_source_offer(source_, type);
        wl_data_device_set_selection(device_, source_, *focusSerial_);
        Unmap();
        wl_display_flush(display_);
    }

    // Writes the text to each program that asks for it, a piece whenever
    // its pipe has room, so that a reader that stops (`wl-paste | less`)
    // holds up nobody else; returns when the clipboard is another's and
    // every reader has been served.
    void Serve() {
        for (;;) {
            if (cancelled_ && readers_.empty()) return;
            while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
            wl_display_flush(display_);
            std::vector<pollfd> watched{{wl_display_get_fd(display_), POLLIN, 0}};
            for (const Reader& reader : readers_) watched.push_back({reader.pipe, POLLOUT, 0});
            const int ready = ::poll(watched.data(), watched.size(), 1000);
            if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
                if (wl_display_read_events(display_) < 0) return;
            } else {
                wl_display_cancel_read(display_);
            }
            for (std::size_t i = watched.size() - 1; i > 0; --i) {
                if (watched[i].revents == 0) continue;
                Reader& reader = readers_[i - 1];
                const std::size_t left = text_->size() - reader.done;
                const ssize_t written = left == 0 ? 0
                                                  : ::write(reader.pipe, text_->data() + reader.done,
                                                            std::min<std::size_t>(left, 65536));
                if (written < 0 && errno == EAGAIN) continue;
                if (written > 0) reader.done += static_cast<std::size_t>(written);
                if (written <= 0 || reader.done == text_->size()) {
                    ::close(reader.pipe);
                    readers_.erase(readers_.begin() + static_cast<std::ptrdiff_t>(i - 1));
                }
            }
            if (wl_display_dispatch_pending(display_) < 0) return;
        }
    }

private:
    struct Reader {
        int pipe;
        std::size_t done;
    };

    // Dispatches what arrives, looking at Cancel every 100 ms; false at
    // the deadline or when the connection breaks.
    bool Dispatch(Clock::time_point deadline) {
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd watched{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = ::poll(&watched, 1, kLookMilliseconds);
        if (ready > 0) {
            if (wl_display_read_events(display_) < 0) return false;
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0) return false;
        if (!progress_(0, 0)) throw Stop{SelectionText::Outcome::kCancelled};
        return Clock::now() < deadline;
    }

    // A surface is shown, and so can have the focus, once it has content.
    bool MapTransparentPixel() {
        const int file = ::memfd_create("hexlines-pixel", MFD_CLOEXEC);
        if (file < 0) return false;
        if (::ftruncate(file, 4) != 0) {
            ::close(file);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm_, file, 4);
        buffer_ = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        ::close(file);
        wl_surface_attach(surface_, buffer_, 0, 0);
        wl_surface_commit(surface_);
        return true;
    }

    static void Keymap(void*, wl_keyboard*, std::uint32_t, int file, std::uint32_t) { ::close(file); }
    static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface*, wl_array*) {
        static_cast<Connection*>(data)->focusSerial_ = serial;
    }
    static void KeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void Key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t) {}
    static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static void Target(void*, wl_data_source*, const char*) {}
    static void Send(void* data, wl_data_source*, const char*, int pipe) {
        auto* self = static_cast<Connection*>(data);
        ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) | O_NONBLOCK);
        self->readers_.push_back({pipe, 0});
    }
    static void Cancelled(void* data, wl_data_source* source) {
        auto* self = static_cast<Connection*>(data);
        wl_data_source_destroy(source);
        self->source_ = nullptr;
        self->cancelled_ = true;
    }
    static void DropPerformed(void*, wl_data_source*) {}
    static void Finished(void*, wl_data_source*) {}
    static void SourceAction(void*, wl_data_source*, std::uint32_t) {}

    void Unmap() {
        if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
        if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
        if (surface_ != nullptr) wl_surface_destroy(surface_);
        if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
        toplevel_ = nullptr;
        xdgSurface_ = nullptr;
        surface_ = nullptr;
        buffer_ = nullptr;
    }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Connection*>(data);
        const auto bind = [&](const wl_interface* wanted, std::uint32_t most) {
            return wl_registry_bind(registry, name, wanted, std::min(version, most));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && self->compositor_ == nullptr) {
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm_ == nullptr) {
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && self->shell_ == nullptr) {
            self->shell_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
        } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 &&
                   self->manager_ == nullptr) {
            self->manager_ = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
        }
    }
    static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}
    static void Ping(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
    static void Configure(void* data, xdg_surface* surface, std::uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        static_cast<Connection*>(data)->configured_ = true;
    }
    static void DataOffer(void* data, wl_data_device*, wl_data_offer* offer) {
        auto* self = static_cast<Connection*>(data);
        self->offers_.insert(offer);
        wl_data_offer_add_listener(offer, &kOfferListener, self);
    }
    static void Offered(void* data, wl_data_offer* offer, const char* type) {
        static_cast<Connection*>(data)->types_[offer].insert(type);
    }
    static void Selection(void* data, wl_data_device*, wl_data_offer* offer) {
        auto* self = static_cast<Connection*>(data);
        self->selection_ = offer;
        self->announced_ = true;
    }
    static void Enter(void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                      wl_data_offer*) {}
    static void Leave(void*, wl_data_device*) {}
    static void Motion(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void Drop(void*, wl_data_device*) {}
    static void SourceActions(void*, wl_data_offer*, std::uint32_t) {}
    static void Action(void*, wl_data_offer*, std::uint32_t) {}

    static constexpr wl_registry_listener kRegistryListener = {&Global, &GlobalRemoved};
    static constexpr xdg_wm_base_listener kShellListener = {&Ping};
    static constexpr xdg_surface_listener kXdgSurfaceListener = {&Configure};
    static constexpr wl_data_device_listener kDeviceListener = {&DataOffer, &Enter, &Leave,
                                                                &Motion,    &Drop,  &Selection};
    static constexpr wl_data_offer_listener kOfferListener = {&Offered, &SourceActions, &Action};
    static constexpr wl_keyboard_listener kKeyboardListener = {&Keymap, &KeyboardEnter, &KeyboardLeave,
                                                               &Key,    &Modifiers,     &RepeatInfo};
    static constexpr wl_data_source_listener kSourceListener = {&Target,        &Send,     &Cancelled,
                                                                &DropPerformed, &Finished, &SourceAction};

    const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
    int answer_;
    wl_display* display_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_data_device* device_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::optional<std::uint32_t> focusSerial_;
    wl_data_source* source_ = nullptr;
    std::shared_ptr<const std::string> text_;
    std::vector<Reader> readers_;
    bool cancelled_ = false;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool configured_ = false;
    bool announced_ = false;
    wl_data_offer* selection_ = nullptr;
    std::set<wl_data_offer*> offers_;
    std::map<wl_data_offer*, std::set<std::string>> types_;
};

class Pipe {
public:
    explicit Pipe(int end) : end_(end) {}
    ~Pipe() { ::close(end_); }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Reads until the owner closes its end, the budget asked before the
    // text grows; gives up when the owner has been silent for too long.
    void ReadInto(std::string& text, const std::function<bool(std::uint64_t, std::uint64_t)>& progress,
                  int answerMilliseconds) {
        std::array<char, 65536> piece;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answerMilliseconds);
        for (;;) {
            if (!progress(text.size(), 0)) throw Stop{SelectionText::Outcome::kCancelled};
            pollfd watched{end_, POLLIN, 0};
            const int ready = ::poll(&watched, 1, kLookMilliseconds);
            if (ready < 0 && errno != EINTR) throw Stop{SelectionText::Outcome::kNoAnswer};
            if (ready <= 0) {
                if (Clock::now() >= deadline) throw Stop{SelectionText::Outcome::kNoAnswer};
                continue;
            }
            const ssize_t size = ::read(end_, piece.data(), piece.size());
            if (size < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (size < 0) throw Stop{SelectionText::Outcome::kNoAnswer};
            if (size == 0) return;
            const auto count = static_cast<std::size_t>(size);
            reached_ = text.size() + count;
            if (text.capacity() - text.size() < count) {
                const std::size_t wanted = std::max(text.size() + count, 2 * text.capacity());
                if (!MemoryAllows(wanted - text.size())) throw Stop{SelectionText::Outcome::kNotEnoughMemory};
                text.reserve(wanted);
            }
            text.append(piece.data(), count);
            deadline = Clock::now() + std::chrono::milliseconds(answerMilliseconds);
        }
    }
    std::uint64_t Reached() const { return reached_; }

private:
    int end_;
    std::uint64_t reached_ = 0;
};

}  // namespace

SelectionText ReadWaylandSelectionText(bool primary,
                                       const std::function<bool(std::uint64_t, std::uint64_t)>& progress,
                                       int answerMilliseconds) {
    SelectionText result;
    // The primary selection is another protocol, and not every compositor's:
    // the toolkit reads it. So it does where there is no focus to be had.
    if (primary) return result;  // kUnavailable
    std::uint64_t reached = 0;
    try {
        Connection connection(progress, answerMilliseconds);
        if (!connection.Connect() || !connection.AwaitFocus(true)) return result;  // kUnavailable
        const int end = connection.Receive();
        if (end == -2) return result;  // kUnavailable: the toolkit reads the owner's other forms
        if (end < 0) {
            result.outcome = SelectionText::Outcome::kNoText;
            return result;
        }
        Pipe pipe(end);
        try {
            result.utf8.reserve(65536);
            pipe.ReadInto(result.utf8, progress, answerMilliseconds);
        } catch (...) {
            reached = pipe.Reached();
            throw;
        }
        result.size = result.utf8.size();
        result.outcome = SelectionText::Outcome::kRead;
    } catch (const Stop& stop) {
        result.outcome = stop.outcome;
    } catch (const std::bad_alloc&) {
        result.outcome = SelectionText::Outcome::kNotEnoughMemory;
    }
    if (result.outcome != SelectionText::Outcome::kRead) {
        result.size = std::max<std::uint64_t>(result.utf8.size(), reached);
        result.utf8 = std::string();
    }
    return result;
}

bool OfferWaylandClipboardText(std::string utf8, int answerMilliseconds) {
    auto text = std::make_shared<const std::string>(std::move(utf8));
    std::promise<bool> taken;
    std::future<bool> answer = taken.get_future();
    // The connection lives on its thread for as long as the clipboard is ours.
    std::thread([text, answerMilliseconds, taken = std::move(taken)]() mutable {
        // A reader that quits early must not end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        static const std::function<bool(std::uint64_t, std::uint64_t)> kGoOn =
            [](std::uint64_t, std::uint64_t) { return true; };
        Connection connection(kGoOn, answerMilliseconds);
        if (!connection.Connect() || !connection.AwaitFocus(false)) {
            taken.set_value(false);
            return;
        }
        connection.Offer(std::move(text));
        taken.set_value(true);
        connection.Serve();
    }).detach();
    return answer.get();
}

}  // namespace hexlines::platform
