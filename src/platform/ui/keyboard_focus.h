#pragma once

// Which of the program's windows is active and which of its controls has the keyboard focus; not for use outside
// the window layer.
//
// A browser control gets the focus only from the user, by a click or Tab; the program puts it into a window's
// other controls, or into the window itself with no control focused. The window keys work on that: Esc closes a
// window whose definition says so unless a browser control of it has the focus (the browser keeps the key); F6
// moves the focus to the window named as the next pane, into its first control that is not a browser or, when it
// has none, into the window with no control focused; Tab in a window with no control focused enters its first
// control. Before these, a window's own key bindings (WindowDefinition::keys) run; while a browser control has the
// focus only those that hold even there, ahead of the page.

#include <cstdint>
#include <memory>

struct ControlState;
struct WindowState;

// Handles a key pressed in the window, by the toolkit's code and the display server's name (keyval) for it; false
// when the key is not one of the window keys or does nothing here, and is the focused control's to handle. time is
// the key press's own time, which lets the window manager see that an activation follows from the user's input.
bool HandleWindowKey(WindowState& window, int keyCode, unsigned keyval, std::uint32_t time);

// Lets F6 leave a browser control of the window before any page sees the key.
void LeaveBrowserWithF6(WindowState& window, ControlState& browser);

// Puts the focus where the program puts it when the window opens, or is activated with no widget focused.
void FocusOnArrival(WindowState& window);

// The window that a key the display server sent to the window belongs to: the window the program is activating,
// until the window manager has made it active (see KeyRouting).
WindowState* WindowForKey(WindowState& window);
void WindowActivated(WindowState& window);
// The window closes or hides.
void WindowGone(WindowState& window);

// Activates the window and puts the focus into the control given, or into no control for null.
void Focus(WindowState& window, ControlState* control, std::uint32_t time);
// Brings the window forward and activates it, its focus where it was; the keys typed until the window manager has
// made it active go to it.
void Activate(WindowState& window, std::uint32_t time);

// The time of the user's latest input that the display server has seen, for an activation outside a key press.
std::uint32_t LatestUserTime();

// Notes the active window of the program and the control that has the focus in it, and gives both back when
// it goes, after a dialog or a modal window: the windows that were disabled meanwhile are enabled first, so it
// is made before the dialog disables them.
class FocusReturn
{
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // Hands the display's keyboard focus to the noted window at once, as the window that has it goes: the window
    // manager activates the noted window only some time after, and the keys typed until then would reach no
    // window at all.
    void PassKeyboardFocus() const;

private:
    struct Noted;
    std::unique_ptr<Noted> noted_;
};
