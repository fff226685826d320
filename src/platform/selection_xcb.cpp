// The requestor's side of an X11 selection transfer (ICCCM 2.4 and 2.7.2):
// the owner puts the text into a property of our window, in one piece or,
// when it is large, in pieces announced by the INCR type.
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/memory.h"
#include "platform/selection.h"

namespace hexlines::platform {
namespace {

using Clock = std::chrono::steady_clock;
// The longest sleep between two looks at Cancel in WaitFor, so a cancel or a passed deadline is
// noticed up to about this much late.
constexpr int kLookMilliseconds = 100;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// XCB hands out replies and events from malloc, so free() releases them. A null reply gives an
// empty pointer, which callers test before reading.
template <typename T>
Reply<T> Owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request failed. Each call waits for a round trip to the server.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t SelectionAtom(xcb_connection_t* connection, bool primary) {
    return primary ? xcb_atom_t{XCB_ATOM_PRIMARY} : InternAtom(connection, "CLIPBOARD");
}

bool HasOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const auto reply = Owned(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    // A failed request counts as no owner.
    return reply && reply->owner != XCB_NONE;
}

// Thrown inside Transfer to leave any depth of waiting or reading at once; ReadSelectionText turns
// it into the result's outcome.
struct Stop {
    SelectionText::Outcome outcome;
};

// One conversation with the owner over a connection and window of its own. Connect comes first,
// then Request and Look; after that either one TakeInto, or TakeAnnouncedSize followed by
// WaitForPiece and TakeInto in turn until a piece is empty.
class Transfer {
public:
    Transfer(const std::function<bool(std::uint64_t, std::uint64_t)>& progress, int answerMilliseconds)
        : progress_(progress), answer_(answerMilliseconds) {}
    ~Transfer() {
        // xcb_connect returns an object even when it fails, and that one has to be disconnected
        // too. Closing the connection also destroys the window.
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }

    // False when there is no display to connect to.
    bool Connect() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Walks to the display's default screen: for screen 1 it takes one step.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) return false;
        window_ = xcb_generate_id(connection_);
        // Without this mask the server would not report new property values, and WaitForPiece
        // would run into its deadline.
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, XCB_CW_EVENT_MASK, &events);
        property_ = Atom("HEXLINES_SELECTION");
        return true;
    }

    xcb_connection_t* Connection() const { return connection_; }
    xcb_atom_t Atom(const char* name) { return InternAtom(connection_, name); }

    // Asks the owner for the selection as `target`; false when it has no
    // such form.
    bool Request(xcb_atom_t selection, xcb_atom_t target) {
        xcb_convert_selection(connection_, window_, selection, target, property_, XCB_CURRENT_TIME);
        // XCB buffers requests and polling for events does not send them, so the owner would not
        // be asked without this.
        xcb_flush(connection_);
        const auto notify = WaitFor([&](const xcb_generic_event_t* event) {
            // The owner's answer arrives through SendEvent, which sets the top bit of the type:
            // 159 masked with 0x7f gives 31, SelectionNotify.
            return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == window_;
        });
        return reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property != XCB_NONE;
    }

