#include "platform/browser_address.h"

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
        const std::optional<Text> sent = NavigableAddress(Text(c.given));
        EXPECT_EQ(sent ? std::optional<std::string>(sent->Str()) : std::nullopt, c.sent) << c.given;
    }
}

TEST(IsFlashAddress, LooksAtThePathOnly)
{
    EXPECT_TRUE(IsFlashAddress("http://h/player.php/sid/a1/v.swf"));
    EXPECT_TRUE(IsFlashAddress("http://h/movie.SWF?autoplay=1#top"));
    EXPECT_FALSE(IsFlashAddress("http://h/page.html?file=v.swf"));
    EXPECT_FALSE(IsFlashAddress("http://h/swf"));
    EXPECT_FALSE(IsFlashAddress(""));
}

} // namespace
