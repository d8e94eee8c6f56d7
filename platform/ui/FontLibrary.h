#pragma once
// Owns the UI's fonts: the primary (CJK) face and a fallback face, opened once per pixel size and style,
// and tells which of them draws a given codepoint. Like SDL_ttf, use it from one thread.
#include "platform/ui/FontFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _TTF_Font;
using TTF_Font = _TTF_Font;

namespace kw {

enum class FontSlot { Primary, Fallback };

class FontLibrary {
  public:
    static constexpr int MIN_PIXEL_SIZE = 1;
    static constexpr int MAX_PIXEL_SIZE = 512;

    struct Sources {
        FontFile primary;
        FontFile fallback;
        // Optional: without it bold fallback glyphs are emboldened from the regular face.
        FontFile fallbackBold;
    };

    // WenQuanYi Micro Hei as primary and DejaVu Sans (regular and bold) as fallback, found through
    // fontconfig, else at their usual Debian locations.
    static Sources SystemSources();

    // Reads and checks every font file. On a missing, unreadable or non-font file it returns null, logs the
    // reason and, if error is given, stores a message naming the file.
    static std::unique_ptr<FontLibrary> Open(const Sources& sources, std::string* error = nullptr);

    struct Token; // only Open constructs a library
    explicit FontLibrary(const Token&) {}
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face for a slot at a pixel size, opened on first use and kept until the library dies; null if the
    // size is outside MIN_PIXEL_SIZE..MAX_PIXEL_SIZE or the face cannot be opened at it.
    TTF_Font* Get(FontSlot slot, int pixelSize, bool bold);

    // Primary if it has a glyph for the codepoint, else the fallback if it has one, else nothing.
    std::optional<FontSlot> Which(char32_t codepoint, bool bold = false);

    // How many sized faces are open, for tests and diagnostics.
    std::size_t OpenFaceCount() const { return _faces.size(); }
    const Sources& GetSources() const { return _sources; }

  private:
    struct FaceData {
        FontFile file;
        std::vector<std::uint8_t> bytes;
        bool synthesizeBold = false;
    };
    struct FaceKey {
        int face;
        int pixelSize;
        bool bold;
        auto operator<=>(const FaceKey&) const = default;
    };
    struct FontCloser {
        void operator()(TTF_Font* font) const;
    };

    // Index into _data of the file that draws this slot and style.
    int DataIndex(FontSlot slot, bool bold) const;

    Sources _sources;
    std::vector<FaceData> _data; // primary, fallback, fallback bold (if given)
    std::map<FaceKey, std::unique_ptr<TTF_Font, FontCloser>> _faces;
    bool _ttfStarted = false;
};

} // namespace kw
