/*
 * Tests list boxes by running them inside the program process with RunProgram. Each test opens
 * ListWindow, which has a sorted list and a multi-selection list, and checks the program's
 * accessors against the native wxListBox that Rows reaches. SetUp fills ListWindow through
 * DefineListWindow before every test, so the ControlRefs below always name defined controls.
 */
#include "gui/program_process.h"
#include "platform/ui/window_layer_native.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listbox.h>

namespace {

// Shared by both tests: the two ControlRefs hold its address, and DefineListWindow rewrites its
// fields each time SetUp runs.
WindowDefinition ListWindow;
constexpr int SortedId = 1;
constexpr int MultiSelectId = 2;
const ControlRef SortedList{&ListWindow, SortedId};
const ControlRef MultiSelectList{&ListWindow, MultiSelectId};

void DefineListWindow()
{
    ListWindow.caption = Text("Lists");
    ListWindow.width = 400;
    ListWindow.height = 300;
    ControlDefinition sorted;
    sorted.id = SortedId;
    sorted.rect = Rect{0, 0, 190, 250};
    sorted.listBox.sorted = true;
    ControlDefinition multiSelect;
    multiSelect.id = MultiSelectId;
    multiSelect.rect = Rect{200, 0, 190, 250};
    // Turning off single selection lets the native list hold several selected rows at once, which
    // the second test relies on.
    multiSelect.listBox.singleSelection = false;
    ListWindow.controls = {sorted, multiSelect};
}

// Casts the native control to wxListBox, so it only works inside RunProgram after OpenWindow has
// built the window.
wxListBox& Rows(const ControlRef& list)
{
    return *static_cast<wxListBox*>(NativeControl(list));
}

class ListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        DefineListWindow();
    }
};

TEST_F(ListBoxTest, SortedListGivesTheEntryShownInEachRow)
{
    const ProgramOutcome outcome = RunProgram([] {
        ASSERT_TRUE(OpenWindow(ListWindow));
        for (const char* entry : {"pear", "apple\r\n", "fig"})
            ListBoxAppend(SortedList, Text(entry));

        // The rows come out in sorted order. The native row shows "apple" without its line break,
        // while ListBoxEntry returns the stored entry "apple\r\n" unchanged.
        const std::vector<std::string> rows = {"apple", "fig", "pear"};
        const std::vector<std::string> entries = {"apple\r\n", "fig", "pear"};
        ASSERT_EQ(ListBoxCount(SortedList), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(Rows(SortedList).GetString(static_cast<unsigned>(row)).utf8_string(), rows[row]);
            EXPECT_EQ(ListBoxEntry(SortedList, row).Str(), entries[row]);
        }
        // Index 1 counts sorted positions, so it selects "fig" and not the second entry appended.
        SetProperty(SortedList, Property::CurrentSelection, 1);
        EXPECT_EQ(Rows(SortedList).GetStringSelection().utf8_string(), "fig");
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ListBoxTest, MultiSelectListGivesItsFirstSelectedRow)
{
    const ProgramOutcome outcome = RunProgram([] {
        ASSERT_TRUE(OpenWindow(ListWindow));
        for (const char* entry : {"a", "b", "c", "d"})
            ListBoxAppend(MultiSelectList, Text(entry));
        EXPECT_EQ(GetIntProperty(MultiSelectList, Property::CurrentSelection), -1);

        // Rows 2 and 1 are now both selected. CurrentSelection reports the lowest selected row, 1,
        // not the row chosen last.
        Rows(MultiSelectList).SetSelection(2);
        Rows(MultiSelectList).SetSelection(1);
        EXPECT_EQ(GetIntProperty(MultiSelectList, Property::CurrentSelection), 1);

        // A written selection replaces the rows selected before.
        SetProperty(MultiSelectList, Property::CurrentSelection, 3);
        wxArrayInt selected;
        ASSERT_EQ(Rows(MultiSelectList).GetSelections(selected), 1);
        EXPECT_EQ(selected[0], 3);
        EXPECT_EQ(GetIntProperty(MultiSelectList, Property::CurrentSelection), 3);

        // Writing -1 clears the selection, and reading it back gives -1 as on an empty selection.
        SetProperty(MultiSelectList, Property::CurrentSelection, -1);
        EXPECT_EQ(GetIntProperty(MultiSelectList, Property::CurrentSelection), -1);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace
