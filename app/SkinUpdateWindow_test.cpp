/*
 * Exercises the skin update window in two settings: with its handler, an importer and a repository
 * in a sandbox, and alone for its keyboard use. Reports come from threads the tests start or from
 * the import thread, and they show in the window once the test pumps the GUI thread's loop, so
 * checks are placed before and after a pump. A gate shared with the snapshot renderer can hold the
 * import inside its first scheme while a test cancels it, hides the window or destroys the
 * handler.
 */
#include "app/SkinUpdateWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/SkinUpdateWindowHandler.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"
#include "skins/SchemeImporter.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace html = platform::html;
namespace win = platform::window;
using namespace skins::testing;

namespace {

const std::string kUpdatePage = VELLIARD_SOURCE_DIR "/runtime/Resource/SkinUpdateWindow/skin_update_window.html";

// Snapshots on demand: the first one can be held until released, and one
// scheme can be made to fail.
struct Gate {
  // Guards `entered` and `released`, which the import and GUI threads share. The tests set `hold`
  // and `failOn` before the import starts.
  std::mutex lock;
  std::condition_variable changed;
  bool hold = false;
  bool entered = false;
  bool released = false;
  std::string failOn;
};

class GateRenderer : public SnapshotRenderer {
 public:
  explicit GateRenderer(Gate& gate) : gate_(gate) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override {
    // Thrown before the gate is touched, so a failing scheme neither waits nor counts as the first
    // snapshot.
    if (scheme.name == gate_.failOn) throw std::runtime_error("unable to render \"" + scheme.name + "\"");
    std::unique_lock<std::mutex> hold(gate_.lock);
    // `entered` stays true afterwards, so later snapshots pass straight through even while `hold`
    // is set.
    if (gate_.hold && !gate_.entered) {
      gate_.entered = true;
      gate_.changed.notify_all();
      // The wait gives up the lock, which lets Entered() and Release() take it. The predicate
      // covers a release that came before the wait.
      gate_.changed.wait(hold, [this] { return gate_.released; });
    }
    return gfx::Image(3, 2);
  }

 private:
  Gate& gate_;
};

// An older installation with the schemes A, B and C, none of them stored.
class SkinUpdateWindowTest : public win::testing::HeadlessTest {
 protected:
  SkinUpdateWindowTest() {
    for (const char* name : {"A", "B", "C"}) {
      WriteFile(older / "Schemes" / (std::string(name) + ".kvs"), KvsBytes({false, "", 0, 0, name[0]}), 100);
    }
    EXPECT_TRUE(main.Make(nullptr, {0, 0, 1000, 700}, win::style::kVisible, "main"));
    EXPECT_TRUE(window.Create(win::style::kPopup, {0, 0, 480, 240}, &main, 0));
    EXPECT_TRUE(window.LoadPage(kUpdatePage));
    // Made after the page is loaded, and last, as the handler connects to both the window and the
    // importer.
    handler = std::make_unique<SkinUpdateWindowHandler>(window, &main, importer);
    Pump();
  }

