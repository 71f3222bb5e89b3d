#include "platform/ui/busy_work.h"

#include "platform/ui/close_requests.h"
#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

struct BusyWork::State
{
    std::vector<const WindowDefinition*> closingLeaves;
    std::vector<const WindowDefinition*> closesRequested;
    std::optional<wxBusyCursor> cursor;
    gint64 lastHandled = 0; // when the windows' events were last handled, on GLib's monotonic clock
    bool leaveRequested = false;
    bool ended = false;
};

namespace {

// How long the windows' events wait at most while a get waits, in microseconds: short enough for painting and
// for a leave request to be handled at once.
constexpr gint64 HandlingInterval = 10'000;

// The work that the toolkit's events are filtered for, while it lasts.
BusyWork::State* current = nullptr;

bool IsInput(GdkEventType type)
{
    switch (type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_PROXIMITY_IN:
    case GDK_PROXIMITY_OUT:
    case GDK_DRAG_ENTER:
    case GDK_DRAG_LEAVE:
    case GDK_DRAG_MOTION:
    case GDK_DROP_START:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_PAD_BUTTON_PRESS:
    case GDK_PAD_BUTTON_RELEASE:
    case GDK_PAD_RING:
    case GDK_PAD_STRIP:
    case GDK_PAD_GROUP_MODE:
        return true;
    default:
        return false;
    }
}

// Every event of the display passes here while the work lasts: input is dropped, Esc and close requests are
// noted, everything else goes on to the toolkit as usual.
void FilterEvent(GdkEvent* event, gpointer)
{
    BusyWork::State* busy = current;
    if (busy != nullptr && !busy->ended) {
        if (event->type == GDK_DELETE) {
            WindowState* window = window_layer::OpenWindowOf(event->any.window);
            const auto& leaves = busy->closingLeaves;
            if (window != nullptr && std::find(leaves.begin(), leaves.end(), window->definition) != leaves.end()) {
                busy->leaveRequested = true;
                auto& closes = busy->closesRequested;
                if (std::find(closes.begin(), closes.end(), window->definition) == closes.end())
                    closes.push_back(window->definition);
                return;
            }
        } else if (IsInput(event->type)) {
            if (event->type == GDK_KEY_PRESS && event->key.keyval == GDK_KEY_Escape &&
                window_layer::OpenWindowOf(event->any.window) != nullptr)
                busy->leaveRequested = true;
            return;
        }
    }
    gtk_main_do_event(event);
}

// A source of the main loop that is ready when one of the sockets is, or when its ready time has come. The main
// loop clears what it polled once the source is dispatched, so the dispatch keeps it.
struct SocketSource
{
    GSource source;
    std::vector<GPollFD>* sockets;
    std::vector<gushort>* ready;
    bool* done;
};

gboolean CheckSockets(GSource* source)
{
    const auto& sockets = *reinterpret_cast<SocketSource*>(source)->sockets;
    return std::any_of(sockets.begin(), sockets.end(), [](const GPollFD& socket) { return socket.revents != 0; });
}

gboolean DispatchSockets(GSource* source, GSourceFunc, gpointer)
{
    auto& socketSource = *reinterpret_cast<SocketSource*>(source);
    for (std::size_t i = 0; i < socketSource.sockets->size(); ++i)
        (*socketSource.ready)[i] = (*socketSource.sockets)[i].revents;
    *socketSource.done = true;
    return G_SOURCE_CONTINUE;
}

GSourceFuncs socketSourceFuncs = {nullptr, CheckSockets, DispatchSockets, nullptr, nullptr, nullptr};

} // namespace

WindowState* window_layer::OpenWindowOf(GdkWindow* native)
{
    if (native == nullptr)
        return nullptr;
    GdkWindow* topLevel = gdk_window_get_toplevel(native);
    for (const auto& open : Registry().Windows()) {
        if (!open->destroying && open->frame != nullptr &&
            gtk_widget_get_window(static_cast<GtkWidget*>(open->frame->GetHandle())) == topLevel)
            return open.get();
    }
    return nullptr;
}

void window_layer::PutBackToolkitEventHandler()
{
    // The toolkit's own handler, as GTK sets it.
    gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(reinterpret_cast<void (*)()>(gtk_main_do_event)), nullptr,
                          nullptr);
}

BusyWork::BusyWork(std::vector<const WindowDefinition*> closingLeaves) : state_(std::make_unique<State>())
{
    assert(current == nullptr);
    state_->closingLeaves = std::move(closingLeaves);
    // A close request that came while the dialog before the work was ending asks to leave it as well.
    state_->closesRequested = TakeNotedCloses(state_->closingLeaves);
    state_->leaveRequested = !state_->closesRequested.empty();
    state_->cursor.emplace();
    current = state_.get();
}

BusyWork::~BusyWork()
{
    End();
    if (current == state_.get())
        current = nullptr;
    if (state_->closesRequested.empty())
        return;
    wxTheApp->CallAfter([closes = state_->closesRequested] {
        for (const WindowDefinition* definition : closes) {
            if (WindowState* window = window_layer::FindOpenWindow(definition))
                window->frame->Close();
        }
    });
}

bool BusyWork::Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout)
{
    State& state = *state_;
    if (state.leaveRequested)
        return false;
    // A round of the main loop for every wait would add a tenth to a search on a fast site, where a get waits a
    // few times for well under a millisecond each: while the windows had their round lately, the sockets are
    // waited for in poll(2) for what is left of the interval first.
    const gint64 sinceHandled = g_get_monotonic_time() - state.lastHandled;
    if (sinceHandled < HandlingInterval) {
        const std::chrono::milliseconds rest((HandlingInterval - sinceHandled + 999) / 1000);
        const std::chrono::milliseconds first = std::min(timeout, rest);
        const int readyNow = poll(sockets.data(), sockets.size(), static_cast<int>(first.count()));
        if (readyNow > 0 || (readyNow == 0 && first == timeout))
            return true;
        if (readyNow == 0)
            timeout -= first;
    }

    // Set again for every wait: the toolkit's own yielding puts back the default handler when it is done.
    if (!state.ended)
        gdk_event_handler_set(FilterEvent, nullptr, nullptr);

    std::vector<GPollFD> polled(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i)
        polled[i] = GPollFD{sockets[i].fd, static_cast<gushort>(sockets[i].events), 0};
    std::vector<gushort> ready(sockets.size(), 0);
    bool done = false;
    GSource* source = g_source_new(&socketSourceFuncs, sizeof(SocketSource));
    auto* socketSource = reinterpret_cast<SocketSource*>(source);
    socketSource->sockets = &polled;
    socketSource->ready = &ready;
    socketSource->done = &done;
    for (GPollFD& socket : polled)
        g_source_add_poll(source, &socket);
    g_source_set_ready_time(source, g_get_monotonic_time() + static_cast<gint64>(timeout.count()) * 1000);
    g_source_attach(source, nullptr);
    while (!done && !state.leaveRequested)
        g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(source);
    g_source_unref(source);
    state.lastHandled = g_get_monotonic_time();

    for (std::size_t i = 0; i < sockets.size(); ++i)
        sockets[i].revents = static_cast<short>(ready[i]);
    return !state.leaveRequested;
}

bool BusyWork::LeaveRequested() const
{
    return state_->leaveRequested;
}

void BusyWork::End()
{
    if (std::exchange(state_->ended, true))
        return;
    window_layer::PutBackToolkitEventHandler();
    state_->cursor.reset();
}
