/*
 * Keeps a full copy of the texture in memory and changes that copy first, then sends the changed
 * part to the renderer. Add and Update find room through Place, write the picture with its gutter,
 * and upload that region. When the shelves have no room, Repack lays out the live entries afresh
 * and uploads the whole texture. Ids survive such a move but texture coordinates do not, so owners
 * compare Generation() and read Uv again.
 */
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
    // Rounds up to a multiple of 8: a text 20 high is 22 with its gutter and gets a shelf of 24.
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
    // The rect has no width or height, so all corners of a quad sample the same point in the
    // middle of the white block.
    _whiteUv = {w.x + w.width * 0.5f, w.y + w.height * 0.5f, 0, 0};
}

TextureAtlas::~TextureAtlas() {
    if (_texture) _renderer.DestroyTexture(_texture);
}

// With the texture handle cleared, the destructor has nothing to free and Add refuses new entries;
// with the list empty, old ids are no longer found.
void TextureAtlas::Detach() {
    _texture = {};
    _entries.clear();
    _freePlaces.clear();
    _shelves.clear();
}

const TextureAtlas::Entry* TextureAtlas::Find(int id) const {
    if (id < 0) return nullptr;
    // Place 5 on its third use has generation 2 and id 2 * 524288 + 5 = 1048581; the mask gives
    // back 5 and the shift 2.
    const size_t place = size_t(id) & ((size_t(1) << ID_PLACE_BITS) - 1);
    if (place >= _entries.size()) return nullptr;
    const Entry& e = _entries[place];
    return e.live && e.generation == (id >> ID_PLACE_BITS) ? &e : nullptr;
}

void TextureAtlas::Drop(size_t place) {
    // Wrapping at 4096 keeps the generation within 12 bits, so an id stays a non-negative int and
    // -1 remains free to mean failure.
    const int generation = (_entries[place].generation + 1) % ID_GENERATIONS;
    _entries[place] = Entry{};
    _entries[place].generation = generation;
    _freePlaces.push_back(uint32_t(place));
}

int TextureAtlas::LiveEntries() const {
    return int(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.live; }));
}

int TextureAtlas::Add(int w, int h, const uint8_t* rgba) {
    if (!_texture || w <= 0 || h <= 0 || !rgba) return -1;
    if (w + 2 * G > _size || h + 2 * G > _size) return -1;
    size_t place;
    // The place leaves the free list before Place runs, since a repack in there may drop other
    // entries onto that same list.
    if (!_freePlaces.empty()) {
        place = _freePlaces.back();
        _freePlaces.pop_back();
    } else {
        if (_entries.size() >= (size_t(1) << ID_PLACE_BITS)) return -1;
        place = _entries.size();
        _entries.emplace_back();
    }
    if (!Place(place, w, h)) {
        _freePlaces.push_back(uint32_t(place)); // never handed out: its generation stays
        return -1;
    }
    Write(_entries[place], rgba);
    Upload(_entries[place]);
    return IdOf(place, _entries[place]);
}

// The id stays valid on success, even when the entry moves. A move of this entry alone does not
// raise Generation(), so read Uv again after a change of size.
bool TextureAtlas::Update(int id, int w, int h, const uint8_t* rgba) {
    Entry* found = Find(id);
    if (!found || !rgba) return false;
    const size_t place = size_t(found - _entries.data());
    if (found->w != w || found->h != h) {
        // Giving up the old room first lets the new size use it. There is no way back: if the new
        // size fits nowhere, the entry is dropped.
        Release(*found);
        if (w <= 0 || h <= 0 || w + 2 * G > _size || h + 2 * G > _size || !Place(place, w, h)) {
            Drop(place);
            return false;
        }
    }
    Write(_entries[place], rgba);
    Upload(_entries[place]);
    return true;
}

void TextureAtlas::Remove(int id) {
    Entry* e = Find(id);
    // The white block stays for the atlas's lifetime because _whiteUv points into it.
    if (!e || id == _white) return;
    Release(*e);
    Drop(size_t(e - _entries.data()));
}

RenderRect TextureAtlas::Uv(int id) const {
    const Entry* found = Find(id);
    if (!found) return _whiteUv;
    const Entry& e = *found;
    float s = float(_size);
    // Memory rows run downwards and v runs upwards, so the bottom edge is 1 - (y + h) / size. The
    // white block at (1, 1), 4 x 4 in a 2048 atlas, has v from 2043/2048 to 2047/2048. An unknown
    // id has already received the white point instead.
    return {float(e.x) / s, 1.0f - float(e.y + e.h) / s, float(e.w) / s, float(e.h) / s};
}

