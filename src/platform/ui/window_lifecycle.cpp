#include "platform/toolkit/toolkit.h"
#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <utility>

#include <gtk/gtk.h>
#include <wx/frame.h>

using namespace window_layer;

namespace {

// A window manager that lets a window go clears its frame extents (openbox sets them to nothing). The toolkit keeps
// one record of the extents for all the windows decorated alike, and would take the cleared ones for the
// program's other windows: it would then report their positions off by their frames, and the playlist's docking
// would fight the window manager for good. A closing window's property changes are not listened to any more.
void IgnoreFrameExtentsFromNowOn(wxFrame& frame)
{
    GdkWindow* native = gtk_widget_get_window(static_cast<GtkWidget*>(frame.GetHandle()));
    if (native != nullptr)
        gdk_window_set_events(native,
                              static_cast<GdkEventMask>(gdk_window_get_events(native) & ~GDK_PROPERTY_CHANGE_MASK));
}

} // namespace

bool OpenWindow(const WindowDefinition& definition, const WindowDefinition* owner, bool modal)
{
    if (WindowState* open = FindOpenWindow(&definition)) {
        if (open->frame->IsIconized())
            open->frame->Iconize(false);
        else
            open->frame->Raise();
        return true;
    }
    if (modal)
        owner = nullptr;
    if (owner != nullptr && FindOpenWindow(owner) == nullptr)
        return false;
    WindowState* window = BuildWindow(definition, owner);
    if (window == nullptr)
        return false;

    RaiseWindowEvent(&definition, &WindowDefinition::created);
    RaiseWindowEvent(&definition, &WindowDefinition::positionChanged);
    RaiseWindowEvent(&definition, &WindowDefinition::sizeChanged);
    window = FindOpenWindow(&definition);
    if (window == nullptr)
        return true;

    if (modal)
        RunModal(*window);
    else
        ShowWindow(*window, definition.visible);
    return true;
}

void DestroyWindow(const WindowDefinition& definition)
{
    WindowState* window = FindOpenWindow(&definition);
    if (window == nullptr)
        return;
    RaiseWindowEvent(&definition, &WindowDefinition::willBeDestroyed);
    window = FindOpenWindow(&definition);
    if (window == nullptr)
        return;
    window->destroying = true;
    IgnoreFrameExtentsFromNowOn(*window->frame);
    WindowGone(*window);
    wxEventLoopBase* modalLoop = window->modalLoop;
    const FocusReturn* focusReturn = window->focusReturn;
    wxFrame* frame = window->frame;
    Registry().Remove(*window);
    // Owned windows go with their owner.
    std::vector<const WindowDefinition*> owned;
    for (const auto& other : Registry().Windows()) {
        if (other->owner == &definition)
            owned.push_back(other->definition);
    }
    for (const WindowDefinition* other : owned)
        DestroyWindow(*other);
    if (focusReturn != nullptr && frame->IsActive())
        focusReturn->PassKeyboardFocus();
    frame->Destroy();
    if (modalLoop != nullptr)
        ExitLoopWhenActive(modalLoop);
    if (!AnyWindowOpen())
        QuitMessageLoop(); // the program's last window
}

void RequestWindowClose(const WindowDefinition& definition)
{
    const WindowState* window = FindOpenWindow(&definition);
    if (window == nullptr)
        return;
    GdkWindow* native = gtk_widget_get_window(static_cast<GtkWidget*>(window->frame->GetHandle()));
    if (native == nullptr)
        return;
    // The window manager's own request, queued as it would come from the display: the dialogs and busy work
    // that hold the program see it as they see the close button.
    GdkEvent* request = gdk_event_new(GDK_DELETE);
    request->any.window = GDK_WINDOW(g_object_ref(native));
    request->any.send_event = TRUE;
    gdk_event_put(request);
    gdk_event_free(request);
}

void DestroyControl(const ControlRef& ref)
{
    ControlState* control = FindOpenControl(ref);
    if (control == nullptr)
        return;
    wxWindow* widget = std::exchange(control->widget, nullptr);
    control->browser.reset();
    control->listBox = nullptr;
    widget->Destroy();
}
