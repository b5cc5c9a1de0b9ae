/*
 * Checks three pieces that need no real dialog: splitting a filter string into descriptions and
 * patterns, turning a pattern into a glob that ignores case, and turning a typed name into a full
 * path or a refusal. The first two are run over tables of inputs and results. The last works on a
 * temporary folder with a scripted UI service in place of message boxes, so a test queues answers
 * beforehand and reads afterwards which boxes were raised.
 */
#include "platform/window/dialogs/FileDialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/Files.h"
#include "platform/ui/UiService.h"

namespace platform::window::desktop {
namespace {

// The name tests pick filters by position here: 0 gives tws, 1 gives xml, 2 is "*.*", and anything
// from 3 up is out of range.
constexpr const char* kMenuFilters =
    "Menu Files (*.tws)|*.tws|XML Structure Files (*.xml)|*.xml|All Files (*.*)|*.*||";

TEST(FileFiltersTest, FilterStringsBecomeFilters) {
  struct Case {
    const char* in;
    std::vector<FileFilter> want;
  };
  const Case cases[] = {
      {"GIF Images (.gif)|*.gif||", {{"GIF Images (.gif)", {"*.gif"}}}},
      {"Sounds (*.wav)|*.wav|All Files (*.*)|*.*||", {{"Sounds (*.wav)", {"*.wav"}}, {"All Files (*.*)", {"*.*"}}}},
      // Several patterns, blanks and empty entries; no closing "||".
      {"Pictures|*.gif; *.PNG ;;*.jpg|Text|*.txt", {{"Pictures", {"*.gif", "*.PNG", "*.jpg"}}, {"Text", {"*.txt"}}}},
      // The first empty description ends the list.
      {"A|*.a||B|*.b||", {{"A", {"*.a"}}}},
      {"|*.x||", {}},
      // A description without patterns is dropped.
      {"Lonely||", {}},
      {"Lonely", {}},
      {"Empty| ; |Kept|*.k||", {{"Kept", {"*.k"}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ carries on after a failure, so the trace is what says which row went wrong.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ParseFilters(c.in), c.want);
  }
}

TEST(FileFiltersTest, PatternsMatchWhateverTheCase) {
  struct Case {
    const char* in;
    const char* want;
  };
  // A letter becomes a set of its two cases. "[" is put in a set of its own so that it matches
  // itself, while "*" and "?" stay wildcards. "*.*" shrinks to "*", so it matches names without a
  // dot as well.
  for (const Case& c : {Case{"*.gif", "*.[gG][iI][fF]"}, Case{"FILE*.GIF", "[fF][iI][lL][eE]*.[gG][iI][fF]"},
                        Case{"*.*", "*"}, Case{"*", "*"}, Case{"a[1]?.txt", "[aA][[]1]?.[tT][xX][tT]"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CaseFoldedGlob(c.in), c.want);
  }
}

// Gives a test a fresh folder that holds the file old.tws and the empty folder sub, and routes
// message boxes to ui_ for as long as the fixture lives.
class FileNameRulesTest : public ::testing::Test {
 protected:
  FileNameRulesTest() : folder_(fs::TempRoot(), "velliard-dialogs-") {
    // The stream is a temporary, closed at the end of the statement, so the file is on disk before
    // a test looks for it.
    std::ofstream(Path("old.tws")) << "x";
    fs::Path sub = folder_.path() / "sub";
    std::filesystem::create_directory(sub);
  }

  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // The temporary folder is the initial folder, which is what relative names such as "old" or
  // "sub/menu" are resolved against.
  FileDialogRequest Request(FileDialogRequest::Mode mode, unsigned flags) const {
    FileDialogRequest r;
    r.mode = mode;
    r.filters = kMenuFilters;
    r.defaultExtension = "tws";
    r.initialFolder = folder_.path().string();
    r.flags = flags;
    return r;
  }

  // Order matters for the next two: useUi_ refers to ui_, so it must be declared after it and is
  // destroyed before it.
  fs::TempFolder folder_;
  ui::ScriptedUi ui_;
  ui::ScopedUi useUi_{ui_};
};

TEST_F(FileNameRulesTest, SavedNamesGetTheExtensionOfTheFilterOrTheDefault) {
  using Mode = FileDialogRequest::Mode;
  struct Case {
    const char* chosen;
    std::size_t filter;
    const char* defaultExtension;
    const char* want;
  };
  const Case cases[] = {
      {"menu", 0, "tws", "menu.tws"},
      {"menu", 1, "tws", "menu.xml"},   // the filter chosen names its extension
      {"menu", 2, "tws", "menu.tws"},   // "*.*" names none: the default
      {"menu", 7, "tws", "menu.tws"},   // no such filter
      {"menu", 0, ".tws", "menu.tws"},
      {"menu.txt", 0, "tws", "menu.txt"},
      {"menu.", 0, "tws", "menu."},
      {"menu", 0, "", "menu"},          // no default: nothing is added
      {"sub/menu", 0, "tws", "sub/menu.tws"},
  };
  // The overwrite flag is set throughout, yet none of these targets exists, so the check at the
  // end can demand that no box was shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    FileDialogRequest r = Request(Mode::Save, file_flag::kOverwritePrompt);
    r.defaultExtension = c.defaultExtension;
    EXPECT_EQ(AcceptFileName(r, c.chosen, c.filter), Path(c.want));
  }
  // A full path stays where it is.
  EXPECT_EQ(AcceptFileName(Request(Mode::Save, 0), Path("sub/x"), 0), Path("sub/x.tws"));
  EXPECT_TRUE(ui_.Shown().empty());
}

TEST_F(FileNameRulesTest, SavingOverAFileAsksAndOnlyYesReplaces) {
  const FileDialogRequest r = Request(FileDialogRequest::Mode::Save, file_flag::kOverwritePrompt);
  // Answers are used up in order, one for each question. "old" gains ".tws" before the file is
  // looked for, which is why typing "old" finds old.tws.
  ui_.QueueAnswer(ui::Answer::No);
  EXPECT_EQ(AcceptFileName(r, "old", 0), std::nullopt);
  ui_.QueueAnswer(ui::Answer::Yes);
  EXPECT_EQ(AcceptFileName(r, "old", 0), Path("old.tws"));
  // Nobody to answer: the box's default keeps the file.
  EXPECT_EQ(AcceptFileName(r, "old.tws", 0), std::nullopt);

  const std::vector<ui::MessageBox> shown = ui_.Shown();
  // Asserted, not expected: the lines below index into the vector, which would be out of range if
  // it were shorter.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "\"" + Path("old.tws") + "\" already exists.\nDo you want to replace it?");
  // This request has no title, and the box is captioned "Save As"; in the next test the request's
  // own title is the caption.
  EXPECT_EQ(shown[0].caption, "Save As");
  EXPECT_EQ(shown[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(shown[0].defaultAnswer, ui::Answer::No);

  // Without the flag, or when opening, nothing is asked.
  EXPECT_EQ(AcceptFileName(Request(FileDialogRequest::Mode::Save, 0), "old", 0), Path("old.tws"));
  EXPECT_EQ(AcceptFileName(Request(FileDialogRequest::Mode::Open, file_flag::kOverwritePrompt), "old", 0),
            Path("old.tws"));
  EXPECT_EQ(ui_.Shown().size(), 3u);
}

TEST_F(FileNameRulesTest, MissingFilesAndFoldersAreRefusedWithAReason) {
  using Mode = FileDialogRequest::Mode;
  struct Case {
    unsigned flags;
    const char* chosen;
    bool accepted;
    const char* reason;  // the start of the box's text; null: no box
  };
  // "old" passes the first row because the extension is added before the file is looked for. When
  // file and folder are both missing, as in "nowhere/old.tws", the folder is the reason given.
  const Case cases[] = {
      {file_flag::kFileMustExist, "old", true, nullptr},
      {file_flag::kFileMustExist, "missing.tws", false, "The file \""},
      {file_flag::kFileMustExist, "nowhere/old.tws", false, "The folder \""},
      {file_flag::kPathMustExist, "missing.tws", true, nullptr},
      {file_flag::kPathMustExist, "nowhere/x.gif", false, "The folder \""},
      {0, "nowhere/x.gif", true, nullptr},
      // A folder is never a choice, whatever the flags.
      {0, "sub", false, nullptr},
      {file_flag::kFileMustExist, "sub", false, nullptr},
      // Names that are no names.
      {0, "", false, nullptr},
      {0, "sub/", false, nullptr},
      {0, "*.tws", false, nullptr},
      {0, "..", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Boxes pile up in the one ui_ from row to row, so a row is judged by how many it added.
    const std::size_t before = ui_.Shown().size();
    FileDialogRequest r = Request(Mode::Open, c.flags);
    r.title = "Select a sound file";
    EXPECT_EQ(AcceptFileName(r, c.chosen, 0).has_value(), c.accepted);
    const std::vector<ui::MessageBox> shown = ui_.Shown();
    // Stops the test on a wrong count, since shown.back() on an empty vector would be undefined.
    ASSERT_EQ(shown.size(), before + (c.reason ? 1 : 0));
    if (c.reason) {
      // A test for "starts with": the search may match only at position 0, and gives npos
      // otherwise.
      EXPECT_EQ(shown.back().text.rfind(c.reason, 0), 0u) << shown.back().text;
      EXPECT_EQ(shown.back().caption, "Select a sound file");
    }
  }
}

}  // namespace
}  // namespace platform::window::desktop
