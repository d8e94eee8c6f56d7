// The one gate for links handed to the system's browser or store (the cross-promotion button's taps).
#include "platform/engine/Application.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace kw;

TEST(OpenableUrl, OnlyPlainStoreAndWebLinksAreOpened) {
    const std::string longPath(Application::MAX_URL_LENGTH - std::string("https://a.example/").size(), 'p');
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.quillfen.poppile", true},
        {"market://details?id=com.quillfen.poppile", true},
        {"https://a.example/?from=me@example.org", true}, // an @ after the host is part of the query
        {"https://a.example/#x@y", true},
        {"https://a.example/" + longPath, true}, // exactly the limit
        {"https://store.example@other.example/", false},
        {"https://user:secret@store.example/app", false},
        {"http://@store.example", false},
        {"market://x@details?id=a", false},
        {"https://a.example/" + longPath + "p", false},
        {"https://a.example/ x", false},
        {"javascript:alert(1)", false},
        {"https://", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::IsOpenableUrl(c.url), c.opened) << c.url.substr(0, 80);

    // A refused link is quoted short in the log.
    LogCapture log;
    EXPECT_FALSE(Application::OpenURL("https://a.example/" + longPath + "ppppp"));
    const auto lines = log.AtLeast(LogLevel::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].context.size(), 200u);
}
