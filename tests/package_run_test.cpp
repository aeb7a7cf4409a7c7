// SPDX-License-Identifier: MIT
// The program as a user gets it from the Debian package: unpacked, started, quit.
#include "hello_glut.h" // gtest before Xlib, whose None macro it would trip over

#include <filesystem>

namespace {

class FromPackage : public HelloGlut {
protected:
    void SetUp() override {
        HelloGlut::SetUp();
        std::string deb;
        for (const auto& entry : std::filesystem::directory_iterator(PACKAGE_DIR)) {
            if (entry.path().extension() == ".deb") {
                deb = entry.path();
            }
        }
        ASSERT_NE(deb, "") << "no package in " << PACKAGE_DIR;
        root =
            std::filesystem::temp_directory_path() / ("hello-glut-deb-" + std::to_string(getpid()));
        xcheck::Process unpack({"dpkg-deb", "-x", deb, root}, xcheck::environmentWith("", ""));
        ASSERT_EQ(unpack.waitForExit(std::chrono::seconds(30)), 0) << unpack.standardError();
    }

    void TearDown() override {
        HelloGlut::TearDown();
        std::filesystem::remove_all(root);
    }

    std::string programPath() const override { return root / "usr/bin/hello-glut"; }

    std::filesystem::path root;
};

TEST_F(FromPackage, UnpackedProgramShowsItsWindowAndQuitsOnQ) {
    start();
    EXPECT_EQ(xcheck::geometryOf(x(), window).width, 400);
    firstLitFrame();
    xcheck::pressKeys(x(), window, {"q"});
    EXPECT_EQ(program->waitForExit(std::chrono::seconds(3)), 0);
}

} // namespace
