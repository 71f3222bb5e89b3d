/*
 * Tests the scripting RegExp automation object. It can be created by class name only while the
 * component runtime is initialized; Put sets its Pattern, Global, Multiline and IgnoreCase
 * properties, and Execute and Replace are the calls tested. The helpers build an object with all
 * four flags set, call members with text arguments, read collection items by numeric index, and
 * flatten each Execute result into "FirstIndex:Value" strings. Members the object lacks make Get
 * and Call return an empty optional and make Put return false.
 */
#include "platform/regex/automation.h"
#include "platform/regex/component_runtime.h"

#include <gtest/gtest.h>

namespace {

// All four properties are set so that each case states its own flags. A failed creation is
// recorded as a test failure and yields null.
ObjectRef MakeRegExp(std::u16string pattern, bool global = true, bool multiline = false, bool ignoreCase = false)
{
    ObjectRef regexp = CreateAutomationObject("VBScript.RegExp");
    EXPECT_TRUE(regexp);
    if (!regexp)
        return nullptr;
    EXPECT_TRUE(regexp->Put("Pattern", Variant(std::move(pattern))));
    EXPECT_TRUE(regexp->Put("Global", Variant(global)));
    EXPECT_TRUE(regexp->Put("Multiline", Variant(multiline)));
    EXPECT_TRUE(regexp->Put("IgnoreCase", Variant(ignoreCase)));
    return regexp;
}

// Each text becomes a Variant in argument order. The result is empty when the object refuses the
// call.
std::optional<Variant> Call(const ObjectRef& object, std::string_view member, std::vector<std::u16string> texts)
{
    std::vector<Variant> args;
    for (std::u16string& text : texts)
        args.push_back(Variant(std::move(text)));
    return object->Call(member, std::move(args));
}

// The index is passed as a double, so the tests can check that fractional and out-of-range indexes
// are refused.
std::optional<Variant> Item(const ObjectRef& collection, double index)
{
    Variant argument(index);
    return collection->Get("Item", {&argument, 1});
}

// Each match as "FirstIndex:Value", to compare whole runs at once.
std::vector<std::string> Execute(const ObjectRef& regexp, std::u16string subject)
{
    std::vector<std::string> found;
    std::optional<Variant> result = Call(regexp, "Execute", {std::move(subject)});
    // A call that gives no object, as for a pattern that does not compile, is reported as the
    // single string "refused".
    ObjectRef matches = result ? result->AsObject() : nullptr;
    if (!matches)
        return {"refused"};
    // Count and each FirstIndex are truncated to int. Values are narrowed one code unit at a time,
    // so the cases keep to ASCII text.
    int count = static_cast<int>(matches->Get("Count")->AsNumber().value());
    for (int i = 0; i < count; ++i) {
        ObjectRef match = Item(matches, i)->AsObject();
        std::u16string value = match->Get("Value")->TakeText().value();
        found.push_back(std::to_string(static_cast<int>(*match->Get("FirstIndex")->AsNumber())) + ":" +
                        std::string(value.begin(), value.end()));
    }
    return found;
}

TEST(ScriptRegExp, IsMadeOnlyWhileTheComponentRuntimeIsInitialized)
{
    // The class name is matched without regard to case.
    EXPECT_TRUE(CreateAutomationObject("vbscript.regexp")); // class names ignore case
    EXPECT_FALSE(CreateAutomationObject("VBScript.NoSuchClass"));
    // The runtime is initialized again afterwards so that later tests can still create objects.
    UninitializeComponentRuntime();
    EXPECT_FALSE(CreateAutomationObject("VBScript.RegExp"));
    InitializeComponentRuntime();
}

TEST(ScriptRegExp, HasExactlyItsOwnMembers)
{
    ObjectRef regexp = CreateAutomationObject("VBScript.RegExp");
    ASSERT_TRUE(regexp);
    EXPECT_EQ(regexp->Get("IgnoreCase")->AsBool(), false);
    EXPECT_TRUE(regexp->Put("IgnoreCase", Variant(true)));
    EXPECT_EQ(regexp->Get("IgnoreCase")->AsBool(), true);
    // Singleline is not a member, so both Put and Get refuse it.
    EXPECT_FALSE(regexp->Put("Singleline", Variant(true)));
    EXPECT_FALSE(regexp->Get("Singleline"));
    EXPECT_FALSE(regexp->Put("Pattern", Variant(true))); // not a text
    EXPECT_TRUE(regexp->Put("Pattern", Variant(std::u16string(u"a(b)?"))));
    EXPECT_EQ(*regexp->Get("Pattern")->AsText(), u"a(b)?");
    // There is no Test member, so the call gives no result.
    EXPECT_FALSE(Call(regexp, "Test", {u"a"}));

    // Pattern a(b)? over "xa" gives one match at index 1, in which group 1 took no part.
    ObjectRef matches = Call(regexp, "Execute", {u"xa"})->AsObject();
    ASSERT_TRUE(matches);
    EXPECT_FALSE(Item(matches, 1));
    EXPECT_FALSE(Item(matches, -1));
    EXPECT_FALSE(Item(matches, 0.5));
    ObjectRef match = Item(matches, 0)->AsObject();
    ASSERT_TRUE(match);
    // A match has no Length member.
    EXPECT_FALSE(match->Get("Length"));
    ObjectRef groups = match->Get("SubMatches")->AsObject();
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->Get("Count")->AsNumber(), 1.0);
    // A group that took no part reads as an empty variant, not as an empty text.
    EXPECT_TRUE(Item(groups, 0)->IsEmpty()); // the group took no part
    EXPECT_FALSE(Item(groups, 1));
    // Count is read-only.
    EXPECT_FALSE(groups->Put("Count", Variant(2.0)));
}

