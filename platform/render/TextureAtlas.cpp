#include "platform/render/TextureAtlas.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace kw {

namespace {
constexpr int G = TextureAtlas::GUTTER;
// Shelf heights come in steps so that texts of slightly different heights share shelves.
int ShelfHeight(int paddedH) {
    return (paddedH + 7) / 8 * 8;
}
} // namespace

TextureAtlas::TextureAtlas(IRenderer& renderer, int size)
    : _renderer(renderer), _size(std::clamp(size, 16, IRenderer::MAX_TEXTURE_SIZE)) {
    _pixels.assign(size_t(_size) * size_t(_size) * 4, 0);
    _texture = _renderer.CreateTexture(_size, _size, _pixels.data(), /*mipmaps=*/false);
    const uint8_t white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    _white = Add(4, 4, white);
    FindWhite();
}

void TextureAtlas::FindWhite() {
    RenderRect w = Uv(_white);
    _whiteUv = {w.x + w.width * 0.5f, w.y + w.height * 0.5f, 0, 0};
}

TextureAtlas::~TextureAtlas() {
    if (_texture) _renderer.DestroyTexture(_texture);
}

void TextureAtlas::Detach() {
    _texture = {};
    _entries.clear();
    _shelves.clear();
}

int TextureAtlas::LiveEntries() const {
    return int(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.live; }));
}

int TextureAtlas::Add(int w, int h, const uint8_t* rgba) {
    if (!_texture || w <= 0 || h <= 0 || !rgba) return -1;
    if (w + 2 * G > _size || h + 2 * G > _size) return -1;
    // Ids are never handed out twice, so an owner holding a dropped id cannot read someone else's pixels.
    int id = int(_entries.size());
    _entries.emplace_back();
    if (!Place(id, w, h)) {
        _entries.pop_back();
        return -1;
    }
    Write(_entries[id], rgba);
    Upload(_entries[id]);
    return id;
}

bool TextureAtlas::Update(int id, int w, int h, const uint8_t* rgba) {
    if (!Contains(id) || !rgba) return false;
    Entry& e = _entries[id];
    if (e.w != w || e.h != h) {
        Release(e);
        if (w <= 0 || h <= 0 || w + 2 * G > _size || h + 2 * G > _size || !Place(id, w, h)) {
            _entries[id] = Entry{};
            return false;
        }
    }
    Write(_entries[id], rgba);
    Upload(_entries[id]);
    return true;
}

void TextureAtlas::Remove(int id) {
    if (!Contains(id) || id == _white) return;
    Release(_entries[id]);
    _entries[id] = Entry{};
}

RenderRect TextureAtlas::Uv(int id) const {
    if (!Contains(id)) return _whiteUv;
    const Entry& e = _entries[id];
    float s = float(_size);
    return {float(e.x) / s, 1.0f - float(e.y + e.h) / s, float(e.w) / s, float(e.h) / s};
}

bool TextureAtlas::Place(int id, int w, int h) {
    Entry& e = _entries[id];
    e.live = true;
    if (PlaceOnShelves(e, w, h)) return true;
    // Nothing fits as things lie: pack every live entry again, tallest first, and try once more.
    e.live = false;
    Repack();
    e.live = true;
    if (PlaceOnShelves(_entries[id], w, h)) return true;
    _entries[id].live = false;
    return false;
}

bool TextureAtlas::PlaceOnShelves(Entry& e, int w, int h) {
    const int pw = w + 2 * G, ph = h + 2 * G, sh = ShelfHeight(ph);
    auto put = [&](int shelf, int x) {
        e.shelf = shelf;
        e.x = x + G;
        e.y = _shelves[size_t(shelf)].y + G;
        e.w = w;
        e.h = h;
        return true;
    };
    // A shelf at most half again as tall as needed, so short entries do not waste tall rows.
    auto suits = [&](const Shelf& s) { return s.h >= ph && s.h * 2 <= sh * 3; };
    for (size_t i = 0; i < _shelves.size(); ++i) {
        Shelf& s = _shelves[i];
        if (!suits(s)) continue;
        for (size_t k = 0; k < s.free.size(); ++k)
            if (s.free[k].w >= pw) {
                int x = s.free[k].x;
                s.free[k].x += pw;
                s.free[k].w -= pw;
                if (s.free[k].w == 0) s.free.erase(s.free.begin() + long(k));
                return put(int(i), x);
            }
    }
    for (size_t i = 0; i < _shelves.size(); ++i) {
        Shelf& s = _shelves[i];
        if (suits(s) && s.end + pw <= _size) {
            int x = s.end;
            s.end += pw;
            return put(int(i), x);
        }
    }
    int y = _shelves.empty() ? 0 : _shelves.back().y + _shelves.back().h;
    if (y + sh > _size) return false;
    _shelves.push_back(Shelf{y, sh, pw, {}});
    return put(int(_shelves.size() - 1), 0);
}

