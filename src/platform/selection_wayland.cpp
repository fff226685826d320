// Both sides of the Wayland clipboard (wl_data_device) and primary
// selection (zwp_primary_selection_device_v1), never on the window's
// thread and never as a second form of the text.
//
// Our text is offered on the toolkit's own connection: a compositor takes a
// new clipboard only with the serial of an input event of the program with
// the keyboard focus. Its events go to a queue of their own, dispatched by a
// thread of their own, which writes our text to each program that asks.
// Another program's text is read by the paste's job over a connection of
// its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/selection.h"
#include "primary-selection-unstable-v1-client-protocol.h"
#include "selection_systems.h"
#include "xdg-shell-client-protocol.h"

namespace hexlines::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLookMilliseconds = 100;
// The types that say UTF-8, the best first.
constexpr std::array<const char*, 3> kUtf8Types = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
// What our text is offered as: every name programs ask text by.
constexpr std::array<const char*, 5> kOfferedTypes = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                                      "TEXT", "STRING"};

struct Stop {
    SelectionText::Outcome outcome;
};

// A connection of its own to read another program's clipboard from: a 1x1
// transparent window of its takes the focus while it asks the owner for the
// text (as wl-paste does), and is gone before any text moves through the
// pipe. (A data device on the toolkit's connection would not do: most
// compositors let only the data offer they made last for a clipboard be
// read, and that is the toolkit's.)
class Connection {
public:
    // The clipboard's text or, with `primary`, the primary selection's.
    Connection(const std::function<bool(std::uint64_t, std::uint64_t)>& progress, int answerMilliseconds,
               bool primary)
        : progress_(progress), answer_(answerMilliseconds), primary_(primary) {}
    ~Connection() {
        Unmap();
        for (wl_data_offer* offer : offers_) wl_data_offer_destroy(offer);
        for (zwp_primary_selection_offer_v1* offer : primaryOffers_)
            zwp_primary_selection_offer_v1_destroy(offer);
        // The display's disconnection frees none of its objects.
        if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
        if (device_ != nullptr) wl_data_device_destroy(device_);
        if (primaryDevice_ != nullptr) zwp_primary_selection_device_v1_destroy(primaryDevice_);
        if (manager_ != nullptr) wl_data_device_manager_destroy(manager_);
        if (primaryManager_ != nullptr) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
        if (seat_ != nullptr) wl_seat_destroy(seat_);
        if (shell_ != nullptr) xdg_wm_base_destroy(shell_);
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        if (display_ != nullptr) wl_display_disconnect(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when there is no compositor, or one without what it takes.
    bool Connect() {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) return false;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        if (wl_display_roundtrip(display_) < 0) return false;
        return compositor_ != nullptr && shm_ != nullptr && shell_ != nullptr && seat_ != nullptr &&
               (primary_ ? primaryManager_ != nullptr : manager_ != nullptr);
    }

    // Shows the window that takes the focus, and waits for the clipboard
    // announced to it. False when the compositor does not give it the
    // focus in time.
    bool AwaitSelection() {
        if (primary_) {
            primaryDevice_ = zwp_primary_selection_device_manager_v1_get_device(primaryManager_, seat_);
            zwp_primary_selection_device_v1_add_listener(primaryDevice_, &kPrimaryDeviceListener, this);
        } else {
            device_ = wl_data_device_manager_get_data_device(manager_, seat_);
            wl_data_device_add_listener(device_, &kDeviceListener, this);
        }
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
        xdg_wm_base_add_listener(shell_, &kShellListener, this);
        surface_ = wl_compositor_create_surface(compositor_);
        xdgSurface_ = xdg_wm_base_get_xdg_surface(shell_, surface_);
        xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
        xdg_toplevel_set_app_id(toplevel_, "io.github.hexlines.hexlines");
        // Of a fixed size, it floats in a tiling compositor (sway) instead
        // of taking half of the window's place while it is shown.
        xdg_toplevel_set_min_size(toplevel_, 1, 1);
        xdg_toplevel_set_max_size(toplevel_, 1, 1);
        wl_surface_commit(surface_);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answer_);
        while (!announced_) {
            if (configured_ && buffer_ == nullptr && !MapTransparentPixel()) return false;
            if (!Dispatch(deadline)) return false;
        }
        return true;
    }