  // Runs the GUI thread's loop until `done`, for at most ten seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    // A limit makes a stuck import fail the test instead of hanging it; the steady clock ignores
    // changes of the system time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // With nothing to run, a short sleep leaves the processor to the import thread.
      if (!system_.PumpOne()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The scan, on a thread of its own as at the end of a start.
  void Scan() {
    std::thread scan([this] { importer.FindUpdates(); });
    // After the join the scan is over, but what it found still waits for the GUI thread: callers
    // pump before they look at the window.
    scan.join();
  }
  void Release() {
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.released = true;
    gate.changed.notify_all();
  }
  // Polled from PumpUntil, so it takes the lock only for the read and never blocks on the gate.
  bool Entered() {
    std::lock_guard<std::mutex> hold(gate.lock);
    return gate.entered;
  }
  bool Has(const char* id) { return window.GetElementById(id) != nullptr; }
  // `n` counts the bold pieces of the message from 0: in a found message 0 is the new count and 1
  // the updated count; in a progress message 0 is the scheme's name.
  std::string Bold(int n) { return window.GetPage().SelectAll(window.GetElementById("content"), "b").at(n)->InnerText(); }
  std::string Progress(const char* attribute) { return window.GetElementById("progress")->GetAttribute(attribute); }

  platform::testing::Sandbox sandbox;
  const std::filesystem::path older = sandbox.path() / "older";
  const std::filesystem::path base = sandbox.path() / "program";
  SkinRepository repository{(sandbox.path() / "skins").string(), {EmptyCatalogue(base).string()}};
  Gate gate;
  // Each renderer made here shares the one gate, so "first snapshot" holds across renderers.
  SchemeImporter importer{repository, older.string(), base.string(),
                          [this](SchemeDiskMapper&) { return std::make_unique<GateRenderer>(gate); }};
  win::testing::Probe main;
  SkinUpdateWindow window;
  // Declared last and so destroyed first: its destructor waits for a running import, which still
  // needs the importer, the gate and the repository.
  std::unique_ptr<SkinUpdateWindowHandler> handler;
};

TEST_F(SkinUpdateWindowTest, MessagesAndButtonsAreWrittenExactly) {
  EXPECT_EQ(SkinUpdateWindowHandler::FoundText(3, 0),
            "Found <b>3</b> new and <b>0</b> updated skins.<br /><br />Would you like to import them now?");
  // Names of files go into HTML, so their angle brackets must come out escaped.
  EXPECT_EQ(SkinUpdateWindowHandler::FoundText(1, 2, {"Gone.kvs", "<i>.kvs"}),
            "Found <b>1</b> new and <b>2</b> updated skins. Left out, as they cannot be read: <b>Gone.kvs</b>, "
            "<b>&lt;i&gt;.kvs</b>.<br /><br />Would you like to import them now?");
  // A long list is cut short, so that it stays above the buttons.
  EXPECT_EQ(SkinUpdateWindowHandler::FoundText(0, 1, {"1.kvs", "2.kvs", "3.kvs", "4.kvs", "5.kvs", "6.kvs", "7.kvs"}),
            "Found <b>0</b> new and <b>1</b> updated skins. Left out, as they cannot be read: <b>1.kvs</b>, "
            "<b>2.kvs</b>, <b>3.kvs</b>, <b>4.kvs</b>, <b>5.kvs</b> and <b>2</b> more.<br /><br />Would you like to "
            "import them now?");
  EXPECT_EQ(SkinUpdateWindowHandler::ProgressText("B", 2, 5),
            "Importing <b>B</b><br /><br /><input id=\"progress\" type=\"progress\" value=\"2\" maxvalue=\"5\" />");
  // The lone byte E9 is not valid UTF-8; it is expected as C3 A9, the UTF-8 form of the same
  // Latin-1 letter.
  EXPECT_EQ(SkinUpdateWindowHandler::ProgressText("<i>&\xe9", 1, 1),
            "Importing <b>&lt;i&gt;&amp;\xc3\xa9</b><br /><br /><input id=\"progress\" type=\"progress\" "
            "value=\"1\" maxvalue=\"1\" />");

  // The loaded page offers the import.
  EXPECT_EQ(window.GetElementById("buttons")->InnerHtml(), "<div id=\"button_yes\"></div><div id=\"button_later\"></div>");
  EXPECT_EQ(window.GetElementById("content")->InnerText(), "Initializing...");
  EXPECT_EQ(Progress("value"), "0");
  EXPECT_EQ(Progress("maxvalue"), "0");
  window.SetImporting(true);
  EXPECT_EQ(window.GetElementById("buttons")->InnerHtml(), "<div id=\"button_cancel\"></div>");
  window.SetContent("");
  // Either form of emptiness will do: no child nodes, or nodes without text.
  EXPECT_TRUE(window.GetElementById("content")->Nodes().empty() ||
              window.GetElementById("content")->InnerText().empty());
  // The commands are numbered from 1 to 3, and each must survive the way to its button's id and
  // back.
  for (int c = 1; c <= 3; ++c) {
    const auto command = static_cast<SkinUpdateWindow::Command>(c);
    EXPECT_EQ(SkinUpdateWindow::CommandOf(SkinUpdateWindow::IdOf(command)), command);
  }
}

TEST_F(SkinUpdateWindowTest, TheScanOffersTheReadableSchemesAndNamesTheDamagedOne) {
  WriteFile(older / "Schemes" / "Broken.kvs", KvsBytes({true, "Gone", 0, 0, 0}), 100);
  Scan();
  ASSERT_TRUE(PumpUntil([this] { return window.IsVisible(); }));
  const std::string text = window.GetElementById("content")->InnerText();
  // Eleven characters fit a count of one digit: "Found " is 6, the digit 1 and " new" 4. The digit
  // is compared with the bold piece itself.
  EXPECT_EQ(text.substr(0, 11), "Found " + Bold(0) + " new");
  EXPECT_NE(Bold(0), "0");
  EXPECT_NE(text.find("Left out, as they cannot be read: Broken.kvs."), std::string::npos) << text;
}

TEST_F(SkinUpdateWindowTest, ReportsOfOtherThreadsReachTheWindowOnlyThroughTheGuiThread) {
  // Joined before the checks, so the report has been delivered in full and only the GUI thread's
  // part is outstanding.
  std::thread([this] { importer.UpdatesFound(3, 0); }).join();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(window.GetElementById("content")->InnerText(), "Initializing...");
  Pump();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(main.IsEnabled());
  EXPECT_EQ(Bold(0), "3");
  EXPECT_EQ(Bold(1), "0");
  // The line breaks add nothing to the inner text, so the two sentences meet without a space.
  EXPECT_EQ(window.GetElementById("content")->InnerText(),
            "Found 3 new and 0 updated skins.Would you like to import them now?");
  EXPECT_TRUE(Has("button_yes"));

  std::thread([this] { importer.ImportProgress("B", 2, 5); }).join();
  EXPECT_FALSE(Has("progress"));
  Pump();
  EXPECT_EQ(Bold(0), "B");
  EXPECT_EQ(Progress("value"), "2");
  EXPECT_EQ(Progress("maxvalue"), "5");

  std::thread([this] { importer.ImportFinished(); }).join();
  // Hiding is a posted message, so the window stays until the loop runs.
  EXPECT_TRUE(window.IsVisible());
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());

