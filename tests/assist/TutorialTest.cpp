// The first-play tutorial: the drag lesson on the first level until the first move, the tail
// captions on the first levels with such tails, each shown once and remembered.
#include <gtest/gtest.h>

#include <fstream>

#include "GameplayFixture.h"
#include "engine/core/World.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Graphics.h"
#include "game/TangleHopGame.h"
#include "game/Tutorial.h"

namespace TangleHop::Testing {
namespace {

using Brisklane::Tutorial;

// Each test drives a headless session frame by frame and judges the tutorial in three ways: by the
// "tutorial" field of the returned frame, by named objects in the session's world, and by the
// preferences file on disk. A restart is a new session over the same preferences file, so what was
// learnt has to travel through that file.
class TutorialTest : public GameplayFixture {
protected:
    std::unique_ptr<HeadlessSession> Start() { return StartSession(); }
    // Gives an empty string when the object is missing or has no Text component, so a comparison
    // with a real caption fails as an ordinary expectation.
    static std::string CaptionText(HeadlessSession& session) {
        const Engine::GameObject* text = session.world().Find("TutorialCaptionText");
        const auto* label = text ? text->GetComponent<Engine::Text>() : nullptr;
        return label ? label->text : "";
    }
    // Null once the lesson is over, so the tests look the hand up again after stepping instead of
    // keeping the pointer.
    static const Engine::GameObject* Hand(HeadlessSession& session) {
        return session.world().Find("TutorialHand");
    }
    // Parses with exceptions off: a missing or malformed file gives a discarded value. On such a
    // value contains() is false, but value() throws, so callers of value() need a file that
    // already holds an object.
    json PrefsOnDisk() {
        std::ifstream in(prefsFile_);
        return json::parse(in, nullptr, false);
    }
};

TEST_F(TutorialTest, HandShowsTheDragUntilTheFirstMoveAndNeverAfterARestart) {
    WriteLevels({LevelJson(6, 8, 90, {{"orange", {{1, 5}}}}, {{"orange", 1, 1}}),
                 LevelJson(6, 8, 90, {{"pink", {{1, 5}}}}, {{"pink", 1, 1}})});
    auto session = Start();
    std::vector<Engine::Vec3> handAt;
    // Starts above any countdown, so the strict comparison also holds on the first frame.
    float lastTime = 1e9f;
    for (int i = 0; i < 60; ++i) {
        const json frame = session->Step({});
        ASSERT_EQ(frame["tutorial"], "drag") << "frame " << i + 1;
        ASSERT_TRUE(Hand(*session));
        handAt.push_back(Hand(*session)->transform.position());
        EXPECT_LT(frame["timeLeft"].get<float>(), lastTime) << "the countdown runs";
        lastTime = frame["timeLeft"];
    }
    EXPECT_EQ(CaptionText(*session), Tutorial::Caption(Tutorial::Step::Drag));
    EXPECT_TRUE(session->world().Find("TutorialCaption"));
    // The hand travels from the head (row 5) up towards the hole (row 1): z grows.
    EXPECT_GT(handAt[50].z, handAt[20].z + 0.5f);
    // An absent key and a stored 0 both count as not learnt.
    EXPECT_LT(PrefsOnDisk().value("TutorialSeen_Drag", 0), 1) << "not learnt before a move";

    // Press and move go in separate steps because the input state holds back a move that arrives
    // in the frame of its press.
    session->Step({Down(0, 1, 5)});
    const json moved = session->Step({Move(0, 1, 4)});
    EXPECT_EQ(moved["tutorial"], nullptr);
    EXPECT_FALSE(Hand(*session));
    EXPECT_FALSE(session->world().Find("TutorialCaption"));
    EXPECT_EQ(PrefsOnDisk()["TutorialSeen_Drag"], 1) << "saved at once";
    // Without this reset, the assignment below would start the second session before destroying
    // the first, and both would be alive over one preferences file.
    session.reset();

    session = Start();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(session->Step({})["tutorial"], nullptr);
}

TEST_F(TutorialTest, ALostFirstLevelTeachesTheDragAgainOnTheRetry) {
    // A limit of 0.05 seconds is three frames at 60 a second: the first step still shows the
    // lesson, and the five after it run past the end.
    WriteLevels({LevelJson(6, 8, 0.05f, {{"orange", {{1, 5}}}}, {{"orange", 1, 1}})});
    auto session = Start();
    EXPECT_EQ(session->Step({})["tutorial"], "drag");
    json frame;
    for (int i = 0; i < 5; ++i)
        frame = session->Step({});
    ASSERT_EQ(frame["gameOver"], true);
    EXPECT_EQ(frame["tutorial"], nullptr) << "nothing is shown over the lose panel";
    // Having been shown is not enough to store the lesson; it takes a move, and none was made
    // here.
    EXPECT_FALSE(PrefsOnDisk().contains("TutorialSeen_Drag"));
}

// The blue snake's tail is `draggable` and the pink one's is the opposite. `step` is the caption
// expected for blue, `other` the one marked as seen beforehand.
struct TailCase {
    const char* name;
    bool draggable;
    Tutorial::Step step;
    Tutorial::Step other;
};

void PrintTo(const TailCase& c, std::ostream* os) {
    *os << c.name;
}

class TailCaption : public TutorialTest, public ::testing::WithParamInterface<TailCase> {
protected:
    // Restarts the game on level `index` with the stored preferences plus `changes`.
    std::unique_ptr<HeadlessSession> RestartOn(int index, json changes = json::object()) {
        // Merges into what is stored, so marks saved by an earlier session survive the restart. A
        // discarded value is swapped for an empty object first, since update() works on objects.
        json prefs = PrefsOnDisk();
        if (prefs.is_discarded()) prefs = json::object();
        prefs.update(changes);
        // The index counts from 0, so 1 is the second level. It is set after the merge and
        // therefore wins over the same key in `changes`.
        prefs["TangleHop_CurrentLevel"] = index;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the session starts.
        std::ofstream(prefsFile_) << prefs.dump();
        return Start();
    }
};

// The caption comes on the first level whose snakes have such a tail, whichever that is, and
// taps that tail; it stays for its time, then is gone for good.
TEST_P(TailCaption, ShownOnceOnTheFirstLevelWithSuchATail) {
    const TailCase& c = GetParam();
    // Pink has the kind of tail whose caption is already marked as seen, which leaves blue's tail
    // as the one that can call for a caption.
    const SnakeSpec plain{"pink", {{1, 5}, {1, 6}}, !c.draggable};
    const SnakeSpec special{"blue", {{3, 5}, {3, 6}}, c.draggable};
    const json without = LevelJson(6, 8, 90, {plain}, {{"pink", 1, 1}});
    const json with = LevelJson(6, 8, 90, {plain, special}, {{"pink", 1, 1}, {"blue", 3, 1}});
    // The last level repeats the third, so silence there comes from the stored mark and not from a
    // lack of such tails.
    WriteLevels({without, without, with, with});
    // The drag lesson and the caption of the other kind of tail have been seen.
    auto session = RestartOn(1, {{"TutorialSeen_Drag", 1}, {Tutorial::PrefsKey(c.other), 1}});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(session->Step({})["tutorial"], nullptr) << "level 2 has no such tail";
    session.reset();

    session = RestartOn(2);
    EXPECT_EQ(session->Step({})["tutorial"], Tutorial::StepName(c.step));
    EXPECT_EQ(CaptionText(*session), Tutorial::Caption(c.step));
    const auto* board = session->world().FindObjectOfType<Brisklane::TangleHopGame>();
    ASSERT_TRUE(board && Hand(*session));
    // Cell (3, 6) is the last of blue's two cells. Pink's tail at (1, 6) is in the same row, so it
    // is the x check that tells the two apart.
    const Engine::Vec3 tail = board->GridToWorld(3, 6);
    EXPECT_NEAR(Hand(*session)->transform.position().x, tail.x, 1e-4f) << "taps the blue tail";
    EXPECT_NEAR(Hand(*session)->transform.position().z, tail.z, 0.1f);

    // The cast drops any fraction of a frame; the two extra frames carry the run past the end of
    // the caption's time.
    const int frames = static_cast<int>(Tutorial::CAPTION_SECONDS * 60.0f) + 2;
    json frame;
    for (int i = 0; i < frames; ++i)
        frame = session->Step({});
    EXPECT_EQ(frame["tutorial"], nullptr);
    EXPECT_EQ(PrefsOnDisk()[Tutorial::PrefsKey(c.step)], 1);
    session.reset();

    session = RestartOn(3);
    EXPECT_EQ(session->Step({})["tutorial"], nullptr) << "once only";
}

INSTANTIATE_TEST_SUITE_P(Tails, TailCaption,
                         ::testing::Values(TailCase{"Draggable", true,
                                                    Tutorial::Step::DraggableTail,
                                                    Tutorial::Step::LockedTail},
                                           TailCase{"Locked", false, Tutorial::Step::LockedTail,
                                                    Tutorial::Step::DraggableTail}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TangleHop::Testing
