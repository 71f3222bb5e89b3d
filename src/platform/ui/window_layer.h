#pragma once

#include "common/text.h"
#include "platform/window_model/window_definition.h"

#include <cstdint>

// The window layer: windows built from fixed definitions, reached by identity and numbered properties.
//
// Handlers are plain routines without arguments. A property write raises the window's position-changed or
// size-changed event synchronously, inside the write, and never for a write that changes nothing. While any
// window is being built no event reaches a handler; after building, a window's created, position-changed and
// size-changed events follow in that order, each only while the window still exists.

// Opens a window from its definition. An open window is restored or activated instead, giving true. An owner
// that is not open, or a window that cannot be built, gives false. Modal: the owner is not used; every other
// open window not owned by another window is disabled while events are dispatched in a nested loop until the
// window is destroyed, then each gets back its noted state.
bool OpenWindow(const WindowDefinition& window, const WindowDefinition* owner = nullptr, bool modal = false);

bool IsWindowOpen(const WindowDefinition& window);
bool AnyWindowOpen();

// Destroys an open window: its will-be-destroyed event, then the window and its controls.
void DestroyWindow(const WindowDefinition& window);
// Asks an open window to close as its close button does: at once, or, while a dialog or busy work holds the
// program, once they have ended.
void RequestWindowClose(const WindowDefinition& window);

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

// Activates the control's window and gives the control the keyboard focus; what the control shows or has
// selected stays as it is.
void FocusControl(const ControlRef& control);

// List box operations.
void ListBoxClear(const ControlRef& listBox);
void ListBoxAppend(const ControlRef& listBox, const Text& entry);
int ListBoxCount(const ControlRef& listBox);
// The entry's text; the empty text for an index outside the entries.
Text ListBoxEntry(const ControlRef& listBox, int index);

// Browser operations: a plain navigation, nothing waited for.
void BrowserNavigate(const ControlRef& browser, const Text& address);
// Makes the browser ready to show address sooner once it is sent there, out of sight (see BrowserControl::PrepareFor).
void BrowserPrepare(const ControlRef& browser, const Text& address);

// The player of a browser control, for the user's keys and menus and for a media control of the desktop.
enum class PlaybackStatus
{
    Stopped, // nothing on screen that pauses
    Playing,
    Paused
};
void BrowserToggleFullscreen(const ControlRef& browser);
// Esc: false when the player was not fullscreen.
bool BrowserLeaveFullscreen(const ControlRef& browser);
bool BrowserFullscreen(const ControlRef& browser);
void BrowserTogglePause(const ControlRef& browser);
void BrowserPause(const ControlRef& browser);
void BrowserResume(const ControlRef& browser);
PlaybackStatus BrowserPlaybackStatus(const ControlRef& browser);

// Brings the window forward and activates it, its focus where it was.
void ActivateWindow(const WindowDefinition& window);

// Ends event delivery for good: used by the end sequence while it tears the windows down.
void StopWindowEvents();
