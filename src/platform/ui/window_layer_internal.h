#pragma once

// Shared state of the window layer's parts; not for use outside the window layer.

#include "platform/ui/window_layer.h"
#include "platform/web/browser_control.h"
#include "platform/window_model/geometry_reconciler.h"

#include <memory>
#include <optional>
#include <vector>

class wxEventLoopBase;
class wxFrame;
class wxListBox;
class wxMenuBar;
class wxPanel;
class wxWindow;

struct ControlState
{
    const ControlDefinition* definition = nullptr;
    wxWindow* widget = nullptr;
    std::unique_ptr<BrowserControl> browser;
    wxListBox* listBox = nullptr;
    std::vector<Text> entries; // list box: the texts as added, in the order of the rows that show them
    Rect rect;
    Text tag;
    int mousePointer = 0;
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
    Text tag;
    int mousePointer = 0;
    bool built = false;
    bool destroying = false;

    wxEventLoopBase* modalLoop = nullptr;
};

// window_registry.cpp
extern std::vector<std::unique_ptr<WindowState>> openWindows;
extern wxFrame* hiddenOwner;
extern int buildingDepth;
WindowState* Find(const WindowDefinition* definition);
WindowState* FindByFrame(const wxWindow* frame);
ControlState* FindControl(const ControlRef& control);
bool EventsDelivered();
// Runs a handler of the window's definition, only while the window exists and events are delivered.
void Raise(const WindowDefinition* definition, Handler WindowDefinition::*event);

// window_builder.cpp
WindowState* Build(const WindowDefinition& definition, const WindowDefinition* owner);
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

// modal_loop.cpp
// Runs the window modally: disables the other top-level windows until it is destroyed, then restores them.
void RunModal(WindowState& window);
// Ends a nested loop once it is the innermost one running.
void ExitLoopWhenActive(wxEventLoopBase* loop);

// list_box.cpp
bool BuildListBox(WindowState& window, ControlState& control);
std::int32_t ListBoxSelection(const ControlState& control);
void SetListBoxSelection(ControlState& control, std::int32_t index);
