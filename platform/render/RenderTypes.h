#pragma once
// Registers the render components and their document fields.
namespace kw {
void RegisterRenderTypes();
}
