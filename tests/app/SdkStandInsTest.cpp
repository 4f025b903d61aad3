// The game's start-up installs the consent stand-in: a headless session gets one that answers
// from the shipped settings and lives through the hand-over from the start-up scene.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "apps/tanglehop/HeadlessSession.h"
#include "engine/core/World.h"
#include "quillmoor/Monetization/ModuleTesting.h"
#include "quillmoor/Sdk/ConsentStandIn.h"
#include "tests/core/TestSupport.h"

namespace {

using namespace Quillmoor::Sdk;

// The Boot scene starts the process-wide monetization module; each case starts it afresh.
class SdkStandIns : public ::testing::Test {
protected:
    SdkStandIns() { Quillmoor::Testing::ResetModule(); }
    ~SdkStandIns() override { Quillmoor::Testing::ResetModule(); }
};

TEST_F(SdkStandIns, HeadlessSessionInstallsTheConsentStandInForItsWorld) {
    TestSupport::TempDir dir;
    TangleHop::SessionConfig config;
    config.prefsFile = (dir / "prefs.json").string();
    TangleHop::HeadlessSession session;
    std::ostringstream errors;
    ASSERT_TRUE(session.Start(config, errors)) << errors.str();

    const auto standIn = std::dynamic_pointer_cast<ConsentStandIn>(ConsentSdk::Get());
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->settings().headlessAnswer, ConsentHeadlessAnswer::Accept);
    EXPECT_EQ(standIn->status(), ConsentStatus::Unknown);
    EXPECT_EQ(session.world().activeSceneName(), "Game");
    EXPECT_NE(session.world().Find(ConsentStandIn::OBJECT_NAME), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.consent.json")) << "written before asked";
}

}  // namespace
