/*
 * Keeps the program's open windows and their controls. Each opened WindowDefinition gets a
 * WindowState holding its frame, client area and controls, stored in openWindows and found by
 * definition, by frame or by control reference. Every call from the program first looks up its
 * window or control, so calls on closed ones do nothing or read empty values. Program handlers run
 * only when EventsDelivered allows, which is never while a window is being built or after events
 * stop. Callers look the window up again after running handlers, since a handler may have
 * destroyed it. Requested rectangles are queued, and native reports are checked against them
 * before they raise position and size events.
 */
#include "platform/ui/window_layer.h"

#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/wx_text.h"
#include "platform/ui/window_layer_native.h"
#include "platform/web/browser_control.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

// One control of an open window. widget is the shown toolkit widget: it comes from browser for a
// browser and is listBox for a list box. A null widget marks a destroyed control, which
// FindControl no longer returns.
struct ControlState
{
    const ControlDefinition* definition = nullptr;
    wxWindow* widget = nullptr;
    std::unique_ptr<BrowserControl> browser;
    wxListBox* listBox = nullptr;
    std::vector<Text> entries; // list box: the texts as added; the list shows them without line breaks
    Rect rect;
    Text tag;
    // The pointer code as the program wrote it; CursorFor turns it into the widget's cursor.
    int mousePointer = 0;
};

// One open window. Lookups by definition skip a state once destroying is set.
struct WindowState
{
    const WindowDefinition* definition = nullptr;
    const WindowDefinition* owner = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* clientArea = nullptr;
    std::vector<ControlState> controls;
    Rect rect; // the window's outer rectangle as the program knows it
    // Rectangles asked of the toolkit: a late native report of an earlier one is an echo, not a user's move.
    std::deque<Rect> requested;
    // Until the toolkit reports the rectangle last asked for (or gives up), what it reports in between is the
    // toolkit or the window manager on the way there, not a user's move.
    bool awaiting = false;
    // The deadline of the current wait. A recheck is scheduled for it, so the wait ends even if no
    // further report arrives.
    std::chrono::steady_clock::time_point awaitingUntil;
    // After showing, a placement of the window manager's own is answered once with the program's rectangle.
    bool reassertPlacement = false;
    Text tag;
    int mousePointer = 0;
    // Set once Build finishes; native reports before that are ignored.
    bool built = false;
    bool destroying = false;

    // The nested event loop while the window runs modal; DestroyWindow of the window asks it to
    // exit.
    wxEventLoopBase* modalLoop = nullptr;
};

// Owns every open window's state in opening order.
std::vector<std::unique_ptr<WindowState>> openWindows;
// The parent of windows kept off the taskbar; InitializeWindowLayer creates it and
// ReleaseWindowLayer destroys it.
wxFrame* hiddenOwner = nullptr;
// How many Build calls are running; events are held back while it is above zero.
int buildingDepth = 0;
// Set by StopWindowEvents and never cleared here.
bool eventsStopped = false;

// The first state for the definition that is not being destroyed, or null.
WindowState* Find(const WindowDefinition* definition)
{
    for (auto& window : openWindows) {
        if (window->definition == definition && !window->destroying)
            return window.get();
    }
    return nullptr;
}

// Matches by frame even while the window is being destroyed, so the frame's own late events still
// find their state.
WindowState* FindByFrame(const wxWindow* frame)
{
    for (auto& window : openWindows) {
        if (window->frame == frame)
            return window.get();
    }
    return nullptr;
}

// A control is found only while its window is open and its widget exists; the first control with a
// matching id wins.
ControlState* FindControl(const ControlRef& control)
{
    WindowState* window = Find(control.window);
    if (window == nullptr)
        return nullptr;
    for (auto& state : window->controls) {
        if (state.definition->id == control.id && state.widget != nullptr)
            return &state;
    }
    return nullptr;
}

bool EventsDelivered()
{
    return buildingDepth == 0 && !eventsStopped;
}

// Runs a handler of the window's definition, only while the window exists and events are delivered.
void Raise(const WindowDefinition* definition, Handler WindowDefinition::*event)
{
    if (!EventsDelivered() || Find(definition) == nullptr)
        return;
    if (Handler handler = definition->*event)
        handler();
}

