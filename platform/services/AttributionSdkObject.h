#pragma once
// The attribution SDK's scene component: the first one made starts the SDK and is its single instance.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kw {

class AttributionSdkObject : public Component {
  public:
    static inline Ref<AttributionSdkObject> instance;
    const char* TypeName() const override { return "AttributionSdkObject"; }
    void Awake() override;
};

} // namespace kw
