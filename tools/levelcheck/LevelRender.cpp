/*
 * Builds a scratch assets folder around one level, runs the game executable on it as a child
 * process and takes the screenshot as the picture. RunRender does this once; RunSheet does it for
 * each level file in turn, shrinks the screenshots into one large RGBA image and writes captions
 * taken from CheckLevelFile under them. RenderLevel is the step both commands share, and
 * ScratchFolder ties the temporary files to a scope, so the child must have finished before that
 * scope ends. Both commands return 2 for wrong arguments, 1 for a failure and 0 for success.
 */
#include "tools/levelcheck/LevelRender.h"

#include <fcntl.h>
#include <spawn.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/LevelManager.h"
#include "tools/levelcheck/LevelCheck.h"

// POSIX leaves the declaration of this variable to the program. RunGame hands it to the child,
// which is how the SDL settings made with setenv reach the game.
extern char** environ;

namespace Brisklane::LevelTools {
namespace {

constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// With the default 540 x 960 window a thumbnail is 135 x 240 pixels.
constexpr int THUMB_DIVISOR = 4;
constexpr int CAPTION_HEIGHT = 32;  // two lines
constexpr int GAP = 8;

// A scratch folder removed with this object.
class ScratchFolder {
public:
    ScratchFolder() {
        // The process id keeps parallel runs apart and the counter keeps folders within one run
        // apart. RunSheet needs the second: its own folder is still alive while RenderLevel makes
        // another for each level.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("levelrender-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error code form is used because an exception leaving a destructor would end the
        // program. remove_all deletes symbolic links themselves and does not follow them, so the
        // real assets linked in by RenderLevel stay untouched.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts the program in args[0] and waits for it to end. True means it exited by itself with code
// 0; otherwise `error` receives either the start failure or the whole log. args[0] must be a path,
// since posix_spawn does not search PATH.
bool RunGame(const std::vector<std::string>& args, const std::filesystem::path& log,
             std::string& error) {
    // The pointers refer to the strings in `args`, which outlive the call. The cast is needed
    // because posix_spawn takes non-const pointers, though it does not write through them.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument array ends at a null pointer; without it the child would read past the last
    // argument.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // These actions run in the child in the order they are added. The log has to be opened as
    // standard output before standard error is duplicated from it, so that both streams end up in
    // one file.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // No display here: the game draws through SDL's offscreen driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // setenv changes this process's own environment, so the settings remain for later calls too.
    // They must be set before the spawn, which passes the environment on.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        error = args[0] + ": cannot be started";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal fails the WIFEXITED test and is reported like a non-zero exit,
    // with whatever it had logged until then.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    error = args[0] + " failed: " + text.str();
    return false;
}

// Pixels are stored row by row from the top, four bytes each, so channel c of pixel (x, y) is at
// (y * width + x) * 4 + c.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

bool LoadPng(const std::filesystem::path& file, Image& image) {
    int channels = 0;
    // The last argument asks for four channels whatever the file has, which the size computed
    // below relies on; `channels` receives the file's own count and is not used.
    uint8_t* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
    if (!data) return false;
    image.rgba.assign(data, data + static_cast<size_t>(image.width * image.height * 4));
    stbi_image_free(data);
    return true;
}

// Box-filtered copy of `from`, `divisor` times smaller, into `to` at (x, y).
void PasteReduced(const Image& from, int divisor, Image& to, int x, int y) {
    // The divisions round down, so leftover columns at the right and rows at the bottom are
    // dropped. Nothing is clipped against `to`: the caller must leave room for the reduced picture
    // at (x, y).
    for (int ty = 0; ty < from.height / divisor; ++ty) {
        for (int tx = 0; tx < from.width / divisor; ++tx) {
            for (int c = 0; c < 4; ++c) {
                // With a divisor of 4 a block has 16 pixels and the sum reaches at most 16 * 255 =
                // 4080, then is divided by 16 to give the mean.
                int sum = 0;
                for (int dy = 0; dy < divisor; ++dy) {
                    for (int dx = 0; dx < divisor; ++dx) {
                        const size_t at = static_cast<size_t>(
                            ((ty * divisor + dy) * from.width + tx * divisor + dx) * 4 + c);
                        sum += from.rgba[at];
                    }
                }
                to.rgba[static_cast<size_t>(((y + ty) * to.width + x + tx) * 4 + c)] =
                    static_cast<uint8_t>(sum / (divisor * divisor));
            }
        }
    }
}

class Captions {
public:
    // Must succeed before Draw is called. The font information keeps pointing into `font_` rather
    // than copying it, so the buffer has to stay unchanged for as long as text is drawn.
    bool Load() {
        std::ifstream in(FONT_FILE, std::ios::binary);
        font_.assign(std::istreambuf_iterator<char>(in), {});
        return !font_.empty() && stbtt_InitFont(&info_, font_.data(), 0) != 0;
    }

    // White text with its top-left corner at (x, y), `pixels` high.
    void Draw(Image& image, int x, int y, float pixels, const std::string& text) {
        const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
        int ascent = 0;
        stbtt_GetFontVMetrics(&info_, &ascent, nullptr, nullptr);
        // Glyph offsets are measured from the baseline, while callers give the top of the line, so
        // the font's ascent, scaled to pixels, is added first.
        const int baseline = y + static_cast<int>(static_cast<float>(ascent) * scale);
        // The pen keeps its fraction between characters and is cut to a whole pixel just for
        // placing a glyph, so rounding errors do not add up along the line.
        float pen = static_cast<float>(x);
        for (char ch : text) {
            int advance = 0;
            int bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &advance, &bearing);
            int w = 0;
            int h = 0;
            int ox = 0;
            int oy = 0;
            // The characters are passed on as code points one byte at a time, which suits the
            // plain ASCII captions made here. `oy` is usually negative, as a glyph's top lies
            // above the baseline.
            uint8_t* glyph = stbtt_GetCodepointBitmap(&info_, 0, scale, ch, &w, &h, &ox, &oy);
            for (int gy = 0; gy < h; ++gy) {
                for (int gx = 0; gx < w; ++gx) {
                    const int px = static_cast<int>(pen) + ox + gx;
                    const int py = baseline + oy + gy;
                    // Text running over the image's edge is cut off there. A caption wider than
                    // its thumbnail is not cut at the thumbnail, but runs on into the next column.
                    if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
                    const int a = glyph[gy * w + gx];
                    for (int c = 0; c < 3; ++c) {
                        uint8_t& v =
                            image.rgba[static_cast<size_t>((py * image.width + px) * 4 + c)];
                        // Blends white over the pixel by the glyph's coverage. A background value
                        // of 24 at coverage 128 becomes (24 * 127 + 255 * 128) / 255 = 139. The
                        // alpha channel is left as it was.
                        v = static_cast<uint8_t>((v * (255 - a) + 255 * a) / 255);
                    }
                }
            }
            stbtt_FreeBitmap(glyph, nullptr);
            pen += static_cast<float>(advance) * scale;
        }
    }

private:
    std::vector<uint8_t> font_;
    stbtt_fontinfo info_{};
};

// Splits `--game EXE` and `--assets DIR` off the arguments; the rest stay in `rest`.
bool ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& options,
                     std::vector<std::string>& rest, int& columns, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option given as the last argument has no value, so it falls through these tests and
        // is reported as unknown.
        if (a == "--game" && hasValue) {
            options.game = args[++i];
        } else if (a == "--assets" && hasValue) {
            options.assets = args[++i];
        } else if (a == "--columns" && hasValue) {
            const std::string& v = args[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), columns);
            // Checking the end pointer refuses values with trailing characters: "10x" parses as 10
            // but stops before the x. Zero is refused because RunSheet divides by the column
            // count.
            if (ec != std::errc() || end != v.data() + v.size() || columns < 1) {
                err << "levelcheck: --columns needs a positive whole number\n";
                return false;
            }
        } else if (a.starts_with("-")) {
            err << "levelcheck: unknown option " << a << "\n";
            return false;
        } else {
            rest.push_back(a);
        }
    }
    return true;
}

}  // namespace

