/*
 * Builds list box controls and keeps each one's entries vector in step with the rows its toolkit
 * list shows. The program reads back the exact texts it added, while the list shows them as
 * single-line rows. BuildListBox creates the widget from the control's definition and wires its
 * double-click and selection events to the definition's handlers. The list calls then look up the
 * open control by reference and change the entries and the widget together. Selection reads and
 * writes follow whichever selection mode, single or multiple, the list was built with.
 */
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/wx_text.h"
#include "platform/ui/window_layer_internal.h"
#include "platform/window_model/list_row.h"

#include <gtk/gtk.h>
#include <wx/listbox.h>
#include <wx/panel.h>

using namespace window_layer;

namespace {

// The row text is the entry's UTF-8 form passed through ListRowText, then turned back into a
// toolkit string.
wxString RowOf(const Text& entry)
{
    return wxString::FromUTF8(ListRowText(TextToUtf8(entry)));
}

// Null unless the reference names an open control that was built as a list box, so the list calls
// below do nothing on a browser or a closed window.
ControlState* FindListBox(const ControlRef& ref)
{
    ControlState* control = FindOpenControl(ref);
    return control && control->listBox ? control : nullptr;
}

} // namespace

bool window_layer::BuildListBox(WindowState& window, ControlState& control)
{
    const ControlDefinition& definition = *control.definition;
    const Rect& r = definition.rect;
    // Single selection maps to wxLB_SINGLE; otherwise the list allows extended selection of
    // several rows.
    long style = definition.listBox.singleSelection ? wxLB_SINGLE : wxLB_EXTENDED;
    if (definition.listBox.sorted)
        style |= wxLB_SORT;
    style |= definition.listBox.sunkenBorder ? wxBORDER_SUNKEN : wxBORDER_NONE;
    control.listBox = new wxListBox(window.clientArea, wxID_ANY, wxPoint(r.left, r.top), wxSize(r.width, r.height), 0,
                                    nullptr, style, wxDefaultValidator, ToWxString(definition.name));
    control.listBox->SetForegroundColour(*wxBLACK);
    control.listBox->SetBackgroundColour(*wxWHITE);
    // The accessible name and the header answers are set on the list's inner GTK tree view.
    SetAccessibleName(GTK_WIDGET(control.listBox->m_treeview), TextToUtf8(definition.accessibleName));
    AnswerHeaderQueriesOfLists(GTK_WIDGET(control.listBox->m_treeview));
    // Double clicks reach the program only when a handler exists and the definition also asks for
    // them.
    if (Handler doubleClicked = definition.doubleClicked; doubleClicked && definition.listBox.reportsDoubleClicks) {
        control.listBox->Bind(wxEVT_LISTBOX_DCLICK, [doubleClicked](wxCommandEvent&) {
            if (EventsDelivered())
                doubleClicked();
        });
    }
    if (Handler selectionChanged = definition.selectionChanged) {
        control.listBox->Bind(wxEVT_LISTBOX, [selectionChanged](wxCommandEvent& event) {
            // Skip lets the event go on to the toolkit's other handlers as well.
            event.Skip();
            if (EventsDelivered())
                selectionChanged();
        });
    }
    control.widget = control.listBox;
    return true;
}

// Gives -1 when nothing is selected: GetSelection returns wxNOT_FOUND in a single-selection list,
// and an empty GetSelections result yields -1 here.
std::int32_t window_layer::ListBoxSelection(const ControlState& control)
{
    if (!control.listBox->HasMultipleSelection())
        return control.listBox->GetSelection();
    // Of several selected rows, the first stands for the selection.
    wxArrayInt rows;
    return control.listBox->GetSelections(rows) > 0 ? rows[0] : -1;
}

void window_layer::SetListBoxSelection(ControlState& control, std::int32_t index)
{
    // An index outside the entries, such as -1 or the entry count itself, clears the selection
    // instead of selecting a row.
    const bool valid = index >= 0 && index < static_cast<std::int32_t>(control.entries.size());
    if (control.listBox->HasMultipleSelection()) {
        // Selecting a row in such a list adds to what is selected; a written selection replaces it.
        control.listBox->DeselectAll();
        if (valid)
            control.listBox->SetSelection(index);
        return;
    }
    control.listBox->SetSelection(valid ? index : wxNOT_FOUND);
    if (valid)
        control.listBox->EnsureVisible(index);
}

void ListBoxClear(const ControlRef& ref)
{
    if (ControlState* control = FindListBox(ref)) {
        control->entries.clear();
        control->listBox->Clear();
    }
}

void ListBoxAppend(const ControlRef& ref, const Text& entry)
{
    ControlState* control = FindListBox(ref);
    if (control == nullptr)
        return;
    // A sorted list puts the row where its text belongs, and the entry goes to the same place.
    const int row = control->listBox->Append(RowOf(entry));
    const auto count = static_cast<int>(control->entries.size());
    // If Append reports a row outside 0..count, the entry goes at the end, so the vector stays as
    // long as the list. Example: a sorted list holds A and C; appending B returns row 1, and B is
    // inserted between them in entries too.
    control->entries.insert(control->entries.begin() + (row >= 0 && row <= count ? row : count), entry);
}

int ListBoxCount(const ControlRef& ref)
{
    ControlState* control = FindListBox(ref);
    return control ? static_cast<int>(control->entries.size()) : 0;
}

Text ListBoxEntry(const ControlRef& ref, int index)
{
    ControlState* control = FindOpenControl(ref);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->entries.size()))
        return Text();
    return control->entries[static_cast<std::size_t>(index)];
}