    // Asks the owner to write the text into a pipe and lets the focus go;
    // the pipe's end to read, -1 when nobody offers text, -2 when the owner
    // offers no UTF-8.
    int Receive() {
        void* offer = primary_ ? static_cast<void*>(primarySelection_) : static_cast<void*>(selection_);
        if (offer == nullptr) return -1;
        const std::set<std::string>& types = types_[offer];
        const auto* type = std::find_if(kUtf8Types.begin(), kUtf8Types.end(),
                                        [&](const char* wanted) { return types.count(wanted) > 0; });
        if (type == kUtf8Types.end()) return -2;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
        if (primary_) {
            zwp_primary_selection_offer_v1_receive(primarySelection_, *type, ends[1]);
        } else {
            wl_data_offer_receive(selection_, *type, ends[1]);
        }
        ::close(ends[1]);
        Unmap();
        wl_display_flush(display_);
        return ends[0];
    }

private:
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
        } else if (std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name) == 0 &&
                   self->primaryManager_ == nullptr) {
            self->primaryManager_ = static_cast<zwp_primary_selection_device_manager_v1*>(
                bind(&zwp_primary_selection_device_manager_v1_interface, 1));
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
    static void PrimaryDataOffer(void* data, zwp_primary_selection_device_v1*,
                                 zwp_primary_selection_offer_v1* offer) {
        auto* self = static_cast<Connection*>(data);
        self->primaryOffers_.insert(offer);
        zwp_primary_selection_offer_v1_add_listener(offer, &kPrimaryOfferListener, self);
    }
    static void PrimaryOffered(void* data, zwp_primary_selection_offer_v1* offer, const char* type) {
        static_cast<Connection*>(data)->types_[offer].insert(type);
    }
    static void PrimarySelection(void* data, zwp_primary_selection_device_v1*,
                                 zwp_primary_selection_offer_v1* offer) {
        auto* self = static_cast<Connection*>(data);
        self->primarySelection_ = offer;
        self->announced_ = true;
    }

    static constexpr wl_registry_listener kRegistryListener = {&Global, &GlobalRemoved};
    static constexpr xdg_wm_base_listener kShellListener = {&Ping};
    static constexpr xdg_surface_listener kXdgSurfaceListener = {&Configure};
    static constexpr wl_data_device_listener kDeviceListener = {&DataOffer, &Enter, &Leave,
                                                                &Motion,    &Drop,  &Selection};
    static constexpr wl_data_offer_listener kOfferListener = {&Offered, &SourceActions, &Action};
    static constexpr zwp_primary_selection_device_v1_listener kPrimaryDeviceListener = {&PrimaryDataOffer,
                                                                                        &PrimarySelection};
    static constexpr zwp_primary_selection_offer_v1_listener kPrimaryOfferListener = {&PrimaryOffered};
    static constexpr wl_keyboard_listener kKeyboardListener = {&Keymap, &KeyboardEnter, &KeyboardLeave,
                                                               &Key,    &Modifiers,     &RepeatInfo};

    const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
    int answer_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_data_device* device_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::optional<std::uint32_t> focusSerial_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool configured_ = false;
    bool announced_ = false;
    wl_data_offer* selection_ = nullptr;
    std::set<wl_data_offer*> offers_;
    bool primary_;
    zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
    zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
    zwp_primary_selection_offer_v1* primarySelection_ = nullptr;
    std::set<zwp_primary_selection_offer_v1*> primaryOffers_;
    std::map<void*, std::set<std::string>> types_;
};

