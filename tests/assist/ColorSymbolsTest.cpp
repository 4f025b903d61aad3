// Colour symbols: one distinct shape per palette key and for every other key, drawn on the
// holes and on the snakes while the player's setting is on, from one shared texture.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>
#include <set>

#include "GameplayFixture.h"
#include "engine/core/Camera.h"
#include "engine/core/World.h"
#include "engine/gl/Screenshot.h"
#include "game/ColorSymbols.h"
#include "game/GameSettings.h"
#include "game/TangleColors.h"
#include "game/TangleHopGame.h"

namespace TangleHop::Testing {
namespace {

using Brisklane::ColorSymbols;
using Brisklane::SymbolShape;

// Every palette key and one key outside the palette.
std::vector<std::string> AllKeys() {
    std::vector<std::string> keys = Brisklane::TangleColors::AllKeys();
    keys.push_back("purple");
    return keys;
}

TEST(ColorSymbolShapes, EveryKeyHasItsOwnShapeAndEveryShapeItsOwnPixels) {
    const ColorSymbols atlas;
    std::set<std::string> names;
    std::set<std::vector<uint8_t>> pictures;
    for (const std::string& key : AllKeys()) {
        const SymbolShape shape = ColorSymbols::ShapeFor(key);
        names.insert(ColorSymbols::ShapeName(shape));
        const auto& sprite = atlas.SpriteFor(shape);
        ASSERT_EQ(sprite->texture, atlas.texture()) << key << ": one texture for all shapes";
        std::vector<uint8_t> alpha;
        int covered = 0;
        for (int y = 0; y < ColorSymbols::CELL_PIXELS; ++y) {
            for (int x = 0; x < ColorSymbols::CELL_PIXELS; ++x) {
                const float a =
                    atlas.texture()->GetPixel(static_cast<int>(sprite->rect.x) + x, y).w;
                alpha.push_back(static_cast<uint8_t>(a * 255.0f));
                if (a > 0.5f) ++covered;
                // A clear border keeps neighbouring shapes from bleeding into each other.
                if (x == 0 || y == 0 || x == ColorSymbols::CELL_PIXELS - 1 ||
                    y == ColorSymbols::CELL_PIXELS - 1) {
                    EXPECT_EQ(a, 0.0f) << key << " at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(covered, 60) << key << " draws a visible shape";
        pictures.insert(alpha);
    }
    EXPECT_EQ(names.size(), AllKeys().size());
    EXPECT_EQ(pictures.size(), AllKeys().size());
    EXPECT_EQ(ColorSymbols::ShapeFor("Orange"), SymbolShape::Ring) << "keys match exactly";
}

// A board with one hole of every key in a row, and a snake of each colour in the next rows.
json EveryKeyLevel() {
    std::vector<SnakeSpec> snakes;
    std::vector<HoleSpec> holes;
    const auto keys = AllKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const int x = static_cast<int>(i);
        holes.push_back({keys[i], x, 1});
        snakes.push_back({keys[i], {{x, 4}, {x, 5}}});
    }
    return LevelJson(static_cast<int>(keys.size()), 8, 90, snakes, holes);
}

class ColorSymbolsTest : public GameplayFixture {
protected:
    // Starts the every-key level with the symbols setting as given (the tutorial seen).
    void Start(bool symbolsOn) {
        WriteLevels({EveryKeyLevel()});
        std::ofstream(prefsFile_) << json{
            {"Settings_ColorSymbols", symbolsOn ? 1 : 0},
            {"TutorialSeen_Drag", 1},
            {"TutorialSeen_DraggableTail",
             1}}.dump();
        session = StartSession();
    }
    Engine::World& world() { return session->world(); }

    std::unique_ptr<HeadlessSession> session;
};

TEST_F(ColorSymbolsTest, TraceNamesTheShapeOfEveryKeyDrawnAndNothingWhenOff) {
    Start(true);
    const json on = session->Step({});
    json expected = json::object();
    for (const std::string& key : AllKeys())
        expected[key] = ColorSymbols::ShapeName(ColorSymbols::ShapeFor(key));
    EXPECT_EQ(on["symbols"], expected);

    // Switching the setting during play shows or hides every symbol in the next frame.
    Brisklane::GameSettings::SetColorSymbols(false);
    EXPECT_EQ(session->Step({})["symbols"], json::object());
    Brisklane::GameSettings::SetColorSymbols(true);
    EXPECT_EQ(session->Step({})["symbols"], expected);
}

TEST_F(ColorSymbolsTest, SymbolsGoWithTheSnakeIntoTheHoleAndWithTheHoleWhenItVanishes) {
    Start(true);
    session->Step({});
    // The orange snake's head (0, 4) is dragged up into its hole at (0, 1).
    session->Step({Down(0, 0, 4)});
    json frame = session->Step({Move(0, 0, 1)});
    for (int i = 0; i < 90; ++i)
        frame = session->Step({});
    ASSERT_EQ(frame["snakes"][0]["inHole"], true);
    EXPECT_FALSE(frame["symbols"].contains("orange"));
    EXPECT_EQ(frame["symbols"].size(), AllKeys().size() - 1);
}

// Reads a PNG written by the screenshot, bottom row first like the screen's coordinates.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& path) {
        int channels = 0;
        stbi_set_flip_vertically_on_load(1);
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
    // The square of pixels around (x, y), counted from the bottom-left, as grey levels.
    std::vector<int> Patch(int x, int y, int radius) const {
        std::vector<int> grey;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y + dy) * width + x + dx) * 4];
                grey.push_back(p[0] + p[1] + p[2]);
            }
        }
        return grey;
    }
};