RenderOptions DefaultRenderOptions() {
    RenderOptions options;
    options.game = TANGLEHOP_GAME_BINARY;
    options.assets = std::filesystem::path(TANGLEHOP_SOURCE_DIR) / "assets";
    return options;
}

bool RenderLevel(const std::filesystem::path& level, const std::filesystem::path& png,
                 const RenderOptions& options, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(level, ec)) {
        error = level.string() + ": does not exist";
        return false;
    }
    // Lives until the function returns, by which time RunGame has waited for the game, so the
    // files are not removed while the game still uses them.
    const ScratchFolder scratch;
    const std::filesystem::path data = scratch.path() / "assets";
    std::filesystem::create_directories(data / "Levels");
    for (const auto& entry : std::filesystem::directory_iterator(options.assets, ec)) {
        // The scratch folder has its own real Levels folder. Linking the original one would put
        // the copies made below into the real assets.
        if (entry.path().filename() == "Levels") continue;
        // The target is made absolute because a relative link would be resolved from the scratch
        // folder, not from the current directory.
        std::filesystem::create_directory_symlink(std::filesystem::absolute(entry.path()),
                                                  data / entry.path().filename(), ec);
    }
    // The level keeps its number, so the level caption and the booster locks are its own;
    // the levels before it are copies that are never shown.
    const int number = std::max(1, LevelManager::ExtractLevelNumber(level.stem().string()));
    // For Level_7.json the number is 7: the file is copied as Level_1 to Level_7 and the
    // preferences below store 6, because the stored level counts from zero. A name without a
    // usable number is treated as level 1.
    for (int n = 1; n <= number; ++n) {
        std::filesystem::copy_file(level,
                                   data / "Levels" / ("Level_" + std::to_string(n) + ".json"), ec);
    }
    const std::filesystem::path prefs = scratch.path() / "prefs.json";
    std::ofstream(prefs) << "{\"TangleHop_CurrentLevel\": " << (number - 1) << "}\n";
    const std::string window = std::to_string(options.width) + "x" + std::to_string(options.height);
    const std::filesystem::path shot = std::filesystem::absolute(png);
    return RunGame(
        {options.game.string(), "--headless", "--data", data.string(), "--prefs", prefs.string(),
         "--scene", "Game", "--frames", "1", "--window", window, "--screenshot", shot.string()},
        scratch.path() / "game.log", error);
}

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RenderOptions options = DefaultRenderOptions();
    std::vector<std::string> files;
    int columns = 0;
    if (!ParseRenderArgs(args, options, files, columns, err)) return 2;
    if (files.size() != 2) {
        err << "usage: levelcheck render [--game EXE] [--assets DIR] LEVEL OUT.png\n";
        return 2;
    }
    std::string error;
    if (!RenderLevel(files[0], files[1], options, error)) {
        err << "levelcheck render: " << error << "\n";
        return 1;
    }
    out << files[1] << ": " << files[0] << " at its first frame\n";
    return 0;
}

