/*
 * Checks how remote values travel from a source, through a cache and a stored copy in the
 * preferences, to typed reads, registered components and scene components, and how the A/B group
 * is drawn and switched. The fixture puts a fake source behind RemoteConfigManager. A test edits
 * the source's text map and then raises an arrival, because a key that was already read keeps its
 * first value until then. The last test drives RemoteConfigFile on its own, rewriting a real file
 * in a temporary folder between polls.
 */
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/GameContext.h"
#include "services/remoteconfig/ABTest.h"
#include "services/remoteconfig/RemoteConfigDictionary.h"
#include "services/remoteconfig/RemoteConfigFile.h"
#include "services/remoteconfig/RemoteConfigManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace lk {
namespace {

// A source whose values the test sets; "arrival" raises the data update as a real fetch does.
class FakeRemoteSource : public RemoteConfigPlatform {
  public:
    ABTestInfo GetABTestInfo() override { return {"t1", "v2"}; }
    void OnInitialize(std::function<void()> onComplete) override {
        started = true;
        done = std::move(onComplete);
    }
    // A miss returns false and leaves `text` untouched, so an absent key stays distinct from a key
    // whose value is empty.
    bool TryGetText(const std::string& key, std::string& text) override {
        auto it = values.find(key);
        if (it == values.end()) return false;
        text = it->second;
        return true;
    }
    // Editing `values` alone does not reach a key that was already read in this run; raising the
    // update is what makes the edit count.
    void Arrive() { RemoteConfigDataUpdatedAction.Raise(); }
    std::map<std::string, std::string> values;
    std::function<void()> done;
};

class RemoteValues_ : public ::testing::Test {
  protected:
    // The preferences and the log sink are attached before Initialize, so whatever it reads or
    // logs lands in the fakes. The raw pointer is taken before the move, because afterwards `s` is
    // empty.
    void SetUp() override {
        ctx.prefs = &prefs;
        ctx.log.AddSink(sink);
        auto s = std::make_unique<FakeRemoteSource>();
        source = s.get();
        source->started = true;
        RemoteConfigManager::Initialize(ctx, std::move(s));
    }
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    // Declared before `ctx`, which keeps a pointer to it: members are destroyed in reverse order,
    // so the store outlives the context.
    FakePrefs prefs;
    GameContext ctx{3};
    // Borrowed: ownership passes to RemoteConfigManager::Initialize in SetUp.
    FakeRemoteSource* source = nullptr;
};

TEST_F(RemoteValues_, TextConvertsByTheKindAsked) {
    int i = 0;
    float f = 0;
    bool b = false;
    EXPECT_TRUE(TryGetValueFromString("42", i));
    EXPECT_EQ(i, 42);
    // The whole text must fit the kind: "42.5" is refused as an int rather than cut down to 42.
    EXPECT_FALSE(TryGetValueFromString("42.5", i));
    EXPECT_FALSE(TryGetValueFromString("", i));
    EXPECT_TRUE(TryGetValueFromString("2.5", f));
    EXPECT_EQ(f, 2.5f);
    // A plain C parse such as strtof would accept "nan" and "inf", and would read "30s" as 30, so
    // the converter has to refuse these itself.
    for (const char* bad : {"abc", "nan", "NaN", "inf", "30s", ""})
        EXPECT_FALSE(TryGetValueFromString(bad, f)) << bad;
    // Letter case does not matter for the two bool words, but other words such as "yes" are not
    // taken as a bool.
    EXPECT_TRUE(TryGetValueFromString("True", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(TryGetValueFromString("FALSE", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(TryGetValueFromString("yes", b));
}

TEST_F(RemoteValues_, AReadIsCachedAndKeptForTheNextRun) {
    source->values["match3Time"] = "30";
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "match3Time", 45.f), 30.f);
    // The stored key is the remote key with a fixed suffix, and the value is kept as text, "30"
    // for the float 30. Changing the suffix would orphan the copies that installs already hold.
    EXPECT_EQ(prefs.GetString("match3TimeSerializedValueSaveKey"), "30");
    // Within the run the first value stays until the next data update.
    source->values["match3Time"] = "60";
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "match3Time", 45.f), 30.f);
    // The arrival ends the hold of the cached 30, so the next read sees the 60 that was put in the
    // source before it.
    source->Arrive();
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "match3Time", 45.f), 60.f);
    // A later run without the service reads the stored copy.
    source->values.clear();
    source->Arrive();
    // The source has nothing for the key now, yet the result is 60 and not the default 45: the
    // last obtained value outlasts its source.
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "match3Time", 45.f), 60.f);
    // A bool is kept as "True".
    source->values["flag"] = "True";
    EXPECT_TRUE(RemoteConfigDictionary::GetRemoteValue<bool>(ctx, "flag", false));
    EXPECT_EQ(prefs.GetString("flagSerializedValueSaveKey"), "True");
}

