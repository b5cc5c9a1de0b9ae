// Edits, undo and redo in the designer's window on a large menu, through the
// keys a person presses and everything that answers them: the structure
// tree, the item properties, the menu options, the title and the paint of
// the next frame. The window runs on a headless screen. Each of these should
// cost less than a frame whatever the menu's size.
//
//   ten-way/N   a complete ten-way tree of N items (the first ten on the bar)
//   one-bar/N   N items side by side on the bar
//
// Each key is handled and painted before the next is pressed: the figure is
// the whole cost of one key, from its arrival to the frame it changes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/DesignerFrontend.h"
#include "app/MainWindow.h"
#include "app/Registry.h"
#include "app/UserInterface.h"
#include "bench/BenchMenus.h"
#include "document/MenuFile.h"
#include "document/QuitApplication.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/dialogs/ScriptedDialogs.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::window;
namespace vk = platform::window::vk;

// The designer started on a menu file, as the display tests start it.
class Designer {
 public:
  Designer(bool oneBar, int count) : input_(system_) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    OldTwsEnvironment::Instance().SetUpLegacy();
    Registry::SetFrontendFactory(DesignerFrontend::Create);
    skins::testing::EmptyCatalogue(sandbox_.path() / "current");
    fs::current_path(sandbox_.path() / "current");
    QuitApplication(0);
    MenuModel model;
    if (oneBar) {
      BuildOneBarMenu(model, count);
    } else {
      BuildTenWayMenu(model, count);
    }
    const fs::path file = sandbox_.path() / "menu.tws";
    MenuFile::Write(file.string(), model);
    Registry::SetArguments({file.string()});
    started_ = Registry::Instance().Start();
    system_.PumpUntilIdle();
  }
  ~Designer() {
    Registry::Stop();
    fs::current_path(previous_);
  }

  bool Started() const { return started_; }
  MainWindow& Main() { return Registry::Instance().GetUserInterface().GetMainWindow(); }

  // A key on the structure tree, with Ctrl held when asked, and the work
  // and paint it causes.
  void Press(int key, bool control = false) {
    if (control) input_.KeyDown(vk::kControl);
    input_.Key(key);
    if (control) input_.KeyUp(vk::kControl);
    system_.PumpUntilIdle();
  }
  // Characters typed one at a time, each handled before the next.
  void Type(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      input_.Type(text.substr(i, 1));
      system_.PumpUntilIdle();
    }
  }
  // Lets the timers due within `ms` run.
  void Wait(int ms) {
    clock_->Advance(std::chrono::milliseconds(ms));
    system_.PumpUntilIdle();
  }

 private:
  platform::testing::Sandbox sandbox_;
  fs::path previous_ = fs::current_path();
  std::shared_ptr<win::FakeClock> clock_ = std::make_shared<win::FakeClock>();
  win::WindowSystem system_{std::make_unique<win::HeadlessBackend>(), clock_};
  win::Injector input_;
  platform::ui::ScriptedUi ui_;
  platform::ui::ScopedUi uiInstalled_{ui_};
  platform::window::desktop::ScriptedDialogs dialogs_;
  platform::window::desktop::ScopedDialogs dialogsInstalled_{dialogs_};
  bool started_ = false;
};

// One iteration: insert an item, undo it, redo it, undo it again: four
// edits of the history, the menu as it was at the end.
void EditUndoRedo(benchmark::State& state, bool oneBar) {
  Designer designer(oneBar, static_cast<int>(state.range(0)));
  if (!designer.Started()) {
    state.SkipWithError("the designer did not start");
    return;
  }
  designer.Main().GetEditorView().SetFocus();
  for (auto _ : state) {
    designer.Press(vk::kInsert);
    designer.Press('Z', true);
    designer.Press('Y', true);
    designer.Press('Z', true);
  }
  state.SetItemsProcessed(state.iterations() * 4);
  state.SetLabel("items = edits");
}

// One iteration: the current item moves on and comes back, along a column
// of the ten-way tree, along the bar of the other.
void MoveAndBack(benchmark::State& state, bool oneBar) {
  Designer designer(oneBar, static_cast<int>(state.range(0)));
  if (!designer.Started()) {
    state.SkipWithError("the designer did not start");
    return;
  }
  designer.Main().GetEditorView().SetFocus();
  // From the bar's empty slot to its last item, and into that one's level.
  designer.Press(vk::kLeft);
  if (!oneBar) designer.Press(vk::kDown);
  const int on = oneBar ? vk::kLeft : vk::kDown;
  const int back = oneBar ? vk::kRight : vk::kUp;
  for (auto _ : state) {
    designer.Press(on);
    designer.Press(back);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.SetLabel("items = keys");
}

// One iteration: ten characters typed at the end of the current item's
// caption and taken back with Backspace, then the pause after which the tree
// shows it; the caption already holds range(0) characters typed before, in
// the ten-way tree of 1,000 items.
void BM_TypeCaption(benchmark::State& state) {
  Designer designer(false, 1000);
  if (!designer.Started()) {
    state.SkipWithError("the designer did not start");
    return;
  }
  designer.Main().GetEditorView().SetFocus();
  designer.Press(vk::kLeft);
  // F2: the caption's editor opens.
  designer.Press(vk::kF1 + 1);
  designer.Press(vk::kEnd);
  designer.Type(std::string(static_cast<std::size_t>(state.range(0)), 'w'));
  designer.Wait(100);
  for (auto _ : state) {
    designer.Type("caption ab");
    for (int i = 0; i < 10; ++i) designer.Press(vk::kBack);
    designer.Wait(100);
  }
  state.SetItemsProcessed(state.iterations() * 20);
  state.SetLabel("items = keys");
}

void BM_TenWay(benchmark::State& state) { EditUndoRedo(state, false); }
void BM_OneBar(benchmark::State& state) { EditUndoRedo(state, true); }
void BM_TenWayMove(benchmark::State& state) { MoveAndBack(state, false); }
void BM_OneBarMove(benchmark::State& state) { MoveAndBack(state, true); }

}  // namespace

BENCHMARK(BM_TenWay)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBar)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenWayMove)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBarMove)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeCaption)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);
