/*
 * Turns a resource path into a checked clip and shares it through a cache that holds one entry per
 * path. Load looks in the cache first; otherwise it opens the file, takes its measures, proves
 * that a picture decodes, reads the sound, and only then stores the clip. A failed load leaves no
 * entry, so the next call tries again.
 */
#include "platform/video/VideoClip.h"

#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"
#include "platform/render/Image.h"
#include "platform/video/VideoDecoder.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace kw {

namespace {
// Guards the cache map; take it around every use of Cache().
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const VideoClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<const VideoClip>> c;
    return c;
}
} // namespace

std::string VideoClip::FileFor(const std::string& resourcePath) {
    return (std::filesystem::path(Application::assetsPath()) / "Resources" / (resourcePath + ".mp4"))
        .string();
}

// Drops only the cache's own references: a player that still holds a clip keeps it alive.
void VideoClip::ClearCache() {
    std::lock_guard lock(g_mutex);
    Cache().clear();
}

std::shared_ptr<const VideoClip> VideoClip::Load(const std::string& resourcePath, std::string& error) {
    // Clips no player holds go when the engine unloads unused assets.
    static const bool joined = [] {
        Resources::AddUnusedAssetsUnloader([] {
            std::lock_guard lock(g_mutex);
            return DropUnusedEntries(Cache());
        });
        return true;
    }();
    (void)joined;
    {
        // The lock is let go before decoding starts, so a slow load does not hold up lookups of
        // other clips.
        std::lock_guard lock(g_mutex);
        if (auto it = Cache().find(resourcePath); it != Cache().end()) return it->second;
    }
    if (!Resources::IsResourcePath(resourcePath)) {
        error = "\"" + resourcePath + "\" is not a resource path";
        return nullptr;
    }
    auto clip = std::shared_ptr<VideoClip>(new VideoClip());
    clip->_resourcePath = resourcePath;
    clip->_file = FileFor(resourcePath);
    auto decoder = VideoDecoder::Open(clip->_file, error);
    if (!decoder) return nullptr;
    clip->_width = decoder->Width();
    clip->_height = decoder->Height();
    clip->_frameRate = decoder->FrameRate();
    clip->_frameCount = decoder->CountFrames(error);
    if (clip->_frameCount < 0) return nullptr;
    if (clip->_frameCount == 0) {
        error = clip->_file + ": has no picture frames";
        return nullptr;
    }
    Image first;
    // CountFrames has already gone back to the start, so this decodes the first picture. The count
    // is above zero here, so an end without an error means that the packets gave no picture.
    if (!decoder->NextFrame(first, error)) {
        if (error.empty()) error = clip->_file + ": damaged: its first frame cannot be decoded";
        return nullptr;
    }
    // The sound is read from the current file position, so the rewind has to come first.
    if (!decoder->Rewind(error) || !decoder->DecodeAudio(clip->_audio, error)) return nullptr;
    std::lock_guard lock(g_mutex);
    Cache()[resourcePath] = clip;
    return clip;
}

} // namespace kw
