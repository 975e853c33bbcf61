#pragma once
#include "engine/headless/TestDriver.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "story/editor/CameraController.h"
#include "story/editor/ConnectorNode.h"
#include "story/editor/EditorFiles.h"
#include "story/editor/EditorScene.h"
#include "story/editor/StoryContextMenu.h"
#include "story/editor/StoryEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

namespace lk {

// The editor's screen in a test driver, on a data folder and a stories folder of its own.
class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static int made = 0;
        root = std::filesystem::temp_directory_path() /
               ("lk-editor-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "stories");
        Open();
    }
    void TearDown() override {
        driver.reset();
        std::filesystem::remove_all(root);
    }
    // A fresh editor screen (as when the editor starts), loading the autosave if there is one.
    void Open() {
        driver.reset();
        driver = std::make_unique<TestDriver>(7);
        StoryEditorOptions o;
        o.dataDir = (root / "data").string();
        o.storiesDir = (root / "stories").string();
        ed = BuildStoryEditor(driver->Ctx(), o);
        driver->Step(2);
    }
    // Closing the editor, as the window's quit does.
    void Quit() { driver->Ctx().onQuit.Raise(); }

    std::string AutosavePath() const { return EditorAutosavePath((root / "data").string()); }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void WriteAll(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The canvas point of a node's middle.
    static Vec2 At(const Node* n) { return n->WorldMatrix().Apply(n->LocalRect().Center()); }
    Vec2 Screen(Vec2 world) const { return ed->WorldToScreen(world); }

    template <class T>
    T* Spawn(SlateKind kind, Vec2 world) {
        auto* s = dynamic_cast<T*>(ed->SpawnSlate(kind, world));
        driver->Step(1);
        return s;
    }

    std::filesystem::path root;
    std::unique_ptr<TestDriver> driver;
    StoryEditor* ed = nullptr;
};

}  // namespace lk