int RunSheet(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RenderOptions options = DefaultRenderOptions();
    std::vector<std::string> rest;
    int columns = 10;
    if (!ParseRenderArgs(args, options, rest, columns, err)) return 2;
    if (rest.size() != 2) {
        err << "usage: levelcheck sheet [--game EXE] [--assets DIR] [--columns N] DIR OUT.png\n";
        return 2;
    }
    std::vector<std::string> problems;
    const auto files = CollectLevelFiles({rest[0]}, problems);
    for (const std::string& p : problems)
        err << "levelcheck sheet: " << p << "\n";
    // Problems while collecting are reported but do not stop the sheet as long as some file was
    // found. Returning here also keeps `cols` at 1 or more for the divisions below.
    if (files.empty()) return 1;
    Captions captions;
    if (!captions.Load()) {
        err << "levelcheck sheet: " << FONT_FILE << ": cannot be read\n";
        return 1;
    }
    const int thumbW = options.width / THUMB_DIVISOR;
    const int thumbH = options.height / THUMB_DIVISOR;
    const int count = static_cast<int>(files.size());
    const int cols = std::min(columns, count);
    // Rounds up so that a partly filled last row gets its space: 23 levels in 10 columns give (23
    // + 9) / 10 = 3 rows.
    const int rows = (count + cols - 1) / cols;
    Image sheet;
    // One gap stands before the first column and one after each, so ten thumbnails 135 wide need 8
    // + 10 * 143 = 1438 pixels.
    sheet.width = GAP + cols * (thumbW + GAP);
    sheet.height = GAP + rows * (thumbH + CAPTION_HEIGHT + GAP);
    sheet.rgba.assign(static_cast<size_t>(sheet.width * sheet.height * 4), 0);
    // `i` runs over the alpha bytes, so the three bytes before it are red, green and blue of the
    // same pixel. Alpha 255 makes the background opaque.
    for (size_t i = 3; i < sheet.rgba.size(); i += 4)
        sheet.rgba[i - 3] = 24, sheet.rgba[i - 2] = 28, sheet.rgba[i - 1] = 40, sheet.rgba[i] = 255;
    const ScratchFolder scratch;
    CheckOptions check;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const auto& file = files[static_cast<size_t>(i)];
        const int x = GAP + (i % cols) * (thumbW + GAP);
        const int y = GAP + (i / cols) * (thumbH + CAPTION_HEIGHT + GAP);
        // Named by position rather than by file name, so the names cannot clash within the run.
        const std::filesystem::path png = scratch.path() / (std::to_string(i) + ".png");
        std::string error;
        Image picture;
        if (!RenderLevel(file, png, options, error) || !LoadPng(png, picture)) {
            err << "levelcheck sheet: " << file.string() << ": " << error << "\n";
            // A level that cannot be drawn leaves its cell empty and the others keep their places.
            // The sheet is still written, but the command then returns 1.
            ++failed;
            continue;
        }
        PasteReduced(picture, THUMB_DIVISOR, sheet, x, y);
        const LevelReport report = CheckLevelFile(file, check);
        std::string title =
            "Level " + std::to_string(LevelManager::ExtractLevelNumber(file.stem().string()));
        std::string detail = "not solved";
        // The measure is present just when the check produced one; otherwise the caption has the
        // number alone, above "not solved".
        if (report.measure) {
            title += ", grade " + std::to_string(report.measure->grade);
            detail = std::to_string(report.measure->shortest) + " moves";
        }
        // The two 13-pixel lines start 2 and 16 pixels below the picture and end at 29, inside the
        // 32 pixels of CAPTION_HEIGHT.
        captions.Draw(sheet, x + 2, y + thumbH + 2, 13.0f, title);
        captions.Draw(sheet, x + 2, y + thumbH + 16, 13.0f, detail);
    }
    if (!stbi_write_png(rest[1].c_str(), sheet.width, sheet.height, 4, sheet.rgba.data(),
                        sheet.width * 4)) {
        err << "levelcheck sheet: " << rest[1] << ": cannot be written\n";
        return 1;
    }
    out << rest[1] << ": " << (count - failed) << " of " << count << " levels\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace Brisklane::LevelTools
