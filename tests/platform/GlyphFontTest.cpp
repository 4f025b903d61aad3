// The interface font: the system's DejaVu Sans opens and has its glyphs; a file that is not a
// font (empty, a few bytes, text, a folder, missing) is refused with a reason naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/gl/GlAtlas.h"
#include "engine/gl/GlText.h"
#include "tests/core/TestSupport.h"

namespace PlatformTest {
namespace {

namespace fs = std::filesystem;

TEST(GlyphFont, TheSystemFontOpensWithItsGlyphs) {
    const std::string path = Engine::GlyphFont::DefaultFontPath();
    if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed here";
    Engine::TextureAtlas atlas;
    std::string error;
    const auto font = Engine::GlyphFont::Open(path, atlas, &error);
    ASSERT_NE(font, nullptr) << error;
    EXPECT_GT(font->Glyph('A').advance, 0.0f);
    EXPECT_GT(font->lineHeight(), font->ascent());
    EXPECT_TRUE(font->AtlasEntry('A').visible);
}

TEST(GlyphFont, AFileThatIsNotAFontIsRefusedNamingIt) {
    const TestSupport::TempDir dir;
    struct Case {
        const char* name;
        const char* contents;  // null: a folder; "": an empty file
    };
    const Case cases[] = {
        {"empty.ttf", ""},
        {"short.ttf", "\x00\x01\x00"},
        {"text.ttf", "this is plain text and no font at all"},
        {"folder.ttf", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / c.name;
        if (c.contents) {
            std::ofstream(file, std::ios::binary) << c.contents;
        } else {
            fs::create_directories(file);
        }
        Engine::TextureAtlas atlas;
        std::string error;
        EXPECT_EQ(Engine::GlyphFont::Open(file.string(), atlas, &error), nullptr);
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    Engine::TextureAtlas atlas;
    std::string error;
    EXPECT_EQ(Engine::GlyphFont::Open((dir / "missing.ttf").string(), atlas, &error), nullptr);
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace PlatformTest
