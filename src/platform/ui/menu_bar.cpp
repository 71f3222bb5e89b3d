/*
 * Turns a flat, ordered list of menu item definitions into a toolkit menu bar, reading each item's
 * level as its depth. An item of level 0 or below starts a new drop-down on the bar. Deeper items
 * go into the drop-down or sub-menu opened above them. Hidden items are removed before the walk,
 * so they neither show nor open sub-menus.
 */
#include "platform/toolkit/wx_text.h"
#include "platform/ui/window_layer_internal.h"

#include <wx/menu.h>

namespace window_layer {

wxMenuBar* BuildMenuBar(const std::vector<MenuItemDefinition>& definition)
{
    std::vector<const MenuItemDefinition*> items;
    for (const MenuItemDefinition& item : definition) {
        if (!item.hidden)
            items.push_back(&item);
    }
    auto* bar = new wxMenuBar;
    // menus[k - 1] takes the entries of level k: the current drop-down, then its open sub-menus.
    std::vector<wxMenu*> menus;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemDefinition& item = *items[i];
        wxString caption = ToWxString(item.caption);
        if (!item.shortcut.Empty())
            caption += "\t" + ToWxString(item.shortcut);
        if (item.level <= 0) {
            // A new top-level item drops every open sub-menu and starts a fresh drop-down.
            menus.assign(1, new wxMenu);
            bar->Append(menus[0], caption);
            if (item.disabled)
                bar->EnableTop(bar->GetMenuCount() - 1, false);
            continue;
        }
        if (static_cast<std::size_t>(item.level) > menus.size())
            continue; // nothing above it to hold it
        // Cutting back to the item's level closes deeper sub-menus. Example: after items of levels
        // 1, 2 and 3, an item of level 1 goes into menus[0].
        menus.resize(static_cast<std::size_t>(item.level));
        wxMenu* menu = menus.back();
        if (item.caption == Text("-")) {
            menu->AppendSeparator();
            continue;
        }
        // An item opens a sub-menu exactly when the next visible item is one level deeper; such an
        // item gets no chosen handler bound.
        const bool opensSubMenu = i + 1 < items.size() && items[i + 1]->level == item.level + 1;
        if (opensSubMenu) {
            auto* subMenu = new wxMenu;
            wxMenuItem* entry = menu->AppendSubMenu(subMenu, caption);
            entry->Enable(!item.disabled);
            menus.push_back(subMenu);
            continue;
        }
        wxMenuItem* entry = menu->Append(wxID_ANY, caption, wxEmptyString, item.ticked ? wxITEM_CHECK : wxITEM_NORMAL);
        if (item.ticked)
            entry->Check(true);
        if (item.disabled)
            entry->Enable(false);
        if (Handler chosen = item.chosen) {
            menu->Bind(
                wxEVT_MENU,
                [chosen](wxCommandEvent&) {
                    if (EventsDelivered())
                        chosen();
                },
                entry->GetId());
        }
    }
    return bar;
}

} // namespace window_layer
