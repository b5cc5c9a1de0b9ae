/*
 * Checks the generator's helper functions against inputs with known results: joining and splitting
 * paths, matching wildcards, normalising URLs, escaping text, and creating, copying and deleting
 * files. Tests that touch the disk build a GeneratorSandbox first and take their paths from it.
 * Some tests change state of the whole process: the global locale, the current directory or
 * TMPDIR. The locale and the directory are put back by plain statements, and the checks before
 * those are EXPECT ones, which carry on after a failure, so the restoring lines are still reached.
 */
#include "generator/GeneratorUtilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <locale>
#include <sstream>

#include "generator/GeneratorTesting.h"

namespace {

using generator_testing::GeneratorSandbox;
using generator_testing::ReadBytes;
using generator_testing::WriteBytes;
namespace fs = std::filesystem;

TEST(GeneratorUtilitiesTest, JoinPathPutsOneSeparatorAtTheSeam) {
  struct Case {
    const char* folder;
    const char* name;
    PathSeparator separator;
    const char* want;
  };
  // An empty folder adds no separator, so a name keeps the one it came with or gets none. An empty
  // name still gets one: "/srv" and "" give "/srv/".
  for (const Case& c : {
           Case{"c:\\out", "page.htm", PathSeparator::Backslash, "c:\\out\\page.htm"},
           Case{"c:\\out\\", "\\page.htm", PathSeparator::Backslash, "c:\\out\\page.htm"},
           Case{"c:\\out\\", "page.htm", PathSeparator::Backslash, "c:\\out\\page.htm"},
           Case{"c:\\out", "\\page.htm", PathSeparator::Backslash, "c:\\out\\page.htm"},
           Case{"/srv/www/", "/menu.js", PathSeparator::Slash, "/srv/www/menu.js"},
           Case{"/srv/www", "menu.js", PathSeparator::Slash, "/srv/www/menu.js"},
           Case{".", "body_index.inc", PathSeparator::Slash, "./body_index.inc"},
           Case{"", "\\page.htm", PathSeparator::Backslash, "\\page.htm"},
           Case{"", "page.htm", PathSeparator::Slash, "page.htm"},
           Case{"/srv", "", PathSeparator::Slash, "/srv/"},
       }) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.folder, c.name, c.separator), c.want);
  }
}

