/*
 * Numbers objects from 1 upward as they are constructed and creates their life tokens.
 */
#include "platform/engine/Object.h"

namespace kw {

namespace {
int g_nextId = 1;
}

Object::Object() : _instanceId(g_nextId++), _life(std::make_shared<const char>(0)) {}
Object::~Object() = default;

} // namespace kw