// Position and size are compared separately. A move alone raises only positionChanged, a resize
// alone only sizeChanged, and a change of both raises both in that order.
void RaiseChanges(const WindowDefinition* definition, const Rect& before, const Rect& after)
{
    if (before.left != after.left || before.top != after.top)
        Raise(definition, &WindowDefinition::positionChanged);
    if (before.width != after.width || before.height != after.height)
        Raise(definition, &WindowDefinition::sizeChanged);
}

Rect FromWxRect(const wxRect& r)
{
    return Rect{r.x, r.y, r.width, r.height};
}

void ScheduleRecheck(WindowState& window, std::chrono::steady_clock::time_point when);

// Starts or restarts the wait. The deadline is taken from now, so a later call replaces an earlier
// deadline and schedules a new recheck.
void Await(WindowState& window, std::chrono::milliseconds limit)
{
    window.awaiting = true;
    window.awaitingUntil = std::chrono::steady_clock::now() + limit;
    ScheduleRecheck(window, window.awaitingUntil);
}

// The rectangle is recorded before the toolkit is asked, so the reports SetSize triggers are
// already recognised. Only the last 16 requests are kept, with the oldest dropped first, and the
// toolkit gets 500 ms to get there.
void ApplyWindowRect(WindowState& window, const Rect& rect)
{
    window.requested.push_back(rect);
    if (window.requested.size() > 16)
        window.requested.pop_front();
    Await(window, std::chrono::milliseconds(500));
    window.frame->SetSize(rect.left, rect.top, rect.width, rect.height, wxSIZE_ALLOW_MINUS_ONE);
}

bool IsResizable(const WindowDefinition& definition)
{
    return definition.frame == FrameKind::Resizable || definition.frame == FrameKind::ResizableToolWindow ||
           definition.frame == FrameKind::ResizableSunken;
}

// Showing opens a one-second wait and arms one reassertion. If the window manager has placed the
// window elsewhere when the wait ends, the program's rectangle is applied once more.
void ShowWindow(WindowState& window, bool visible)
{
    window.reassertPlacement = true;
    Await(window, std::chrono::milliseconds(1000));
    window.frame->Show(visible);
}

// A move or resize reported by the toolkit: by the user, the window manager, or the toolkit on its way to
// what the program asked for.
void OnNativeGeometry(WindowState& window)
{
    // Reports before the window is built, while it is being destroyed, or while it is hidden
    // change nothing.
    if (!window.built || window.destroying || !window.frame->IsShown())
        return;
    const Rect now = FromWxRect(window.frame->GetRect());
    // The toolkit has reached the program's rectangle, so any wait and any pending reassertion end
    // here.
    if (now == window.rect) {
        window.awaiting = false;
        window.reassertPlacement = false;
        return;
    }
    // Within the deadline, a differing report is a step on the way and is ignored. Past the
    // deadline, a pending reassertion after showing puts the program's rectangle back once,
    // instead of taking the window manager's placement.
    if (window.awaiting) {
        if (std::chrono::steady_clock::now() < window.awaitingUntil)
            return;
        window.awaiting = false;
        if (std::exchange(window.reassertPlacement, false)) {
            ApplyWindowRect(window, window.rect);
            return;
        }
    }
    // A report matching a queued request other than the newest is a stale echo. Example: A and
    // then B were asked for, and a report of A arrives afterwards. A is found but is not last, so
    // the report is dropped. A report of a rectangle never asked for goes on as a user's move.
    const auto older = std::find(window.requested.begin(), window.requested.end(), now);
    if (older != window.requested.end() && older + 1 != window.requested.end())
        return; // a late report of a rectangle asked for before the last one

    // A window the user cannot resize keeps its size, and an empty client area is a window being mapped.
    Rect accepted = now;
    const wxSize client = window.frame->GetClientSize();
    // Example: a fixed-size 300x200 window reported at 320x210 keeps 300x200 at the new position.
    // The corrected rectangle is asked of the toolkit, and the move itself is still accepted.
    if (!IsResizable(*window.definition) || client.x <= 0 || client.y <= 0) {
        accepted.width = window.rect.width;
        accepted.height = window.rect.height;
    }
    if (accepted != now)
        ApplyWindowRect(window, accepted);
    // Nothing changed for the program, for example a size correction with no move.
    if (accepted == window.rect)
        return;
    // window.rect takes the accepted rectangle before the handlers run, so handlers that read
    // geometry see the new values.
    const Rect before = std::exchange(window.rect, accepted);
    RaiseChanges(window.definition, before, accepted);
}

