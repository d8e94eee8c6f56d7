#pragma once
// Keeps recently rendered text bitmaps by string and settings, so text that did not change since the last
// frame is neither laid out nor drawn again. Least recently used entries go first once the entry count or
// the byte total passes its bound. An entry nobody else holds that is the oldest at the bound, or has not
// been asked for in a while (counted in frames), takes the next new text into its own storage, so a text
// that changes every frame settles to no allocations at all.
#include "platform/ui/TextBitmap.h"
#include "platform/ui/TextSettings.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kw {

class TextRasterizer;

class TextLayoutCache {
  public:
    static constexpr std::size_t DEFAULT_CAPACITY = 512;
    static constexpr std::size_t DEFAULT_MAX_BYTES = std::size_t(64) << 20;

    explicit TextLayoutCache(TextRasterizer& rasterizer, std::size_t capacity = DEFAULT_CAPACITY,
                             std::size_t maxBytes = DEFAULT_MAX_BYTES);

    // Entries not asked for in this many frames may take a new text: every text on screen is asked for each
    // frame, so such an entry belongs to a string that is no longer shown.
    static constexpr std::uint64_t REUSE_AFTER_FRAMES = 10;

    // The bitmap for this text and settings: the cached one (the same object as last time, so a caller that
    // holds the returned pointer can compare pointers to skip a texture upload; a bitmap somebody holds is
    // never reused for another text) or a fresh render. A hit does not allocate. The newest entry is kept
    // even if it alone passes maxBytes.
    std::shared_ptr<const TextBitmap> Get(std::string_view text, const TextSettings& settings);
    // One frame has passed: entries keep the frame they were last asked for in.
    void NextFrame() { ++_frame; }

    void Clear();

    std::uint64_t Hits() const { return _hits; }
    std::uint64_t Misses() const { return _misses; }
    std::uint64_t Evictions() const { return _evictions; }
    std::size_t Size() const { return _entries.size(); }
    std::size_t Bytes() const { return _bytes; }
    std::size_t Capacity() const { return _capacity; }

  private:
    struct Entry {
        std::string text;
        TextSettings settings;
        std::shared_ptr<TextBitmap> bitmap;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
    // Points into an Entry (list nodes never move) or, for a lookup, at the caller's arguments.
    struct KeyView {
        std::string_view text;
        const TextSettings* settings;
    };
    struct KeyHash {
        std::size_t operator()(const KeyView& k) const;
    };
    struct KeyEqual {
        bool operator()(const KeyView& a, const KeyView& b) const {
            return a.text == b.text && *a.settings == *b.settings;
        }
    };

    // An entry whose storage the next new text may take, or end().
    std::list<Entry>::iterator Reusable(const TextSettings& settings);
    void EvictOverflow();

    TextRasterizer& _rasterizer;
    std::size_t _capacity;
    std::size_t _maxBytes;
    std::list<Entry> _entries; // most recently used first
    std::unordered_map<KeyView, std::list<Entry>::iterator, KeyHash, KeyEqual> _index;
    std::size_t _bytes = 0;
    std::uint64_t _frame = 0;
    std::uint64_t _hits = 0, _misses = 0, _evictions = 0;
};

} // namespace kw
