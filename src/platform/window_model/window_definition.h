#pragma once

#include "common/player_command.h"
#include "common/text.h"
#include "platform/window_model/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// What the window layer builds windows from: fixed definitions of windows, their controls and menus, and the
// values of their numbered properties. Plain data, known to the toolkit-free code as well.

using Handler = void (*)();

struct WindowDefinition;

// A control, by its window and its id there; no control when window is null.
struct ControlRef
{
    const WindowDefinition* window = nullptr;
    int id = 0;
};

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
    // The list box whose rows the browser's player plays: its selection follows the episode the player shows.
    ControlRef playlist;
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
    Text accessibleName; // what assistive technology calls the control; browsers are named after their page
    Rect rect;           // relative to the window's client area
    bool visible = true;
    BrowserSettings browser;
    ListBoxSettings listBox;
    Handler doubleClicked = nullptr;    // list box: a double-click on an entry
    Handler selectionChanged = nullptr; // list box: the user selected another entry
    // browser: what its player shows changed: a movie started, paused, went on or ended, the player filled the
    // screen or left it, another title or row is shown, or the playlist offers other neighbours
    Handler playbackChanged = nullptr;
};

// The keys a window binds to routines of the program, besides the layer's own window keys (Esc, F6, Tab).
enum class BoundKey
{
    Escape,
    Space,
    F11,
    N,
    P,
    MediaPlayPause,
    MediaStop,
    MediaNext,
    MediaPrevious,
};

struct KeyBinding
{
    BoundKey key = BoundKey::Escape;
    PlayerCommand command = PlayerCommand::PlayPause;
    // Also while a browser control has the focus, ahead of its page; otherwise the page gets such a key.
    bool evenInBrowser = false;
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
    const WindowDefinition* nextPane = nullptr; // where F6 moves the focus, when it is open; F10 too, to its menu
    // What a screen reader says of the window itself while none of its controls has the focus: where the keys lead.
    Text focusHint;
    // The keys bound to the player's commands, and the browser whose player carries them out. A command that does
    // nothing (Esc with nothing to leave) lets its key go on to the window's own keys and its controls.
    std::vector<KeyBinding> keys;
    ControlRef player;
    std::vector<PngImage> icon; // images of several sizes, or none
    bool visible = true;
    std::vector<ControlDefinition> controls;
    std::vector<MenuItemDefinition> menu;

    Handler created = nullptr;
    Handler positionChanged = nullptr;
    Handler sizeChanged = nullptr;
    Handler willBeDestroyed = nullptr;
};

using PropertyValue = std::variant<std::int32_t, bool, Text>;
