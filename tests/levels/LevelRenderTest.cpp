// Level pictures, drawn by the game executable headless: one level at its first frame, the
// same picture every time, another level another picture, and a contact sheet of a folder.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/levels/ShippedLevels.h"
#include "tools/levelcheck/LevelCheck.h"
#include "tools/levelcheck/LevelRender.h"

namespace {

using namespace Brisklane::LevelTools;

// Each test works in its own folder, where levels go to a subfolder and pictures beside it, so a
// sheet of that subfolder meets only level files. Both streams live as long as the test and gather
// the text of each run.
class LevelPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("levelpictures-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_ / "levels");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes a two-cell red snake in column 2, below the hole at row 0. The second cell lies at
    // snakeRow + 1, so snakeRow must be 1 to 4 to stay on the six rows and off the hole.
    std::string Level(const std::string& name, int snakeRow) {
        const auto file = folder_ / "levels" / name;
        std::ofstream(file) << R"({"cols":5,"rows":6,"timeLimit":60,
            "holes":[{"colorKey":"red","position":{"x":2,"y":0}}],
            "snakes":[{"colorKey":"red","segments":[{"x":2,"y":)"
                            << snakeRow << R"(},{"x":2,"y":)" << snakeRow + 1 << "}]}]}";
        return file.string();
    }

    static bool Size(const std::string& png, int& w, int& h) {
        int channels = 0;
        return stbi_info(png.c_str(), &w, &h, &channels) != 0;
    }

    std::filesystem::path folder_;
    std::stringstream out_;
    std::stringstream err_;
};

TEST_F(LevelPictures, RenderDrawsTheLevelTheSameWayEveryTime) {
    const std::string level = Level("Level_2.json", 3);
    const std::string a = (folder_ / "a.png").string();
    const std::string b = (folder_ / "b.png").string();
    const std::string moved = (folder_ / "moved.png").string();
    ASSERT_EQ(RunLevelCheck({"render", level, a}, out_, err_), 0) << err_.str();
    ASSERT_EQ(RunLevelCheck({"render", level, b}, out_, err_), 0) << err_.str();
    ASSERT_EQ(RunLevelCheck({"render", Level("Level_3.json", 4), moved}, out_, err_), 0)
        << err_.str();
    int w = 0;
    int h = 0;
    ASSERT_TRUE(Size(a, w, h));
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // Whole files are compared, so the PNG encoding has to repeat as well as the pixels.
    EXPECT_EQ(LevelTests::ReadFileText(a), LevelTests::ReadFileText(b));
    EXPECT_NE(LevelTests::ReadFileText(a), LevelTests::ReadFileText(moved));
    EXPECT_EQ(RunLevelCheck({"render", (folder_ / "none.json").string(), a}, out_, err_), 1);
    EXPECT_NE(err_.str().find("none.json: does not exist"), std::string::npos) << err_.str();
}

TEST_F(LevelPictures, SheetPutsEveryLevelOfAFolderInRows) {
    Level("Level_1.json", 3);
    Level("Level_2.json", 4);
    Level("Level_3.json", 2);
    const std::string sheet = (folder_ / "sheet.png").string();
    ASSERT_EQ(RunLevelCheck({"sheet", "--columns", "2", (folder_ / "levels").string(), sheet}, out_,
                            err_),
              0)
        << err_.str();
    int w = 0;
    int h = 0;
    ASSERT_TRUE(Size(sheet, w, h));
    // 8 + 2 * 143 = 294 wide; below, three levels in two columns fill two rows, 8 + 2 * 280 = 568
    // high.
    EXPECT_EQ(w, 8 + 2 * (135 + 8));       // two pictures a row, a quarter of the screen
    EXPECT_EQ(h, 8 + 2 * (240 + 32 + 8));  // two rows, each with its caption
    EXPECT_NE(out_.str().find(": 3 of 3 levels"), std::string::npos) << out_.str();
    // A bad option gives 2, unlike the 1 for a level file that does not exist.
    EXPECT_EQ(RunLevelCheck({"sheet", "--columns", "0", "x", sheet}, out_, err_), 2);
}

}  // namespace
