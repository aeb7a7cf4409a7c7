// SPDX-License-Identifier: MIT
// The end-to-end table holds together: every test of e2e_test is a row that says what it needs,
// every need a build lacks in tests/lacks is one that a row has, and the table in docs/testing.md
// is the one that the rows and tests/lacks make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "expected.h"
#include "process.h"
#include "rows.h"

namespace {

// What a run of e2e_test with `arguments` prints.
std::string outputOfE2eTest(const std::string& arguments) {
    // A run that fails or times out is recorded, not fatal: GoogleTest's ASSERT macros need a
    // function returning void. The callers then go on with whatever was printed, perhaps nothing.
    xcheck::Process run({HELLO_GLUT_E2E_TEST, arguments}, xcheck::environmentWith("", ""));
    EXPECT_EQ(run.waitForExit(std::chrono::seconds(60)), 0) << run.standardError();
    return run.standardOutput();
}

// GoogleTest lists a suite at the left margin and its tests below it, indented by two spaces, so
// the last suite seen is put before each test.
std::vector<std::string> testsOfE2eTest() {
    std::vector<std::string> tests;
    std::istringstream lines(outputOfE2eTest("--gtest_list_tests"));
    std::string suite;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') {
            // The suite's line ends in the dot that joins it to a test's name.
            suite = line;
        } else if (line.rfind("  ", 0) == 0) {
            // Cuts off the note on the parameter that GoogleTest adds after a space: "  Opens/0  #
            // GetParam() = 4" has its next space at 9, so 7 characters are kept, "Opens/0".
            // Without a space, npos - 2 is still far past the end, and substr stops at the end of
            // the line.
            tests.push_back(suite + line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return tests;
}

// The rows, in their order, as e2e_test lists them.
std::vector<xcheck::Row> rows() {
    std::vector<xcheck::Row> found;
    std::istringstream lines(outputOfE2eTest("--rows"));
    for (std::string line; std::getline(lines, line);) {
        found.push_back(xcheck::parseRow(line));
    }
    return found;
}

// Checked one way only: a row without a test in the list passes.
TEST(Rows, EveryTestOfE2eTestIsARowThatSaysWhatItNeeds) {
    std::set<std::string> declared;
    for (const auto& row : rows()) {
        declared.insert(row.name);
    }
    const auto built = testsOfE2eTest();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(built.empty());
    for (const auto& test : built) {
        EXPECT_EQ(declared.count(test), 1u)
            << test << " is a test of e2e_test that does not begin with ROW(needs, proves)";
    }
}

// A misspelt or outdated need in tests/lacks would match no row in reasons() below, and so drop
// out of the table unnoticed.
TEST(Rows, EveryNeedABuildLacksIsOneARowHas) {
    std::set<std::string> needed;
    for (const auto& row : rows()) {
        needed.insert(row.needs.begin(), row.needs.end());
    }
    for (const auto& lack : xcheck::lacks()) {
        EXPECT_EQ(needed.count(lack.need), 1u)
            << lack.build << " lacks " << lack.need << " (tests/lacks), which no row needs";
    }
}

// What a row proves, with the figures that the tests expect in place of their names.
std::string withFigures(std::string text) {
    std::ostringstream speed, arrow;
    speed << std::fixed << std::setprecision(1) << expected::kPixelsPerSecond << " px/s";
    arrow << std::lround(expected::kArrowWidthPx) << "×" << std::lround(expected::kArrowLengthPx)
          << " px";
    const std::map<std::string, std::string> figures = {
        {"{title}", expected::kTitle},
        {"{size}",
         std::to_string(expected::kWindowWidth) + "×" + std::to_string(expected::kWindowHeight)},
        {"{place}", "(" + std::to_string(expected::kWindowX) + ", " +
                        std::to_string(expected::kWindowY) + ")"},
        {"{arrow}", arrow.str()},
        {"{speed}", speed.str()},
    };
    // A name in braces that is not in the map stays in the text as it is.
    for (const auto& [name, figure] : figures) {
        // Replaces every occurrence. The search resumes where the figure was put in, so a figure
        // must not contain its own name, or this would not end.
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), figure);
        }
    }
    return text;
}

