/*
 * Reads and writes the numbered properties of open windows and controls, trying each request in
 * turn: geometry first, then the properties windows and controls share, then those of a window or
 * of the control's kind. A window or control that is not open, or a property it lacks, reads as an
 * empty value of the property's type, and writes to it are dropped. Browser controls also take the
 * player's commands and playlist news here, but only while window events are delivered; otherwise
 * those calls do nothing and BrowserShows returns an empty playback.
 */
#include "platform/toolkit/wx_text.h"
#include "platform/ui/window_layer_internal.h"
#include "platform/window_model/list_row.h"

#include <optional>

#include <wx/cursor.h>
#include <wx/frame.h>

using namespace window_layer;

namespace {

// Any code not listed here, 0 included, gives wxNullCursor, which puts the toolkit's default
// pointer back.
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

// Gives a property's type with no content: text for Tag, a window's Caption and a browser's Url,
// StatusText and PageCaption; false for Visible, Disable and a browser's Offline and Silent; a
// 32-bit zero for the rest. The kind is read only when isWindow is false.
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

// What a browser control of the window is sent to show goes by the window's caption: the player's caption names the
// episode chosen.
Text WindowCaptionOf(const ControlRef& control)
{
    const WindowState* window = FindOpenWindow(control.window);
    return window ? window->caption : Text();
}

// A value holding another alternative, such as text written to an integer property, yields a
// value-initialised T instead of failing.
template <typename T>
T ValueAs(const PropertyValue& value)
{
    if (const T* typed = std::get_if<T>(&value))
        return *typed;
    return T{};
}

// Tag, Visible, Disable and MousePointer, which windows and controls have alike, on the toolkit window that shows
// the window or the control; none for another property.
std::optional<PropertyValue> GetSharedProperty(const wxWindow& native, const SharedPropertyValues& values, int property)
{
    switch (property) {
    case Property::Tag:
        return values.tag;
    case Property::Visible:
        return native.IsShown();
    case Property::Disable:
        // Disable is the inverse of the toolkit's enabled state, so a window disabled under a
        // modal one reads true.
        return !native.IsEnabled();
    case Property::MousePointer:
        // The code last written is returned, not one read back from the cursor: writing 5 leaves
        // the default pointer showing yet still reads 5.
        return std::int32_t{values.mousePointer};
    default:
        return std::nullopt;
    }
}

// False for a property that windows and controls do not share.
bool SetSharedProperty(wxWindow& native, SharedPropertyValues& values, int property, const PropertyValue& value)
{
    switch (property) {
    case Property::Tag:
        // Tag lives only in the shared values; the toolkit window is not touched.
        values.tag = ValueAs<Text>(value);
        return true;
    case Property::Visible:
        native.Show(ValueAs<bool>(value));
        return true;
    case Property::Disable:
        native.Enable(!ValueAs<bool>(value));
        return true;
    case Property::MousePointer:
        values.mousePointer = ValueAs<std::int32_t>(value);
        native.SetCursor(CursorFor(values.mousePointer));
        return true;
    default:
        return false;
    }
}

} // namespace

// Geometry comes from the window's current rectangle, unlike a control's, which comes from the
// rect kept in its state.
PropertyValue GetProperty(const WindowDefinition& definition, int property)
{
    WindowState* window = FindOpenWindow(&definition);
    if (window == nullptr)
        return EmptyValueOf(property, true, ControlKind::ListBox);
    if (IsGeometryProperty(property))
        return GeometryProperty(CurrentRect(*window), property);
    if (std::optional<PropertyValue> shared = GetSharedProperty(*window->frame, window->shared, property))
        return *shared;
    if (property == Property::Caption)
        return window->caption;
    return EmptyValueOf(property, true, ControlKind::ListBox);
}

void SetProperty(const WindowDefinition& definition, int property, const PropertyValue& value)
{
    WindowState* window = FindOpenWindow(&definition);
    if (window == nullptr)
        return;
    if (IsGeometryProperty(property)) {
        WriteWindowGeometry(*window, property, ValueAs<std::int32_t>(value));
        return;
    }
    if (SetSharedProperty(*window->frame, window->shared, property, value))
        return;
    if (property == Property::Caption) {
        // Only the frame's title goes through ListRowText; the stored caption keeps the text as
        // given, so reading Caption and a browser's navigation title both get it unaltered.
        window->caption = ValueAs<Text>(value);
        // A title from a web page must not reorder or hide what the title bar shows, as in the list.
        window->frame->SetTitle(wxString::FromUTF8(ListRowText(TextToUtf8(window->caption))));
    }
}

