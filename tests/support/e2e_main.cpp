// SPDX-License-Identifier: MIT
// The end-to-end rows' main: GoogleTest's, and with --rows, each row's name, needs and what it
// proves, one a line, in place of running it.
#include <gtest/gtest.h>

#include <cstring>

#include "rows.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--rows") == 0) {
        xcheck::listRows();
        auto& listeners = testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    return RUN_ALL_TESTS();
}
