#include "shell/program_state.h"

#include "common/code_page.h"

Text SearchTerm;
Text PageText;

void ReleaseGlobals()
{
    // Swapping with fresh values gives the storage back, not just the contents.
    Text().swap(SearchTerm);
    Text().swap(PageText);
}

Text FatalErrorBoxText(std::int32_t code, const Text& message)
{
    Text text = TextFromUtf8("运行时出错!\r\n\r\n");
    if (code != 0)
        text += TextFromUtf8("错误代码：" + std::to_string(code) + "\r\n\r\n");
    if (!message.Empty())
        text += TextFromUtf8("错误信息：") + message + Text("\r\n");
    return text;
}

Text AllocationFailureMessage(std::size_t bytes)
{
    // The count is shown as a 32-bit signed number, as "%d" would format it.
    const auto shown = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes));
    return TextFromUtf8("分配 " + std::to_string(shown) + " 字节内存失败!");
}

std::string ProgramFolder(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? std::string("/") : std::string(programPath.substr(0, slash));
}
