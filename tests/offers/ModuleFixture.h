// A started ads manager in a fresh World, served by one fake provider that the test controls.
// The module's static state is reset around every case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeProvider.h"
#include "engine/core/World.h"
#include "tests/core/TestSupport.h"

namespace OffersTesting {

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new World on the same data and preferences file, the module as in a process that
    // never started it, and the bootstrap's start-up; `provider` is the new fake.
    void Restart();
    // Creates the World without starting the module.
    void CreateWorld();
    void StartModule();
    // One frame: queued manager callbacks and answers run.
    void Step();
    // What the provider does when its video ends: the manager hears whether it was earned.
    static void FinishVideo(bool rewarded);

    TestSupport::LogCapture log;
    TestSupport::TempDir dir;
    std::unique_ptr<Engine::World> world;
    FakeProvider* provider = nullptr;
};

}  // namespace OffersTesting
