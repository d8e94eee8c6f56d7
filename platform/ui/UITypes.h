#pragma once
// Registers the UI components and their document fields.
namespace kw {
void RegisterUITypes();
}