int Difference(const std::vector<int>& a, const std::vector<int>& b) {
    int sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum;
}

class ColorSymbolsScreenshot : public ColorSymbolsTest {
protected:
    // The pixels at the centre of every hole, in key order, in a picture of the board.
    std::vector<std::vector<int>> HoleCentres(bool symbolsOn) {
        Start(symbolsOn);
        session->Step({});
        session->Step({});
        const std::string png = (dataDir_ / "board.png").string();
        std::string error;
        const int width = world().screen.width;
        const int height = world().screen.height;
        EXPECT_TRUE(Engine::WriteScreenshot(world(), png, width, height, &error)) << error;
        Image image;
        EXPECT_TRUE(image.Load(png));
        std::vector<std::vector<int>> patches;
        const auto* board = world().FindObjectOfType<Brisklane::TangleHopGame>();
        const Engine::Camera* camera = Engine::Camera::main();
        if (!board || !camera || image.rgba.empty()) return patches;
        for (size_t i = 0; i < AllKeys().size(); ++i) {
            const Engine::Vec3 centre = board->GridToWorld(static_cast<int>(i), 1);
            const Engine::Vec3 screen = camera->WorldToScreenPoint(centre);
            patches.push_back(
                image.Patch(static_cast<int>(screen.x), static_cast<int>(screen.y), 10));
        }
        session.reset();
        return patches;
    }
};

TEST_F(ColorSymbolsScreenshot, HoleCentresDifferByShapeOnlyWithSymbolsOn) {
    const auto on = HoleCentres(true);
    const auto off = HoleCentres(false);
    ASSERT_EQ(on.size(), AllKeys().size());
    ASSERT_EQ(off.size(), AllKeys().size());
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_GT(Difference(on[i], off[i]), 2000) << AllKeys()[i] << " shows its symbol";
        for (size_t j = i + 1; j < on.size(); ++j) {
            EXPECT_EQ(Difference(off[i], off[j]), 0) << "without symbols the centres are alike";
            // Different colours as well as shapes; the shapes alone must differ clearly, so the
            // comparison is of coverage: where each picture leaves the dark centre.
            int shapeDifference = 0;
            for (size_t k = 0; k < on[i].size(); ++k) {
                const bool coveredI = on[i][k] > off[i][k] + 30;
                const bool coveredJ = on[j][k] > off[j][k] + 30;
                shapeDifference += coveredI != coveredJ;
            }
            EXPECT_GE(shapeDifference, 20) << AllKeys()[i] << " and " << AllKeys()[j];
        }
    }
}

}  // namespace
}  // namespace TangleHop::Testing