// Text of the wrong kind gives the caller's default and leaves no trace in the cache or the
// preferences, so a later good value is not shadowed by it. It counts as a warning and not as an
// error.
TEST_F(RemoteValues_, ABadValueIsNotObtainedNorCachedAndWarns) {
    source->values["match3Time"] = "abc";
    // Taken before the read, so that warnings logged during SetUp cannot satisfy the check below.
    const int warnings = ctx.log.WarningCount();
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "match3Time", 45.f), 45.f);
    EXPECT_EQ(RemoteConfigDictionary::Of(ctx).configs.count("match3Time"), 0u);
    EXPECT_FALSE(prefs.HasKey("match3TimeSerializedValueSaveKey"));
    EXPECT_GT(ctx.log.WarningCount(), warnings);
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
    // One kind a key: a cached float is not an int.
    source->values["n"] = "3";
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<float>(ctx, "n", 0.f), 3.f);
    // The text "3" would convert to an int, but the cache already holds the key as a float, so the
    // int read falls back to its own default, 7.
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<int>(ctx, "n", 7), 7);
}

TEST_F(RemoteValues_, NothingIsReadFromASourceThatHasNotStarted) {
    // The value is present in the map, so the cleared flag is the only thing that can hold it
    // back.
    source->started = false;  // the terms are not accepted yet
    source->values["connectTest"] = "Connected";
    EXPECT_EQ(RemoteConfigDictionary::GetRemoteValue<std::string>(ctx, "connectTest", "Not Connected"),
              "Not Connected");
}

TEST_F(RemoteValues_, ComponentsGetTheirValueWhenValuesArrive) {
    struct Sink : IRemoteConfigComponent {
        std::string Key() const override { return "forceStore"; }
        // The int in this default sets the kind the component expects. SetValue reads the variant
        // with std::get<int>, which throws on another kind, so the text "2" has to arrive as an
        // int.
        RemoteValue GetDefaultValue() const override { return 0; }
        void SetValue(const RemoteValue& v, bool obtained) override {
            got = std::get<int>(v);
            gotObtained = obtained;
            ++calls;
        }
        void OnSceneChange() override {}
        // Starts at -1 so that a delivered default of 0 can be told from no delivery.
        int got = -1, calls = 0;
        bool gotObtained = false;
    } sinkComponent;
    RemoteConfigManager::AddCodeComponent(ctx, &sinkComponent);
    // No value exists for the key yet, but the component is still called once, with its default
    // and `obtained` false.
    source->Arrive();
    EXPECT_EQ(sinkComponent.calls, 1);
    EXPECT_EQ(sinkComponent.got, 0);
    EXPECT_FALSE(sinkComponent.gotObtained);
    source->values["forceStore"] = "2";
    source->Arrive();
    EXPECT_EQ(sinkComponent.got, 2);
    EXPECT_TRUE(sinkComponent.gotObtained);
}

TEST_F(RemoteValues_, SceneValuesRaiseTheirEventsAndConditions) {
    Node* n = ctx.GetScene().CreateNode("Tuning");
    auto* v = n->AddComponent<RemoteConfigStringSceneValue>();
    v->key = "mode";
    v->defaultValue = "calm";
    std::vector<std::string> raised;
    int wild = 0;
    v->OnValueSet = [&](const std::string& s) { raised.push_back(s); };
    // The condition compares the value exactly: "wild" raises OnValueSet but not this callback,
    // and "Wild" raises both. That gives two entries in `raised` and one count in `wild`.
    v->ConditionalConfigurations.push_back({"Wild", [&] { ++wild; }});
    source->values["mode"] = "wild";  // compared case by case
    source->Arrive();
    source->values["mode"] = "Wild";
    source->Arrive();
    EXPECT_EQ(raised, (std::vector<std::string>{"wild", "Wild"}));
    EXPECT_EQ(wild, 1);
    // Off when not configured: no remote value, nothing raised.
    v->callIfNotConfigured = false;
    source->values.clear();
    // Clearing the source is not enough to make "mode" unconfigured, since a key read earlier can
    // come back from its stored copy. A key that never had a value avoids that.
    v->key = "unset";
    source->Arrive();
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(RemoteValues_, TheGroupIsDrawnOnceAndSwitches) {
    // Switching acts on a stored group only; GetGroup is the call that draws one and keeps it.
    ABTest::SwitchABGroup(ctx);  // nothing stored: nothing happens
    EXPECT_FALSE(prefs.HasKey(ABTest::kGroupKey));
    const TestGroup g = ABTest::GetGroup(ctx);
    EXPECT_EQ(ABTest::GetGroup(ctx), g);
    ABTest::SwitchABGroup(ctx);
    EXPECT_NE(ABTest::GetGroup(ctx), g);
    // The second switch leads back to `g`, so switching moves between two groups.
    ABTest::SwitchABGroup(ctx);
    EXPECT_EQ(ABTest::GetGroup(ctx), g);
    // Written straight to the key that ABTest uses, which shows that ABTestGroup reads the same
    // entry: 1 is GroupB, and cycling from there wraps round to GroupA.
    prefs.SetInt(ABTest::kGroupKey, 1);
    EXPECT_EQ(ABTestGroup::Group(ctx), ABGroup::GroupB);
    EXPECT_EQ(ABTestGroup::CycleABGroup(ctx), ABGroup::GroupA);
    ServiceRemoteValues remote(ctx);
    // The group is given here as its name, and follows the cycle made just above through
    // ABTestGroup.
    EXPECT_EQ(remote.GetGroup(), "GroupA");
    remote.SwitchABGroup();
    EXPECT_EQ(remote.GetGroup(), "GroupB");
}

}  // namespace
}  // namespace lk

