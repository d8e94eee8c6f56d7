/*
 * Loads font files into memory and hands out SDL_ttf faces cut from them by slot, size and style.
 * Open reads each source, proves it with a throwaway probe face and fills _data; after that _data
 * must not change, because each open face streams from those bytes. Get turns slot and style into
 * an index into _data and caches the sized face in _faces, and Which asks Get for small faces to
 * test coverage. A counter shared by the process keeps SDL_ttf running while at least one library
 * lives.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/engine/Log.h"
#include "platform/ui/FontLocator.h"

#include <SDL2/SDL_ttf.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

namespace kw {

namespace {
constexpr const char* LOG_TAG = "FontLibrary";
// Any size will do to check that a file opens and which codepoints it maps; coverage does not depend on size.
constexpr int PROBE_SIZE = 16;
// These are positions in _data, so they hold only while Open pushes the files in this order.
constexpr int PRIMARY = 0;
constexpr int FALLBACK = 1;
constexpr int FALLBACK_BOLD = 2;

// SDL_ttf is started by the first library and stopped by the last, whoever else uses it in between.
std::mutex g_ttfMutex;
int g_ttfUsers = 0;

// The count rises only after a successful start, so a failed TTF_Init leaves nothing to release
// and the next caller tries again.
bool AcquireTtf(std::string& error) {
    std::lock_guard lock(g_ttfMutex);
    if (g_ttfUsers == 0 && TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ++g_ttfUsers;
    return true;
}

// Must be paired with one successful AcquireTtf; an extra call would stop SDL_ttf under another
// library's open faces.
void ReleaseTtf() {
    std::lock_guard lock(g_ttfMutex);
    if (--g_ttfUsers == 0) TTF_Quit();
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    // Opening at the end lets tellg give the file's size, hence the seek back to 0 before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open font file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::streamsize size = in.tellg();
    // tellg gives -1 when it fails, which this test catches along with a length of 0.
    if (size <= 0) {
        error = "font file '" + path + "' is empty";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "cannot read font file '" + path + "'";
        return false;
    }
    return true;
}

// The stream points into bytes without copying them, so the buffer must stay put until the
// returned face is closed. Null means the stream or the face could not be opened, with the reason
// in TTF_GetError.
TTF_Font* OpenFace(const std::vector<std::uint8_t>& bytes, int faceIndex, int pixelSize) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    // SDL_ttf takes the stream (freesrc = 1); the bytes stay owned by the library and outlive every face.
    return TTF_OpenFontIndexRW(rw, 1, pixelSize, faceIndex);
}
} // namespace

// Defined only in this source file, so code elsewhere cannot create one and make_unique can still
// reach the public constructor.
struct FontLibrary::Token {};

void FontLibrary::FontCloser::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
}

FontLibrary::Sources FontLibrary::SystemSources() {
    static constexpr std::array<const char*, 2> CJK_PATHS = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
    };
    static constexpr std::array<const char*, 2> SANS_PATHS = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    };
    static constexpr std::array<const char*, 2> SANS_BOLD_PATHS = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    };
    Sources s;
    s.primary = FontLocator::Find("WenQuanYi Micro Hei", false, CJK_PATHS);
    s.fallback = FontLocator::Find("DejaVu Sans", false, SANS_PATHS);
    // Find falls back to the first known path, so this entry is not empty even when no bold face
    // is installed, and Open will read it rather than skip it.
    s.fallbackBold = FontLocator::Find("DejaVu Sans", true, SANS_BOLD_PATHS);
    return s;
}

std::unique_ptr<FontLibrary> FontLibrary::Open(const Sources& sources, std::string* error) {
    std::string message;
    auto lib = std::make_unique<FontLibrary>(Token{});
    lib->_sources = sources;

    // Returning null also destroys the half-built library, whose destructor undoes whatever had
    // been started by then.
    auto fail = [&](const std::string& why, const std::string& file) -> std::unique_ptr<FontLibrary> {
        Log::Error(LOG_TAG, why, file);
        if (error) *error = why;
        return nullptr;
    };

    if (sources.primary.Empty()) return fail("no primary font file given", "");
    if (sources.fallback.Empty()) return fail("no fallback font file given", "");
    if (!AcquireTtf(message)) return fail(message, "");
    // Set before the files are read, so that a failure from here on releases SDL_ttf through the
    // destructor, while the earlier returns do not.
    lib->_ttfStarted = true;

    const FontFile* files[] = {&sources.primary, &sources.fallback, &sources.fallbackBold};
    for (const FontFile* file : files) {
        // Only the bold fallback can be empty here, so skipping it leaves the primary at 0 and the
        // fallback at 1.
        if (file->Empty()) continue;
        FaceData data{*file, {}, false};
        if (!ReadFile(file->path, data.bytes, message)) return fail(message, file->path);
        TTF_Font* probe = OpenFace(data.bytes, file->faceIndex, PROBE_SIZE);
        if (!probe) {
            return fail("'" + file->path + "' (face " + std::to_string(file->faceIndex) +
                            ") is not a font SDL_ttf can open: " + TTF_GetError(),
                        file->path);
        }
        TTF_CloseFont(probe);
        lib->_data.push_back(std::move(data));
    }
    // The CJK face has no bold cut; emboldening it is what the HUD's bold texts look like.
    lib->_data[PRIMARY].synthesizeBold = true;
    // Without a bold file _data holds 2 entries, and 2 <= 2 marks the regular fallback for
    // emboldening.
    if (lib->_data.size() <= FALLBACK_BOLD) lib->_data[FALLBACK].synthesizeBold = true;
    return lib;
}

FontLibrary::~FontLibrary() {
    // Faces read from _data, and need SDL_ttf running: close them first.
    _faces.clear();
    if (_ttfStarted) ReleaseTtf();
}

int FontLibrary::DataIndex(FontSlot slot, bool bold) const {
    if (slot == FontSlot::Primary) return PRIMARY;
    return bold && _data.size() > FALLBACK_BOLD ? FALLBACK_BOLD : FALLBACK;
}

TTF_Font* FontLibrary::Get(FontSlot slot, int pixelSize, bool bold) {
    if (pixelSize < MIN_PIXEL_SIZE || pixelSize > MAX_PIXEL_SIZE) return nullptr;
    int index = DataIndex(slot, bold);
    // Bold is part of the key because regular and bold can share one file: with no bold fallback
    // both use index 1 but need faces with different styles.
    FaceKey key{index, pixelSize, bold};
    auto it = _faces.find(key);
    if (it != _faces.end()) return it->second.get();

    const FaceData& data = _data[index];
    TTF_Font* font = OpenFace(data.bytes, data.file.faceIndex, pixelSize);
    if (!font) {
        Log::Error(LOG_TAG,
                   std::string("cannot open font at size ") + std::to_string(pixelSize) + ": " +
                       TTF_GetError(),
                   data.file.path);
        return nullptr;
    }
    // Kerning pairs are looked up per glyph pair by the layout; hinting stays at SDL_ttf's default.
    TTF_SetFontKerning(font, 1);
    if (bold && data.synthesizeBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // Only faces that opened are cached, so a failed size is tried and logged again on the next
    // call.
    _faces.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(font));
    return font;
}

// The probe faces come from Get, so they stay cached and count in OpenFaceCount. A face that
// cannot be opened is treated as having no glyph.
std::optional<FontSlot> FontLibrary::Which(char32_t codepoint, bool bold) {
    for (FontSlot slot : {FontSlot::Primary, FontSlot::Fallback}) {
        TTF_Font* font = Get(slot, PROBE_SIZE, bold);
        if (font && TTF_GlyphIsProvided32(font, codepoint)) return slot;
    }
    return std::nullopt;
}

} // namespace kw