void WriteWindowGeometry(WindowState& window, int property, std::int32_t value)
{
    // For a program write, window.rect is updated and the toolkit is asked at once. Events are
    // raised immediately rather than waiting for the toolkit's report, whose echo the queue then
    // absorbs.
    const Rect after = WithGeometryProperty(window.rect, property, value);
    if (after == window.rect)
        return;
    const Rect before = std::exchange(window.rect, after);
    ApplyWindowRect(window, after);
    RaiseChanges(window.definition, before, after);
}

void WriteControlGeometry(ControlState& control, int property, std::int32_t value)
{
    const Rect after = WithGeometryProperty(control.rect, property, value);
    if (after == control.rect)
        return;
    control.rect = after;
    control.widget->SetSize(after.left, after.top, after.width, after.height, wxSIZE_ALLOW_MINUS_ONE);
}

// Maps the pointer codes handled here to toolkit cursors; any other code gives wxNullCursor, which
// leaves the widget with its default cursor.
wxCursor CursorFor(int pointer)
{
    switch (pointer) {
    case 2:
        return wxCursor(wxCURSOR_CROSS);
    case 3:
        return wxCursor(wxCURSOR_IBEAM);
    case 11:
        return wxCursor(wxCURSOR_WAIT);
    case 12:
        return wxCursor(wxCURSOR_NO_ENTRY);
    case 99:
        return wxCursor(wxCURSOR_HAND);
    default:
        return wxNullCursor;
    }
}

// What a list row shows for an entry: line breaks would make a two-line row, so they are left out.
wxString ListRowText(const Text& entry)
{
    // Example: an entry "a", CR, LF, "b" shows as the row "ab", while entries keeps the text with
    // its breaks.
    wxString row = ToWxString(entry);
    row.Replace("\r", "");
    row.Replace("\n", "");
    return row;
}

// Owned windows float on their owner's frame. Windows under the hidden owner, or marked not to be
// on the taskbar, get no taskbar button.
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

// Images that do not decode as PNG are left out of the bundle.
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

// Builds the bar from a flat item list whose levels give each item's depth; hidden items are
// removed first, so they never open a sub-menu.
wxMenuBar* BuildMenuBar(const std::vector<MenuItemDefinition>& definition)
{
    std::vector<const MenuItemDefinition*> items;
    for (const MenuItemDefinition& item : definition) {
        if (!item.hidden)
            items.push_back(&item);
    }
    auto* bar = new wxMenuBar;
    // menus[k - 1] takes the entries of level k: the current drop-down, then its open sub-menus.
    std::vector<wxMenu*> menus;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemDefinition& item = *items[i];
        wxString caption = ToWxString(item.caption);
        if (!item.shortcut.Empty())
            caption += "\t" + ToWxString(item.shortcut);
        // A top-level item starts a new drop-down, and every sub-menu open until then is dropped.
        if (item.level <= 0) {
            menus.assign(1, new wxMenu);
            bar->Append(menus[0], caption);
            if (item.disabled)
                bar->EnableTop(bar->GetMenuCount() - 1, false);
            continue;
        }
        // An item more than one level below the deepest open menu has nowhere to go and is
        // skipped.
        if (static_cast<std::size_t>(item.level) > menus.size())
            continue; // nothing above it to hold it
        menus.resize(static_cast<std::size_t>(item.level));
        wxMenu* menu = menus.back();
        if (item.caption == Text("-")) {
            menu->AppendSeparator();
            continue;
        }
        // An item opens a sub-menu exactly when the next visible item is one level deeper; it then
        // gets no chosen handler.
        const bool opensSubMenu = i + 1 < items.size() && items[i + 1]->level == item.level + 1;
        if (opensSubMenu) {
            auto* subMenu = new wxMenu;
            wxMenuItem* entry = menu->AppendSubMenu(subMenu, caption);
            entry->Enable(!item.disabled);
            menus.push_back(subMenu);
            continue;
        }
        wxMenuItem* entry = menu->Append(wxID_ANY, caption, wxEmptyString, item.ticked ? wxITEM_CHECK : wxITEM_NORMAL);
        if (item.ticked)
            entry->Check(true);
        if (item.disabled)
            entry->Enable(false);
        if (Handler chosen = item.chosen) {
            menu->Bind(
                wxEVT_MENU,
                [chosen](wxCommandEvent&) {
                    if (EventsDelivered())
                        chosen();
                },
                entry->GetId());
        }
    }
    return bar;
}

