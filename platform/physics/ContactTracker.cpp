#include "platform/physics/ContactTracker.h"

#include <algorithm>

namespace kw {

namespace {

ContactEvent MakeEvent(ContactEvent::Kind kind, uint64_t key, uint32_t generationA, uint32_t generationB,
                       uint64_t userA, uint64_t userB, bool trigger) {
    ContactEvent e;
    e.kind = kind;
    e.a = {uint32_t(key >> 32), generationA};
    e.b = {uint32_t(key), generationB};
    e.userA = userA;
    e.userB = userB;
    e.trigger = trigger;
    return e;
}

} // namespace

void ContactTracker::End(std::span<const BodyInfo> bodies, std::vector<ContactEvent>& events) {
    events.clear();
    // Manifold order barely changes between steps, which keeps this sort cheap.
    std::sort(_touching.begin(), _touching.end());
    _touching.erase(std::unique(_touching.begin(), _touching.end()), _touching.end());

    _next.clear();
    auto current = [&](uint64_t key) {
        const BodyInfo& a = bodies[key >> 32];
        const BodyInfo& b = bodies[uint32_t(key)];
        return Pair{key, a.generation, b.generation, a.userData, b.userData, a.trigger || b.trigger};
    };
    auto emit = [&](ContactEvent::Kind kind, const Pair& p) {
        events.push_back(MakeEvent(kind, p.key, p.generationA, p.generationB, p.userA, p.userB, p.trigger));
    };

    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _touching.size()) {
        if (j == _touching.size() || (i < _pairs.size() && _pairs[i].key < _touching[j])) {
            emit(ContactEvent::Kind::Exit, _pairs[i++]);
        } else if (i == _pairs.size() || _touching[j] < _pairs[i].key) {
            _next.push_back(current(_touching[j++]));
            emit(ContactEvent::Kind::Enter, _next.back());
        } else {
            const Pair now = current(_touching[j++]);
            const Pair& before = _pairs[i++];
            // Same slots, different bodies: the old pair ended and a new one began within one step.
            if (now.generationA != before.generationA || now.generationB != before.generationB) {
                emit(ContactEvent::Kind::Exit, before);
                emit(ContactEvent::Kind::Enter, now);
            } else {
                emit(ContactEvent::Kind::Stay, now);
            }
            _next.push_back(now);
        }
    }
    _pairs.swap(_next);
}

void ContactTracker::Clear() {
    _touching.clear();
    _pairs.clear();
    _next.clear();
}

} // namespace kw
