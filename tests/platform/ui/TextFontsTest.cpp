/*
 * Tests how the fonts for text are found, opened and shared. A FontLibrary is opened from a
 * primary, a fallback and an optional bold fallback file; it then picks a slot for each code point
 * and hands out faces by slot, pixel size and style. Failed opens return null and explain
 * themselves both in the error string and in the log, which the tests read through a temporary log
 * handler. The system font tests need the WenQuanYi and DejaVu fonts installed.
 */
#include "platform/engine/Log.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextRasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using kw::FontFile;
using kw::FontLibrary;
using kw::FontSlot;

namespace {

// Collects error lines so a test can check what the user would read.
class CapturingHandler : public kw::LogHandler {
  public:
    void Write(kw::LogLevel level, std::string_view, std::string_view message,
               std::string_view context) override {
        // Message and context are joined, so a check finds a file name in either of them.
        if (level == kw::LogLevel::Error)
            lines.push_back(std::string(message) + " | " + std::string(context));
    }
    std::vector<std::string> lines;
};

// Swaps in the capturing handler for its lifetime and puts the earlier one back at the end, so
// captures must end in the reverse order of their creation.
class LogCapture {
  public:
    LogCapture() : _handler(std::make_shared<CapturingHandler>()), _previous(kw::Log::SetHandler(_handler)) {}
    ~LogCapture() { kw::Log::SetHandler(_previous); }
    const std::vector<std::string>& Lines() const { return _handler->lines; }

  private:
    // Must stay declared before _previous: members are initialised in this order, and _previous
    // comes from a call that passes _handler.
    std::shared_ptr<CapturingHandler> _handler;
    std::shared_ptr<kw::LogHandler> _previous;
};

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / name;
}

} // namespace

TEST(FontLibrary, FindsTheSystemFontsByFamily) {
    auto sources = FontLibrary::SystemSources();
    // Only part of the path is compared, because the folder differs between installations.
    EXPECT_NE(sources.primary.path.find("wqy-microhei"), std::string::npos) << sources.primary.path;
    EXPECT_NE(sources.fallback.path.find("DejaVuSans.ttf"), std::string::npos) << sources.fallback.path;
    EXPECT_NE(sources.fallbackBold.path.find("DejaVuSans-Bold.ttf"), std::string::npos)
        << sources.fallbackBold.path;
}

TEST(FontLibrary, PicksPrimaryThenFallbackPerCodepoint) {
    std::string error;
    auto fonts = FontLibrary::Open(FontLibrary::SystemSources(), &error);
    ASSERT_TRUE(fonts) << error;
    struct Case {
        char32_t cp;
        // Empty when neither font has a glyph for the code point.
        std::optional<FontSlot> slot;
    };
    // Digits and the dollar sign come from the primary font along with the Chinese, and the
    // fallback serves only what is missing there, such as the arrow. U+0378 is unassigned and
    // U+10FFFD is for private use, so neither font is expected to have them.
    const Case cases[] = {
        {U'添', FontSlot::Primary}, {U'花', FontSlot::Primary},    {U'1', FontSlot::Primary},
        {U'$', FontSlot::Primary},  {U'➜', FontSlot::Fallback},    {U'\u2B1F', FontSlot::Fallback},
        {U'\u0378', std::nullopt},  {U'\U0010FFFD', std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fonts->Which(c.cp), c.slot) << "U+" << std::hex << unsigned(c.cp);
        // Asking for bold must not change which slot is chosen.
        EXPECT_EQ(fonts->Which(c.cp, true), c.slot) << "bold U+" << std::hex << unsigned(c.cp);
    }
}

TEST(FontLibrary, ExplicitSourcesOverrideTheSystemChoice) {
    auto system = FontLibrary::SystemSources();
    // With the roles exchanged, the arrow moves to Primary and the Chinese character to Fallback.
    // The third source is left empty, which is allowed.
    FontLibrary::Sources swapped{system.fallback, system.primary, {}};
    auto fonts = FontLibrary::Open(swapped);
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->Which(U'A'), FontSlot::Primary);
    EXPECT_EQ(fonts->Which(U'添'), FontSlot::Fallback);
    EXPECT_EQ(fonts->Which(U'➜'), FontSlot::Primary);
}

