/*
 * Keeps the progress and the pictures that the concrete transitions draw. A caller hands over
 * surfaces in start, then alternates update and draw; the update that reaches the end turns the
 * state idle and empties both surfaces, leaving no picture to draw. make_transition picks the
 * concrete class for a word.
 */
#include "ui/visibility_transition.h"

#include <utility>

#include "gfx/alpha_op.h"
#include "skin/vocabulary.h"
#include "ui/flip_transition.h"
#include "ui/slide_transition.h"
#include "ui/zoom_transition.h"

namespace teldora {

VisibilityTransition::VisibilityTransition(double speed)
    : m_speed(speed), m_blit_op(make_alpha_op(0)) {}

VisibilityTransition::~VisibilityTransition() = default;

void VisibilityTransition::start(RenderSurface* from, Direction direction, RenderSurface* to) {
  // Emptied before the swap, so the caller gets back an empty surface rather than the last run's
  // picture, and a null argument leaves its side empty.
  m_from.recreate({0, 0});
  m_to.recreate({0, 0});
  if (from) std::swap(m_from, *from);
  if (to) std::swap(m_to, *to);
  m_direction = direction;
  m_progress = direction == Direction::Show ? 0.0 : 1.0;
}

void VisibilityTransition::update(double seconds) {
  if (m_direction == Direction::Show) {
    // At speed 0.5 a step of 0.1 s adds 0.25.
    m_progress += m_speed * 5.0 * seconds;
    if (m_progress >= 1.0) {
      m_progress = 1.0;
      m_direction = Direction::Idle;
    }
  } else if (m_direction == Direction::Hide) {
    m_progress -= m_speed * 5.0 * seconds;
    if (m_progress <= 0.0) {
      m_progress = 0.0;
      m_direction = Direction::Idle;
    }
  }
  if (m_direction == Direction::Idle) {
    m_from.recreate({0, 0});
    m_to.recreate({0, 0});
  }
}

// Keeps progress and both pictures: a show reversed at 0.3 with speed 1 needs 0.06 s to reach 0.
// Does nothing when idle.
void VisibilityTransition::reverse() {
  if (m_direction == Direction::Show) {
    m_direction = Direction::Hide;
  } else if (m_direction == Direction::Hide) {
    m_direction = Direction::Show;
  }
}

void VisibilityTransition::set_blit_op(std::unique_ptr<SpanOp> op) {
  // Null keeps the current operation, since blit_op() dereferences the pointer.
  if (op) m_blit_op = std::move(op);
}

std::unique_ptr<VisibilityTransition> make_transition(std::u16string_view text) {
  const auto kind = parse_transition(text);
  if (!kind) return nullptr;
  switch (*kind) {
    case TransitionKind::Scale:
      return std::make_unique<ZoomTransition>(ZoomTransition::Kind::Scale);
    case TransitionKind::Pop:
      return std::make_unique<ZoomTransition>(ZoomTransition::Kind::Pop);
    case TransitionKind::Right:
      return std::make_unique<SlideTransition>(SlideTransition::Side::Right);
    case TransitionKind::Bottom:
      return std::make_unique<SlideTransition>(SlideTransition::Side::Bottom);
    case TransitionKind::Left:
      return std::make_unique<SlideTransition>(SlideTransition::Side::Left);
    case TransitionKind::Top:
      return std::make_unique<SlideTransition>(SlideTransition::Side::Top);
    case TransitionKind::Flip:
      return std::make_unique<FlipTransition>();
  }
  return nullptr;
}

}  // namespace teldora