TEST(GeneratorUtilitiesTest, PathAndNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    int position;
    const char* name;
    const char* title;
    const char* extension;
  };
  // `position` is the zero-based index of the last separator, whichever slash it is: in
  // "c:\web/menu\index.html" that is the backslash at 11. Without a separator it is -1 and the
  // folder is empty. Title and extension split at the last dot, so "a.b.htm" gives "a.b" and
  // "htm".
  for (const Case& c : {
           Case{"c:\\web/menu\\index.html", "c:\\web/menu", 11, "index.html", "index", "html"},
           Case{"/srv/a.b.htm", "/srv", 4, "a.b.htm", "a.b", "htm"},
           Case{"name.", "", -1, "name.", "name", ""},
           Case{"noext", "", -1, "noext", "noext", ""},
           Case{"/srv/folder/", "/srv/folder", 11, "", "", ""},
       }) {
    SCOPED_TRACE(c.path);
    // 99 is no case's answer, so a call that left `position` unwritten when there is no separator
    // would fail the check.
    int position = 99;
    EXPECT_EQ(GetFolderPart(c.path, &position), c.folder);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(GetFileNamePart(c.path), c.name);
    EXPECT_EQ(GetFileTitle(GetFileNamePart(c.path)), c.title);
    EXPECT_EQ(GetFileExtension(c.path), c.extension);
  }
  EXPECT_EQ(GetFileNamePart("abc/def", 3), "def");  // after the separator found before
  EXPECT_TRUE(IsPlainFileName("index.html"));
  for (const char* bad : {"", ".", "..", "../index.html", "a/b", "a\\b"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

TEST(GeneratorUtilitiesTest, WildcardMatch) {
  struct Case {
    const char* text;
    const char* pattern;
    bool want;
  };
  // Letter case is ignored and the pattern must cover the whole text, which is why "index.html"
  // fails "*.htm". In "READ?E.?" the first question mark takes the M, and ".?" is satisfied by the
  // absent extension. The last case is about time: the text has no c, and a matcher that retried
  // each star at each position would need a huge number of attempts before answering false.
  for (const Case& c : {
           Case{"Index.HTM", "*.htm", true},
           Case{"index.html", "*.htm", false},
           Case{"README", "*.*", true},  // no extension still matches ".*"
           Case{"README", "READ?E.?", true},
           Case{"a.b.c", "*.c", true},
           Case{"abc", "a?c", true},
           Case{"ac", "a?c", false},
           Case{"", "*", true},
           Case{"x", "", false},
           Case{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*a*c", false},
       }) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.want);
  }
}

TEST(GeneratorUtilitiesTest, UrlTests) {
  struct Abs {
    const char* text;
    bool want;
  };
  for (const Abs& c : {Abs{"HTTP://x.org", true}, Abs{"https:x", true}, Abs{"file:/c", true}, Abs{"ftp://h", true},
                       Abs{"MailTo:a@b", true}, Abs{"javascript:void(0)", true}, Abs{"/http://x", false},
                       Abs{"\\\\server", false}, Abs{"page.htm", false}, Abs{"http", false}, Abs{"", false}}) {
    EXPECT_EQ(IsAbsoluteUrl(c.text), c.want) << c.text;
  }

  struct Norm {
    const char* text;
    bool slashes;
    const char* want;
  };
  for (const Norm& c : {
           Norm{"  http://www.example.org:8080/a/b.htm", false, "example.org/a/b.htm"},
           Norm{"https://www.example.org/", false, "example.org/"},
           Norm{"https:/", false, ""},
           Norm{"file:///c|/web/index.htm", false, "c:/web/index.htm"},
           Norm{"c:\\web\\index.htm", true, "c:/web/index.htm"},
           Norm{"c:\\web\\index.htm", false, "c:\\web\\index.htm"},
           Norm{"x:", false, "x:"},
           Norm{"host:81", false, "host"},
       }) {
    // NormalizeUrl rewrites its argument in place, so each case works on a copy.
    std::string text = c.text;
    NormalizeUrl(text, c.slashes);
    EXPECT_EQ(text, c.want) << c.text;
  }

  // Names as URL segments: plain ones unchanged, the rest escaped byte by byte.
  EXPECT_EQ(UrlPathSegment("index_m1-b.2~(x)&y=z,+;@!$*"), "index_m1-b.2~(x)&y=z,+;@!$*");
  EXPECT_EQ(UrlPathSegment("men\xC3\xBC"), "men%C3%BC");
  EXPECT_EQ(UrlPathSegment("caf\xE9"), "caf%E9");  // a Windows-1252 name stays its own bytes
  EXPECT_EQ(UrlPathSegment("a b\"c#d%e'f<g>h?i\\j`k"), "a%20b%22c%23d%25e%27f%3Cg%3Eh%3Fi%5Cj%60k");
  // The length is given because the third byte is a NUL, which would otherwise end the literal
  // after two bytes.
  EXPECT_EQ(UrlPathSegment(std::string("\t\x7F\0", 3)), "%09%7F%00");
  EXPECT_EQ(UrlPathSegment(""), "");
}

TEST(GeneratorUtilitiesTest, HtmlAndXmlTexts) {
  std::string text = "say \"hi\" \\ bye";
  QuoteHtmlAttribute(text);
  EXPECT_EQ(text, "say &quot;hi&quot; &#92; bye");
  // The text stays UTF-8; a stray byte is read as its Windows-1252 character,
  // so the file stays well-formed.
  EXPECT_EQ(EscapeXml("Caf\xC3\xA9 & <b> 'q' \"d\" \xD0\x9C"),
            "Caf\xC3\xA9 &amp; &lt;b&gt; &apos;q&apos; &quot;d&quot; \xD0\x9C");
  EXPECT_EQ(EscapeXml("Caf\xE9"), "Caf\xC3\xA9");
  // Code page 1200 is UTF-16 with the low byte first, so four bytes make two characters. The
  // second argument limits how many bytes are read, and 0 sets no limit. In the next check a limit
  // of 1 converts the first \xE9 and leaves out the t and the second \xE9.
  EXPECT_EQ(ConvertToUtf8(std::string("a\0b\0", 4), 0, 1200), "ab");
  EXPECT_EQ(ConvertToUtf8("\xE9t\xE9", 1, 1252), "\xC3\xA9");
}

TEST(GeneratorUtilitiesTest, GeneratedCodeBecomesAsciiInTheFormEachPartReads) {
  struct Case {
    const char* name;
    std::string html;
    std::string want;
  };
  for (const Case& c : {
           Case{"text and attribute", "<p title=\"\xC3\x9C" "ber\">\xD0\x9C\xD0\xBE</p>",
                "<p title=\"&#220;ber\">&#1052;&#1086;</p>"},
           Case{"script element", "<script type='text/javascript'>var a=\"\xC3\x9C \xF0\x9F\x98\x80\";</script>\xC3\xA9",
                "<script type='text/javascript'>var a=\"\\u00DC \\uD83D\\uDE00\";</script>&#233;"},
           Case{"script tag's own attribute", "<SCRIPT title=\"a>\xC3\xA9\">\xC3\xA9</Script>",
                "<SCRIPT title=\"a>&#233;\">\\u00E9</Script>"},
           Case{"handler attribute", "<a onmouseover=\"window.status='\xE6\x97\xA5'\">x</a>",
                "<a onmouseover=\"window.status='&#26085;'\">x</a>"},
           Case{"style element", "<style>.a{font-family:'\xEF\xBC\xAD\xEF\xBC\xB3 P'}</style><b>\xC3\xA9</b>",
                "<style>.a{font-family:'\\FF2D \\FF33  P'}</style><b>&#233;</b>"},
           Case{"no script tag", "<scripts>\xC3\xA9</scripts>", "<scripts>&#233;</scripts>"},
           Case{"unclosed script", "<script>'\xC3\xA9'", "<script>'\\u00E9'"},
           Case{"stray byte", "caf\xE9", "caf&#233;"},
           Case{"beyond ASCII after the first eight bytes", "<p>0123456789\xC3\xA9</p>", "<p>0123456789&#233;</p>"},
           Case{"ascii stays as it is", "<p>&amp; \\ </p>", "<p>&amp; \\ </p>"},
       }) {
    SCOPED_TRACE(c.name);
    // A named string, a temporary and the appending form must agree, and appending must keep what
    // the target already holds.
    EXPECT_EQ(HtmlToAscii(c.html), c.want);
    EXPECT_EQ(HtmlToAscii(std::string(c.html)), c.want);  // a text given up
    std::string appended = "<!-- before -->";
    AppendHtmlAsAscii(appended, c.html);
    EXPECT_EQ(appended, "<!-- before -->" + c.want);
  }
  // The escapes apply to the whole script text, its comments included, not just to string
  // literals.
  EXPECT_EQ(ScriptToAscii("m1.t=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"; // \xC3\xA9\n"),
            "m1.t=\"\\u65E5\\u672C\\u8A9E\"; // \\u00E9\n");
}

// What the generators write comes out of the string stream as it would out of
// a standard one, across its buffer's edges, and taking it starts anew.
TEST(GeneratorUtilitiesTest, TextOutputHandsOverWhatWasWritten) {
  TextOutput out;
  std::ostringstream want;
  const std::string line(1000, 'x');
  // Both streams get the same 19020 bytes: 10 in the first line, nine times 1001 in the loop, then
  // 10001. The mix of single characters, pieces of 1000 and one piece of 10000 meets a buffer's
  // end at different offsets. The default string_view has a null data pointer and length zero, and
  // must add nothing.
  for (std::ostream* s : {static_cast<std::ostream*>(&out), static_cast<std::ostream*>(&want)}) {
    *s << "a" << 'b' << 12345 << std::string_view() << -7 << '\n';
    for (int i = 0; i < 9; ++i) *s << line << i;
    *s << std::string(10000, 'y') << 'z';
  }
  EXPECT_EQ(out.Take(), want.str());
  out << "again";
  EXPECT_EQ(out.Take(), "again");
  // Taking the text empties the stream, so a second call without new output returns an empty
  // string.
  EXPECT_EQ(out.Take(), "");
}

// A locale that writes numbers the German way, as a GUI process may have.
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(GeneratorUtilitiesTest, NumbersIgnoreTheProcessLocale) {
  // The locale owns the facet and deletes it with its last copy, so there is no delete here.
  const std::locale comma(std::locale::classic(), new CommaPoint);
  // FormatFixed is given no locale, so the comma could reach it just through the global one. The
  // old locale is kept because later tests in this process would otherwise write decimal commas.
  const std::locale previous = std::locale::global(comma);
  EXPECT_EQ(FormatFixed(0.75, 2), "0.75");
  EXPECT_EQ(FormatFixed(1.0, 1), "1.0");
  std::locale::global(previous);
}

TEST(GeneratorUtilitiesTest, FoldersAreCreatedWithParentsUnlessAFileStandsInTheWay) {
  GeneratorSandbox box;
  const std::string deep = (box.path() / "a" / "b" / "c").string();
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(CreateFolderPath(deep));  // already there
  // An empty path counts as success, with nothing to create.
  EXPECT_TRUE(CreateFolderPath(""));

  WriteBytes(box.path() / "file", "x");
  // A file stands where a parent folder is needed: the call has to fail and leave the file's bytes
  // alone.
  EXPECT_FALSE(CreateFolderPath((box.path() / "file" / "sub").string()));
  EXPECT_EQ(ReadBytes(box.path() / "file"), "x");

  // A Windows drive path names nothing here, and must not become a folder
  // below the current directory.
  const fs::path cwd = fs::current_path();
  // If the drive paths were taken as relative names, "C:" and "c:" would now appear inside the
  // sandbox, where the last two checks look for them.
  fs::current_path(box.path());
  EXPECT_FALSE(CreateFolderPath("C:\\Web\\menu"));
  EXPECT_FALSE(WriteTextFile("c:\\page.htm", "x"));
  EXPECT_FALSE(FileExists("C:"));
  fs::current_path(cwd);
  EXPECT_FALSE(fs::exists(box.path() / "C:"));
  EXPECT_FALSE(fs::exists(box.path() / "c:"));
}

TEST(GeneratorUtilitiesTest, DeleteFolderFilesNeverFollowsLinks) {
  GeneratorSandbox box;
  const fs::path root = box.path() / "out";
  const fs::path outside = box.path() / "outside";
  WriteBytes(root / "a.htm", "1");
  WriteBytes(root / "keep.txt", "2");
  WriteBytes(root / "sub" / "b.htm", "3");
  WriteBytes(root / "sub" / "deeper" / "c.htm", "4");
  WriteBytes(root / ".hidden" / "d.htm", "5");
  WriteBytes(outside / "e.htm", "6");
  // The link leads to a folder with a matching e.htm, so a walk that followed it would list that
  // file and later delete it.
  fs::create_directory_symlink(outside, root / "link");

  StringList found;
  // The comparison also fixes the order: a folder's own files come before those of its
  // sub-folders. Nothing from .hidden or from behind the link is listed.
  FindFiles(root.string(), "*.htm", found, true);
  EXPECT_EQ(found, (StringList{(root / "a.htm").string(), (root / "sub" / "b.htm").string(),
                               (root / "sub" / "deeper" / "c.htm").string()}));

  // With false as the last argument the work stays in the top folder.
  DeleteFolderFiles(root.string(), "*.htm", false);
  EXPECT_FALSE(fs::exists(root / "a.htm"));
  EXPECT_TRUE(fs::exists(root / "sub" / "b.htm"));

  // sub/deeper empties first and then sub, so both can go. The root still holds keep.txt.
  DeleteFolderFiles(root.string(), "*.htm", true);
  EXPECT_FALSE(fs::exists(root / "sub"));  // emptied, so removed with its empty sub-folder
  EXPECT_TRUE(fs::exists(root / "keep.txt"));
  EXPECT_TRUE(fs::exists(root / ".hidden" / "d.htm"));
  EXPECT_TRUE(fs::exists(outside / "e.htm"));
}

TEST(GeneratorUtilitiesTest, TemporaryNamesAreNewEveryTime) {
  GeneratorSandbox box;
  const std::string a = GetTempFileName();
  const std::string b = GetTempFileName();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), platform::fs::PrivateTempRoot() / "KVTemp");
  EXPECT_EQ(platform::fs::PrivateTempRoot().parent_path(), box.temp());
  EXPECT_EQ(fs::path(a).filename().string().rfind("qdr", 0), 0u);
  // The file is created along with its name, which keeps a later call from handing out the same
  // one.
  EXPECT_TRUE(fs::exists(a));
  // One a killed run left long ago goes; one in use stays.
  fs::last_write_time(a, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Asking for a new name is also what clears out old files: `a` now looks an hour old and goes,
  // while `b` is fresh and stays.
  EXPECT_FALSE(GetTempFileName().empty());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));

  // Declared outside the block so that the path is still known after `folder` is destroyed, which
  // removes the folder together with the page inside it.
  fs::path made;
  {
    platform::fs::TempFolder folder = CreateUniqueTempFolder(GetTempFolder());
    made = folder.path();
    EXPECT_EQ(made.parent_path(), platform::fs::PrivateTempRoot() / "KVTemp");
    EXPECT_EQ(made.filename().string().rfind("~KVUP", 0), 0u);
    WriteBytes(made / "page.htm", "x");
  }
  EXPECT_FALSE(fs::exists(made));

  // Without a usable temporary folder there is no name rather than a shared one.
  WriteBytes(box.temp() / "blocked", "");
  ::setenv("TMPDIR", (box.temp() / "blocked").c_str(), 1);
  // TMPDIR now names an ordinary file, so no folder can be made below it. Callers have to test for
  // the empty name.
  EXPECT_EQ(GetTempFileName(), "");
}