TEST(FontLibrary, CachesOneFacePerSizeAndStyle) {
    auto fonts = FontLibrary::Open(FontLibrary::SystemSources());
    ASSERT_TRUE(fonts);
    TTF_Font* a = fonts->Get(FontSlot::Primary, 20, false);
    ASSERT_NE(a, nullptr);
    // Taken after the first request, so the checks do not depend on how many faces Open itself
    // loads.
    const std::size_t open = fonts->OpenFaceCount();
    EXPECT_EQ(fonts->Get(FontSlot::Primary, 20, false), a);
    EXPECT_EQ(fonts->OpenFaceCount(), open);
    EXPECT_NE(fonts->Get(FontSlot::Primary, 21, false), a);
    EXPECT_NE(fonts->Get(FontSlot::Primary, 20, true), a);
    EXPECT_NE(fonts->Get(FontSlot::Fallback, 20, false), a);
    // One new face each for the other size, the bold style and the other slot; the repeated
    // request added none.
    EXPECT_EQ(fonts->OpenFaceCount(), open + 3);
    // Sizes outside 1 to MAX_PIXEL_SIZE give null and are not clamped.
    EXPECT_EQ(fonts->Get(FontSlot::Primary, 0, false), nullptr);
    EXPECT_EQ(fonts->Get(FontSlot::Primary, FontLibrary::MAX_PIXEL_SIZE + 1, false), nullptr);
}

TEST(FontLibrary, BadFontFilesFailWithAnErrorNamingTheFile) {
    const auto system = FontLibrary::SystemSources();
    const std::string missing = TempFile("kw-text-no-such-font.ttf").string();
    const std::string notAFont = TempFile("kw-text-not-a-font.ttf").string();
    const std::string empty = TempFile("kw-text-empty-font.ttf").string();
    // Clears a file left under this name; remove does not fail when there is none.
    std::filesystem::remove(missing);
    std::ofstream(notAFont) << "this is not a font";
    // Opening the stream for writing is enough to leave a file of zero bytes.
    std::ofstream{empty};

    struct Case {
        std::string name;
        FontLibrary::Sources sources;
        // Text the error has to contain: the path of the bad file, or the word "primary" when
        // there is no path to name.
        std::string named;
    };
    auto source = [](std::string path, int index = 0) { return FontFile{std::move(path), index}; };
    std::vector<Case> cases;
    cases.push_back({"missing primary", {source(missing), system.fallback, {}}, missing});
    cases.push_back({"missing fallback", {system.primary, source(missing), {}}, missing});
    cases.push_back({"missing bold fallback", {system.primary, system.fallback, source(missing)}, missing});
    cases.push_back({"not a font", {source(notAFont), system.fallback, {}}, notAFont});
    cases.push_back({"empty file", {system.primary, source(empty), {}}, empty});
    // This file opens as the fallback with index 0, so here only the face index 5 is at fault.
    cases.push_back({"face index out of range",
                     {source(system.fallback.path, 5), system.fallback, {}},
                     system.fallback.path});
    cases.push_back({"no primary", {FontFile{}, system.fallback, {}}, "primary"});
    for (const auto& c : cases) {
        LogCapture log;
        std::string error;
        EXPECT_EQ(FontLibrary::Open(c.sources, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": " << error;
        // Exactly one line for each failed open, so the same problem is not reported twice.
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_NE(log.Lines()[0].find(c.named), std::string::npos) << c.name << ": " << log.Lines()[0];
    }
    std::filesystem::remove(notAFont);
    std::filesystem::remove(empty);
}

TEST(FontLibrary, SdlTtfOutlivesEveryLibraryButTheLast) {
    // A failed open and the death of one library must not stop SDL_ttf under another.
    auto first = FontLibrary::Open(FontLibrary::SystemSources());
    ASSERT_TRUE(first);
    {
        auto second = FontLibrary::Open(FontLibrary::SystemSources());
        ASSERT_TRUE(second);
        FontLibrary::Sources bad{{TempFile("kw-text-no-such-font.ttf").string()}, {}, {}};
        // Keeps the expected error out of the normal log.
        LogCapture quiet;
        EXPECT_EQ(FontLibrary::Open(bad), nullptr);
    }
    // The second library is gone by now and another open has failed. Drawing still needs SDL_ttf,
    // so visible pixels show that it kept running for first.
    kw::TextRasterizer rasterizer(*first);
    auto bitmap = rasterizer.Render("添加爆米花", {});
    int ink = 0;
    // Counts pixels that are more than about half opaque. An empty or blank bitmap gives 0, and 50
    // is a low bar for five characters.
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            ink += bitmap.AlphaAt(x, y) > 128;
    EXPECT_GT(ink, 50);
}
