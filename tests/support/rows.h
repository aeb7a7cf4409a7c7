// SPDX-License-Identifier: MIT
#pragma once
// What each end-to-end row needs of a build, said in the row itself (ROW in hello_glut.h), and
// what each build cannot give, and why (tests/lacks): a row that needs what the build under test
// lacks skips itself, saying why. `e2e_test --rows` lists the rows with their needs instead of
// running them.
#include <optional>
#include <string>
#include <vector>

namespace xcheck {

struct Row {
    std::string name; // as GoogleTest names it: Suite.Test, or Prefix/Suite.Test/Case
    std::vector<std::string> needs;
    std::string proves;
};

struct Lack {
    std::string build, need, why;
};
std::vector<Lack> lacks();

// The build whose program the tests look at: HELLO_GLUT_BUILD, as tests/lacks names builds; empty
// for this machine's own, which lacks nothing.
std::string buildUnderTest();

// Why the build under test lacks one of `needs`, if it does.
std::optional<std::string> lacking(const std::vector<std::string>& needs);

// Whether this run lists the rows rather than runs them (`e2e_test --rows`).
bool listingRows();
void listRows();

// A row of the test running now declares what it needs (a comma-separated list, or "") and what
// it proves: listed, where rows are listed, and in a run, why the build under test leaves it out,
// if it does: a need it lacks, or the need that HELLO_GLUT_ROWS_NEEDING asks for missing.
std::optional<std::string> declareRow(const std::string& needs, const std::string& proves);

// The rows as `e2e_test --rows` prints them, one a line: name, needs and what it proves, each
// ended by a tab but the last.
Row parseRow(const std::string& line);

} // namespace xcheck
