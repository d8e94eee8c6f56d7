#pragma once
// Registers the animator and its document fields.
namespace kw {
void RegisterAnimTypes();
}
