/*
 * Tests the text of the fatal-error box and of the allocation-failure message, the emptying of the
 * search term and page text globals, and how ProgramFolder cuts a path at its last slash.
 */
#include "common/code_page.h"
#include "shell/program_state.h"

#include <gtest/gtest.h>

TEST(FatalErrorBox, TextForEachCombinationOfCodeAndMessage)
{
    struct Case
    {
        std::int32_t code;
        const char* message;
        const char* text;
    };
    for (const Case& c : {
             // Code 0 leaves out the code line and an empty message leaves out the message line;
             // the header and blank line open every case.
             Case{0, "", "运行时出错!\r\n\r\n"},
             Case{0, "载入启动窗口失败", "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
             Case{-5, "", "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n"},
             Case{42, "x", "运行时出错!\r\n\r\n错误代码：42\r\n\r\n错误信息：x\r\n"},
         }) {
        EXPECT_EQ(TextToUtf8(FatalErrorBoxText(c.code, TextFromUtf8(c.message))), c.text);
    }
}

TEST(FatalErrorBox, AllocationFailureShowsTheSizeAsASigned32BitNumber)
{
    EXPECT_EQ(TextToUtf8(AllocationFailureMessage(1024)), "分配 1024 字节内存失败!");
    // 0xFFFFFFFF read as a signed 32-bit number is -1.
    EXPECT_EQ(TextToUtf8(AllocationFailureMessage(0xFFFFFFFFu)), "分配 -1 字节内存失败!");
}

TEST(ProgramState, ReleaseGlobalsEmptiesBothTexts)
{
    SearchTerm = Text("name");
    PageText = Text("page");
    ReleaseGlobals();
    EXPECT_TRUE(SearchTerm.Empty());
    EXPECT_TRUE(PageText.Empty());
}

TEST(ProgramState, ProgramFolderIsEverythingBeforeTheLastSlash)
{
    EXPECT_EQ(ProgramFolder("/usr/bin/series-player"), "/usr/bin");
    EXPECT_EQ(ProgramFolder("/series-player"), "/");
    // A path with no slash gives an empty folder. A slash only at the start keeps "/".
    EXPECT_EQ(ProgramFolder("series-player"), "");
}