// Builds one control into the window's client area. An unknown kind or a browser that cannot be
// created returns false, and the whole window build fails.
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
        break;
    case ControlKind::ListBox: {
        // Single selection maps to wxLB_SINGLE; otherwise the list allows extended selection of
        // several rows.
        long style = definition.listBox.singleSelection ? wxLB_SINGLE : wxLB_EXTENDED;
        if (definition.listBox.sorted)
            style |= wxLB_SORT;
        style |= definition.listBox.sunkenBorder ? wxBORDER_SUNKEN : wxBORDER_NONE;
        control.listBox = new wxListBox(window.clientArea, wxID_ANY, wxPoint(r.left, r.top), wxSize(r.width, r.height),
                                        0, nullptr, style, wxDefaultValidator, ToWxString(definition.name));
        control.listBox->SetForegroundColour(*wxBLACK);
        control.listBox->SetBackgroundColour(*wxWHITE);
        // Double clicks reach the program only when a handler exists and the definition also asks
        // for them.
        if (Handler doubleClicked = definition.doubleClicked; doubleClicked && definition.listBox.reportsDoubleClicks) {
            control.listBox->Bind(wxEVT_LISTBOX_DCLICK, [doubleClicked](wxCommandEvent&) {
                if (EventsDelivered())
                    doubleClicked();
            });
        }
        control.widget = control.listBox;
        break;
    }
    default:
        return false;
    }
    control.widget->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Toolkit defaults may differ from what was asked for; the designed rectangle is the truth.
    control.widget->SetSize(r.left, r.top, r.width, r.height, wxSIZE_ALLOW_MINUS_ONE);
    control.widget->Show(definition.visible);
    window.controls.push_back(std::move(control));
    return true;
}

// Only Centred moves the window: for example, height 300 on a 1080-high display gives top 390.
// Other starts keep the designed left and top.
Rect StartRect(const WindowDefinition& definition)
{
    Rect rect{definition.left, definition.top, definition.width, definition.height};
    if (definition.start == StartPosition::Centred) {
        const wxSize screen = wxGetDisplaySize();
        rect.left = (screen.GetWidth() - definition.width) / 2;
        rect.top = (screen.GetHeight() - definition.height) / 2;
    }
    return rect;
}

// A loop is asked to exit only when it is the innermost running one; otherwise the attempt is
// repeated later from the toolkit's queue.
void ExitLoopWhenActive(wxEventLoopBase* loop)
{
    if (wxEventLoopBase::GetActive() == loop) {
        loop->ScheduleExit();
        return;
    }
    // A loop nested inside this one is still running: try again once control is back here.
    wxTheApp->CallAfter([loop] { ExitLoopWhenActive(loop); });
}

// The frame of every window this layer builds. It forwards moves, resizes, close requests, Esc and
// its recheck timer to the window's state, which it finds by frame each time.
class LayerFrame : public wxFrame
{
public:
    LayerFrame(wxWindow* parent, const wxString& caption, const Rect& rect, long style)
        : wxFrame(parent, wxID_ANY, caption, wxPoint(rect.left, rect.top), wxSize(rect.width, rect.height), style)
    {
        Bind(wxEVT_MOVE, &LayerFrame::OnMove, this);
        Bind(wxEVT_SIZE, &LayerFrame::OnSize, this);
        Bind(wxEVT_CLOSE_WINDOW, &LayerFrame::OnClose, this);
        Bind(wxEVT_CHAR_HOOK, &LayerFrame::OnCharHook, this);
        Bind(wxEVT_TIMER, &LayerFrame::OnRecheck, this);
    }

    // Looks at the window's rectangle again at `when`, in case the toolkit reports nothing more by then.
    void ScheduleRecheck(std::chrono::steady_clock::time_point when)
    {
        // The delay is rounded up, kept at least 1 ms, and given 1 ms more, so the timer fires
        // just after the deadline and OnNativeGeometry treats the wait as over. Example: 499.2 ms
        // left gives 500 + 1 = 501 ms, and a deadline already past gives 2 ms.
        const auto delay = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
        recheck_.StartOnce(static_cast<int>(std::max<std::int64_t>(delay.count(), 1)) + 1);
    }

private:
    // Reports the current rectangle as a native report would, so a wait that received no report
    // still ends.
    void OnRecheck(wxTimerEvent&)
    {
        if (WindowState* window = FindByFrame(this))
            OnNativeGeometry(*window);
    }