TEST(GeneratorUtilitiesTest, FileCopiesReplaceAndProgramFilesAreFoundInAnyCase) {
  GeneratorSandbox box;
  WriteBytes(box.program() / "Graphics" / "Exp2.GIF", "gif");
  const std::string found = GetProgramFilePath("graphics\\exp2.gif");
  // The result carries the spelling found on disk, not the one asked for, so it also opens where
  // file names are case-sensitive.
  EXPECT_EQ(found, (box.program() / "Graphics" / "Exp2.GIF").string());
  EXPECT_TRUE(FileExists(found));
  EXPECT_FALSE(FileExists((box.program() / "missing.gif").string()));

  const std::string target = (box.path() / "out.gif").string();
  WriteBytes(target, "old");
  EXPECT_TRUE(CopyFileOver(found, target));
  EXPECT_EQ(ReadBytes(target), "gif");
  // A copy whose source is missing must fail before the target is touched: it still holds "gif"
  // afterwards.
  EXPECT_FALSE(CopyFileOver((box.program() / "missing.gif").string(), target));
  EXPECT_EQ(ReadBytes(target), "gif");

  // Graphics first, unless the file there is empty.
  WriteBytes(box.program() / "Schemes" / "Blue.sbs", "s");
  WriteBytes(box.program() / "Graphics" / "Blue.sbs", "");
  EXPECT_EQ(FindSchemeImage(box.program().string(), "blue.sbs"), (box.program() / "Schemes" / "Blue.sbs").string());
  WriteBytes(box.program() / "Graphics" / "Blue.sbs", "g");
  EXPECT_EQ(FindSchemeImage(box.program().string(), "Blue.sbs"), (box.program() / "Graphics" / "Blue.sbs").string());
}

}  // namespace

namespace {

class CountingUi : public platform::ui::HeadlessUi {
 public:
  // Returning false reports a quit. `idle` is true on the calls that should also do idle work.
  bool PumpEvents(bool idle) override {
    ++calls;
    if (idle) ++idles;
    return !quit;
  }
  int calls = 0;
  int idles = 0;
  bool quit = false;
};

TEST(GeneratorUtilitiesTest, PumpRunsIdleWorkEvery51stCallAndAQuitIsNoSuccess) {
  CountingUi ui;
  // PumpMessages takes no argument and reaches `ui` through this object. `ui` is declared first so
  // that it outlives it.
  platform::ui::ScopedUi scoped(ui);
  // 102 is twice 51, so a run of this length holds exactly two idle calls wherever the counter
  // stood before.
  for (int i = 0; i < 102; ++i) EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(ui.calls, 102);
  EXPECT_EQ(ui.idles, 2);
  // A quit in the middle of a run must not look like a finished one.
  ui.quit = true;
  // PumpMessages ends the process with code 1 here, so the check runs it in a child process and
  // the test itself goes on.
  EXPECT_EXIT(PumpMessages(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
