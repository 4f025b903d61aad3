// icongen OUTDIR: writes the booster icons Freeze.png, BreakWall.png and Fly.png (256 x 256).
#include <filesystem>
#include <iostream>

#include "tools/icongen/IconGen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: icongen OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::cerr << "icongen: cannot create " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    constexpr int SIZE = 256;
    const std::pair<IconGen::Shape, const char*> icons[] = {
        {IconGen::Shape::Snowflake, "Freeze.png"},
        {IconGen::Shape::BrokenWall, "BreakWall.png"},
        {IconGen::Shape::Wing, "Fly.png"}};
    for (const auto& [shape, name] : icons) {
        const std::string file = (dir / name).string();
        if (!IconGen::WritePng(file, IconGen::Draw(shape, SIZE), SIZE)) {
            std::cerr << "icongen: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
