#pragma once
// Base of everything in a scene: a name, an instance id and a life token that weak handles watch.
#include <memory>
#include <string>

namespace kw {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int GetInstanceID() const { return _instanceId; }

    // Expires when the object is freed at the end of the frame it was destroyed in.
    std::weak_ptr<const void> LifeToken() const { return _life; }
    // True once Destroy was called; the object still answers until the frame ends.
    bool IsDestroying() const { return _destroying; }

protected:
    friend class Scene;
    std::string _name;
    bool _destroying = false;

private:
    int _instanceId;
    std::shared_ptr<const char> _life;
};

} // namespace kw
