/*
 * Implements list-box controls on wxListBox. Each control keeps its entries as given in its own
 * vector, alongside the widget's rows. Rows show the entry text with line breaks removed, while
 * ListBoxEntry returns the text as given. The ref-based functions look the control up and do
 * nothing, or return empty, when the reference names no list box.
 */
#include "platform/window_layer_internal.h"
#include "platform/wx_text.h"

#include <wx/listbox.h>
#include <wx/panel.h>

namespace {

// What a list row shows for an entry: line breaks would make a two-line row, so they are left out.
wxString ListRowText(const Text& entry)
{
    wxString row = ToWxString(entry);
    // "a\r\nb" shows as "ab" in its row; the stored entry keeps the breaks.
    row.Replace("\r", "");
    row.Replace("\n", "");
    return row;
}

ControlState* FindListBox(const ControlRef& ref)
{
    ControlState* control = FindControl(ref);
    return control && control->listBox ? control : nullptr;
}

} // namespace

bool BuildListBox(WindowState& window, ControlState& control)
{
    const ControlDefinition& definition = *control.definition;
    const Rect& r = definition.rect;
    // Extended selection allows several rows at once; single allows one.
    long style = definition.listBox.singleSelection ? wxLB_SINGLE : wxLB_EXTENDED;
    if (definition.listBox.sorted)
        style |= wxLB_SORT;
    style |= definition.listBox.sunkenBorder ? wxBORDER_SUNKEN : wxBORDER_NONE;
    control.listBox = new wxListBox(window.clientArea, wxID_ANY, wxPoint(r.left, r.top), wxSize(r.width, r.height), 0,
                                    nullptr, style, wxDefaultValidator, ToWxString(definition.name));
    control.listBox->SetForegroundColour(*wxBLACK);
    control.listBox->SetBackgroundColour(*wxWHITE);
    // Bound only when a handler exists and the definition asks for double-clicks; EventsDelivered
    // can still suppress each call.
    if (Handler doubleClicked = definition.doubleClicked; doubleClicked && definition.listBox.reportsDoubleClicks) {
        control.listBox->Bind(wxEVT_LISTBOX_DCLICK, [doubleClicked](wxCommandEvent&) {
            if (EventsDelivered())
                doubleClicked();
        });
    }
    control.widget = control.listBox;
    return true;
}

std::int32_t ListBoxSelection(const ControlState& control)
{
    return control.listBox->GetSelection();
}

void SetListBoxSelection(ControlState& control, std::int32_t index)
{
    // An index outside the entries clears the selection instead of selecting nothing in
    // particular.
    if (index >= 0 && index < static_cast<std::int32_t>(control.entries.size()))
        control.listBox->SetSelection(index);
    else
        control.listBox->SetSelection(wxNOT_FOUND);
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
    control->entries.push_back(entry);
    control->listBox->Append(ListRowText(entry));
}

int ListBoxCount(const ControlRef& ref)
{
    ControlState* control = FindListBox(ref);
    return control ? static_cast<int>(control->entries.size()) : 0;
}

Text ListBoxEntry(const ControlRef& ref, int index)
{
    // Any control with entries is read here, not only a list box; an index out of range gives
    // empty text.
    ControlState* control = FindControl(ref);
    if (control == nullptr || index < 0 || index >= static_cast<int>(control->entries.size()))
        return Text();
    return control->entries[static_cast<std::size_t>(index)];
}