    wxTimer recheck_{this};

    void OnMove(wxMoveEvent& event)
    {
        // Skip keeps the toolkit's own move handling going.
        event.Skip();
        if (WindowState* window = FindByFrame(this))
            OnNativeGeometry(*window);
    }

    void OnSize(wxSizeEvent& event)
    {
        event.Skip(); // lets the client area follow the frame
        if (WindowState* window = FindByFrame(this))
            OnNativeGeometry(*window);
    }

    // Every close request goes through DestroyWindow, which closes owned windows, ends a modal
    // loop and destroys the frame; the event is not passed on.
    void OnClose(wxCloseEvent&)
    {
        if (WindowState* window = FindByFrame(this); window && !window->destroying)
            DestroyWindow(*window->definition);
    }

    void OnCharHook(wxKeyEvent& event)
    {
        // Only keys that arrive inside this window: Esc in another window is that window's business.
        WindowState* window = FindByFrame(this);
        if (event.GetKeyCode() == WXK_ESCAPE && window && window->definition->escCloses && EventsDelivered() &&
            event.GetEventObject() && wxGetTopLevelParent(static_cast<wxWindow*>(event.GetEventObject())) == this) {
            // Close raises wxEVT_CLOSE_WINDOW, so Esc takes the same path through OnClose as the
            // close button.
            Close();
            return;
        }
        event.Skip();
    }
};

// Build creates every frame as a LayerFrame, so the cast holds for any window in openWindows.
void ScheduleRecheck(WindowState& window, std::chrono::steady_clock::time_point when)
{
    static_cast<LayerFrame*>(window.frame)->ScheduleRecheck(when);
}

// Builds the frame, client area, controls, menu bar and icons while buildingDepth holds events
// back. It returns null, leaving nothing behind, if any control fails to build.
WindowState* Build(const WindowDefinition& definition, const WindowDefinition* owner)
{
    struct BuildingScope
    {
        // The count rises on entry and falls on every return path, failures included.
        BuildingScope() { ++buildingDepth; }
        ~BuildingScope() { --buildingDepth; }
    } building;

    auto state = std::make_unique<WindowState>();
    state->definition = &definition;
    state->owner = owner;
    wxWindow* parent = nullptr;
    bool hiddenOwned = false;
    if (owner != nullptr) {
        // The owner must be open here; OpenWindow checks this before calling Build.
        parent = Find(owner)->frame;
    } else if (!definition.onTaskbar) {
        parent = hiddenOwner;
        hiddenOwned = true;
    }
    const Rect start = StartRect(definition);
    auto* frame = new LayerFrame(parent, ToWxString(definition.caption), start,
                                 FrameStyle(definition, owner != nullptr, hiddenOwned));
    state->frame = frame;
    state->clientArea = new wxPanel(frame, wxID_ANY);
    // The pointer is taken before the move; from here openWindows owns the state.
    WindowState* window = state.get();
    openWindows.push_back(std::move(state));

    for (const ControlDefinition& control : definition.controls) {
        if (!BuildControl(*window, control)) {
            // pop_back removes the state pushed just above, which is still the last entry.
            openWindows.pop_back();
            frame->Destroy();
            return nullptr;
        }
    }
    if (!definition.menu.empty())
        frame->SetMenuBar(BuildMenuBar(definition.menu));
    if (!definition.icon.empty())
        frame->SetIcons(IconBundle(definition.icon));
    frame->SetSize(start.left, start.top, start.width, start.height, wxSIZE_ALLOW_MINUS_ONE);
    if (definition.start == StartPosition::Minimized)
        frame->Iconize();
    else if (definition.start == StartPosition::Maximized &&
             (definition.frame == FrameKind::Resizable || definition.frame == FrameKind::ResizableToolWindow ||
              definition.frame == FrameKind::ResizableSunken))
        frame->Maximize();
    // rect starts as the rectangle the frame actually has after any iconize or maximize, so a
    // first report of that rectangle counts as no change.
    window->rect = FromWxRect(frame->GetRect());
    window->built = true;
    return window;
}

} // namespace

