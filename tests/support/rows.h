// SPDX-License-Identifier: MIT
#pragma once
// The end-to-end rows and what each needs of a build (tests/rows), and what each build cannot
// give them, and why (tests/lacks): read here alone, by every test and check that asks.
#include <optional>
#include <string>
#include <vector>

namespace xcheck {

struct Row {
    std::string name; // as GoogleTest names it: Suite.Test, or Prefix/Suite.Test/Case
    std::vector<std::string> needs;
    std::string proves;
};
std::vector<Row> rows();

struct Lack {
    std::string build, need, why;
};
std::vector<Lack> lacks();

// The build whose program the tests look at: HELLO_GLUT_BUILD, as tests/lacks names builds; empty
// for this machine's own, which lacks nothing.
std::string buildUnderTest();

// Why the build under test lacks one of `needs`, if it does.
std::optional<std::string> lacking(const std::vector<std::string>& needs);

// Why the build under test leaves the row out: a need of the row's that it lacks, or that the row
// has not the need that HELLO_GLUT_ROWS_NEEDING asks for. None for a row it can run, or a test
// that is no row.
std::optional<std::string> whyLeftOut(const std::string& row);

} // namespace xcheck
