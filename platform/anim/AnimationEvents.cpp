/*
 * Keeps one table of callable methods, shared by all animators, and runs those matching a function
 * name on an object's components. Send first collects the matches, then calls them, and its count
 * tells the caller whether anything received the event.
 */
#include "platform/anim/AnimationEvents.h"

#include "platform/engine/GameObject.h"

#include <deque>
#include <vector>

namespace kw {

namespace {
struct Receiver {
    std::string function;
    std::function<bool(const Component&)> isInstance;
    std::function<void(Component&)> call;
};
std::deque<Receiver>& Receivers() { // a deque: receivers stay put while more are registered
    static std::deque<Receiver> r;
    return r;
}
} // namespace

void AnimationEvents::Add(const std::string& function, std::function<bool(const Component&)> isInstance,
                          std::function<void(Component&)> call) {
    Receivers().push_back({function, std::move(isInstance), std::move(call)});
}

bool AnimationEvents::IsRegistered(const std::string& function) {
    for (auto& r : Receivers())
        if (r.function == function) return true;
    return false;
}

int AnimationEvents::Send(GameObject& target, const std::string& function) {
    // Collected first: a receiver may add or remove components while it runs.
    std::vector<std::pair<Ref<Component>, const Receiver*>> calls;
    for (auto& c : target.Components())
        if (c && c->enabled() && !c->IsDestroying())
            for (auto& r : Receivers())
                if (r.function == function && r.isInstance(*c)) {
                    calls.push_back({Ref<Component>(c.get()), &r});
                    // At most one call per component: if its type matches several entries of the
                    // same name, the one registered first is used.
                    break;
                }
    int n = 0;
    for (auto& [ref, r] : calls)
        if (Component* c = ref.Get()) {
            r->call(*c);
            ++n;
        }
    return n;
}

} // namespace kw
