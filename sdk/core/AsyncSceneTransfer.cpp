/*
 * Validates the configured scene index at start, falls back to the next scene in the build if it
 * is invalid, and loads the result in the background until Transfer releases it.
 */
#include "sdk/core/AsyncSceneTransfer.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

#include <string>

namespace Quillfen {

namespace {
constexpr const char* TAG = "AsyncSceneTransfer";
}

void AsyncSceneTransfer::Start() {
    const int count = kw::SceneManager::SceneCountInBuildSettings();
    if (_targetSceneIndex >= 0 && _targetSceneIndex < count) {
        LoadSceneAsync();
        return;
    }
    kw::Log::Exception(TAG, INVALID_SCENE, Path());
    // A wrong index would leave the player on the splash for good: go on to the scene after this one.
    const int next = kw::SceneManager::GetActiveScene()->BuildIndex() + 1;
    // There is no fallback after the last scene: with 3 scenes and the active one at 2, next is 3
    // and nothing loads. A negative active index is stopped here too.
    if (next <= 0 || next >= count) return;
    kw::Log::Warning(TAG,
                     "[TAVLIN] Scene index " + std::to_string(_targetSceneIndex) +
                         " is not in the build; loading scene " + std::to_string(next) +
                         ", the next one, instead",
                     Path());
    _targetSceneIndex = next;
    LoadSceneAsync();
}

void AsyncSceneTransfer::LoadSceneAsync() {
    _asyncOp = kw::SceneManager::LoadSceneAsync(_targetSceneIndex);
    if (_asyncOp) {
        // Set as soon as the load is created, so the scene waits for Transfer.
        _asyncOp->allowSceneActivation = false;
        return;
    }
    // _asyncOp is null at this point, so a later Transfer does nothing.
    kw::Log::Warning(TAG, "Failed to find scene index " + std::to_string(_targetSceneIndex), Path());
}

void AsyncSceneTransfer::Transfer() {
    if (_asyncOp) _asyncOp->allowSceneActivation = true;
}

} // namespace Quillfen
