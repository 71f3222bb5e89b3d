#pragma once

// Shared state of the window layer's parts; not for use outside the window layer.

#include "platform/ui/keyboard_focus.h"
#include "platform/ui/window_layer.h"
#include "platform/web/browser_control.h"
#include "platform/window_model/geometry_reconciler.h"

#include <memory>
#include <optional>
#include <vector>

typedef struct _GdkWindow GdkWindow;
class wxEventLoopBase;
class wxFrame;
class wxListBox;
class wxMenuBar;
class wxPanel;
class wxWindow;

// The values of the properties that windows and controls share and that the toolkit does not keep itself: Tag and
// MousePointer (Visible and Disable are the toolkit window's own).
struct SharedPropertyValues
{
    Text tag;
    int mousePointer = 0;
};

struct ControlState
{
    const ControlDefinition* definition = nullptr;
    wxWindow* widget = nullptr;
    std::unique_ptr<BrowserControl> browser;
    wxListBox* listBox = nullptr;
    std::vector<Text> entries; // list box: the texts as added, in the order of the rows that show them
    Rect rect;
    SharedPropertyValues shared;
};

struct WindowState
{
    const WindowDefinition* definition = nullptr;
    const WindowDefinition* owner = nullptr;
    wxFrame* frame = nullptr;
    wxPanel* clientArea = nullptr;
    std::vector<ControlState> controls;
    std::optional<GeometryReconciler> geometry; // from the frame's creation on
    Text caption;                               // as written; the title bar shows it as a list row would
    SharedPropertyValues shared;
    bool built = false;
    bool destroying = false;

    wxEventLoopBase* modalLoop = nullptr;
    // F10 was pressed for the window's menu in another window, which has none: the menu opens once the window
    // manager has activated this window, so that the menu's end leaves the focus here.
    bool menuOnActivation = false;

    // Of a modal window: where the keyboard focus goes when it closes.
    const FocusReturn* focusReturn = nullptr;

    // Fullscreen (full_screen.cpp): the id of the control that fills the screen, or 0.
    int filling = 0;
    bool fullscreenShown = false; // the desktop has shown the window fullscreen since
    bool watchesItsState = false;
    std::vector<const WindowDefinition*> hiddenWhileFullscreen;
    std::unique_ptr<FocusReturn> focusBeforeFullscreen;
};

namespace window_layer {

// The window layer's own state: the open windows, the hidden window that owns those without a taskbar button, and
// whether events reach the handlers. It alone writes the list of open windows: building adds a window, destroying
// takes it out.
class WindowRegistry
{
public:
    // The windows in the order they were opened, those being destroyed included.
    const std::vector<std::unique_ptr<WindowState>>& Windows() const { return windows_; }
    // The open window of the definition; null when it is not open or is being destroyed.
    WindowState* Find(const WindowDefinition* definition) const;
    // The window whose frame it is, being destroyed or not; null for a frame of no open window.
    WindowState* FindByFrame(const wxWindow* frame) const;
    bool AnyOpen() const;

    WindowState& Add(std::unique_ptr<WindowState> window);
    // Takes the window out and deletes its state, its controls' included; its frame is the caller's to destroy.
    void Remove(const WindowState& window);
    // Takes the window opened last out, for the teardown; null when none is left.
    std::unique_ptr<WindowState> TakeLast();

    wxFrame* HiddenOwner() const { return hiddenOwner_; }
    void CreateHiddenOwner();
    void DestroyHiddenOwner();

    // No event reaches a handler while any window is being built, nor once events have stopped for good.
    bool EventsDelivered() const { return buildingDepth_ == 0 && !eventsStopped_; }
    void BeginBuilding() { ++buildingDepth_; }
    void EndBuilding() { --buildingDepth_; }
    void StopEvents() { eventsStopped_ = true; }

private:
    std::vector<std::unique_ptr<WindowState>> windows_;
    wxFrame* hiddenOwner_ = nullptr;
    int buildingDepth_ = 0;
    bool eventsStopped_ = false;
};

// window_registry.cpp
WindowRegistry& Registry();
WindowState* FindOpenWindow(const WindowDefinition* definition);
ControlState* FindOpenControl(const ControlRef& control);
bool EventsDelivered();
// Runs a handler of the window's definition, only while the window exists and events are delivered.
void RaiseWindowEvent(const WindowDefinition* definition, Handler WindowDefinition::*event);

// window_builder.cpp
// Builds the window and its controls, hidden, and adds it to the registry; null when it cannot be built.
WindowState* BuildWindow(const WindowDefinition& definition, const WindowDefinition* owner);
bool IsResizable(const WindowDefinition& definition);

// menu_bar.cpp
wxMenuBar* BuildMenuBar(const std::vector<MenuItemDefinition>& definition);

// window_geometry.cpp
Rect CurrentRect(const WindowState& window);
void ShowWindow(WindowState& window, bool visible);
// A move or resize reported by the toolkit, or a recheck it was asked for.
void OnNativeGeometry(WindowState& window);
void WriteWindowGeometry(WindowState& window, int property, std::int32_t value);
void WriteControlGeometry(ControlState& control, int property, std::int32_t value);

// full_screen.cpp
// The browser control fills the screen alone, or goes back into its window.
void FillScreen(WindowState& window, ControlState& control, bool fill);
void BackInWindow(WindowState& window);
// Keeps the control that fills the screen over the whole client area as the window's size changes.
void FitFillingControl(WindowState& window);

// modal_loop.cpp
// Runs the window modally: disables the other top-level windows until it is destroyed, then restores them.
void RunModal(WindowState& window);
// Ends a nested loop once it is the innermost one running.
void ExitLoopWhenActive(wxEventLoopBase* loop);

// busy_work.cpp
// The open window, not being destroyed, whose frame holds the native window; null for any other.
WindowState* OpenWindowOf(GdkWindow* native);
// Gives the display's events back to the toolkit's own handler, once busy work or a modal hold had its own.
void PutBackToolkitEventHandler();

// list_box.cpp
bool BuildListBox(WindowState& window, ControlState& control);
std::int32_t ListBoxSelection(const ControlState& control);
void SetListBoxSelection(ControlState& control, std::int32_t index);

} // namespace window_layer
