#include "platform/ui/TextLayoutCache.h"

#include "platform/ui/TextRasterizer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

namespace kw {

namespace {
constexpr std::size_t MIN_KEY_CAPACITY = 64;

// 64-bit words whatever size_t is: the fields are packed at shifts of up to 51, which a 32-bit size_t
// (the browser build's) cannot take.
void Mix(std::uint64_t& seed, std::uint64_t v) {
    seed ^= v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
std::uint64_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}
} // namespace

std::size_t TextLayoutCache::KeyHash::operator()(const KeyView& k) const {
    const TextSettings& s = *k.settings;
    using U = std::uint64_t;
    U h = std::hash<std::string_view>{}(k.text);
    Mix(h, U(s.fontSize) | U(s.boxWidth) << 16 | U(s.boxHeight) << 32);
    Mix(h, U(s.minSize) | U(s.maxSize) << 16 | U(s.alignH) << 32 | U(s.alignV) << 40 | U(s.bold) << 48 |
               U(s.wrap) << 49 | U(s.bestFit) << 50 | U(s.richText) << 51);
    Mix(h, Bits(s.lineSpacing));
    Mix(h, Bits(s.color.r) | Bits(s.color.g) << 32);
    Mix(h, Bits(s.color.b) | Bits(s.color.a) << 32);
    return std::size_t(h ^ (h >> 32));
}

TextLayoutCache::TextLayoutCache(TextRasterizer& rasterizer, std::size_t capacity, std::size_t maxBytes)
    : _rasterizer(rasterizer), _capacity(std::max<std::size_t>(capacity, 1)), _maxBytes(maxBytes) {
    _index.reserve(_capacity + 1);
}

std::shared_ptr<const TextBitmap> TextLayoutCache::Get(std::string_view text, const TextSettings& settings) {
    auto found = _index.find(KeyView{text, &settings});
    if (found != _index.end()) {
        ++_hits;
        found->second->lastUsed = _frame;
        _entries.splice(_entries.begin(), _entries, found->second);
        return found->second->bitmap;
    }
    ++_misses;
    auto reused = Reusable(settings);
    if (reused != _entries.end()) {
        // The old key's index node carries the new key, so neither the index nor the list allocates.
        auto node = _index.extract(KeyView{reused->text, &reused->settings});
        _bytes -= reused->bytes;
        ++_evictions;
        _entries.splice(_entries.begin(), _entries, reused);
        Entry& entry = _entries.front();
        entry.text.assign(text);
        entry.settings = settings;
        _rasterizer.Render(text, settings, *entry.bitmap);
        node.key() = KeyView{entry.text, &entry.settings};
        node.mapped() = _entries.begin();
        _index.insert(std::move(node));
    } else {
        auto bitmap = std::make_shared<TextBitmap>();
        _rasterizer.Render(text, settings, *bitmap);
        // Room for the longer strings a reused entry may take later (a counter gaining digits).
        std::string key;
        key.reserve(std::max(text.size(), MIN_KEY_CAPACITY));
        key.assign(text);
        _entries.push_front(Entry{std::move(key), settings, std::move(bitmap)});
        Entry& entry = _entries.front();
        _index.emplace(KeyView{entry.text, &entry.settings}, _entries.begin());
    }
    Entry& entry = _entries.front();
    entry.lastUsed = _frame;
    entry.bytes = entry.bitmap->ByteSize() + entry.text.size() + sizeof(Entry);
    _bytes += entry.bytes;
    EvictOverflow();
    return entry.bitmap;
}

std::list<TextLayoutCache::Entry>::iterator TextLayoutCache::Reusable(const TextSettings& settings) {
    if (_entries.empty()) return _entries.end();
    // At the entry bound the oldest would be evicted right after the insertion anyway.
    if (_entries.size() >= _capacity) {
        auto oldest = std::prev(_entries.end());
        return oldest->bitmap.use_count() == 1 ? oldest : _entries.end();
    }
    // Entries are in order of last use, so the stale ones are at the back; skip those a caller still holds
    // (a pooled text out of sight keeps its bitmap for its return). One with the same settings most likely
    // has storage of the right size (the same text box, earlier).
    constexpr int MAX_LOOKED_AT = 256;
    auto any = _entries.end();
    int looked = 0;
    for (auto it = _entries.end(); it != _entries.begin() && looked < MAX_LOOKED_AT; ++looked) {
        --it;
        if (_frame - it->lastUsed < REUSE_AFTER_FRAMES) break;
        if (it->bitmap.use_count() != 1) continue;
        if (it->settings == settings) return it;
        if (any == _entries.end()) any = it;
    }
    return any;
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
