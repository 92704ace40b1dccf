#pragma once
// "flip": a card turning half a turn about its horizontal centre line in
// 0.4 s, the old picture on its front and the new one on its back.
//
// Geometry: coordinates from the centre of the W × H area (W × H is the new
// picture's size) in units of H/2, the viewer at the origin looking along
// +Z, y downwards. A face of w × h pixels has its centre line from
// (−W/H, yc, 2) to ((2w − W)/H, yc, 2), yc = (h − H)/H, and half height
// g = h/H: unturned, it covers its picture placed at the area's top-left.
// Each frame blends the two faces by p, turns the card by πp and projects
// the corners with x = W/2 + H·X/Z, y = H/2 + H·Y/Z. The trapezium is filled
// row by row with the picture's rows sampled with perspective (through 1/Z)
// and its columns in 1/1024 pixel steps; pixels are copied as they are.

#include "ui/visibility_transition.h"

namespace teldora {

class FlipTransition final : public VisibilityTransition {
 public:
  FlipTransition();

  std::unique_ptr<VisibilityTransition> clone() const override;
  void start(RenderSurface* from, Direction direction, RenderSurface* to) override;
  void draw(RenderSurface& target, Point offset) override;

  // One edge of the projected card: a horizontal segment at screen row y
  // (relative to the area), from x_left to x_right, at depth z.
  struct Edge {
    double y = 0;
    double x_left = 0;
    double x_right = 0;
    double z = 0;
  };
  // The card's edge that starts at the top (first) and the one that starts
  // at the bottom, at progress p.
  void edges_at(double p, Edge& first, Edge& second) const;

 private:
  struct Face {
    double left = 0;    // X of the centre line's left end
    double right = 0;   // X of its right end
    double yc = 0;      // Y of the centre line
    double half = 0;    // half height g
  };
  static Face face_for(Point picture, Point area);

  // Fills the trapezium between upper and lower from the picture, v_upper
  // and v_lower being the picture's vertical coordinate (0 top, 1 bottom)
  // on each edge.
  void fill(RenderSurface& target, Point offset, const RenderSurface& picture,
            const Edge& upper, double v_upper, const Edge& lower, double v_lower) const;

  Point m_area;
  Face m_front;
  Face m_back;
};

}  // namespace teldora
