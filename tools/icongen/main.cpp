// icongen OUTDIR: writes the booster icons Boosters/Freeze.png, Boosters/BreakWall.png and
// Boosters/Fly.png and the video sign Offers/Video.png (256 x 256) below OUTDIR.
#include <filesystem>
#include <iostream>

#include "tools/icongen/IconGen.h"

// Returns 2 for a wrong argument count, 1 at the first folder or file that cannot be written, and
// 0 once the whole list is done. Icons written before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: icongen OUTDIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    constexpr int SIZE = 256;
    const std::pair<IconGen::Shape, const char*> icons[] = {
        {IconGen::Shape::Snowflake, "Boosters/Freeze.png"},
        {IconGen::Shape::BrokenWall, "Boosters/BreakWall.png"},
        {IconGen::Shape::Wing, "Boosters/Fly.png"},
        {IconGen::Shape::VideoSign, "Offers/Video.png"}};
    for (const auto& [shape, name] : icons) {
        const std::filesystem::path path = dir / name;
        std::error_code ec;
        // A folder that already exists is no error here, so a second run into the same OUTDIR goes
        // on to write the files again. Failure comes back in ec instead of as an exception.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            std::cerr << "icongen: cannot create " << path.parent_path().string() << ": "
                      << ec.message() << "\n";
            return 1;
        }
        const std::string file = path.string();
        if (!IconGen::WritePng(file, IconGen::Draw(shape, SIZE), SIZE)) {
            std::cerr << "icongen: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