  // A cancelled scan hides it too; "later" hides it by the same message.
  std::thread([this] { importer.UpdatesFound(1, 2); }).join();
  // The question must be up before the scan is cancelled, or the hiding would have nothing to
  // undo.
  Pump();
  std::thread([this] { importer.ScanCancelled(); }).join();
  Pump();
  EXPECT_FALSE(window.IsVisible());
  std::thread([this] { importer.UpdatesFound(1, 2); }).join();
  Pump();
  const html::Rect later = window.GetElementById("button_later")->BorderBox();
  // The middle of the button's box, as a real click, so that the way from the mouse to the command
  // is covered too.
  input_.Click(win::Injector::At(window, {later.x + later.width / 2, later.y + later.height / 2}));
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
}

TEST_F(SkinUpdateWindowTest, ImportRunsOnItsOwnThreadAndTheWindowHidesWhenItEnds) {
  Scan();
  Pump();
  ASSERT_TRUE(window.IsVisible());
  EXPECT_EQ(Bold(0), "3");
  const html::Rect yes = window.GetElementById("button_yes")->BorderBox();
  input_.Click(win::Injector::At(window, {yes.x + yes.width / 2, yes.y + yes.height / 2}));
  Pump();
  EXPECT_TRUE(Has("button_cancel"));
  EXPECT_FALSE(Has("button_yes"));
  ASSERT_TRUE(PumpUntil([this] { return !window.IsVisible(); }));
  EXPECT_FALSE(handler->IsImporting());
  EXPECT_EQ(repository.Count(), 3);
  EXPECT_TRUE(main.IsEnabled());
}

// The question keeps the designer waiting; the import it starts does not:
// its progress shows in the window while the main window takes input.
TEST_F(SkinUpdateWindowTest, TheDesignerIsUsableWhileTheImportShowsItsProgress) {
  // Set before the click, since the import thread reads it in its first snapshot.
  gate.hold = true;
  Scan();
  Pump();
  ASSERT_TRUE(window.IsVisible());
  EXPECT_FALSE(main.IsEnabled());
  const html::Rect yes = window.GetElementById("button_yes")->BorderBox();
  input_.Click(win::Injector::At(window, {yes.x + yes.width / 2, yes.y + yes.height / 2}));
  ASSERT_TRUE(PumpUntil([this] { return Entered(); }));
  // The progress report was queued before the snapshot was entered; this pump brings it into the
  // window.
  Pump();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
  EXPECT_EQ(Bold(0), "A");
  // Progress counts from 1 and is reported before the scheme's snapshot, so the held scheme A
  // shows as 1 of 3.
  EXPECT_EQ(Progress("value"), "1");
  EXPECT_EQ(Progress("maxvalue"), "3");
  system_.PostTask([this] { Release(); });
  ASSERT_TRUE(PumpUntil([this] { return !window.IsVisible(); }));
  EXPECT_TRUE(main.IsEnabled());
  EXPECT_EQ(repository.Count(), 3);
}

TEST_F(SkinUpdateWindowTest, CancelStopsTheImportAfterTheCurrentSchemeWithoutDeadlock) {
  gate.hold = true;
  Scan();
  Pump();
  handler->OnCommand(SkinUpdateWindow::Command::Yes);
  ASSERT_TRUE(PumpUntil([this] { return Entered(); }));
  // The snapshot waits for the GUI thread, as a real one does: only a wait
  // that keeps the loop running lets it finish.
  system_.PostTask([this] { Release(); });
  // The release is already queued, and nothing else would open the gate: this call returns only if
  // its wait runs that task.
  handler->OnCommand(SkinUpdateWindow::Command::Cancel);
  ASSERT_TRUE(PumpUntil([this] { return !handler->IsImporting(); }));
  Pump();
  EXPECT_FALSE(window.IsVisible());
  // A was in its snapshot when the cancel came and is still stored; B and C are not begun.
  EXPECT_EQ(repository.Count(), 1);
  EXPECT_EQ(Bold(0), "A");
  EXPECT_EQ(Progress("value"), "1");
  EXPECT_EQ(Progress("maxvalue"), "3");
}

// A snapshot runs on the GUI thread and keeps its loop going while it works,
// so a click on Cancel arrives inside the job the import waits for: the
// click returns at once, and the import ends after that scheme.
TEST_F(SkinUpdateWindowTest, CancelClickedWhileASnapshotRunsReturnsAtOnce) {
  gate.hold = true;
  Scan();
  Pump();
  handler->OnCommand(SkinUpdateWindow::Command::Yes);
  ASSERT_TRUE(PumpUntil([this] { return Entered(); }));
  bool clicked = false;
  system_.PostTask([this, &clicked] {
    handler->OnCommand(SkinUpdateWindow::Command::Cancel);
    clicked = true;
    // Reached only once OnCommand has returned. Had the cancel waited for the import here, the
    // gate would stay shut and neither could go on.
    Release();
  });
  // `clicked` is written and read on the GUI thread alone, so it needs no lock.
  ASSERT_TRUE(PumpUntil([&] { return clicked && !handler->IsImporting(); }));
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
  EXPECT_EQ(repository.Count(), 1);
}

TEST_F(SkinUpdateWindowTest, ImportLeftRunningIsStoppedWhenTheWindowsGo) {
  gate.hold = true;
  Scan();
  Pump();
  handler->OnCommand(SkinUpdateWindow::Command::Yes);
  ASSERT_TRUE(PumpUntil([this] { return Entered(); }));
  // Hides the window without stopping the import, which is still held at A.
  handler->OnCommand(SkinUpdateWindow::Command::Later);
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(handler->IsImporting());
  system_.PostTask([this] { Release(); });
  // The destructor cancels and runs the loop until the thread ends, which also runs the queued
  // release. The count can therefore be checked at once.
  handler.reset();
  EXPECT_EQ(repository.Count(), 1);
  // Reports after the handler went reach nothing.
  importer.UpdatesFound(1, 0);
  Pump();
  EXPECT_FALSE(window.IsVisible());
}

TEST_F(SkinUpdateWindowTest, FailedImportIsReportedAndTheWindowGoes) {
  platform::ui::ScriptedUi ui;
  // Installed before the import starts, so the error box lands in the script, where it can be
  // read.
  platform::ui::ScopedUi installed(ui);
  gate.failOn = "B";
  Scan();
  Pump();
  handler->OnCommand(SkinUpdateWindow::Command::Yes);
  ASSERT_TRUE(PumpUntil([this] { return !handler->IsImporting(); }));
  Pump();
  EXPECT_FALSE(window.IsVisible());
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].caption, "Error");
  EXPECT_NE(ui.Shown()[0].text.find("unable to render \"B\""), std::string::npos) << ui.Shown()[0].text;
  // The import goes in order and ends at the failure: A is stored, B fails and C is not tried.
  EXPECT_EQ(repository.Count(), 1);
}