TEST(ScriptRegExp, ExecuteFollowsTheScriptingRules)
{
    struct Case
    {
        std::u16string pattern;
        std::u16string subject;
        bool global, multiline, ignoreCase;
        std::vector<std::string> found;
    };
    // "x*" over "axb" gives an empty match at 0, then "x" at 1, then empty matches at 2 and at the
    // end, 3. "a(b" does not compile, so Execute gives no collection.
    const Case cases[] = {
        {u"|b", u"b", true, false, false, {"0:", "1:"}}, // after an empty match, the next search starts one on
        {u"x*", u"axb", true, false, false, {"0:", "1:x", "2:", "3:"}},
        {u"a.b", u"a\rb a\nb", true, false, false, {"0:a\rb"}}, // "." stops only at a line feed
        {u"^b$", u"a\nb\nc", true, false, false, {}},
        {u"^b$", u"a\nb\nc", true, true, false, {"2:b"}},
        {u"a$", u"a\n", true, false, false, {}}, // without Multiline, $ only at the very end
        {u"a", u"aAa", false, false, true, {"0:a"}},
        {u"a", u"aAa", true, false, true, {"0:a", "1:A", "2:a"}},
        {u"a", u"aAa", true, false, false, {"0:a", "2:a"}},
        {u"a(b", u"ab", true, false, false, {"refused"}},
    };
    for (const Case& c : cases) {
        ObjectRef regexp = MakeRegExp(c.pattern, c.global, c.multiline, c.ignoreCase);
        ASSERT_TRUE(regexp);
        EXPECT_EQ(Execute(regexp, c.subject), c.found) << std::string(c.pattern.begin(), c.pattern.end());
    }
}

TEST(ScriptRegExp, ReplaceExpandsGroupReferences)
{
    struct Case
    {
        std::u16string pattern;
        bool global;
        std::u16string replacement;
        std::u16string result;
    };
    // In the first case, $3 names no group and stays literal, $$ gives one $, and group 2 expands
    // to nothing when it took no part. In the second case, which is not global, only the first
    // "ab" is replaced: $` is "x" and $' is "ya", giving "x<x|ya>ya".
    const Case cases[] = {
        {u"(a)(b)?", true, u"[$1|$2|$&|$$|$3]", u"x[a|b|ab|$|$3]y[a||a|$|$3]"},
        {u"(a)(b)?", false, u"<$`|$'>", u"x<x|ya>ya"},
        {u"(a)", true, u"$10$", u"xa0$bya0$"}, // $10 is $1 and "0" with one group
        {u"q", true, u"-", u"xabya"},
    };
    for (const Case& c : cases) {
        ObjectRef regexp = MakeRegExp(c.pattern, c.global);
        ASSERT_TRUE(regexp);
        std::optional<Variant> result = Call(regexp, "Replace", {u"xabya", c.replacement});
        // When the pattern matches nothing, as with "q", Replace returns the subject unchanged.
        ASSERT_TRUE(result && result->AsText());
        EXPECT_EQ(*result->AsText(), c.result) << std::string(c.replacement.begin(), c.replacement.end());
    }
}

} // namespace
