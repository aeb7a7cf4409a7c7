// SPDX-License-Identifier: MIT
#include "rows.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace xcheck {

namespace {

// The lines of a table that are not comments, each as its first `columns - 1` words and the rest.
std::vector<std::vector<std::string>> tableOf(const std::string& file, int columns) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file);
    }
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        // Only a "#" in the very first column makes a comment.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream words(line);
        // The fields start out empty and are always `columns` in number, so a short line yields
        // empty strings and the callers may index each column.
        std::vector<std::string> fields(static_cast<size_t>(columns));
        for (int i = 0; i + 1 < columns; ++i) {
            words >> fields[static_cast<size_t>(i)];
        }
        // The last column keeps its inner blanks: with three columns, "a b c d" becomes "a", "b"
        // and "c d".
        std::getline(words >> std::ws, fields.back());
        lines.push_back(fields);
    }
    return lines;
}

// An empty list gives no items, and a separator at the very end adds none; "a,,b" does keep an
// empty one in the middle.
std::vector<std::string> split(const std::string& list, char separator) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, separator);) {
        items.push_back(item);
    }
    return items;
}

} // namespace

std::vector<Row> rows() {
    // The macro has to be a string literal, since it is joined to the file name at compile time.
    const auto lines = tableOf(HELLO_GLUT_TESTS_SOURCE "/rows", 3);
    const auto row = [](const std::vector<std::string>& line) {
        // The columns are parted by blanks, so a row without needs must still hold a word there:
        // "-".
        return Row{line[0], line[1] == "-" ? std::vector<std::string>{} : split(line[1], ','),
                   line[2]};
    };
    std::vector<Row> found;
    std::transform(lines.begin(), lines.end(), std::back_inserter(found), row);
    return found;
}

std::vector<Lack> lacks() {
    const auto lines = tableOf(HELLO_GLUT_TESTS_SOURCE "/lacks", 3);
    const auto lack = [](const std::vector<std::string>& line) {
        return Lack{line[0], line[1], line[2]};
    };
    std::vector<Lack> found;
    std::transform(lines.begin(), lines.end(), std::back_inserter(found), lack);
    return found;
}

std::string buildUnderTest() {
    // Unset and set to nothing come out the same.
    const char* build = std::getenv("HELLO_GLUT_BUILD");
    return build != nullptr ? build : "";
}

std::optional<std::string> lacking(const std::vector<std::string>& needs) {
    const auto build = buildUnderTest();
    const auto all = lacks();
    // Both the build and one of the needs have to match. Where several lines do, the first in the
    // table gives the reason, whatever the order of `needs`.
    const auto lack = std::find_if(all.begin(), all.end(), [&](const Lack& l) {
        return l.build == build && std::find(needs.begin(), needs.end(), l.need) != needs.end();
    });
    if (lack == all.end()) {
        return std::nullopt;
    }
    std::ostringstream why;
    why << build << " lacks " << lack->need << ": " << lack->why;
    return why.str();
}

std::optional<std::string> whyLeftOut(const std::string& row) {
    const auto all = rows();
    // The name must match in full, case part included.
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Row& r) { return r.name == row; });
    if (found == all.end()) {
        return std::nullopt;
    }
    const char* only = std::getenv("HELLO_GLUT_ROWS_NEEDING");
    // This filter is asked before the build's lacks, so a row that fails both is reported with
    // this reason. A row with no needs is left out whenever the variable is set.
    if (only != nullptr &&
        std::find(found->needs.begin(), found->needs.end(), only) == found->needs.end()) {
        return std::string("this run takes only the rows that need ") + only;
    }
    return lacking(found->needs);
}

} // namespace xcheck