bool TextureAtlas::Place(size_t place, int w, int h) {
    Entry& e = _entries[place];
    e.live = true;
    if (PlaceOnShelves(e, w, h)) return true;
    // Nothing fits as things lie: pack every live entry again, tallest first, and try once more.
    e.live = false;
    // The entry is marked not live during packing because it has no room yet, and Repack would
    // copy pixels from a stale or unset position. The reference stays good, as packing never
    // resizes the list.
    Repack();
    e.live = true;
    if (PlaceOnShelves(_entries[place], w, h)) return true;
    _entries[place].live = false;
    return false;
}

// Tries gaps left by removed entries, then the unused ends of shelves, then a new shelf below the
// last. Spans on a shelf include the gutter, while the entry stores the inner picture.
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
                // A gap used up exactly is removed, so the list holds no empty spans.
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

// Hands back the entry's span, gutter included, and leaves its pixels for a later picture to
// overwrite. An emptied shelf keeps its height and row until the next packing.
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
    // With end at 30 and a gap from 10 to 20, releasing 20 to 30 first moves the end to 20; the
    // gap then touches it, and the end moves on to 10.
    while (!free.empty() && free.back().x + free.back().w == s.end) {
        s.end = free.back().x;
        free.pop_back();
    }
    e.shelf = -1;
}

// Copies the live pictures with their gutters into one tight buffer, clears the atlas, then places
// them again in the same order and copies them back. Both passes must walk the order alike, since
// the buffer holds no positions of its own.
void TextureAtlas::Repack() {
    // Buffers kept from the last packing, and only the live pictures copied aside: packing again costs no
    // allocation once they have the room, and not a second texture's worth of memory.
    std::vector<int>& order = _packOrder;
    order.clear();
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].live) order.push_back(int(i));
    // Tallest first, in place order among equals (a stable order without stable_sort's buffer).
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int ha = _entries[size_t(a)].h, hb = _entries[size_t(b)].h;
        return ha != hb ? ha > hb : a < b;
    });
    const size_t stride = size_t(_size) * 4;
    size_t bytes = 0;
    for (int place : order) {
        const Entry& e = _entries[size_t(place)];
        bytes += size_t(e.w + 2 * G) * size_t(e.h + 2 * G) * 4;
    }
    _packPixels.resize(bytes);
    size_t at = 0;
    for (int place : order) {
        const Entry& e = _entries[size_t(place)];
        const size_t row = size_t(e.w + 2 * G) * 4;
        for (int y = -G; y < e.h + G; ++y, at += row)
            std::memcpy(&_packPixels[at], &_pixels[size_t(e.y + y) * stride + size_t(e.x - G) * 4], row);
    }
    std::fill(_pixels.begin(), _pixels.end(), uint8_t(0));
    // Placing overwrites an entry and Drop resets it, so the old sizes are read from this copy.
    _packBefore.assign(_entries.begin(), _entries.end());
    _shelves.clear();
    at = 0;
    for (int place : order) {
        Entry& e = _entries[size_t(place)];
        const Entry& was = _packBefore[size_t(place)];
        const size_t row = size_t(was.w + 2 * G) * 4;
        const size_t from = at;
        // Advanced before placing, so an entry that fails to fit does not shift the pixels read
        // for those after it.
        at += row * size_t(was.h + 2 * G);
        if (!PlaceOnShelves(e, was.w, was.h)) {
            // Cannot happen for entries that fitted before in the usual mix; the owner sees the entry gone.
            Log::Error("render", "texture atlas: an entry of " + std::to_string(was.w) + " x " +
                                     std::to_string(was.h) + " no longer fits after packing");
            Drop(size_t(place));
            continue;
        }
        for (int y = -G; y < was.h + G; ++y)
            std::memcpy(&_pixels[size_t(e.y + y) * stride + size_t(e.x - G) * 4],
                        &_packPixels[from + size_t(y + G) * row], row);
    }
    _renderer.UpdateTexture(_texture, _size, _size, _pixels.data());
    ++_generation;
    // The white block has moved with the rest, so its point is worked out again.
    FindWhite();
}

void TextureAtlas::Write(const Entry& e, const uint8_t* rgba) {
    const size_t stride = size_t(_size) * 4;
    // Row -1 repeats row 0 and row h repeats row h - 1. The side copies below run for those rows
    // too, which fills the gutter's corners.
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

// Runs after Write, as it reads the in-memory copy. Atlas rows lie a full stride apart, so the
// region is gathered into tightly packed rows first, gutter included.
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