// The window alone, as a person sees it shown: its commands are noted.
class SkinUpdateKeysTest : public win::testing::HeadlessTest {
 protected:
  SkinUpdateKeysTest() {
    EXPECT_TRUE(main.Make(nullptr, {0, 0, 1000, 700}, win::style::kVisible, "main"));
    EXPECT_TRUE(window.Create(win::style::kPopup, {0, 0, 480, 240}, &main, 0));
    EXPECT_TRUE(window.LoadPage(kUpdatePage));
    // No handler exists here, so commands are only noted: the window neither hides nor changes its
    // buttons by itself between key presses.
    window.CommandSignal.connect([this](const SkinUpdateWindow::Command& c) { commands.push_back(static_cast<int>(c)); });
    Pump();
  }
  std::string Focused() {
    const auto stop = window.FocusedStop();
    return stop ? stop->GetAttribute("id") : std::string("none");
  }
  void Press(int key, bool shift = false) {
    // Shift is held down around the key, as the window sees it with Shift+Tab.
    if (shift) input_.KeyDown(win::vk::kShift);
    input_.Key(key);
    if (shift) input_.KeyUp(win::vk::kShift);
    Pump();
  }

  win::testing::Probe main;
  SkinUpdateWindow window;
  std::vector<int> commands;
};