PropertyValue GetProperty(const ControlRef& ref, int property)
{
    ControlState* control = FindOpenControl(ref);
    if (control == nullptr)
        return EmptyValueOf(property, false, ControlKind::ListBox);
    // The kind also picks the empty value returned at the end for properties the kind lacks.
    const ControlKind kind = control->definition->kind;
    if (IsGeometryProperty(property))
        return GeometryProperty(control->rect, property);
    if (std::optional<PropertyValue> shared = GetSharedProperty(*control->widget, control->shared, property))
        return *shared;
    if (kind == ControlKind::ListBox && property == Property::CurrentSelection)
        return ListBoxSelection(*control);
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
    // A property the kind lacks ends here, so CurrentSelection read on a browser gives the integer
    // 0.
    return EmptyValueOf(property, false, kind);
}

void SetProperty(const ControlRef& ref, int property, const PropertyValue& value)
{
    ControlState* control = FindOpenControl(ref);
    if (control == nullptr)
        return;
    if (IsGeometryProperty(property)) {
        WriteControlGeometry(*control, property, ValueAs<std::int32_t>(value));
        return;
    }
    if (SetSharedProperty(*control->widget, control->shared, property, value))
        return;
    if (control->definition->kind == ControlKind::ListBox && property == Property::CurrentSelection) {
        SetListBoxSelection(*control, ValueAs<std::int32_t>(value));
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
            // The title passed along is the owning window's caption, or empty text if that window
            // is no longer open.
            browser.Navigate(ValueAs<Text>(value), WindowCaptionOf(ref));
            break;
        default:
            break; // StatusText and PageCaption are read only
        }
    }
}

// A property holding text or a bool reads as 0 here, since ValueAs falls back to the default.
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

// Unlike the player calls below, navigating and preparing still go through after window events
// stop.
void BrowserNavigate(const ControlRef& ref, const Text& address, const Text& title)
{
    if (ControlState* control = FindOpenControl(ref); control && control->browser)
        control->browser->Navigate(address, title);
}

void BrowserPrepare(const ControlRef& ref, const Text& address)
{
    if (ControlState* control = FindOpenControl(ref); control && control->browser)
        control->browser->PrepareFor(address);
}

namespace {

// Null once window events are no longer delivered, so commands and playlist news are dropped then,
// and also for an open control that holds no browser.
BrowserControl* PlayerOf(const ControlRef& ref)
{
    ControlState* control = FindOpenControl(ref);
    return control != nullptr && EventsDelivered() ? control->browser.get() : nullptr;
}

} // namespace

// False when no player takes the command, otherwise whatever the browser's Command reports.
bool BrowserCommand(const ControlRef& ref, PlayerCommand command)
{
    BrowserControl* browser = PlayerOf(ref);
    return browser != nullptr && browser->Command(command);
}

void BrowserPlaylistCleared(const ControlRef& ref)
{
    if (BrowserControl* browser = PlayerOf(ref))
        browser->PlaylistCleared();
}

void BrowserPlaylistAppended(const ControlRef& ref, const std::optional<PlaylistEpisode>& episode)
{
    if (BrowserControl* browser = PlayerOf(ref))
        browser->PlaylistAppended(episode);
}

void BrowserPlayRow(const ControlRef& ref, int row)
{
    if (BrowserControl* browser = PlayerOf(ref))
        browser->PlayRow(row);
}

BrowserPlayback BrowserShows(const ControlRef& ref)
{
    const BrowserControl* browser = PlayerOf(ref);
    if (browser == nullptr)
        return {};
    const BrowserControl::Playback shown = browser->Shows();
    // Any status other than Playing and Paused shows as Stopped.
    const PlaybackStatus status = shown.status == Player::Status::Playing  ? PlaybackStatus::Playing
                                  : shown.status == Player::Status::Paused ? PlaybackStatus::Paused
                                                                           : PlaybackStatus::Stopped;
    return {status,    TextFromUtf8(shown.title), shown.length,       shown.position,
            shown.row, shown.canGoNext,           shown.canGoPrevious};
}

void ActivateWindow(const WindowDefinition& definition)
{
    WindowState* window = FindOpenWindow(&definition);
    // Activation is dropped for a closed window and once window events stop.
    if (window == nullptr || !EventsDelivered())
        return;
    if (!window->frame->IsEnabled()) {
        // Disabled under a modal window: that one is what the user can use, and comes forward instead.
        for (auto& other : Registry().Windows()) {
            // The loop does not stop at the first match: the last window in registry order that
            // runs a modal loop and is not being destroyed comes forward, which with nested modal
            // windows is the one added last.
            if (other->modalLoop != nullptr && !other->destroying)
                window = other.get();
        }
    }
    Activate(*window, LatestUserTime());
}
