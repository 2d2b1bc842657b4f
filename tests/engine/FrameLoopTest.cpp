/*
 * Drives a headless engine frame by frame and checks what game code relies on: callback order,
 * fixed steps, destruction and scene changes put off to the end of a frame, delayed calls,
 * cloning, rectangle placement and the preference store. Most tests build objects, hang lambdas on
 * a Probe component, run frames and then read what was recorded. The harness is made before any
 * object or static Preferences call, because those work on the engine it holds.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "tests/harness/Harness.h"
#include "tests/harness/Probe.h"

using engine::GameObject;
using engine::Ref;
using harness::Probe;

namespace {

TEST(FrameLoop, LifecycleRunsInOrderAndStartPrecedesTheFirstUpdate) {
    harness::Headless h;
    Probe* p = GameObject::Create("a")->AddComponent<Probe>();
    // Awake and OnEnable run inside AddComponent itself, while Start waits for the first frame.
    EXPECT_EQ(p->calls, (std::vector<std::string>{"Awake", "OnEnable"}));
    h.Frame();
    // The size has only a lower bound and Update is looked for at the back, so the test leaves
    // open what else is recorded between Start and Update.
    ASSERT_GE(p->calls.size(), 4u);
    EXPECT_EQ(p->calls[2], "Start");
    EXPECT_EQ(p->calls.back(), "Update");
    p->gameObject().SetActive(false);
    EXPECT_EQ(p->calls.back(), "OnDisable");
    size_t before = p->calls.size();
    h.Frame();
    EXPECT_EQ(p->calls.size(), before);  // no Update while inactive
}

// The accumulator hands out one fixed step per 0.02 s of frame time, whatever the slicing.
TEST(FrameLoop, FixedStepsFollowTheAccumulatorForAnyFrameSlicing) {
    // The slices lie on both sides of the 0.02 s step: at 1/64 s some frames get no step, while at
    // 0.1 s a frame gets about five.
    for (double frame : {1.0 / 64, 1.0 / 30, 0.02, 0.1}) {
        harness::Headless h(harness::Options{.frameTime = frame});
        int fixedSteps = 0;
        GameObject::Create("a")->AddComponent<Probe>()->onFixedUpdate = [&](Probe&) {
            ++fixedSteps;
        };
        h.Frame();  // Start runs first; fixed steps count from here
        fixedSteps = 0;
        // Both counts start after the first frame, so steps handed out before the probe could
        // receive them do not upset the comparison.
        uint64_t firstStep = h.engine().fixedStepCount();
        h.Advance(2.0);
        EXPECT_EQ(fixedSteps, static_cast<int>(h.engine().fixedStepCount() - firstStep));
        // This compares totals since the engine started, so the first frame counts too: 2.1 s in
        // 0.1 s frames is about 105 steps. The tolerance of one step covers time still waiting in
        // the accumulator and rounding.
        EXPECT_NEAR(static_cast<double>(h.engine().fixedStepCount()), h.engine().time() / 0.02, 1.0)
            << "frame " << frame;
    }
}

TEST(FrameLoop, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesThenReadAbsent) {
    harness::Headless h;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    Probe* p = child->AddComponent<Probe>();
    Ref<GameObject> parentRef(parent);
    Ref<Probe> probeRef(p);
    bool seenDuringFrame = false;
    GameObject::Create("watcher")->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        // Destroying the parent must also end the child and its probe, but not yet: the handle is
        // read right after the call, in the same callback, and must still be set. After the frame
        // the raw pointers dangle, so the checks go through the Ref handles.
        if (h.engine().frameCount() == 2) {
            GameObject::Destroy(parentRef.get());
            seenDuringFrame = static_cast<bool>(probeRef);
        }
    };
    h.Frame(2);
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(probeRef);
}

TEST(FrameLoop, SceneLoadHappensAtTheEndOfTheFrameAndClassLevelFieldsSurvive) {
    // Static variables can be used by the scene builders without a capture, and they outlive the
    // scenes, which is what the test is about.
    static int classLevelCounter = 0;
    static Ref<Probe> fromFirstScene;
    harness::Headless h;
    h.AddScene("first", [](engine::Scene&) {
        fromFirstScene = GameObject::Create("keeper")->AddComponent<Probe>();
        ++classLevelCounter;
    });
    h.AddScene("second", [](engine::Scene&) { GameObject::Create("other"); });
    h.Boot("first");
    ASSERT_TRUE(fromFirstScene);
    // The request comes from a probe that belongs to the scene being left. Unloading at once would
    // destroy the callback while it runs, hence the wait for the end of the frame.
    fromFirstScene->onUpdate = [](Probe&) { engine::SceneManager::LoadScene("second"); };
    h.Frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "second");
    EXPECT_FALSE(fromFirstScene);  // destroyed with its scene
    EXPECT_EQ(classLevelCounter, 1);
    EXPECT_NE(GameObject::Find("other"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), nullptr);

    h.Frame();
    // Loading the scene again runs its builder again, so the counter reaches 2 and the handle
    // names a new probe. That probe has no onUpdate, so it does not ask for the second scene.
    engine::SceneManager::LoadScene("first");
    h.Frame();
    EXPECT_EQ(classLevelCounter, 2);
    EXPECT_TRUE(fromFirstScene);
    engine::SceneManager::LoadScene("no such scene");
    h.Frame();
    EXPECT_TRUE(h.Logged("Scene 'no such scene' couldn't be loaded: it is not registered",
                         engine::LogLevel::Error));
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "first");
}

TEST(FrameLoop, InvokeCallsTheNamedOperationOnceItsTimeHasPassed) {
    harness::Headless h;
    Probe* p = GameObject::Create("game")->AddComponent<Probe>();
    std::vector<uint64_t> calls;
    p->operations["GameWon"] = [&](const engine::EventArg&) {
        calls.push_back(h.engine().frameCount());
    };
    // Two seconds at 1/64 s a frame is 128 frames, so this call is due in frame 128: the single
    // frame below plus 127 more.
    p->Invoke("GameWon", 2.0f);  // frame 0
    p->Invoke("GameWon", 0);
    p->Invoke("Missing", 0);
    h.Frame();
    EXPECT_EQ(calls, std::vector<uint64_t>{1});  // a zero delay waits for the next frame
    EXPECT_TRUE(h.Logged("Trying to Invoke method: game.Missing couldn't be called.",
                         engine::LogLevel::Error));
    h.Frame(127);
    EXPECT_EQ(calls, (std::vector<uint64_t>{1, 128}));
    // Destruction is the only thing that cancels an invocation.
    p->Invoke("GameWon", 0.5f);
    // The half second runs out within the second that follows, so an invocation that survived
    // would add a third entry. The probe must not be touched after this.
    GameObject::Destroy(&p->gameObject());
    h.Advance(1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(FrameLoop, InstantiateCopiesTheTreeAndPointsInnerReferencesIntoTheCopy) {
    struct Holder : engine::ComponentOf<Holder> {
        Ref<GameObject> shadow;
        Ref<GameObject> outside;
        int value = 0;
        // The clone starts with references equal to the original's. Remap redirects a reference
        // whose target was copied along with the tree and leaves any other as it was, so both
        // fields can be passed without telling them apart.
        void RemapRefs(const engine::CloneMap& map) override {
            map.Remap(shadow);
            map.Remap(outside);
        }
    };
    harness::Headless h;
    GameObject* elsewhere = GameObject::Create("elsewhere");
    GameObject* card = GameObject::Create("card");
    card->rectTransform().anchoredPosition = {12, 34};
    GameObject* shadow = GameObject::Create("shadow", card);
    shadow->SetActive(false);
    Holder* holder = card->AddComponent<Holder>();
    holder->shadow = shadow;
    holder->outside = elsewhere;
    holder->value = 7;

    // The copy is put under the very object that the outside reference names, which is not part of
    // the cloned tree, so that reference must stay unchanged.
    GameObject* copy = GameObject::Instantiate(*card, elsewhere);
    Holder* copied = copy->GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->value, 7);
    EXPECT_EQ(copied->shadow.get(), copy->FindChild("shadow"));
    EXPECT_NE(copied->shadow.get(), shadow);
    EXPECT_FALSE(copied->shadow->activeSelf());
    EXPECT_EQ(copied->outside.get(), elsewhere);
    EXPECT_EQ(copy->parent(), elsewhere);
    EXPECT_EQ(copy->rectTransform().anchoredPosition, (engine::Vector2{12, 34}));
}

TEST(FrameLoop, RectTransformsPlacePivotsAgainstAnchorsAndKeepWorldPositionOnReparent) {
    harness::Headless h;  // canvas 1080 x 1920, world origin at the lower left
    GameObject* panel = GameObject::Create("panel");
    panel->rectTransform().sizeDelta = {400, 200};
    panel->rectTransform().anchoredPosition = {100, -50};
    // With the default centred anchors and pivot, the position is the canvas centre plus the
    // offset: 540 + 100 and 960 - 50.
    EXPECT_EQ(panel->rectTransform().position(), (engine::Vector3{640, 910, 0}));

    GameObject* corner = GameObject::Create("corner", panel);
    corner->rectTransform().anchorMin = corner->rectTransform().anchorMax = {1, 1};
    corner->rectTransform().pivot = {1, 1};
    corner->rectTransform().sizeDelta = {50, 50};
    engine::Rect r = corner->rectTransform().WorldRect();
    // The panel's upper right corner is at 640 + 200, 910 + 100, that is 840, 1010. The child's
    // pivot, its own upper right corner, sits there, so its rectangle starts 50 lower on both
    // axes.
    EXPECT_EQ(r, (engine::Rect{790, 960, 50, 50}));

    panel->rectTransform().localScale = {2, 2, 1};
    // Scaling works about the panel's pivot: its corner moves to 1040, 1110, and the child doubles
    // to 100 x 100.
    EXPECT_EQ(corner->rectTransform().WorldRect(), (engine::Rect{940, 1010, 100, 100}));

    engine::Vector3 before = corner->rectTransform().position();
    corner->SetParent(nullptr);
    EXPECT_EQ(corner->rectTransform().position(), before);
}

TEST(Preferences, ValuesKeepTheirKindDefaultsAndSurviveARestart) {
    harness::Headless h;
    using engine::Preferences;
    EXPECT_FALSE(Preferences::HasKey("Coins"));
    EXPECT_EQ(Preferences::GetInt("Coins", 5), 5);
    Preferences::SetInt("Coins", 120);
    Preferences::SetFloat("MusicVolume", 0.25f);
    // Tab and newline also separate fields and lines in the store, so the text comes back whole
    // only if they are written in another form.
    Preferences::SetString("Sound", "tab\there\nnew line");
    EXPECT_EQ(Preferences::GetFloat("Coins", -1), -1);  // an integer is not a float
    h.Frame();
    h.Restart();
    EXPECT_EQ(Preferences::GetInt("Coins"), 120);
    EXPECT_EQ(Preferences::GetFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(Preferences::GetString("Sound"), "tab\there\nnew line");
    Preferences::DeleteKey("Coins");
    h.Restart();
    EXPECT_FALSE(Preferences::HasKey("Coins"));
}

TEST(Preferences, AWriteCutShortBeforeItsRenameLeavesTheOldStoreWhole) {
    harness::Headless h;
    engine::Preferences::SetInt("Coins", 1);
    h.Frame();
    // The hook throws after the new content is written but before it replaces the store, and the
    // exception comes out of Frame, where the save happens.
    engine::fileio::SetBeforeRenameHookForTests([] { throw std::runtime_error("power cut"); });
    engine::Preferences::SetInt("Coins", 2);
    EXPECT_THROW(h.Frame(), std::runtime_error);
    engine::fileio::SetBeforeRenameHookForTests(nullptr);
    engine::Preferences prefs;
    prefs.Open(h.dataFolder() + "/preferences.txt");
    auto text = engine::fileio::ReadAll(h.dataFolder() + "/preferences.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "i\tCoins\t1\n");
}

TEST(Preferences, AMalformedStoreKeepsItsGoodLines) {
    harness::TempFolder folder;
    std::string path = folder.path() + "/preferences.txt";
    ASSERT_TRUE(engine::fileio::WriteAtomically(
        path, "i\tCoins\t7\r\nbinary\x01junk\ni\tBad\tnot-a-number\ns\tName\tAda"));
    harness::Headless h;
    engine::Preferences& prefs = h.engine().preferences();
    prefs.Open(path);
    EXPECT_EQ(engine::Preferences::GetInt("Coins"), 7);
    EXPECT_EQ(engine::Preferences::GetString("Name"), "Ada");
    EXPECT_FALSE(engine::Preferences::HasKey("Bad"));
    EXPECT_EQ(h.LogCount("Stored preferences: skipped malformed line 2"), 1);
    EXPECT_EQ(h.LogCount("Stored preferences: skipped malformed line 3"), 1);
}

}  // namespace
