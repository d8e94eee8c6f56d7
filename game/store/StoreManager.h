#pragma once
// The store view's controller: customers buying the collected popcorn. For now it only takes the pieces
// the goals hand it and does nothing with them; the store view fills this in.
#include "platform/engine/Component.h"

namespace game {

class StoreManager : public kw::Component {
  public:
    const char* TypeName() const override { return "StoreManager"; }
    virtual ~StoreManager() = default;

    // One sold piece of state _num, handed over by a goal.
    virtual void AddCount(int _num);
};

} // namespace game