namespace lk {
namespace {

// The remote file is anyone's to edit: what it may hold, and what becomes of the rest.
TEST(RemoteConfigFileTest, OnlyASmallJsonObjectOfPlainValuesIsRead) {
    GameContext ctx(4);
    auto sink = std::make_shared<CapturingSink>();
    ctx.log.AddSink(sink);
    const std::string dir = DesktopPaths::MakeTempDataFolder();
    const std::string path = dir + "/remote-config.json";
    RemoteConfigFile file(ctx, path);
    int arrivals = 0;
    // The callback comes during this call even though the file does not exist, so a start that
    // waits for it is not held up.
    file.OnInitialize([&] { ++arrivals; });
    EXPECT_EQ(arrivals, 1) << "no file: ready, every value its default";
    EXPECT_EQ(ctx.log.WarningCount(), 0);
    std::string text;

    struct Case {
        std::string content;
        bool warns;
        const char* key;  // a key that must read as `value`, or null when none may
        const char* value;
    };
    // Numbers and bools are read back as text. A nested object is dropped with a warning while its
    // neighbour "connectTest" is still read; an array, a cut-off text or an oversized file gives
    // no values at all. The last case is kMaxBytes of padding plus 11 characters of JSON around
    // it, so it is just over the limit.
    const Case cases[] = {
        {R"({"match3Time": 30, "infectOn": "true", "flag": true})", false, "match3Time", "30"},
        {R"({"infectOn": "false"})", false, "infectOn", "false"},
        {R"({"flag": true})", false, "flag", "true"},
        {"[1, 2]", true, nullptr, nullptr},
        {"{\"match3Time\": ", true, nullptr, nullptr},
        {R"({"match3Time": {"deep": 1}, "connectTest": "ok"})", true, "connectTest", "ok"},
        {"{\"pad\": \"" + std::string(RemoteConfigFile::kMaxBytes, 'x') + "\"}", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the whole content is on disk
        // before the poll.
        std::ofstream(path) << c.content;
        const int warnings = ctx.log.WarningCount();
        const int before = arrivals;
        file.Poll(1.0f);
        // An arrival is raised for bad content too, not just for good. The message is cut to 60
        // characters because the oversized case would flood the output.
        EXPECT_EQ(arrivals, before + 1) << c.content.substr(0, 60);
        // Compared for equality, so a case marked as quiet fails if it warns.
        EXPECT_EQ(ctx.log.WarningCount() > warnings, c.warns) << c.content.substr(0, 60);
        if (c.key) {
            // An assertion, because after a miss `text` would still hold the previous case's
            // value.
            ASSERT_TRUE(file.TryGetText(c.key, text)) << c.content.substr(0, 60);
            EXPECT_EQ(text, c.value);
        } else {
            EXPECT_FALSE(file.TryGetText("match3Time", text)) << c.content.substr(0, 60);
        }
    }
    // Unchanged: not read again. Stopped: not looked at.
    const int reads = file.Reads();
    file.Poll(1.0f);
    EXPECT_EQ(file.Reads(), reads);
    file.Stop();
    // The file is changed again so that only the stop can explain why the read count stays the
    // same.
    std::ofstream(path) << R"({"match3Time": 90})";
    file.Poll(1.0f);
    EXPECT_EQ(file.Reads(), reads);
    EXPECT_EQ(ctx.log.ErrorCount(), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lk
