#pragma once
// A snake: its head (BodyParts[0]) runs ahead along its forward axis, and each follower eases toward the
// part ahead of it, faster the further behind it is. Developer keys: W runs at double speed, Q adds a
// part, the "Horizontal" axis steers.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <string>
#include <vector>

namespace game {

class SnakeMovement : public kw::Component {
  public:
    // A follower never closes more than this share of its gap in one frame.
    static constexpr float MAX_FOLLOW_STEP = 0.5f;

    std::vector<kw::Ref<kw::Transform>> BodyParts;
    float mindistance = 0.25f;
    int beginsize = 0;
    float speed = 1;
    float rotationspeed = 50;
    std::string bodyprefab; // template path of one body part
    float dis = 0;
    kw::Ref<kw::Transform> curBodyPart;
    kw::Ref<kw::Transform> PrevBodyPart;

    const char* TypeName() const override { return "SnakeMovement"; }

    void Start() override;
    void LateUpdate() override;

    void Move();
    // Appends one part at the last part's place, as a child of the snake.
    void AddBodyPart();

  private:
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