TEST_F(SkinUpdateKeysTest, TheKeyboardIsOnTheFirstButtonTabMovesEnterPressesEscapeLeaves) {
  window.Show(win::ShowCommand::Show);
  Pump();
  EXPECT_EQ(Focused(), "button_yes");
  Press(win::vk::kTab);
  EXPECT_EQ(Focused(), "button_later");
  // From the last button Tab wraps to the first, and Shift+Tab below wraps the other way.
  Press(win::vk::kTab);
  EXPECT_EQ(Focused(), "button_yes");
  Press(win::vk::kTab, true);
  EXPECT_EQ(Focused(), "button_later");
  Press(win::vk::kReturn);  // the button with the focus
  Press(win::vk::kEscape);  // Later
  // The focus was left on Later; it is moved so that Space gives a different command from the two
  // before.
  window.FocusStop(window.GetElementById("button_yes"));
  Press(win::vk::kSpace);
  // While importing, Escape cancels, and the keyboard is on Cancel.
  window.SetImporting(true);
  Pump();
  EXPECT_EQ(Focused(), "button_cancel");
  Press(win::vk::kEscape);
  // Return on Later gives 2, Escape 2, Space on Yes 1, and Escape while importing 3.
  EXPECT_EQ(commands, (std::vector<int>{2, 2, 1, 3}));
}

}  // namespace
