// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>

#include "elapsed.h"
#include "ship.h"

namespace {

void expectVector(Vector3 v, float x, float y, float z) {
    EXPECT_EQ(v.x(), x);
    EXPECT_EQ(v.y(), y);
    EXPECT_EQ(v.z(), z);
}

TEST(Vector3, KeepsItsComponentsInOrderAndCopiesThem) {
    Vector3 v(1.5f, -2, 3e6f);
    expectVector(v, 1.5f, -2, 3e6f);
    const Vector3 copy(v);
    v.x() = 9;
    expectVector(copy, 1.5f, -2, 3e6f);
}

using Accessor = float& (Vector3::*)();

TEST(Vector3, AssigningThroughAnAccessorChangesOnlyThatComponent) {
    const Accessor accessors[] = {&Vector3::x, &Vector3::y, &Vector3::z};
    for (int chosen = 0; chosen < 3; ++chosen) {
        Vector3 v(1, 2, 3);
        (v.*accessors[chosen])() = -7;
        for (int other = 0; other < 3; ++other) {
            EXPECT_EQ((v.*accessors[other])(), other == chosen ? -7.0f : float(other + 1))
                << "assigned component " << chosen;
        }
    }
}

TEST(Vector3, ScalingGivesANewVectorAndLeavesTheOriginal) {
    struct Case {
        Vector3 v;
        float s;
        Vector3 expected;
    } const cases[] = {
        {{1, -2, 3}, 0, {0, 0, 0}},
        {{1, -2, 3}, 1, {1, -2, 3}},
        {{1, -2, 3}, -2.5f, {-2.5f, 5, -7.5f}},
        {{0, 10, 0}, 0.001f, {0, 0.0100000007f, 0}}, // the product rounded to float, not 0.01f
    };
    for (auto c : cases) {
        Vector3 before = c.v;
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
}

TEST(Ship, StartsAtTheCentreHeadingUpAtTenUnitsPerSecond) {
    const Ship ship;
    expectVector(ship.position, 0, 0, 0);
    expectVector(ship.velocity, 0, 10, 0);
    EXPECT_EQ(ship.heading, 0);
}

TEST(Ship, OneUpdateMovesItByVelocityTimesTheElapsedTime) {
    struct Case {
        int elapsedMs;
        float y;
    } const cases[] = {{1000, 10}, {100, 1}, {0, 0}, {-500, -5}, {3100, 31}, {1, 0.0100000007f}};
    for (const auto& c : cases) {
        Ship ship;
        ship.update(c.elapsedMs);
        SCOPED_TRACE(testing::Message() << c.elapsedMs << " ms");
        expectVector(ship.position, 0, c.y, 0);
        expectVector(ship.velocity, 0, 10, 0);
        EXPECT_EQ(ship.heading, 0);
    }
}

TEST(Ship, SmallStepsRoundInSinglePrecisionAndDoNotAddUpExactly) {
    Ship ship;
    for (int i = 0; i < 1000; ++i) {
        ship.update(1);
    }
    EXPECT_NEAR(ship.position.y(), 10.000134, 5e-7);
    EXPECT_EQ(ship.position.x(), 0);

    Ship there;
    there.update(600);
    there.update(-600);
    expectVector(there.position, 0, 0, 0);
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
