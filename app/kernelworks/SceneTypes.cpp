/*
 * Holds no state and only forwards to the register function of each type; the runner calls it
 * before it loads the build list and the first scene.
 */
#include "app/kernelworks/SceneTypes.h"

#include "app/kernelworks/SandboxScene.h"
#include "platform/standins/AdNetworkControls.h"
#include "platform/standins/InGameAdBoard.h"
#include "sdk/adtest/TavlinAdTestScript.h"
#include "sdk/core/CPButton.h"
#include "sdk/core/TavlinSplash.h"

namespace kw {

void RegisterSceneTypes() {
    RegisterSandboxTypes();
    Quillfen::RegisterAdTestTypes();
    RegisterAdNetworkControlsType();
    RegisterInGameAdBoardType();
    Quillfen::RegisterSplashTypes();
    Quillfen::RegisterCPButtonType();
}

} // namespace kw