// Opening an already open window only restores it if minimized or raises it otherwise, with no
// events. A modal window gets no owner, and a non-modal window needs its owner open. After
// building, created, positionChanged and sizeChanged run in that order. If a handler destroys the
// window, it is never shown, and the call still returns true. A modal call returns only when its
// loop ends.
bool OpenWindow(const WindowDefinition& definition, const WindowDefinition* owner, bool modal)
{
    if (WindowState* open = Find(&definition)) {
        if (open->frame->IsIconized())
            open->frame->Iconize(false);
        else
            open->frame->Raise();
        return true;
    }
    if (modal)
        owner = nullptr;
    if (owner != nullptr && Find(owner) == nullptr)
        return false;
    WindowState* window = Build(definition, owner);
    if (window == nullptr)
        return false;

    Raise(&definition, &WindowDefinition::created);
    Raise(&definition, &WindowDefinition::positionChanged);
    Raise(&definition, &WindowDefinition::sizeChanged);
    // Any of the three handlers may have destroyed the window, so it is looked up again.
    window = Find(&definition);
    if (window == nullptr)
        return true;

    if (!modal) {
        ShowWindow(*window, definition.visible);
        return true;
    }

    // For the modal loop, every other top-level window is disabled, while owned windows are left
    // alone. Each one's earlier enabled state is remembered by definition and restored only if
    // that window is still open afterwards.
    std::vector<std::pair<const WindowDefinition*, bool>> disabled;
    for (auto& other : openWindows) {
        if (other.get() == window || other->destroying || other->owner != nullptr)
            continue;
        disabled.emplace_back(other->definition, other->frame->IsEnabled());
        other->frame->Enable(false);
    }
    ShowWindow(*window, definition.visible);
    wxGUIEventLoop loop;
    window->modalLoop = &loop;
    // Run returns once DestroyWindow of this window makes the loop exit.
    loop.Run();
    for (const auto& [other, wasEnabled] : disabled) {
        if (WindowState* still = Find(other))
            still->frame->Enable(wasEnabled);
    }
    return true;
}

bool IsWindowOpen(const WindowDefinition& window)
{
    return Find(&window) != nullptr;
}

bool AnyWindowOpen()
{
    return std::any_of(openWindows.begin(), openWindows.end(), [](const auto& w) { return !w->destroying; });
}

// willBeDestroyed runs first, while the window can still be found; if that handler already
// destroyed it, nothing more happens. The state then leaves openWindows, owned windows are
// destroyed recursively, and the frame is destroyed. A modal loop of this window is told to exit,
// and the message loop quits when no window is left.
void DestroyWindow(const WindowDefinition& definition)
{
    WindowState* window = Find(&definition);
    if (window == nullptr)
        return;
    Raise(&definition, &WindowDefinition::willBeDestroyed);
    window = Find(&definition);
    if (window == nullptr)
        return;
    window->destroying = true;
    // The modal loop and frame are copied out first, because erase frees the state.
    wxEventLoopBase* modalLoop = window->modalLoop;
    wxFrame* frame = window->frame;
    openWindows.erase(
        std::find_if(openWindows.begin(), openWindows.end(), [window](const auto& w) { return w.get() == window; }));
    // Owned windows go with their owner.
    std::vector<const WindowDefinition*> owned;
    // Owned windows are collected by definition first, since each recursive destroy changes
    // openWindows.
    for (auto& other : openWindows) {
        if (other->owner == &definition)
            owned.push_back(other->definition);
    }
    for (const WindowDefinition* other : owned)
        DestroyWindow(*other);
    frame->Destroy();
    if (modalLoop != nullptr)
        ExitLoopWhenActive(modalLoop);
    if (!AnyWindowOpen())
        QuitMessageLoop(); // the program's last window
}

namespace {

// Typed empty value for a closed window or control, or for a property the kind lacks. Tag, a
// window's Caption and a browser's text properties give empty text. Visible, Disable and a
// browser's Offline and Silent give false. Everything else gives 0.
PropertyValue EmptyValueOf(int property, bool isWindow, ControlKind kind)
{
    if (property == Property::Tag || (isWindow && property == Property::Caption) ||
        (!isWindow && kind == ControlKind::Browser &&
         (property == Property::Url || property == Property::StatusText || property == Property::PageCaption)))
        return Text();
    if (property == Property::Visible || property == Property::Disable ||
        (!isWindow && kind == ControlKind::Browser && (property == Property::Offline || property == Property::Silent)))
        return false;
    return std::int32_t{0};
}

// Reads the value as T; a value holding another alternative gives T{}, so writing text to an
// integer property writes 0.
template <typename T>
T ValueAs(const PropertyValue& value)
{
    if (const T* typed = std::get_if<T>(&value))
        return *typed;
    return T{};
}

} // namespace

