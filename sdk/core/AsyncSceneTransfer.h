#pragma once
// Loads the scene that follows the splash in the background, with its activation held until Transfer.
#include "platform/engine/Component.h"

#include <memory>

namespace kw {
class AsyncOperation;
}

namespace Quillfen {

class AsyncSceneTransfer : public kw::Component {
  public:
    const char* TypeName() const override { return "AsyncSceneTransfer"; }

    int _targetSceneIndex = 0;                    // build index of the scene to load
    std::shared_ptr<kw::AsyncOperation> _asyncOp; // the background load; unset before it starts

    // Lets the loaded scene take over (at once, or when its loading ends), if a load was started.
    void Transfer();
    // Starts the background load of _targetSceneIndex with its activation held.
    void LoadSceneAsync();

    void Start() override;

    static constexpr const char* INVALID_SCENE = "Invalid scene is selected!";
};

} // namespace Quillfen
