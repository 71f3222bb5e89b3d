// ExtractAll and ExtractFirst with any markers on any subject.
// Input: left marker, right marker and subject, separated by the first two zero bytes (a Text holds none).

#include "fuzz_support.h"
#include "platform/regex/component_runtime.h"
#include "search/extraction.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Start-up initialises the component runtime before anything makes an automation object.
    InitializeComponentRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> pieces = SplitInput(InputBytes(data, size), '\0');
    if (pieces.size() < 3)
        return 0;
    const Text left(pieces[0]);
    const Text right(pieces[1]);
    // The subject is the rest of the input, later zero bytes included: the Text ends at the first of them.
    const std::string_view input = InputBytes(data, size);
    const Text subject(input.substr(pieces[0].size() + pieces[1].size() + 2));

    TextArray results;
    results.Append(Text("kept"));
    ExtractAll(left, right, subject, results);
    FUZZ_CHECK(results.Count() >= 1 && results.Item(1) == Text("kept"));

    // ExtractFirst is the first of what ExtractAll finds.
    const Text first = ExtractFirst(left, right, subject);
    FUZZ_CHECK(first == results.Item(2));
    return 0;
}
