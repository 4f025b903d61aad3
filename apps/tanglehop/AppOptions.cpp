/*
 * Turns the argument list into an AppOptions in one pass from left to right, stopping at the first
 * bad argument. Form and range of a value are checked here, while whether a file, folder or scene
 * exists is left to the code that uses the result. A repeated option overwrites its earlier value,
 * so the last one wins. The numeric overrides stay unset unless given, which lets the script's own
 * figures stand.
 */
#include "apps/tanglehop/AppOptions.h"

#include <charconv>

namespace TangleHop {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    // from_chars ignores the locale and skips no leading space. The ptr == end test refuses
    // trailing text: "12abc" reads 12, stops at the 'a' and gives false, although out already
    // holds 12.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseWindow(const std::string& text, int& w, int& h) {
    // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for
    // the height, which fails. w may have been changed when the result is false, which does no
    // harm as the caller then drops the options.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w > 0 &&
           h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

const char* AppUsage() {
    return "usage: tanglehop [options]\n"
           "  --headless          run without a window on a fixed time step\n"
           "  --data DIR          assets root (levels, scenes, settings)\n"
           "  --prefs FILE        preferences file (default: the user data directory)\n"
           "  --script FILE       JSON script of input events to play\n"
           "  --frames N          number of frames to run (default: the script's count when\n"
           "                      headless, no limit in a window)\n"
           "  --dt SECONDS        fixed time step (headless)\n"
           "  --seed N            random seed\n"
           "  --trace FILE        write one JSON line per frame (headless)\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --render            draw every frame off screen and trace its draw calls,\n"
           "                      state changes and render time (headless)\n"
           "  --window WxH        window size in pixels (default 540x960)\n"
           "  --scene NAME        first scene to load (default Boot)\n"
           "  --help              show this help\n";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args,
                                          std::string* error) {
    AppOptions o;
    auto fail = [&](const std::string& message) -> std::optional<AppOptions> {
        if (error) *error = message;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not read again as an option. The next
        // argument is taken whatever it looks like: "--data --render" makes "--render" the folder.
        // `a` still refers to the option's name afterwards, as the messages need.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--render") {
            o.render = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data" || a == "--prefs" || a == "--script" || a == "--trace" ||
                   a == "--screenshot" || a == "--scene") {
            if (!value(v) || v.empty()) return fail("option " + a + " needs a value");
            if (a == "--data") o.dataDir = v;
            if (a == "--prefs") o.prefsFile = v;
            if (a == "--script") o.scriptFile = v;
            if (a == "--trace") o.traceFile = v;
            if (a == "--screenshot") o.screenshotFile = v;
            if (a == "--scene") {
                o.firstScene = v;
                o.firstSceneGiven = true;
            }
        } else if (a == "--frames") {
            int n = 0;
            // A number too large for int is reported by from_chars as out of range, so it fails
            // here instead of wrapping.
            if (!value(v) || !ParseNumber(v, n) || n < 0) {
                return fail("option --frames needs a whole number of frames, 0 or more");
            }
            o.frames = n;
        } else if (a == "--dt") {
            float dt = 0.0f;
            // Written as !(dt > 0.0f) to refuse NaN too, which from_chars can read from "nan" and
            // for which dt <= 0.0f would be false. Infinity falls to the upper bound.
            if (!value(v) || !ParseNumber(v, dt) || !(dt > 0.0f) || dt > 10.0f) {
                return fail("option --dt needs a time step in seconds above 0 and at most 10");
            }
            o.dt = dt;
        } else if (a == "--seed") {
            unsigned long seed = 0;
            // For an unsigned type from_chars accepts no minus sign, so "-1" fails rather than
            // becoming a huge seed.
            if (!value(v) || !ParseNumber(v, seed)) {
                return fail("option --seed needs a non-negative integer");
            }
            o.seed = seed;
        } else if (a == "--window") {
            if (!value(v) || !ParseWindow(v, o.windowWidth, o.windowHeight)) {
                return fail("option --window needs a size such as 540x960");
            }
        } else {
            return fail("unknown option " + a);
        }
    }
    return o;
}

}  // namespace TangleHop
