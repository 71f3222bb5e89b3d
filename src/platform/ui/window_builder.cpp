/*
 * Creates a window's toolkit frame and controls from its definition and registers the new window
 * state. BuildWindow marks the registry as building for its whole run, so no handler fires while
 * the frame, client area and controls come up. It picks the frame's parent, which is the owner's
 * frame or, for a window kept off the taskbar, a hidden owner. It then builds each control, the
 * menu bar and the icons. A failed control unregisters and destroys the half-built window. Browser
 * controls get callbacks that reach back through control references, so those callbacks act only
 * while the control is still open.
 */
#include "common/code_page.h"
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/wx_text.h"
#include "platform/ui/keyboard_focus.h"
#include "platform/ui/layer_frame.h"
#include "platform/ui/window_layer_internal.h"

#include <chrono>
#include <utility>

#include <wx/iconbndl.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/utils.h>

namespace window_layer {

namespace {

// Maps the definition to frame style bits. FrameKind::None gives a borderless frame. Otherwise a
// caption bar appears when there is caption text or a system menu, and the frame kind adds resize
// borders or tool-window styling.
long FrameStyle(const WindowDefinition& definition, bool owned, bool hiddenOwned)
{
    long style = wxCLIP_CHILDREN;
    if (definition.frame == FrameKind::None) {
        style |= wxBORDER_NONE;
    } else {
        if (!definition.caption.Empty() || definition.systemMenu)
            style |= wxCAPTION;
        if (definition.systemMenu)
            style |= wxSYSTEM_MENU | wxCLOSE_BOX;
        switch (definition.frame) {
        case FrameKind::Resizable:
        case FrameKind::ResizableSunken:
            style |= wxRESIZE_BORDER;
            break;
        case FrameKind::ResizableToolWindow:
            style |= wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW;
            break;
        case FrameKind::FixedToolWindow:
            style |= wxFRAME_TOOL_WINDOW;
            break;
        default:
            break;
        }
    }
    if (definition.minimizeButton)
        style |= wxMINIMIZE_BOX;
    if (definition.maximizeButton)
        style |= wxMAXIMIZE_BOX;
    if (owned)
        style |= wxFRAME_FLOAT_ON_PARENT;
    if (hiddenOwned || !definition.onTaskbar)
        style |= wxFRAME_NO_TASKBAR;
    return style;
}

// Decodes each PNG into one icon of the bundle; an image that fails to decode is skipped, so the
// bundle can end up empty.
wxIconBundle IconBundle(const std::vector<PngImage>& images)
{
    wxIconBundle bundle;
    for (const PngImage& image : images) {
        wxMemoryInputStream stream(image.data, image.length);
        wxImage decoded;
        if (!decoded.LoadFile(stream, wxBITMAP_TYPE_PNG))
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(decoded));
        bundle.AddIcon(icon);
    }
    return bundle;
}

// The open control that an order may change now: none while its window is built or after its events stopped.
ControlState* Delivering(const ControlRef& ref)
{
    return EventsDelivered() ? FindOpenControl(ref) : nullptr;
}

// What a browser's player orders of its window, and asks of its playlist, carried out while the control is open.
BrowserControl::WindowOrders WindowOrdersOf(ControlRef ref, ControlRef playlist)
{
    BrowserControl::WindowOrders orders;
    // The window is looked up again on every call, and fillScreen acts only while the browser
    // control is still open.
    orders.fillScreen = [ref](bool fill) {
        if (ControlState* browser = FindOpenControl(ref))
            FillScreen(*FindOpenWindow(ref.window), *browser, fill);
    };
    orders.selectedRow = [playlist] {
        // Gives -1 when the browser has no playlist; otherwise it reads the playlist's current
        // selection.
        return playlist.window != nullptr ? GetIntProperty(playlist, Property::CurrentSelection) : -1;
    };
    orders.showEpisode = [ref, playlist](int row, const Text& title) {
        if (Delivering(ref) == nullptr)
            return;
        // The caption takes the episode title first, and then the playlist's selection moves to
        // the episode's row.
        SetProperty(*ref.window, Property::Caption, title);
        if (playlist.window != nullptr)
            SetProperty(playlist, Property::CurrentSelection, std::int32_t{row});
    };
    orders.raise = [ref] { ActivateWindow(*ref.window); };
    orders.quit = [ref] {
        if (Delivering(ref) != nullptr)
            DestroyWindow(*ref.window); // as the window's own Esc and close button
    };
    return orders;
}

bool BuildControl(WindowState& window, const ControlDefinition& definition)
{
    ControlState control;
    control.definition = &definition;
    control.rect = definition.rect;
    const Rect& r = definition.rect;
    switch (definition.kind) {
    case ControlKind::Browser:
        control.browser = BrowserControl::Create(window.clientArea, definition);
        if (!control.browser)
            return false;
        control.widget = control.browser->Widget();
        // The window's caption names what the program sent its browser to show, Back and Forward included.
        control.browser->WhenChosenPageShown(
            [owner = window.definition](const Text& title) { SetProperty(*owner, Property::Caption, title); });
        // The control is found again on each notice, so a closed control or stopped events swallow
        // the notice; the handler is read from the definition at that moment.
        control.browser->WhenPlaybackChanged([ref = ControlRef{window.definition, definition.id}] {
            if (FindOpenControl(ref) != nullptr && EventsDelivered())
                if (Handler changed = FindOpenControl(ref)->definition->playbackChanged)
                    changed();
        });
        control.browser->WhenWindowOrdered(
            WindowOrdersOf(ControlRef{window.definition, definition.id}, definition.browser.playlist));
        break;
    case ControlKind::ListBox:
        if (!BuildListBox(window, control))
            return false;
        break;
    default:
        return false;
    }
    // Every control gets the system's default GUI font before it is sized.
    control.widget->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Toolkit defaults may differ from what was asked for; the designed rectangle is the truth.
    control.widget->SetSize(r.left, r.top, r.width, r.height, wxSIZE_ALLOW_MINUS_ONE);
    control.widget->Show(definition.visible);
    window.controls.push_back(std::move(control));
    return true;
}

Rect StartRect(const WindowDefinition& definition)
{
    Rect rect{definition.left, definition.top, definition.width, definition.height};
    // Only Centred moves the window. For example, a 400-wide window on a 1920-wide display gets
    // left (1920 - 400) / 2 = 760. Other start positions keep the designed left and top.
    if (definition.start == StartPosition::Centred) {
        const wxSize screen = wxGetDisplaySize();
        rect.left = (screen.GetWidth() - definition.width) / 2;
        rect.top = (screen.GetHeight() - definition.height) / 2;
    }
    return rect;
}

} // namespace