// The builds of scripts/builds that are Debian architectures, in its order.
std::vector<std::string> architectures() {
    xcheck::Process read({HELLO_GLUT_SOURCE "/scripts/read-builds", "kind=debian", "name"},
                         xcheck::environmentWith("", ""));
    EXPECT_EQ(read.waitForExit(std::chrono::seconds(60)), 0) << read.standardError();
    std::vector<std::string> found;
    std::istringstream names(read.standardOutput());
    for (std::string name; std::getline(names, name);) {
        found.push_back(name);
    }
    return found;
}

// The table of docs/testing.md: for each thing proved, a cell for each group of builds, "yes"
// or why it is left out there.
std::vector<std::string> tableTheyMake() {
    // A vector, not a map, so that the table's lines keep the order in which the rows first prove
    // each thing.
    std::vector<std::pair<std::string, std::set<std::string>>> groups; // in the rows' order
    for (const auto& row : rows()) {
        // Rows are grouped by the text with its figures filled in, and those with the same text
        // share one line of the table.
        const auto proves = withFigures(row.proves);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == proves; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), {proves, {}});
        }
        // The group needs all that its rows need together, so a build lacking one row's need has
        // the reason shown for the whole line.
        group->second.insert(row.needs.begin(), row.needs.end());
    }
    const auto lacks = xcheck::lacks();
    // Gives each reason once, even if a build lacks several needs for it. An empty result means
    // that the build lacks nothing the group needs.
    const auto reasons = [&](const std::string& build, const std::set<std::string>& needs) {
        std::vector<std::string> why;
        for (const auto& lack : lacks) {
            if (lack.build == build && needs.count(lack.need) == 1 &&
                std::find(why.begin(), why.end(), lack.why) == why.end()) {
                why.push_back(lack.why);
            }
        }
        return why;
    };
    const auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const auto& part : parts) {
            text += (text.empty() ? "" : "; ") + part;
        }
        return text;
    };
    std::vector<std::string> table = {
        "| row | x86-64 | the other Debian architectures | Windows (Wine) |",
        "| --- | --- | --- | --- |"};
    for (const auto& [proves, needs] : groups) {
        std::vector<std::string> notOn;
        for (const auto& arch : architectures()) {
            if (const auto why = reasons(arch, needs); !why.empty()) {
                // Reasons and architectures are both joined by "; ", as in "yes, but not on A: r1;
                // r2; not on B: r3".
                notOn.push_back("not on " + arch + ": " + joined(why));
            }
        }
        const auto windows = reasons("windows", needs);
        // The x86-64 cell is a fixed "yes", for which tests/lacks is not consulted.
        table.push_back("| " + proves + " | yes | " +
                        (notOn.empty() ? "yes" : "yes, but " + joined(notOn)) + " | " +
                        (windows.empty() ? "yes" : "no: " + joined(windows)) + " |");
    }
    return table;
}

TEST(Rows, TheTestingPageHasTheTableTheyMake) {
    std::ifstream page(HELLO_GLUT_SOURCE "/docs/testing.md");
    std::vector<std::string> onPage;
    for (std::string line; std::getline(page, line);) {
        // Collecting starts at the table's own header and goes on while lines begin with "|", so
        // other tables on the page are left out.
        if (line.rfind("| row | x86-64 |", 0) == 0 ||
            (!onPage.empty() && line.rfind('|', 0) == 0)) {
            onPage.push_back(line);
        } else if (!onPage.empty()) {
            break;
        }
    }
    const auto made = tableTheyMake();
    // Lines must match exactly, spacing and order included. A page without the table fails too,
    // since the made one has at least its two heading lines.
    if (onPage != made) {
        std::string table;
        for (const auto& line : made) {
            table += line + "\n";
        }
        ADD_FAILURE() << "docs/testing.md's end-to-end table is not what the rows and "
                      << "tests/lacks make; it should read:\n\n"
                      << table;
    }
}

} // namespace
