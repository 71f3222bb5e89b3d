#include "platform/ui/close_requests.h"

#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <utility>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>

struct ModalHold::State
{
    std::function<void()> dismiss;
    State* outer = nullptr;
    guint dismissSource = 0; // the idle call that dismisses the dialog, while it is pending
};

namespace {

ModalHold::State* innermost = nullptr;
GSource* keeper = nullptr;
std::vector<const WindowDefinition*> noted;

gboolean DismissNow(gpointer data)
{
    auto* hold = static_cast<ModalHold::State*>(data);
    hold->dismissSource = 0;
    hold->dismiss();
    return G_SOURCE_REMOVE;
}

// Every event of the display passes here while a hold lasts, before the toolkit, which drops a close request of
// a disabled window, or of any window outside the dialog while the dialog grabs the input.
void NoteCloseRequest(GdkEvent* event, gpointer)
{
    if (event->type == GDK_DELETE && innermost != nullptr) {
        WindowState* window = window_layer::OpenWindowOf(event->any.window);
        if (window != nullptr && !window->frame->IsEnabled()) {
            if (std::find(noted.begin(), noted.end(), window->definition) == noted.end())
                noted.push_back(window->definition);
            // Not from inside the event's handling: the dialog is hidden as it ends.
            if (innermost->dismiss && innermost->dismissSource == 0)
                innermost->dismissSource = g_idle_add(DismissNow, innermost);
        }
    }
    gtk_main_do_event(event);
}

// The toolkit's own yielding puts back the default handler when it is done: a source whose preparation, at the
// start of every round of the main loop, sets the handler again keeps it in place for the hold's whole length.
gboolean KeepHandler(GSource*, gint* timeout)
{
    gdk_event_handler_set(NoteCloseRequest, nullptr, nullptr);
    *timeout = -1;
    return FALSE;
}

GSourceFuncs keeperFuncs = {KeepHandler, nullptr, nullptr, nullptr, nullptr, nullptr};

void CloseNotedWindows()
{
    // Another hold began meanwhile: its end carries them out.
    if (innermost != nullptr)
        return;
    for (const WindowDefinition* definition : std::exchange(noted, {})) {
        if (WindowState* window = window_layer::FindOpenWindow(definition))
            window->frame->Close();
    }
}

} // namespace

ModalHold::ModalHold(std::function<void()> dismiss) : state_(std::make_unique<State>())
{
    state_->dismiss = std::move(dismiss);
    state_->outer = innermost;
    innermost = state_.get();
    if (keeper == nullptr) {
        keeper = g_source_new(&keeperFuncs, sizeof(GSource));
        g_source_set_priority(keeper, G_PRIORITY_HIGH);
        g_source_attach(keeper, nullptr);
        gdk_event_handler_set(NoteCloseRequest, nullptr, nullptr);
    }
}

ModalHold::~ModalHold()
{
    if (state_->dismissSource != 0)
        g_source_remove(state_->dismissSource);
    innermost = state_->outer;
    if (innermost != nullptr)
        return;
    g_source_destroy(keeper);
    g_source_unref(keeper);
    keeper = nullptr;
    window_layer::PutBackToolkitEventHandler();
    if (!noted.empty() && wxTheApp != nullptr)
        wxTheApp->CallAfter([] { CloseNotedWindows(); });
}

std::vector<const WindowDefinition*> TakeNotedCloses(const std::vector<const WindowDefinition*>& of)
{
    std::vector<const WindowDefinition*> taken;
    std::erase_if(noted, [&](const WindowDefinition* definition) {
        const bool wanted = std::find(of.begin(), of.end(), definition) != of.end();
        if (wanted)
            taken.push_back(definition);
        return wanted;
    });
    return taken;
}
