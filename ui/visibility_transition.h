#pragma once
// A show/hide animation: an element's own (from its "visibility_animation")
// or, through clone, a change of screens. It holds the pictures it animates
// (taken over from the caller at start, without copying pixels) and draws
// the current frame in place of the element while it runs.
//
// progress runs from 0 (hidden) to 1 (shown) at speed × 5 per second, so a
// speed of 1 takes 0.2 s and 0.5 takes 0.4 s; hiding runs it backwards.

#include <cstdint>
#include <memory>
#include <string_view>

#include "gfx/point.h"
#include "gfx/render_surface.h"
#include "gfx/span_op.h"

namespace teldora {

class VisibilityTransition {
 public:
  // Which way progress runs: Show from 0 to 1, Hide from 1 to 0; Idle when
  // the transition is not running.
  enum class Direction { Idle, Show, Hide };

  virtual ~VisibilityTransition();
  VisibilityTransition(const VisibilityTransition&) = delete;
  VisibilityTransition& operator=(const VisibilityTransition&) = delete;

  // A new idle transition of the same kind (and side), with the default
  // speed and blit operation.
  virtual std::unique_ptr<VisibilityTransition> clone() const = 0;

  // Frees both pictures, then takes over the contents of from and to
  // (either may be null; a given surface is left empty). Show runs
  // progress from 0, Hide from 1; Idle stops the transition.
  virtual void start(RenderSurface* from, Direction direction, RenderSurface* to);

  // Draws the current frame with the element's top-left corner at offset.
  virtual void draw(RenderSurface& target, Point offset) = 0;

  // Advances by seconds; at the end the transition goes idle and frees its
  // pictures.
  void update(double seconds);
  bool running() const { return m_direction != Direction::Idle; }
  // Plays back from the current progress towards the other end.
  void reverse();
  // How to_surface is put on the target (default: the colour-keyed copy).
  void set_blit_op(std::unique_ptr<SpanOp> op);

  Direction direction() const { return m_direction; }
  double progress() const { return m_progress; }
  double speed() const { return m_speed; }
  const RenderSurface& from_surface() const { return m_from; }
  const RenderSurface& to_surface() const { return m_to; }
  const SpanOp& blit_op() const { return *m_blit_op; }

 protected:
  explicit VisibilityTransition(double speed);

  Direction m_direction = Direction::Idle;
  double m_progress = 0.0;
  double m_speed = 1.0;
  RenderSurface m_from;
  RenderSurface m_to;
  std::unique_ptr<SpanOp> m_blit_op;
};

// The transition a "visibility_animation" word names ("scale", "pop",
// "right", "bottom", "left", "top", "flip"), or null.
std::unique_ptr<VisibilityTransition> make_transition(std::u16string_view text);

}  // namespace teldora
