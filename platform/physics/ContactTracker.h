#pragma once
// Turns the pairs touching this step into Enter/Stay/Exit events by matching them against last step's pairs.
#include "platform/physics/ContactEvent.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kw {

class ContactTracker {
  public:
    // What the tracker needs of a slot to name a pair; indexed by BodyId::index.
    struct BodyInfo {
        uint32_t generation = 0;
        bool trigger = false;
        uint64_t userData = 0;
    };

    // Starts a step: events is cleared and receives Enter and Stay as pairs are added, Exit at End.
    // bodies must stay valid until End.
    void Begin(std::span<const BodyInfo> bodies, std::vector<ContactEvent>& events);
    // Order does not matter and repeats are fine (a compound body has one manifold per child).
    void Add(uint32_t indexA, uint32_t indexB);
    // Reports Exit for every pair not added since Begin and forgets it.
    void End();
    // Forgets every pair without reporting an Exit.
    void Clear();
    size_t PairCount() const { return _pairs.size(); }

  private:
    struct Pair {
        uint64_t key;
        uint64_t userA, userB;
        uint32_t generationA, generationB;
        uint32_t stamp; // the step that last saw it
        bool trigger;
    };
    static constexpr uint32_t EMPTY = UINT32_MAX;

    size_t Home(uint64_t key) const;
    // The table slot holding key, or the empty slot where it would go.
    size_t Slot(uint64_t key) const;
    void Grow();
    void Remove(size_t index);
    void Emit(ContactEvent::Kind kind, const Pair& p);
    Pair Current(uint64_t key) const;

    // Open addressing with linear probing over indices into _pairs; kept at most half full.
    std::vector<uint32_t> _table;
    std::vector<Pair> _pairs;
    uint32_t _stamp = 0;
    int _shift = 64;
    std::span<const BodyInfo> _bodies;
    std::vector<ContactEvent>* _events = nullptr;
};

} // namespace kw
