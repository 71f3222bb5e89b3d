#include "platform/toolkit/accessibility.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace {

// A reader takes in the notifications some time after they come up, and one that comes up again meanwhile only once,
// with the words it has by then: the next few announcements each have a notification of their own.
constexpr int Notifications = 4;
int nextNotification = 0;

} // namespace

void SetAccessibleName(GtkWidget* widget, const std::string& utf8)
{
    if (widget == nullptr || utf8.empty())
        return;
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, utf8.c_str());
}

namespace {

using HeaderCells = GPtrArray* (*)(GtkCellAccessibleParent*, GtkCellAccessible*);
HeaderCells toolkitColumnHeaders = nullptr;
HeaderCells toolkitRowHeaders = nullptr;

GPtrArray* HeadersOrNone(HeaderCells toolkits, GtkCellAccessibleParent* list, GtkCellAccessible* cell)
{
    GPtrArray* headers = toolkits != nullptr ? toolkits(list, cell) : nullptr;
    return headers != nullptr ? headers : g_ptr_array_new();
}

GPtrArray* ColumnHeaders(GtkCellAccessibleParent* list, GtkCellAccessible* cell)
{
    return HeadersOrNone(toolkitColumnHeaders, list, cell);
}

GPtrArray* RowHeaders(GtkCellAccessibleParent* list, GtkCellAccessible* cell)
{
    return HeadersOrNone(toolkitRowHeaders, list, cell);
}

} // namespace

void AnswerHeaderQueriesOfLists(GtkWidget* treeView)
{
    AtkObject* accessible = treeView != nullptr ? gtk_widget_get_accessible(treeView) : nullptr;
    if (accessible == nullptr || !GTK_IS_CELL_ACCESSIBLE_PARENT(accessible))
        return;
    // Every list of the kind shares its class's table of the interface's functions: each is replaced once.
    auto* functions = static_cast<GtkCellAccessibleParentIface*>(
        g_type_interface_peek(G_OBJECT_GET_CLASS(accessible), GTK_TYPE_CELL_ACCESSIBLE_PARENT));
    if (functions == nullptr || functions->get_row_header_cells == RowHeaders)
        return;
    toolkitColumnHeaders = functions->get_column_header_cells;
    toolkitRowHeaders = functions->get_row_header_cells;
    functions->get_column_header_cells = ColumnHeaders;
    functions->get_row_header_cells = RowHeaders;
}

void ExposeAsWindowArea(GtkWidget* area, const std::string& hintUtf8)
{
    AtkObject* accessible = area != nullptr ? gtk_widget_get_accessible(area) : nullptr;
    if (accessible == nullptr)
        return;
    atk_object_set_role(accessible, ATK_ROLE_FILLER);
    if (!hintUtf8.empty())
        atk_object_set_description(accessible, hintUtf8.c_str());
}

void ExposeAsEmbedded(GtkWidget* holder, const std::string& nameUtf8)
{
    AtkObject* accessible = holder != nullptr ? gtk_widget_get_accessible(holder) : nullptr;
    if (accessible == nullptr)
        return;
    atk_object_set_role(accessible, ATK_ROLE_EMBEDDED);
    SetAccessibleName(holder, nameUtf8);
}

void ExposeAsAlert(wxWindow& dialog, const std::string& captionUtf8, const std::string& messageUtf8)
{
    AtkObject* accessible = gtk_widget_get_accessible(dialog.GetHandle());
    if (accessible == nullptr)
        return;
    atk_object_set_role(accessible, ATK_ROLE_ALERT);
    atk_object_set_name(accessible, captionUtf8.c_str());
    atk_object_set_description(accessible, messageUtf8.c_str());
}

void AnnounceToScreenReaders(wxWindow& widget, const std::string& utf8)
{
    wxWindow* parent = widget.GetParent();
    if (parent == nullptr || utf8.empty())
        return;
    // An empty label the size of a point in the corner, beneath the window's controls: nothing of it shows. A
    // notification that comes up is said by the reader whatever has the focus, as a desktop notification is.
    const wxString name = wxString::Format("screen-reader-notification-%d", nextNotification);
    nextNotification = (nextNotification + 1) % Notifications;
    auto* notification = wxDynamicCast(parent->FindWindow(name), wxStaticText);
    if (notification == nullptr) {
        notification =
            new wxStaticText(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxSize(1, 1), wxST_NO_AUTORESIZE, name);
        notification->Lower();
    }
    AtkObject* accessible = gtk_widget_get_accessible(notification->GetHandle());
    if (accessible == nullptr)
        return;
    atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    atk_object_set_name(accessible, utf8.c_str());
    atk_object_notify_state_change(accessible, ATK_STATE_SHOWING, TRUE);
}