// Our text as the clipboard and the primary selection, on the toolkit's
// connection.
class Clipboard {
public:
    Clipboard(wl_display* display, wl_seat* seat) : display_(display), seat_(seat) {}
    ~Clipboard() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                stopping_ = true;
            }
            Wake();
            thread_.join();
        }
        for (Reader& reader : readers_) ::close(reader.pipe);
        for (auto& [source, served] : sources_) DestroySource(source, served.primary);
        if (device_ != nullptr) wl_data_device_destroy(device_);
        if (primaryDevice_ != nullptr) zwp_primary_selection_device_v1_destroy(primaryDevice_);
        if (manager_ != nullptr) wl_data_device_manager_destroy(manager_);
        if (primaryManager_ != nullptr) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        if (wrapped_ != nullptr) wl_proxy_wrapper_destroy(wrapped_);
        if (queue_ != nullptr) wl_event_queue_destroy(queue_);
        if (wake_ >= 0) ::close(wake_);
        wl_display_flush(display_);
    }
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // False when the compositor has no clipboard.
    bool Start() {
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        queue_ = wl_display_create_queue(display_);
        if (wake_ < 0 || queue_ == nullptr) return false;
        wrapped_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        if (wrapped_ == nullptr) return false;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped_), queue_);
        registry_ = wl_display_get_registry(wrapped_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        if (wl_display_roundtrip_queue(display_, queue_) < 0 || manager_ == nullptr) return false;
        // The devices are made on this queue, since their managers are.
        device_ = wl_data_device_manager_get_data_device(manager_, seat_);
        wl_data_device_add_listener(device_, &kDeviceListener, this);
        if (primaryManager_ != nullptr) {
            primaryDevice_ = zwp_primary_selection_device_manager_v1_get_device(primaryManager_, seat_);
            zwp_primary_selection_device_v1_add_listener(primaryDevice_, &kPrimaryDeviceListener, this);
        }
        if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    bool HasPrimary() const { return primaryDevice_ != nullptr; }

    // On the clipboard's thread: once the compositor has taken every
    // request sent so far (our last offer among them).
    void Settle() { wl_display_roundtrip_queue(display_, queue_); }

    // Runs `task` on the clipboard's thread, soon.
    void Post(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            tasks_.push_back(std::move(task));
        }
        Wake();
    }

    // On the clipboard's thread: makes `text` the clipboard or the primary
    // selection, served from this thread until another's takes its place.
    void Offer(bool primary, std::shared_ptr<const std::string> text, std::uint32_t serial) {
        void* source = nullptr;
        if (primary) {
            auto* made = zwp_primary_selection_device_manager_v1_create_source(primaryManager_);
            zwp_primary_selection_source_v1_add_listener(made, &kPrimarySourceListener, this);
            for (const char* type : kOfferedTypes) zwp_primary_selection_source_v1_offer(made, type);
            zwp_primary_selection_device_v1_set_selection(primaryDevice_, made, serial);
            source = made;
        } else {
            wl_data_source* made = wl_data_device_manager_create_data_source(manager_);
            wl_data_source_add_listener(made, &kSourceListener, this);
            for (const char* type : kOfferedTypes) wl_data_source_offer(made, type);
            wl_data_device_set_selection(device_, made, serial);
            source = made;
        }
        sources_[source] = {primary, std::move(text)};
        wl_display_flush(display_);
    }

    // On the clipboard's thread: no text of ours as the primary selection.
    void ClearPrimary(std::uint32_t serial) {
        if (primaryDevice_ == nullptr) return;
        zwp_primary_selection_device_v1_set_selection(primaryDevice_, nullptr, serial);
        wl_display_flush(display_);
    }

