#pragma once
// The parts of a sprite, in its pixels from each edge, that a sliced image keeps at their size while the
// middle stretches (rounded corners of buttons and panels).
namespace kw {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

} // namespace kw