void TextureAtlas::Release(Entry& e) {
    if (e.shelf < 0) return;
    Shelf& s = _shelves[size_t(e.shelf)];
    Span span{e.x - G, e.w + 2 * G};
    if (span.x + span.w == s.end) {
        s.end = span.x;
    } else {
        s.free.push_back(span);
    }
    // Neighbouring free places join, and a free place at the end of the shelf gives the shelf back its room.
    std::sort(s.free.begin(), s.free.end(), [](const Span& a, const Span& b) { return a.x < b.x; });
    // In place: a text that changes size every frame comes through here each time.
    std::vector<Span>& free = s.free;
    size_t merged = 0;
    for (size_t k = 0; k < free.size(); ++k)
        if (merged > 0 && free[merged - 1].x + free[merged - 1].w == free[k].x)
            free[merged - 1].w += free[k].w;
        else
            free[merged++] = free[k];
    free.resize(merged);
    while (!free.empty() && free.back().x + free.back().w == s.end) {
        s.end = free.back().x;
        free.pop_back();
    }
    e.shelf = -1;
}

void TextureAtlas::Repack() {
    std::vector<int> order;
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].live) order.push_back(int(i));
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return _entries[size_t(a)].h > _entries[size_t(b)].h; });
    std::vector<uint8_t> old(_pixels.size(), 0);
    old.swap(_pixels);
    std::vector<Entry> before = _entries;
    _shelves.clear();
    const size_t stride = size_t(_size) * 4;
    for (int id : order) {
        Entry& e = _entries[size_t(id)];
        const Entry& was = before[size_t(id)];
        if (!PlaceOnShelves(e, was.w, was.h)) {
            // Cannot happen for entries that fitted before in the usual mix; the owner sees the entry gone.
            Log::Error("render", "texture atlas: an entry of " + std::to_string(was.w) + " x " +
                                     std::to_string(was.h) + " no longer fits after packing");
            e = Entry{};
            continue;
        }
        for (int row = -G; row < was.h + G; ++row)
            std::memcpy(&_pixels[size_t(e.y + row) * stride + size_t(e.x - G) * 4],
                        &old[size_t(was.y + row) * stride + size_t(was.x - G) * 4],
                        size_t(was.w + 2 * G) * 4);
    }
    _renderer.UpdateTexture(_texture, _size, _size, _pixels.data());
    ++_generation;
    FindWhite();
}

void TextureAtlas::Write(const Entry& e, const uint8_t* rgba) {
    const size_t stride = size_t(_size) * 4;
    for (int row = -G; row < e.h + G; ++row) {
        // The gutter repeats the nearest edge row and column.
        int src = std::clamp(row, 0, e.h - 1);
        uint8_t* dst = &_pixels[size_t(e.y + row) * stride + size_t(e.x) * 4];
        const uint8_t* from = rgba + size_t(src) * size_t(e.w) * 4;
        std::memcpy(dst, from, size_t(e.w) * 4);
        for (int g = 1; g <= G; ++g) {
            std::memcpy(dst - g * 4, from, 4);
            std::memcpy(dst + size_t(e.w - 1 + g) * 4, from + size_t(e.w - 1) * 4, 4);
        }
    }
}

void TextureAtlas::Upload(const Entry& e) {
    const int x = e.x - G, y = e.y - G, w = e.w + 2 * G, h = e.h + 2 * G;
    const size_t stride = size_t(_size) * 4;
    _scratch.resize(size_t(w) * size_t(h) * 4);
    for (int row = 0; row < h; ++row)
        std::memcpy(&_scratch[size_t(row) * size_t(w) * 4],
                    &_pixels[size_t(y + row) * stride + size_t(x) * 4], size_t(w) * 4);
    _renderer.UpdateTextureRegion(_texture, x, y, w, h, _scratch.data());
}

} // namespace kw