    // The property's type and size, leaving it in place.
    std::pair<xcb_atom_t, std::uint64_t> Look() {
        // A read of length 0 returns no data, so bytes_after is the full size: 5000 for a property
        // of 5000 bytes.
        const auto reply = Owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!reply) throw Stop{SelectionText::Outcome::kNoText};
        return {reply->type, reply->bytes_after};
    }

    // Reads the property whole and deletes it, which tells an INCR owner
    // to send the next piece.
    void TakeInto(std::string& text, std::uint64_t total) {
        // The length counts units of four bytes, hence the division. The server deletes a property
        // only when a read reaches its end, so a shorter limit could leave it there and stall an
        // INCR owner.
        const auto reply =
            Owned(xcb_get_property_reply(connection_,
                                         xcb_get_property(connection_, 1, window_, property_,
                                                          XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                         nullptr));
        if (!reply) throw Stop{SelectionText::Outcome::kNoText};
        const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        // Raised before the memory check, so that a refused piece still counts in the size
        // reported.
        reached_ = std::max<std::uint64_t>(reached_, text.size() + size);
        if (text.capacity() - text.size() < size) {
            // Doubling keeps many small pieces from copying the text each time. With 900 bytes in
            // a capacity of 1000, a piece of 300 asks for max(1200, 2000) = 2000, and the check is
            // for the 1100 beyond the text.
            const std::size_t wanted = std::max(text.size() + size, 2 * text.capacity());
            if (!MemoryAllows(wanted - text.size())) throw Stop{SelectionText::Outcome::kNotEnoughMemory};
            text.reserve(wanted);
        }
        text.append(static_cast<const char*>(xcb_get_property_value(reply.get())), size);
        // Zero marks the end of an INCR transfer.
        lastPiece_ = size;
        Tell(text.size(), total);
    }
    std::size_t LastPiece() const { return lastPiece_; }
    // The most the text was known to take: with the piece being read.
    std::uint64_t Reached() const { return reached_; }

    // The 32-bit size an INCR owner announces (a lower bound), deleting the
    // property: the transfer begins.
    std::uint64_t TakeAnnouncedSize() {
        const auto reply = Owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        xcb_flush(connection_);
        // Without a full 32-bit value the size counts as 0, unknown; the text then grows as pieces
        // come.
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return 0;
        std::uint32_t size = 0;
        std::memcpy(&size, xcb_get_property_value(reply.get()), sizeof size);
        return size;
    }

    void WaitForPiece() {
        WaitFor([&](const xcb_generic_event_t* event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Deleting a property raises this event too, so only a new value counts as a piece.
            // The notice for the INCR property itself comes before SelectionNotify, and Request
            // has already dropped it.
            return notify->window == window_ && notify->atom == property_ &&
                   notify->state == XCB_PROPERTY_NEW_VALUE;
        });
    }

    void Tell(std::uint64_t done, std::uint64_t total) {
        // Kept so that WaitFor can repeat the same figures while nothing arrives.
        done_ = done;
        total_ = total;
        if (!progress_(done, total)) throw Stop{SelectionText::Outcome::kCancelled};
    }

private:
    // The first event `wanted` takes, looking at Cancel meanwhile; gives up
    // when the owner has been silent for too long.
    template <typename Wanted>
    Reply<xcb_generic_event_t> WaitFor(const Wanted& wanted) {
        // Set anew for each wait: it limits the owner's silence, not the length of the whole
        // transfer.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(answer_);
        for (;;) {
            // Empties XCB's queue before sleeping, since poll() does not see events already read
            // from the socket. Events not wanted are dropped.
            while (auto event = Owned(xcb_poll_for_event(connection_))) {
                if (wanted(event.get())) return event;
            }
            if (xcb_connection_has_error(connection_)) throw Stop{SelectionText::Outcome::kNoAnswer};
            if (Clock::now() >= deadline) throw Stop{SelectionText::Outcome::kNoAnswer};
            Tell(done_, total_);  // the progress as it stands, and Cancel
            pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&watched, 1, kLookMilliseconds);
        }
    }

    // A reference: the caller's function must outlive the transfer.
    const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
    int answer_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    std::size_t lastPiece_ = 0;
    std::uint64_t reached_ = 0;
    std::uint64_t done_ = 0, total_ = 0;
};

}  // namespace

SelectionText ReadSelectionText(bool primary,
                                const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress,
                                int answerMilliseconds) {
    SelectionText result;
    Transfer transfer(progress, answerMilliseconds);
    if (!transfer.Connect()) return result;  // kUnavailable
    try {
        const xcb_atom_t selection = SelectionAtom(transfer.Connection(), primary);
        if (!HasOwner(transfer.Connection(), selection)) {
            result.outcome = SelectionText::Outcome::kNoText;
            return result;
        }
        // An owner without UTF-8 (an old X program's Latin-1 STRING): the
        // toolkit reads its other forms.
        if (!transfer.Request(selection, transfer.Atom("UTF8_STRING"))) return result;  // kUnavailable
        const auto [type, size] = transfer.Look();
        if (type == transfer.Atom("INCR")) {
            result.size = transfer.TakeAnnouncedSize();
            // The announced size is checked before anything is reserved for it.
            if (!MemoryAllows(result.size)) throw Stop{SelectionText::Outcome::kNotEnoughMemory};
            result.utf8.reserve(static_cast<std::size_t>(result.size));
            // The empty piece that ends the transfer is taken as well, which deletes it as the
            // protocol asks.
            do {
                transfer.WaitForPiece();
                transfer.TakeInto(result.utf8, result.size);
            } while (transfer.LastPiece() > 0);
        } else {
            result.size = size;
            if (!MemoryAllows(size)) throw Stop{SelectionText::Outcome::kNotEnoughMemory};
            result.utf8.reserve(static_cast<std::size_t>(size));
            transfer.TakeInto(result.utf8, size);
        }
        // The real length replaces the announced one, which is only a lower bound.
        result.size = result.utf8.size();
        result.outcome = SelectionText::Outcome::kRead;
    } catch (const Stop& stop) {
        result.outcome = stop.outcome;
    } catch (const std::bad_alloc&) {
        result.outcome = SelectionText::Outcome::kNotEnoughMemory;
    }
    // Announced 1000 bytes and stopped by a piece of 300 after 1500, the size becomes 1800.
    if (result.outcome != SelectionText::Outcome::kRead) {
        // An INCR owner need not announce the size (xclip does not).
        result.size = std::max(result.size, transfer.Reached());
        // Assigning a new string gives the partial text's memory back, where clear() would keep
        // the capacity.
        result.utf8 = std::string();
    }
    return result;
}

SelectionOwner FindSelectionOwner(bool primary) {
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    // A failed connection says nothing about the owner, so the answer is kUnknown rather than
    // kNone.
    if (xcb_connection_has_error(connection.get())) return SelectionOwner::kUnknown;
    return HasOwner(connection.get(), SelectionAtom(connection.get(), primary)) ? SelectionOwner::kSomeProgram
                                                                                : SelectionOwner::kNone;
}

}  // namespace hexlines::platform