PropertyValue GetProperty(const WindowDefinition& definition, int property)
{
    WindowState* window = Find(&definition);
    // For a window, EmptyValueOf does not look at the control kind passed here.
    if (window == nullptr)
        return EmptyValueOf(property, true, ControlKind::ListBox);
    // Geometry reads come from rect, the last rectangle the program accepted, not from the frame's
    // current rectangle.
    if (IsGeometryProperty(property))
        return GeometryProperty(window->rect, property);
    switch (property) {
    case Property::Tag:
        return window->tag;
    case Property::Visible:
        return window->frame->IsShown();
    case Property::Disable:
        return !window->frame->IsEnabled();
    case Property::MousePointer:
        return std::int32_t{window->mousePointer};
    case Property::Caption:
        return FromWxString(window->frame->GetTitle());
    default:
        return EmptyValueOf(property, true, ControlKind::ListBox);
    }
}

void SetProperty(const WindowDefinition& definition, int property, const PropertyValue& value)
{
    WindowState* window = Find(&definition);
    if (window == nullptr)
        return;
    if (IsGeometryProperty(property)) {
        WriteWindowGeometry(*window, property, ValueAs<std::int32_t>(value));
        return;
    }
    switch (property) {
    case Property::Tag:
        window->tag = ValueAs<Text>(value);
        break;
    case Property::Visible:
        window->frame->Show(ValueAs<bool>(value));
        break;
    case Property::Disable:
        window->frame->Enable(!ValueAs<bool>(value));
        break;
    case Property::MousePointer:
        window->mousePointer = ValueAs<std::int32_t>(value);
        window->frame->SetCursor(CursorFor(window->mousePointer));
        break;
    case Property::Caption:
        window->frame->SetTitle(ToWxString(ValueAs<Text>(value)));
        break;
    default:
        break;
    }
}

PropertyValue GetProperty(const ControlRef& ref, int property)
{
    ControlState* control = FindControl(ref);
    if (control == nullptr)
        return EmptyValueOf(property, false, ControlKind::ListBox);
    const ControlKind kind = control->definition->kind;
    if (IsGeometryProperty(property))
        return GeometryProperty(control->rect, property);
    switch (property) {
    case Property::Tag:
        return control->tag;
    case Property::Visible:
        return control->widget->IsShown();
    case Property::Disable:
        return !control->widget->IsEnabled();
    case Property::MousePointer:
        return std::int32_t{control->mousePointer};
    default:
        break;
    }
    // A list box's CurrentSelection is read straight from the toolkit and is wxNOT_FOUND when
    // nothing is selected.
    if (kind == ControlKind::ListBox && property == Property::CurrentSelection)
        return std::int32_t{control->listBox->GetSelection()};
    if (kind == ControlKind::Browser) {
        BrowserControl& browser = *control->browser;
        switch (property) {
        case Property::FontSize:
            return std::int32_t{browser.FontSize()};
        case Property::Offline:
            return browser.Offline();
        case Property::Silent:
            return browser.Silent();
        case Property::Url:
            return browser.Url();
        case Property::StatusText:
            return browser.StatusText();
        case Property::PageCaption:
            return browser.PageCaption();
        default:
            break;
        }
    }
    return EmptyValueOf(property, false, kind);
}

