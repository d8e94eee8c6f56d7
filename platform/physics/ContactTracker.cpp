/*
 * Remembers touching pairs from step to step and reports what changed. Pairs lie packed in _pairs,
 * and _table finds them by a key made of both slot indices. A step runs Begin, Add for each
 * touching pair, then End: Add stamps what it sees, and End drops whatever still has an older
 * stamp. Add and End need the event list that Begin sets.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <bit>

namespace kw {

size_t ContactTracker::Home(uint64_t key) const {
    // Keeps the top bits of the product: a table of 256 has a shift of 56, giving 0 to 255.
    return size_t((key * 0x9e3779b97f4a7c15ull) >> _shift);
}

size_t ContactTracker::Slot(uint64_t key) const {
    // The mask works because the size is a power of two. The search ends because some slots are
    // always empty.
    const size_t mask = _table.size() - 1;
    size_t i = Home(key);
    while (_table[i] != EMPTY && _pairs[_table[i]].key != key)
        i = (i + 1) & mask;
    return i;
}

void ContactTracker::Grow() {
    const size_t size = _table.empty() ? 256 : _table.size() * 2;
    _table.assign(size, EMPTY);
    // Set before the loop, since Slot depends on it; a new shift moves every home, so all pairs
    // are placed afresh.
    _shift = 64 - std::countr_zero(size);
    for (size_t p = 0; p < _pairs.size(); ++p)
        _table[Slot(_pairs[p].key)] = uint32_t(p);
}

void ContactTracker::Begin(std::span<const BodyInfo> bodies, std::vector<ContactEvent>& events) {
    _bodies = bodies;
    _events = &events;
    events.clear();
    ++_stamp;
}

ContactTracker::Pair ContactTracker::Current(uint64_t key) const {
    const BodyInfo& a = _bodies[key >> 32];
    const BodyInfo& b = _bodies[uint32_t(key)];
    return {key, a.userData, b.userData, a.generation, b.generation, _stamp, a.trigger || b.trigger};
}

void ContactTracker::Emit(ContactEvent::Kind kind, const Pair& p) {
    ContactEvent& e = _events->emplace_back();
    e.kind = kind;
    e.a = {uint32_t(p.key >> 32), p.generationA};
    e.b = {uint32_t(p.key), p.generationB};
    e.userA = p.userA;
    e.userB = p.userB;
    e.trigger = p.trigger;
}

void ContactTracker::Add(uint32_t indexA, uint32_t indexB) {
    const uint64_t key =
        indexA < indexB ? (uint64_t(indexA) << 32) | indexB : (uint64_t(indexB) << 32) | indexA;
    // Growing comes before the lookup because it would invalidate the slot. A table of 256 grows
    // when 128 pairs are already held.
    if ((_pairs.size() + 1) * 2 > _table.size()) Grow();
    const size_t slot = Slot(key);
    if (_table[slot] == EMPTY) {
        _table[slot] = uint32_t(_pairs.size());
        _pairs.push_back(Current(key));
        Emit(ContactEvent::Kind::Enter, _pairs.back());
        return;
    }
    Pair& p = _pairs[_table[slot]];
    if (p.stamp == _stamp) return;
    const BodyInfo& a = _bodies[indexA < indexB ? indexA : indexB];
    const BodyInfo& b = _bodies[indexA < indexB ? indexB : indexA];
    if (a.generation == p.generationA && b.generation == p.generationB &&
        (a.trigger || b.trigger) == p.trigger) {
        p.stamp = _stamp;
        Emit(ContactEvent::Kind::Stay, p);
        return;
    }
    // Same slots, different bodies, or one turned trigger or back: the old pair ended and a new one began.
    Emit(ContactEvent::Kind::Exit, p);
    p = Current(key);
    Emit(ContactEvent::Kind::Enter, p);
}

void ContactTracker::Remove(size_t index) {
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    const size_t mask = _table.size() - 1;
    size_t hole = Slot(_pairs[index].key);
    for (size_t i = (hole + 1) & mask; _table[i] != EMPTY; i = (i + 1) & mask) {
        const size_t home = Home(_pairs[_table[i]].key);
        // An entry may fill the hole only if its home is not past it. With the hole at 5 and an
        // entry at 7, home 4 moves (3 >= 2) but home 6 stays (1 < 2).
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            _table[hole] = _table[i];
            hole = i;
        }
    }
    _table[hole] = EMPTY;
    const size_t last = _pairs.size() - 1;
    if (index != last) {
        _table[Slot(_pairs[last].key)] = uint32_t(index);
        _pairs[index] = _pairs[last];
    }
    _pairs.pop_back();
}

void ContactTracker::End() {
    for (size_t i = 0; i < _pairs.size();) {
        if (_pairs[i].stamp == _stamp) {
            ++i;
            continue;
        }
        // Uses the stored ids and user data, so a body destroyed since is still named correctly.
        Emit(ContactEvent::Kind::Exit, _pairs[i]);
        Remove(i); // the last pair moves into i and is looked at next
    }
    _events = nullptr;
}

void ContactTracker::Clear() {
    _pairs.clear();
    std::fill(_table.begin(), _table.end(), EMPTY);
}

} // namespace kw
