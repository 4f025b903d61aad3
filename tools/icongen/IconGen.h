// Icon drawing (the booster icons and the video sign of rewarded offers): white shapes with
// anti-aliased alpha, as 8-bit RGBA rows, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IconGen {

enum class Shape { Snowflake, BrokenWall, Wing, VideoSign };

std::vector<uint8_t> Draw(Shape shape, int size);
bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int size);

}  // namespace IconGen
