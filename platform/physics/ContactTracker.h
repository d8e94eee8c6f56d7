#pragma once
// Turns the pairs touching this step into Enter/Stay/Exit events by merging them with last step's pairs.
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

    void Begin() { _touching.clear(); }
    // Order does not matter and duplicates are fine (a compound body has one manifold per child).
    void Add(uint32_t indexA, uint32_t indexB) {
        _touching.push_back(indexA < indexB ? (uint64_t(indexA) << 32) | indexB
                                            : (uint64_t(indexB) << 32) | indexA);
    }
    // Replaces events with this step's; keeps its buffers so a steady state allocates nothing.
    void End(std::span<const BodyInfo> bodies, std::vector<ContactEvent>& events);
    // Forgets every pair without reporting an Exit.
    void Clear();
    size_t PairCount() const { return _pairs.size(); }

  private:
    struct Pair {
        uint64_t key;
        uint32_t generationA, generationB;
        uint64_t userA, userB;
        bool trigger;
    };

    std::vector<uint64_t> _touching;
    std::vector<Pair> _pairs, _next;
};

} // namespace kw
