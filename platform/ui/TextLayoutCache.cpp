#include "platform/ui/TextLayoutCache.h"

#include "platform/ui/TextRasterizer.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace kw {

namespace {
void Mix(std::size_t& seed, std::size_t v) {
    seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
std::size_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
} // namespace

std::size_t TextLayoutCache::KeyHash::operator()(const KeyView& k) const {
    const TextSettings& s = *k.settings;
    std::size_t h = std::hash<std::string_view>{}(k.text);
    Mix(h, std::size_t(s.fontSize) | std::size_t(s.boxWidth) << 16 | std::size_t(s.boxHeight) << 32);
    Mix(h, std::size_t(s.minSize) | std::size_t(s.maxSize) << 16 | std::size_t(s.alignH) << 32 |
               std::size_t(s.alignV) << 40 | std::size_t(s.bold) << 48 | std::size_t(s.wrap) << 49 |
               std::size_t(s.bestFit) << 50 | std::size_t(s.richText) << 51);
    Mix(h, Bits(s.lineSpacing));
    Mix(h, Bits(s.color.r) | Bits(s.color.g) << 32);
    Mix(h, Bits(s.color.b) | Bits(s.color.a) << 32);
    return h;
}

TextLayoutCache::TextLayoutCache(TextRasterizer& rasterizer, std::size_t capacity, std::size_t maxBytes)
    : _rasterizer(rasterizer), _capacity(std::max<std::size_t>(capacity, 1)), _maxBytes(maxBytes) {
    _index.reserve(_capacity + 1);
}

std::shared_ptr<const TextBitmap> TextLayoutCache::Get(std::string_view text, const TextSettings& settings) {
    auto found = _index.find(KeyView{text, &settings});
    if (found != _index.end()) {
        ++_hits;
        _entries.splice(_entries.begin(), _entries, found->second);
        return found->second->bitmap;
    }
    ++_misses;
    auto bitmap = std::make_shared<const TextBitmap>(_rasterizer.Render(text, settings));
    const std::size_t bytes = bitmap->ByteSize() + text.size() + sizeof(Entry);
    _entries.push_front(Entry{std::string(text), settings, bitmap, bytes});
    Entry& entry = _entries.front();
    _index.emplace(KeyView{entry.text, &entry.settings}, _entries.begin());
    _bytes += bytes;
    EvictOverflow();
    return bitmap;
}

void TextLayoutCache::EvictOverflow() {
    while (_entries.size() > 1 && (_entries.size() > _capacity || _bytes > _maxBytes)) {
        Entry& last = _entries.back();
        _index.erase(KeyView{last.text, &last.settings});
        _bytes -= last.bytes;
        _entries.pop_back();
        ++_evictions;
    }
}

void TextLayoutCache::Clear() {
    _index.clear();
    _entries.clear();
    _bytes = 0;
}

} // namespace kw
