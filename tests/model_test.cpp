// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "elapsed.h"
#include "expected.h"
#include "ship.h"

namespace {

void expectVector(Vector3 v, float x, float y, float z) {
    EXPECT_EQ(v.x(), x);
    EXPECT_EQ(v.y(), y);
    EXPECT_EQ(v.z(), z);
}

const auto kSpeed = static_cast<float>(expected::kSpeed);

TEST(Vector3, ScalingGivesANewVectorAndLeavesTheOriginal) {
    struct Case {
        Vector3 v;
        float s;
        Vector3 expected;
    } const cases[] = {
        {{1, -2, 3}, 0, {0, 0, 0}},
        {{1, -2, 3}, 1, {1, -2, 3}},
        {{1.5f, -2, 3e6f}, -2.5f, {-3.75f, 5, -7.5e6f}},
        {{0, 10, 0}, 0.001f, {0, 0.0100000007f, 0}}, // the product rounded to float, not 0.01f
    };
    for (auto c : cases) {
        Vector3 before(c.v); // a copy
        expectVector(c.v * c.s, c.expected.x(), c.expected.y(), c.expected.z());
        expectVector(c.v, before.x(), before.y(), before.z());
    }
}

TEST(Vector3, AddingInPlaceReturnsTheLeftOperandForChaining) {
    Vector3 v(1, 2, 3);
    const Vector3 step(0.5f, -4, 0);
    const Vector3 zero(0, 0, 0);
    EXPECT_EQ(&(v += zero), &v);
    expectVector(v, 1, 2, 3);
    (v += step) += step;
    expectVector(v, 2, -6, 3);
    expectVector(step, 0.5f, -4, 0);
    // Each accessor reaches its own component alone.
    v.y() = 9;
    expectVector(v, 2, 9, 3);
}

// What the ship should be after one update from the start: velocity times the step in seconds,
// the step rounded to float and the product too.
float heightAfter(int elapsedMs) { return kSpeed * static_cast<float>(elapsedMs / 1000.0); }

TEST(Ship, StartsAtTheCentreAndOneUpdateMovesItByVelocityTimesTheElapsedTime) {
    for (const int elapsedMs : {0, 1000, -1000, 100, -500, 3100, 1}) {
        Ship ship;
        ship.update(elapsedMs);
        SCOPED_TRACE(testing::Message() << elapsedMs << " ms");
        expectVector(ship.position, 0, heightAfter(elapsedMs), 0);
        expectVector(ship.velocity, 0, kSpeed, 0);
        EXPECT_EQ(ship.heading, 0);
        if (elapsedMs % 1000 == 0) { // whole seconds: exactly its speed times them
            EXPECT_EQ(ship.position.y(), kSpeed * static_cast<float>(elapsedMs) / 1000);
        }
    }
}

TEST(Ship, SmallStepsRoundInSinglePrecisionAndDoNotAddUpExactly) {
    Ship ship;
    float sum = 0; // each step and each sum rounded to float
    for (int i = 0; i < 1000; ++i) {
        ship.update(1);
        sum += heightAfter(1);
    }
    EXPECT_EQ(ship.position.y(), sum);
    EXPECT_NE(ship.position.y(), kSpeed) << "added up exactly, as in more than single precision";
    EXPECT_EQ(ship.position.x(), 0);
}

// Body's update rounds each product to float before it adds it. Fused into one multiply-add, which
// rounds once, a step forward and the same step back would leave the first product's rounding
// error. The velocity is its own, not the ship's speed: at a power of two every product is exact.
TEST(Body, EachProductIsRoundedBeforeItIsAdded) {
    constexpr int kMs = 7;
    const auto seconds = static_cast<float>(kMs / 1000.0);
    Body body;
    body.velocity = {0.1f, -1.0f / 3, 7.7f};
    for (const float v : {body.velocity.x(), body.velocity.y(), body.velocity.z()}) {
        // Stored, it is rounded to float, where x87 would compute it wider (g++ 14 on i386).
        const float product = v * seconds;
        ASSERT_NE(std::fma(v, -seconds, product), 0.0f) << v << " × " << seconds << " is a float";
    }
    body.update(kMs);
    body.update(-kMs);
    SCOPED_TRACE(testing::Message() << kMs << " ms forward and back");
    expectVector(body.position, 0, 0, 0);
}

TEST(FrameClock, StepIsTheTimeBetweenReadingsEvenAcrossTheCounterWrap) {
    struct Case {
        int previous, current, step;
    } const cases[] = {
        {0, 0, 0},
        {0, 1234, 1234},
        {5000, 5000, 0}, // same millisecond: no motion
        {5000, 4990, -10},
        {INT_MAX, INT_MIN, 1},
        {INT_MAX - 9, INT_MIN + 10, 20},
        {INT_MIN, INT_MAX, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elapsedMilliseconds(c.previous, c.current), c.step)
            << c.previous << " -> " << c.current;
    }
}

} // namespace