private:
    struct Reader {
        int pipe;
        std::shared_ptr<const std::string> text;
        std::size_t done;
    };
    struct Served {
        bool primary;
        std::shared_ptr<const std::string> text;
    };

    void Wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }

    // Dispatches the queue, runs the tasks posted, and writes our text to
    // each program that asks for it, a piece whenever its pipe has room, so
    // that a reader that stops (`wl-paste | less`) holds up nobody else.
    void Run() {
        // A reader that quits early must not end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        for (;;) {
            while (wl_display_prepare_read_queue(display_, queue_) != 0)
                wl_display_dispatch_queue_pending(display_, queue_);
            wl_display_flush(display_);
            std::vector<pollfd> watched{{wl_display_get_fd(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
            for (const Reader& reader : readers_) watched.push_back({reader.pipe, POLLOUT, 0});
            const int ready = ::poll(watched.data(), watched.size(), -1);
            if (ready > 0 && (watched[0].revents & POLLIN) != 0) {
                if (wl_display_read_events(display_) < 0) return;
            } else {
                wl_display_cancel_read(display_);
            }
            if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
            for (std::size_t i = watched.size() - 1; i > 1; --i)
                if (watched[i].revents != 0) Write(i - 2);
            if ((watched[1].revents & POLLIN) != 0) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
                std::vector<std::function<void()>> tasks;
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    if (stopping_) return;
                    tasks.swap(tasks_);
                }
                for (const auto& task : tasks) task();
            }
        }
    }

    void Write(std::size_t index) {
        Reader& reader = readers_[index];
        const std::size_t left = reader.text->size() - reader.done;
        const ssize_t written = left == 0 ? 0
                                          : ::write(reader.pipe, reader.text->data() + reader.done,
                                                    std::min<std::size_t>(left, 65536));
        if (written < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (written > 0) reader.done += static_cast<std::size_t>(written);
        if (written <= 0 || reader.done == reader.text->size()) {
            ::close(reader.pipe);
            readers_.erase(readers_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    void Serve(void* source, int pipe) {
        const auto served = sources_.find(source);
        if (served == sources_.end()) {
            ::close(pipe);
            return;
        }
        ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) | O_NONBLOCK);
        readers_.push_back({pipe, served->second.text, 0});
    }

    // Another program's text, or our next, took the place of ours; its
    // readers are still served.
    void Forget(void* source) {
        const auto served = sources_.find(source);
        if (served == sources_.end()) return;
        DestroySource(source, served->second.primary);
        sources_.erase(served);
    }

    static void DestroySource(void* source, bool primary) {
        if (primary) {
            zwp_primary_selection_source_v1_destroy(static_cast<zwp_primary_selection_source_v1*>(source));
        } else {
            wl_data_source_destroy(static_cast<wl_data_source*>(source));
        }
    }

    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Clipboard*>(data);
        if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 && self->manager_ == nullptr) {
            self->manager_ = static_cast<wl_data_device_manager*>(
                wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min(version, 3U)));
        } else if (std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name) == 0 &&
                   self->primaryManager_ == nullptr) {
            self->primaryManager_ = static_cast<zwp_primary_selection_device_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
        }
    }
    static void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

    // The offers made to these devices are the toolkit's too, read through
    // its device or the paste's own connection.
    static void DataOffer(void*, wl_data_device*, wl_data_offer* offer) { wl_data_offer_destroy(offer); }
    static void Selection(void*, wl_data_device*, wl_data_offer*) {}
    static void Enter(void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                      wl_data_offer*) {}
    static void Leave(void*, wl_data_device*) {}
    static void Motion(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void Drop(void*, wl_data_device*) {}
    static void PrimaryDataOffer(void*, zwp_primary_selection_device_v1*,
                                 zwp_primary_selection_offer_v1* offer) {
        zwp_primary_selection_offer_v1_destroy(offer);
    }
    static void PrimarySelection(void*, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1*) {}

    static void Target(void*, wl_data_source*, const char*) {}
    static void Send(void* data, wl_data_source* source, const char*, int pipe) {
        static_cast<Clipboard*>(data)->Serve(source, pipe);
    }
    static void Cancelled(void* data, wl_data_source* source) {
        static_cast<Clipboard*>(data)->Forget(source);
    }
    static void DropPerformed(void*, wl_data_source*) {}
    static void Finished(void*, wl_data_source*) {}
    static void SourceAction(void*, wl_data_source*, std::uint32_t) {}
    static void PrimarySend(void* data, zwp_primary_selection_source_v1* source, const char*, int pipe) {
        static_cast<Clipboard*>(data)->Serve(source, pipe);
    }
    static void PrimaryCancelled(void* data, zwp_primary_selection_source_v1* source) {
        static_cast<Clipboard*>(data)->Forget(source);
    }

    static constexpr wl_registry_listener kRegistryListener = {&Global, &GlobalRemoved};
    static constexpr wl_data_device_listener kDeviceListener = {&DataOffer, &Enter, &Leave,
                                                                &Motion,    &Drop,  &Selection};
    static constexpr wl_data_source_listener kSourceListener = {&Target,        &Send,     &Cancelled,
                                                                &DropPerformed, &Finished, &SourceAction};
    static constexpr zwp_primary_selection_device_v1_listener kPrimaryDeviceListener = {&PrimaryDataOffer,
                                                                                        &PrimarySelection};
    static constexpr zwp_primary_selection_source_v1_listener kPrimarySourceListener = {&PrimarySend,
                                                                                        &PrimaryCancelled};

    wl_display* display_;
    wl_seat* seat_;
    int wake_ = -1;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapped_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_data_device* device_ = nullptr;
    zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
    zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
    // Only the clipboard's thread touches these once it runs.
    std::map<void*, Served> sources_;
    std::vector<Reader> readers_;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::function<void()>> tasks_;
    bool stopping_ = false;
};