bool IsResizable(const WindowDefinition& definition)
{
    return definition.frame == FrameKind::Resizable || definition.frame == FrameKind::ResizableToolWindow ||
           definition.frame == FrameKind::ResizableSunken;
}

WindowState* BuildWindow(const WindowDefinition& definition, const WindowDefinition* owner)
{
    WindowRegistry& registry = Registry();
    // Building stays marked until the function returns on any path, failure included, so no
    // handler runs against a half-made window.
    struct BuildingScope
    {
        explicit BuildingScope(WindowRegistry& registry) : registry(registry) { registry.BeginBuilding(); }
        ~BuildingScope() { registry.EndBuilding(); }
        WindowRegistry& registry;
    } building(registry);

    auto state = std::make_unique<WindowState>();
    state->definition = &definition;
    state->owner = owner;
    state->caption = definition.caption;
    wxWindow* parent = nullptr;
    bool hiddenOwned = false;
    if (owner != nullptr) {
        // The owner must already be open here, because the registry's result is used without a
        // null check.
        parent = registry.Find(owner)->frame;
    } else if (!definition.onTaskbar) {
        parent = registry.HiddenOwner();
        hiddenOwned = true;
    }
    const Rect start = StartRect(definition);
    auto* frame = new LayerFrame(parent, ToWxString(definition.caption), start,
                                 FrameStyle(definition, owner != nullptr, hiddenOwned));
    state->frame = frame;
    // The reconciler gets the frame as its toolkit, a steady clock for its timing, and whether the
    // user may resize the window.
    state->geometry.emplace(
        *frame, [] { return std::chrono::steady_clock::now(); }, IsResizable(definition));
    state->clientArea = new wxPanel(frame, wxID_ANY);
    ExposeAsWindowArea(state->clientArea->GetHandle(), TextToUtf8(definition.focusHint));
    // From here the registry owns the state, and window points into it.
    WindowState* window = &registry.Add(std::move(state));

    for (const ControlDefinition& control : definition.controls) {
        if (!BuildControl(*window, control)) {
            registry.Remove(*window);
            frame->Destroy();
            return nullptr;
        }
    }
    // F6 handling for browsers is set up once every control of the window exists.
    for (ControlState& control : window->controls) {
        if (control.browser)
            LeaveBrowserWithF6(*window, control);
    }
    if (!definition.menu.empty())
        frame->SetMenuBar(BuildMenuBar(definition.menu));
    if (!definition.icon.empty())
        frame->SetIcons(IconBundle(definition.icon));
    // The start rectangle is applied again once the menu bar and icons are set.
    frame->SetSize(start.left, start.top, start.width, start.height, wxSIZE_ALLOW_MINUS_ONE);
    // Maximizing is honoured only for resizable frame kinds; other kinds stay at the start
    // rectangle.
    if (definition.start == StartPosition::Minimized)
        frame->Iconize();
    else if (definition.start == StartPosition::Maximized && IsResizable(definition))
        frame->Maximize();
    const wxRect built = frame->GetRect();
    // The reconciler starts from the rectangle the frame actually has, which can differ from start
    // after iconizing or maximizing.
    window->geometry->Start(Rect{built.x, built.y, built.width, built.height});
    window->built = true;
    return window;
}

} // namespace window_layer