void SetProperty(const ControlRef& ref, int property, const PropertyValue& value)
{
    ControlState* control = FindControl(ref);
    if (control == nullptr)
        return;
    if (IsGeometryProperty(property)) {
        WriteControlGeometry(*control, property, ValueAs<std::int32_t>(value));
        return;
    }
    switch (property) {
    case Property::Tag:
        control->tag = ValueAs<Text>(value);
        return;
    case Property::Visible:
        control->widget->Show(ValueAs<bool>(value));
        return;
    case Property::Disable:
        control->widget->Enable(!ValueAs<bool>(value));
        return;
    case Property::MousePointer:
        control->mousePointer = ValueAs<std::int32_t>(value);
        control->widget->SetCursor(CursorFor(control->mousePointer));
        return;
    default:
        break;
    }
    // An index outside the entries, such as -1, clears the selection.
    if (control->definition->kind == ControlKind::ListBox && property == Property::CurrentSelection) {
        const std::int32_t index = ValueAs<std::int32_t>(value);
        if (index >= 0 && index < static_cast<std::int32_t>(control->entries.size()))
            control->listBox->SetSelection(index);
        else
            control->listBox->SetSelection(wxNOT_FOUND);
        return;
    }
    if (control->definition->kind == ControlKind::Browser) {
        BrowserControl& browser = *control->browser;
        switch (property) {
        case Property::FontSize:
            browser.SetFontSize(ValueAs<std::int32_t>(value));
            break;
        case Property::Offline:
            browser.SetOffline(ValueAs<bool>(value));
            break;
        case Property::Silent:
            browser.SetSilent(ValueAs<bool>(value));
            break;
        case Property::Url:
            browser.Navigate(ValueAs<Text>(value));
            break;
        default:
            break; // StatusText and PageCaption are read only
        }
    }
}

// A value of another type reads as 0; for example, reading Tag this way gives 0.
std::int32_t GetIntProperty(const WindowDefinition& window, int property)
{
    return ValueAs<std::int32_t>(GetProperty(window, property));
}

std::int32_t GetIntProperty(const ControlRef& control, int property)
{
    return ValueAs<std::int32_t>(GetProperty(control, property));
}

Text GetTextProperty(const WindowDefinition& window, int property)
{
    return ValueAs<Text>(GetProperty(window, property));
}

Text GetTextProperty(const ControlRef& control, int property)
{
    return ValueAs<Text>(GetProperty(control, property));
}

// The state stays in the window's control list with a null widget, so FindControl stops finding
// it. The browser is released before the widget is destroyed.
void DestroyControl(const ControlRef& ref)
{
    ControlState* control = FindControl(ref);
    if (control == nullptr)
        return;
    wxWindow* widget = std::exchange(control->widget, nullptr);
    control->browser.reset();
    control->listBox = nullptr;
    widget->Destroy();
}

void ListBoxClear(const ControlRef& ref)
{
    if (ControlState* control = FindControl(ref); control && control->listBox) {
        control->entries.clear();
        control->listBox->Clear();
    }
}

void ListBoxAppend(const ControlRef& ref, const Text& entry)
{
    if (ControlState* control = FindControl(ref); control && control->listBox) {
        control->entries.push_back(entry);
        control->listBox->Append(ListRowText(entry));
    }
}

int ListBoxCount(const ControlRef& ref)
{
    ControlState* control = FindControl(ref);
    return control && control->listBox ? static_cast<int>(control->entries.size()) : 0;
}

Text ListBoxEntry(const ControlRef& ref, int index)
{
    ControlState* control = FindControl(ref);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->entries.size()))
        return Text();
    return control->entries[static_cast<std::size_t>(index)];
}

void BrowserNavigate(const ControlRef& ref, const Text& address)
{
    if (ControlState* control = FindControl(ref); control && control->browser)
        control->browser->Navigate(address);
}

// From here on, EventsDelivered is false, so no program handler runs again.
void StopWindowEvents()
{
    eventsStopped = true;
}

// Creates the hidden owner only once; it must exist before any window kept off the taskbar is
// built.
void InitializeWindowLayer()
{
    if (hiddenOwner == nullptr)
        hiddenOwner = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
}

// Tears every window down with no events, newest first and without regard to ownership. Each state
// leaves openWindows before its controls are cleared and its frame is destroyed.
void DestroyAllWindows()
{
    while (!openWindows.empty()) {
        std::unique_ptr<WindowState> window = std::move(openWindows.back());
        openWindows.pop_back();
        window->destroying = true;
        window->controls.clear();
        window->frame->Destroy();
    }
}

void ReleaseWindowLayer()
{
    // The pointer is cleared before the frame is destroyed, so a second call does nothing.
    if (hiddenOwner != nullptr)
        std::exchange(hiddenOwner, nullptr)->Destroy();
}

// Null for a window that is not open.
wxFrame* NativeWindow(const WindowDefinition& definition)
{
    WindowState* window = Find(&definition);
    return window ? window->frame : nullptr;
}

wxWindow* NativeControl(const ControlRef& control)
{
    ControlState* state = FindControl(control);
    return state ? state->widget : nullptr;
}
