#pragma once

#include "common/text.h"
#include "platform/geometry.h"

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

// The window layer: windows built from fixed definitions, reached by identity and numbered properties.
//
// Handlers are plain routines without arguments. A property write raises the window's position-changed or
// size-changed event synchronously, inside the write, and never for a write that changes nothing. While any
// window is being built no event reaches a handler; after building, a window's created, position-changed and
// size-changed events follow in that order, each only while the window still exists.

using Handler = void (*)();

enum class FrameKind
{
    None = 0,
    Resizable = 1,
    Fixed = 2,
    ResizableToolWindow = 3,
    FixedToolWindow = 4,
    ResizableSunken = 5,
    FixedSunken = 6,
};

enum class StartPosition
{
    Designed = 0,
    Centred = 1,
    Minimized = 2,
    Maximized = 3,
};

enum class ControlKind
{
    Browser,
    ListBox,
};

struct BrowserSettings
{
    int fontSize = 2; // text zoom, 0 (smallest) to 4 (largest)
    bool offline = false;
    bool silent = false; // no dialogs of the page's or the browser's own
    Text url;            // loaded at once when not empty; an address without a scheme is taken as http
};

struct ListBoxSettings
{
    bool sorted = false;
    bool singleSelection = true;
    bool reportsDoubleClicks = true;
    bool sunkenBorder = true;
};

struct ControlDefinition
{
    int id = 0; // unique within its window
    ControlKind kind = ControlKind::ListBox;
    Text name;
    Rect rect; // relative to the window's client area
    bool visible = true;
    BrowserSettings browser;
    ListBoxSettings listBox;
    Handler doubleClicked = nullptr; // list box: a double-click on an entry
};

struct MenuItemDefinition
{
    Text caption;  // "-" makes a separator
    int level = 0; // 0: the menu bar; 1: its drop-down; each further level one sub-menu deeper
    Text shortcut; // a key name such as "Ctrl+F", or empty
    bool hidden = false;
    bool disabled = false;
    bool ticked = false;
    Handler chosen = nullptr;
};

struct PngImage
{
    const unsigned char* data = nullptr;
    std::size_t length = 0;
};

struct WindowDefinition
{
    Text caption;
    std::int32_t width = 0; // outer size, frame and title bar included
    std::int32_t height = 0;
    std::int32_t left = 0; // used with StartPosition::Designed
    std::int32_t top = 0;
    FrameKind frame = FrameKind::Fixed;
    bool systemMenu = true; // the system menu and the close button
    bool minimizeButton = false;
    bool maximizeButton = false;
    StartPosition start = StartPosition::Centred;
    bool onTaskbar = true;
    bool escCloses = false;
    std::vector<PngImage> icon; // images of several sizes, or none
    bool visible = true;
    std::vector<ControlDefinition> controls;
    std::vector<MenuItemDefinition> menu;

    Handler created = nullptr;
    Handler positionChanged = nullptr;
    Handler sizeChanged = nullptr;
    Handler willBeDestroyed = nullptr;
};

// A control, by its window and its id there.
struct ControlRef
{
    const WindowDefinition* window;
    int id;
};

using PropertyValue = std::variant<std::int32_t, bool, Text>;

// Opens a window from its definition. An open window is restored or activated instead, giving true. An owner
// that is not open, or a window that cannot be built, gives false. Modal: the owner is not used; every other
// open window not owned by another window is disabled while events are dispatched in a nested loop until the
// window is destroyed, then each gets back its noted state.
bool OpenWindow(const WindowDefinition& window, const WindowDefinition* owner = nullptr, bool modal = false);

bool IsWindowOpen(const WindowDefinition& window);
bool AnyWindowOpen();

// Destroys an open window: its will-be-destroyed event, then the window and its controls.
void DestroyWindow(const WindowDefinition& window);

// Properties by number. Reading a property the target does not have, or of a window that is not open, gives
// an empty value of the property's type; writing one changes nothing.
PropertyValue GetProperty(const WindowDefinition& window, int property);
PropertyValue GetProperty(const ControlRef& control, int property);
void SetProperty(const WindowDefinition& window, int property, const PropertyValue& value);
void SetProperty(const ControlRef& control, int property, const PropertyValue& value);

std::int32_t GetIntProperty(const WindowDefinition& window, int property);
std::int32_t GetIntProperty(const ControlRef& control, int property);
Text GetTextProperty(const WindowDefinition& window, int property);
Text GetTextProperty(const ControlRef& control, int property);

void DestroyControl(const ControlRef& control);

// List box operations.
void ListBoxClear(const ControlRef& listBox);
void ListBoxAppend(const ControlRef& listBox, const Text& entry);
int ListBoxCount(const ControlRef& listBox);
// The entry's text; the empty text for an index outside the entries.
Text ListBoxEntry(const ControlRef& listBox, int index);

// Browser operations: a plain navigation, nothing waited for.
void BrowserNavigate(const ControlRef& browser, const Text& address);

// Ends event delivery for good: used by the end sequence while it tears the windows down.
void StopWindowEvents();