// The clipboard, from StartWaylandClipboard() to EndWaylandClipboard(),
// both called on the window's thread.
std::unique_ptr<Clipboard> theClipboard;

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

// Our own offer made just before a paste reaches the compositor before the
// paste asks it (a selection made and pasted at once, by the middle
// button): the clipboard's thread sends it a moment after the window asks.
void AwaitOurOffers(const std::function<bool(std::uint64_t, std::uint64_t)>& progress) {
    if (theClipboard == nullptr) return;
    auto settled = std::make_shared<std::promise<void>>();
    std::future<void> done = settled->get_future();
    theClipboard->Post([settled, clipboard = theClipboard.get()] {
        clipboard->Settle();
        settled->set_value();
    });
    // A promise never kept (the clipboard ended) is ready too.
    while (done.wait_for(std::chrono::milliseconds(kLookMilliseconds)) != std::future_status::ready)
        if (!progress(0, 0)) throw Stop{SelectionText::Outcome::kCancelled};
}

}  // namespace

bool StartWaylandClipboard(void* display, void* seat) {
    if (theClipboard != nullptr) return true;
    if (display == nullptr || seat == nullptr) return false;
    auto clipboard =
        std::make_unique<Clipboard>(static_cast<wl_display*>(display), static_cast<wl_seat*>(seat));
    if (!clipboard->Start()) return false;
    theClipboard = std::move(clipboard);
    return true;
}

void EndWaylandClipboard() {
    theClipboard.reset();
}

SelectionText ReadWaylandSelectionText(bool primary,
                                       const std::function<bool(std::uint64_t, std::uint64_t)>& progress,
                                       int answerMilliseconds) {
    SelectionText result;
    // Where there is no focus to be had, or no primary selection, the
    // toolkit reads it.
    std::uint64_t reached = 0;
    try {
        AwaitOurOffers(progress);
        Connection connection(progress, answerMilliseconds, primary);
        if (!connection.Connect() || !connection.AwaitSelection()) return result;  // kUnavailable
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

bool OfferWaylandSelectionText(bool primary, std::string utf8, std::uint32_t serial) {
    if (theClipboard == nullptr || (primary && !theClipboard->HasPrimary())) return false;
    auto text = std::make_shared<const std::string>(std::move(utf8));
    theClipboard->Post([primary, text = std::move(text), serial, clipboard = theClipboard.get()]() mutable {
        clipboard->Offer(primary, std::move(text), serial);
    });
    return true;
}

bool ClearWaylandPrimarySelection(std::uint32_t serial) {
    if (theClipboard == nullptr || !theClipboard->HasPrimary()) return false;
    theClipboard->Post([serial, clipboard = theClipboard.get()] { clipboard->ClearPrimary(serial); });
    return true;
}

}  // namespace hexlines::platform
