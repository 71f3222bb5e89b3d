/*
 * Table-driven checks of the player's address helpers: which addresses NavigableAddress lets the
 * browser follow and how it rewrites them, how IsFlashAddress reads a path, when SameOrigin treats
 * two addresses as one origin, how ServedAs picks movie or page, and how JavaScriptString quotes
 * text for a script. Each row's input is streamed into the failure message, so a failing row names
 * itself.
 */
#include "platform/player/browser_address.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(NavigableAddress, FollowsOnlyHttpAndHttps)
{
    struct Case
    {
        std::string given;
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"", "about:blank"},
        {"http://127.0.0.1:8080/player.php/sid/a1/v.swf", "http://127.0.0.1:8080/player.php/sid/a1/v.swf"},
        {"HTTPS://example.org/", "HTTPS://example.org/"},
        {"m.youku.com", "http://m.youku.com"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"127.0.0.1:80", "http://127.0.0.1:80"},
        {"\xb2\xa5\xb7\xc5\xb5\xd8\xd6\xb7", "http://\xb2\xa5\xb7\xc5\xb5\xd8\xd6\xb7"},
        // Whatever does not begin with a scheme gets one that cannot run anything.
        {" javascript:alert(1)", "http:// javascript:alert(1)"},
        {"java\tscript:alert(1)", "http://java\tscript:alert(1)"},
        {"javascript:alert(1)", std::nullopt},
        {"JavaScript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/html,<b>x</b>", std::nullopt},
        {"about:blank", std::nullopt},
        {"localhost:x", std::nullopt},
    };
    for (const Case& c : cases) {
        // Str gives back the Text's bytes, so every row is compared byte for byte.
        const std::optional<Text> sent = NavigableAddress(Text(c.given));
        EXPECT_EQ(sent ? std::optional<std::string>(sent->Str()) : std::nullopt, c.sent) << c.given;
    }
}

TEST(IsFlashAddress, LooksAtThePathOnly)
{
    // Only the end of the path is read, ignoring letter case, the query and the fragment. A .swf
    // inside a query value does not count, and neither does a bare swf segment.
    EXPECT_TRUE(IsFlashAddress("http://h/player.php/sid/a1/v.swf"));
    EXPECT_TRUE(IsFlashAddress("http://h/movie.SWF?autoplay=1#top"));
    EXPECT_FALSE(IsFlashAddress("http://h/page.html?file=v.swf"));
    EXPECT_FALSE(IsFlashAddress("http://h/swf"));
    EXPECT_FALSE(IsFlashAddress(""));
}

TEST(SameOrigin, ComparesSchemeHostAndPort)
{
    struct Case
    {
        std::string first, second;
        bool same;
    };
    // Ports 80 and 443 equal their schemes' omitted defaults. Host letter case and user info are
    // ignored, and the host after the @ is the one compared. about:blank, empty and javascript:
    // addresses do not match even themselves.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8765/player.php/sid/a1/v.swf", "http://127.0.0.1:8765/player.php/sid/b2/v.swf", true},
        {"HTTP://Player.Example.org/a.swf", "http://player.example.org:80/b.swf?x#y", true},
        {"https://h/a", "https://h:443/b", true},
        {"http://user:pw@h/a", "http://h/b", true},
        {"http://[::1]/a", "http://[::1]:80/b", true},
        {"http://h:8080/a", "http://h:8081/a", false},
        {"http://h/a", "https://h/a", false},
        {"http://h/a", "http://h.evil/a", false},
        {"http://h.evil@h/a", "http://h.evil/a", false},
        {"about:blank", "about:blank", false},
        {"", "", false},
        {"javascript:x", "javascript:x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameOrigin(c.first, c.second), c.same) << c.first << " / " << c.second;
}

TEST(ServedAs, AMovieByItsTypeOrWithoutAUsableTypeByItsSignature)
{
    struct Case
    {
        std::string type, first;
        ServedContent served;
    };
    using enum ServedContent;
    // A declared application/x-shockwave-flash, in any case and with any parameters, is a movie
    // whatever the bytes. An empty, octet-stream or text/plain type defers to the first three
    // bytes, where FWS, CWS or ZWS mean a movie. Other declared types, text/html among them, make
    // it a page even over those bytes.
    const std::vector<Case> cases = {
        {"application/x-shockwave-flash", "", Movie},
        {"Application/X-Shockwave-Flash; charset=binary", "<ht", Movie},
        {"", "FWS", Movie},
        {"", "CWS", Movie},
        {"", "ZWS", Movie},
        {"application/octet-stream", "CWS", Movie},
        {"text/plain; charset=utf-8", "FWS", Movie},
        {"", "<ht", Page},
        {"", "", Page},
        {"", "FW", Page},
        {"application/octet-stream", "\x00\x00\x00", Page},
        {"text/html", "<!D", Page},
        {"text/html", "FWS", Page},
        {"video/mp4", "\x00\x00\x00", Page},
        {"application/x-shockwave-flash-but-not", "FWS", Page},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServedAs(c.type, c.first), c.served) << "'" << c.type << "' '" << c.first << "'";
}

TEST(JavaScriptString, QuotesWhatCouldEndTheLiteralOrTheScript)
{
    EXPECT_EQ(JavaScriptString("http://h/a.swf"), "\"http://h/a.swf\"");
    EXPECT_EQ(JavaScriptString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JavaScriptString("a\nb\r</script>"), "\"a\\x0ab\\x0d\\x3c/script\\x3e\"");
    EXPECT_EQ(JavaScriptString("\u2028\u2029西"), "\"\\u2028\\u2029西\"");
}

} // namespace
