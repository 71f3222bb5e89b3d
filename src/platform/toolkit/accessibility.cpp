#include "platform/toolkit/accessibility.h"

#include <gtk/gtk.h>
#include <wx/window.h>

void SetAccessibleName(GtkWidget* widget, const std::string& utf8)
{
    if (widget == nullptr || utf8.empty())
        return;
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, utf8.c_str());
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
