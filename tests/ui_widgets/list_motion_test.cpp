// The list's motion at the end of its content, the mirror image of what the
// list tests show at its start: a 100-pixel list over 300 pixels of items,
// resting at its end at offset -200.
#include "ui/list_motion.h"

#include <gtest/gtest.h>

namespace teldora {
namespace {

constexpr ScrollEnds kEnds{100, 0, 0, 300, true, true};

ListMotion at(double offset, double velocity = 0.0) {
  ListMotion motion;
  motion.set_offset(offset);
  motion.set_velocity(velocity);
  return motion;
}

TEST(ListMotionTest, RubberBandPastTheEnd) {
  const struct {
    double offset;
    int32_t dy;
    double after;
  } cases[] = {
      {-100, -10, -110},  // within the content: full movement
      {-240, -10, -242},  // 40 % of the height past the end: 0.2 of it
      {-250, -10, -250},  // half the height: no further
      {-250, 10, -240},   // back towards the content: full movement
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " dy " << c.dy);
    ListMotion motion = at(c.offset);
    motion.drag(c.dy, kEnds);
    EXPECT_DOUBLE_EQ(motion.offset(), c.after);
  }
}

TEST(ListMotionTest, ReleasePastTheEndLeavesItToTheSpring) {
  ListMotion inside = at(-100);
  inside.release(-5000, kEnds);
  EXPECT_EQ(inside.velocity(), -ListMotion::kMaxFling);
  ListMotion past = at(-210);
  past.release(-500, kEnds);
  EXPECT_EQ(past.velocity(), 0.0);
}

TEST(ListMotionTest, PastTheEndBrakesThenSpringsBack) {
  // Friction 500 × 2 + 9, then the brake (20 + 1) × 50, each for 10 ms.
  ListMotion flung = at(-220, -500);
  flung.slow_down(0.01, false, kEnds);
  EXPECT_DOUBLE_EQ(flung.velocity(), -500 + 10.09 + 10.5);
  // Within the content only friction, 20 × 2 + 9; held by the pen five
  // times that, which would cross 0 and stops there.
  ListMotion loose = at(-100, -20);
  loose.slow_down(0.1, false, kEnds);
  EXPECT_DOUBLE_EQ(loose.velocity(), -20 + 4.9);
  ListMotion held = at(-100, -20);
  held.slow_down(0.1, true, kEnds);
  EXPECT_EQ(held.velocity(), 0.0);

  ListMotion resting = at(-220);
  resting.spring_back(0.01, kEnds);
  EXPECT_DOUBLE_EQ(resting.offset(), -216);
  resting.set_offset(-201);
  resting.spring_back(0.01, kEnds);
  EXPECT_EQ(resting.offset(), -200);  // stops at the end
  ListMotion inside = at(-100);
  inside.spring_back(0.01, kEnds);
  EXPECT_EQ(inside.offset(), -100);
}

TEST(ListMotionTest, PinnedEndsStopTheMotion) {
  ListMotion past_end = at(-250, -300);
  past_end.pin_ends(kEnds);
  EXPECT_EQ(past_end.offset(), -200);
  EXPECT_EQ(past_end.velocity(), 0.0);
  // Content shorter than the list: the start wins.
  ListMotion shorter = at(-10, 50);
  shorter.pin_ends(ScrollEnds{100, 5, 0, 40, true, true});
  EXPECT_EQ(shorter.offset(), 5);
  EXPECT_EQ(shorter.velocity(), 0.0);
}

}  // namespace
}  // namespace teldora
