#pragma once
// Registers the video player and its document fields.
namespace kw {
void RegisterVideoTypes();
}
