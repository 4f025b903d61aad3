// Screenshots: a world written to a PNG off screen, and the game's --screenshot option.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/RectTransform.h"
#include "tests/core/TestSupport.h"

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
    // Pixel (x, y) from the top-left, as image files store it.
    const unsigned char* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// A bar over the top quarter of the screen shows at the top of the file: rows are not flipped.
TEST(Screenshot, WritesTheFrameTopRowFirst) {
    Engine::World world;
    world.CreateObject("Camera")->AddComponent<Engine::Camera>()->backgroundColor = {0, 0, 1, 1};
    Engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    Engine::GameObject* bar = world.CreateObject("Bar", canvas);
    auto* rect = bar->AddComponent<Engine::RectTransform>();
    rect->anchorMin = {0.0f, 0.75f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->sizeDelta = {0.0f, 0.0f};
    bar->AddComponent<Engine::Image>()->color = {1, 0, 0, 1};
    const TestSupport::TempDir dir;
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(Engine::WriteScreenshot(world, path, 30, 40, &error)) << error;
    EXPECT_EQ(world.screen.width, 540) << "the world's own screen size is restored";
    Image image;
    ASSERT_TRUE(image.Load(path));
    ASSERT_EQ(image.width, 30);
    ASSERT_EQ(image.height, 40);
    EXPECT_EQ(image.At(15, 2)[0], 255);
    EXPECT_EQ(image.At(15, 2)[2], 0);
    EXPECT_EQ(image.At(15, 37)[0], 0);
    EXPECT_EQ(image.At(15, 37)[2], 255);
}

TEST(Screenshot, UnwritablePathIsAnErrorNamingTheFile) {
    Engine::World world;
    const std::string path = "/nonexistent-folder/shot.png";
    std::string error;
    EXPECT_FALSE(Engine::WriteScreenshot(world, path, 8, 8, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

int RunGame(const std::string& arguments) {
    const std::string command = std::string(TANGLEHOP_BINARY) + " " + arguments;
    return std::system(command.c_str());
}

// The headless runner writes the last frame of the game when asked, and needs no GL when not.
TEST(Screenshot, HeadlessRunnerWritesTheLastFrame) {
    const TestSupport::TempDir dir;
    const std::string png = (dir / "game.png").string();
    const std::string common = "--headless --frames 5 --prefs " + (dir / "prefs.json").string();
    ASSERT_EQ(RunGame(common + " --window 108x192 --screenshot " + png), 0);
    Image image;
    ASSERT_TRUE(image.Load(png));
    EXPECT_EQ(image.width, 108);
    EXPECT_EQ(image.height, 192);

    // No video at all: the run without a screenshot still works, the one with it fails cleanly.
    const std::string noVideo = "SDL_VIDEODRIVER=dummy ";
    const std::string command = noVideo + TANGLEHOP_BINARY + " " + common;
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string failing = command + " --screenshot " + png + " 2>/dev/null";
    const int status = std::system(failing.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The windowed game under SDL's offscreen driver: it runs its frames, writes what it showed
// last, and without any video it stops with the reason and exit code 1.
TEST(Screenshot, WindowedRunnerWritesItsLastFrameAndFailsCleanlyWithoutVideo) {
    const TestSupport::TempDir dir;
    const std::string png = (dir / "window.png").string();
    const std::string log = (dir / "errors.txt").string();
    const std::string game = std::string(TANGLEHOP_BINARY) +
                             " --frames 3 --window 120x200 --prefs " +
                             (dir / "prefs.json").string();
    const std::string offscreen = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
    ASSERT_EQ(std::system((offscreen + game + " --screenshot " + png).c_str()), 0);
    Image image;
    ASSERT_TRUE(image.Load(png));
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 200);

    const int status = std::system(("SDL_VIDEODRIVER=dummy " + game + " 2>" + log).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream errors(log);
    const std::string text((std::istreambuf_iterator<char>(errors)), {});
    EXPECT_NE(text.find("the window cannot start"), std::string::npos) << text;
}

}  // namespace
