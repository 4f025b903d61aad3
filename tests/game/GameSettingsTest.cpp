// The player's settings: defaults, what a stored file gives, saving at once, and the change
// event that other components follow.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/World.h"
#include "game/GameSettings.h"
#include "tests/core/TestSupport.h"

namespace {

using Brisklane::GameSettings;
using Brisklane::SettingsValues;
using nlohmann::json;

// The settings calls take no world, yet they work on the preferences of the one held here. It sits
// in a pointer so that Restart can replace it.
class GameSettingsTest : public ::testing::Test {
protected:
    GameSettingsTest() { world->prefs.Open(PrefsFile()); }
    // The listener captures this fixture, while the event is not part of it; left registered, it
    // would be called on a destroyed object. Zero marks that Listen was never called.
    ~GameSettingsTest() override {
        if (listener_ != 0) GameSettings::Changed().Remove(listener_);
    }

    std::filesystem::path PrefsFile() const { return dir / "prefs.json"; }
    // A new world on the same file, as the next run of the game reads it.
    void Restart() {
        // Resetting first ends the old world before the new one is built. The assignment alone
        // would construct the second while the first still existed.
        world.reset();
        world = std::make_unique<Engine::World>();
        world->prefs.Open(PrefsFile());
    }
    // Call it once per test: a second call would overwrite the id, and the first listener could no
    // longer be removed.
    void Listen() {
        listener_ = GameSettings::Changed().Add(
            [this](const SettingsValues& values) { heard.push_back(values); });
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    std::vector<SettingsValues> heard;

private:
    int listener_ = 0;
};

TEST_F(GameSettingsTest, SoundIsOnAndSymbolsOffUntilSomethingIsStored) {
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_FALSE(GameSettings::ColorSymbols());
}

TEST_F(GameSettingsTest, StoredFilesGiveTheSettingsAndBadValuesKeepTheDefaults) {
    struct Case {
        const char* why;
        json stored;
        bool soundOn, colorSymbols;
    };
    // Keys left out keep their defaults, so the second case still has sound on.
    const Case cases[] = {
        {"both switched", {{"Settings_SoundOn", 0}, {"Settings_ColorSymbols", 1}}, false, true},
        {"any other number counts as on", {{"Settings_ColorSymbols", 7}}, true, true},
        {"text is not a setting", {{"Settings_SoundOn", "off"}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The file must be written before Restart, which opens it for the new world.
        dir.Write("prefs.json", c.stored.dump());
        Restart();
        EXPECT_EQ(GameSettings::SoundOn(), c.soundOn);
        EXPECT_EQ(GameSettings::ColorSymbols(), c.colorSymbols);
    }
}

TEST_F(GameSettingsTest, AChangeIsSavedAtOnceAndSurvivesARestart) {
    GameSettings::SetSoundOn(false);
    GameSettings::SetColorSymbols(true);
    const json onDisk = json::parse(TestSupport::ReadFile(PrefsFile()));
    // Compares with numbers on purpose of the format: a JSON false does not equal 0, so storing
    // booleans would fail.
    EXPECT_EQ(onDisk.at("Settings_SoundOn"), 0);
    EXPECT_EQ(onDisk.at("Settings_ColorSymbols"), 1);
    Restart();
    EXPECT_FALSE(GameSettings::SoundOn());
    EXPECT_TRUE(GameSettings::ColorSymbols());
}

// Four calls give three events, because the repeated one changes nothing. Turning sound back on
// counts, as a change is measured against the current value, not the default.
TEST_F(GameSettingsTest, ListenersHearEachRealChangeWithBothValues) {
    Listen();
    GameSettings::SetColorSymbols(true);
    GameSettings::SetColorSymbols(true);  // no change: no event
    GameSettings::SetSoundOn(false);
    GameSettings::SetSoundOn(true);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_TRUE(heard[0].colorSymbols);
    EXPECT_TRUE(heard[0].soundOn);
    EXPECT_FALSE(heard[1].soundOn);
    EXPECT_TRUE(heard[1].colorSymbols) << "the other setting is reported as it stands";
    EXPECT_TRUE(heard[2].soundOn);
}

}  // namespace
