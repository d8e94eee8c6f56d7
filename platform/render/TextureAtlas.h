#pragma once
// Packs many small pictures (UI sprites, rendered texts) into one texture, so that everything drawn from
// it can go in one draw call. Rows of equal-height shelves; a freed place is reused by an entry that
// fits it; when nothing fits, the live entries are packed again from the copy kept in memory.
// An entry larger than the atlas, or one that does not fit even after packing, is refused and the
// caller draws it from a texture of its own.
//
// A removed entry's place in the list goes to the next one added, under a new id: an id is the place and
// how often it has been reused, so an owner holding a dropped id finds it gone (until the same place has
// been reused ID_GENERATIONS times over while it still holds it). Texts shown again and again thus cost
// no allocation and no growing list.
#include "platform/render/IRenderer.h"
#include "platform/render/RenderRect.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kw {

class TextureAtlas {
  public:
    static constexpr int DEFAULT_SIZE = 2048; // the largest size every OpenGL ES 3.0 device takes
    // Each entry has a border of copies of its edge pixels, so filtering never reaches a neighbour.
    static constexpr int GUTTER = 1;
    // An id: the place in the low ID_PLACE_BITS bits, the reuse count above. 2^19 places is more than
    // a 2048 atlas can hold of 1 x 1 pictures with their gutters.
    static constexpr int ID_PLACE_BITS = 19;
    static constexpr int ID_GENERATIONS = 1 << (31 - ID_PLACE_BITS);

    explicit TextureAtlas(IRenderer& renderer, int size = DEFAULT_SIZE);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    TextureHandle texture() const { return _texture; }
    // Forgets the texture without asking the renderer to free it (the renderer may be gone already).
    void Detach();
    int size() const { return _size; }

    // rgba: w * h * 4 bytes, row 0 at the top. The entry's id, or -1 when it cannot be placed.
    int Add(int w, int h, const uint8_t* rgba);
    // New pixels for an entry: in place when the size is unchanged, else placed anew. False when it no
    // longer fits; the entry is then removed.
    bool Update(int id, int w, int h, const uint8_t* rgba);
    void Remove(int id);
    bool Contains(int id) const { return Find(id) != nullptr; }

    // The entry's rectangle in texture coordinates (v = 0 at the bottom of the picture).
    RenderRect Uv(int id) const;
    // A point inside a block of white pixels: solid quads drawn from the atlas batch with the rest.
    RenderRect WhiteUv() const { return _whiteUv; }
    // Bumped when entries move (packing again); texture coordinates read before are stale.
    uint64_t Generation() const { return _generation; }
    int LiveEntries() const;
    // What the texture holds, size * size RGBA, row 0 at the top: for dumps and checks.
    const std::vector<uint8_t>& Pixels() const { return _pixels; }

  private:
    struct Entry {
        int x = 0, y = 0, w = 0, h = 0; // inner picture, without the gutter
        int shelf = -1;
        bool live = false;
        int generation = 0; // reuses of this place; part of its id
    };
    struct Span {
        int x = 0, w = 0;
    };
    struct Shelf {
        int y = 0, h = 0, end = 0;
        std::vector<Span> free; // places of removed entries
    };

    const Entry* Find(int id) const;
    Entry* Find(int id) { return const_cast<Entry*>(std::as_const(*this).Find(id)); }
    static int IdOf(size_t place, const Entry& e) { return (e.generation << ID_PLACE_BITS) | int(place); }
    // The place goes back to the free list under a new generation.
    void Drop(size_t place);
    bool Place(size_t place, int w, int h);
    bool PlaceOnShelves(Entry& e, int w, int h);
    void Release(Entry& e);
    void Repack();
    void Write(const Entry& e, const uint8_t* rgba);
    void Upload(const Entry& e);
    void FindWhite();

    IRenderer& _renderer;
    int _size;
    TextureHandle _texture;
    std::vector<uint8_t> _pixels; // what the texture holds, for packing again without the sources
    std::vector<uint8_t> _scratch;
    std::vector<Entry> _entries;
    std::vector<uint32_t> _freePlaces;
    std::vector<Shelf> _shelves;
    // Kept between packings: the live places in packing order, the entries as they were, their pixels.
    std::vector<int> _packOrder;
    std::vector<Entry> _packBefore;
    std::vector<uint8_t> _packPixels;
    int _white = -1;
    RenderRect _whiteUv{0, 0, 0, 0};
    uint64_t _generation = 0;
};

} // namespace kw
