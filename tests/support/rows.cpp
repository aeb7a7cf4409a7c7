// SPDX-License-Identifier: MIT
#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace xcheck {

namespace {

// Set by listRows() and not cleared again here. declareRow() reads it as each row declares itself,
// so listRows() has to be called before the tests run.
bool listing = false;

std::vector<std::string> split(const std::string& list, char separator) {
    std::vector<std::string> items;
    std::istringstream in(list);
    // An empty list gives no items, so needs of "" ask for nothing. An empty item between two
    // separators is kept, but one after the last separator is not.
    for (std::string item; std::getline(in, item, separator);) {
        items.push_back(item);
    }
    return items;
}

} // namespace

std::vector<Lack> lacks() {
    std::ifstream in(HELLO_GLUT_TESTS_SOURCE "/lacks");
    if (!in) {
        throw std::runtime_error("cannot read " HELLO_GLUT_TESTS_SOURCE "/lacks");
    }
    std::vector<Lack> found;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream words(line);
        Lack lack;
        words >> lack.build >> lack.need;
        // std::ws skips the gap after the second word, so the reason keeps the spaces inside it
        // but not those before it.
        std::getline(words >> std::ws, lack.why);
        found.push_back(lack);
    }
    return found;
}

std::string buildUnderTest() {
    const char* build = std::getenv("HELLO_GLUT_BUILD");
    return build != nullptr ? build : "";
}

std::optional<std::string> lacking(const std::vector<std::string>& needs) {
    const auto build = buildUnderTest();
    const auto all = lacks();
    // The first match in the file's order is the one reported, even if the build lacks more of the
    // needs.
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

bool listingRows() { return listing; }
void listRows() { listing = true; }

std::optional<std::string> declareRow(const std::string& needs, const std::string& proves) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const auto needed = split(needs, ',');
    // Listing comes before both filters, so a row is printed whatever build or need the
    // environment names.
    if (listing) {
        std::cout << test->test_suite_name() << "." << test->name() << "\t" << needs << "\t"
                  << proves << "\n";
        return "listed";
    }
    const char* only = std::getenv("HELLO_GLUT_ROWS_NEEDING");
    if (only != nullptr && std::find(needed.begin(), needed.end(), only) == needed.end()) {
        return std::string("this run takes only the rows that need ") + only;
    }
    return lacking(needed);
}

Row parseRow(const std::string& line) {
    const auto fields = split(line, '\t');
    // A row without needs still has three fields: its two tabs enclose an empty one, which split()
    // below turns into an empty list.
    if (fields.size() != 3) {
        throw std::runtime_error("not a row: " + line);
    }
    return {fields[0], split(fields[1], ','), fields[2]};
}

} // namespace xcheck
