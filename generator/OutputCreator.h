// The web output generator's driver and the services its writers share: the
// generation run and the preview, the per-menu output with its include
// files, the menu's folders and links, item styles and attribute texts, and
// the script optimiser with its feature defines.
//
// Every progress and error line goes to the generation log
// (GenerationLog.h). Message boxes are asked only when quiet mode is off.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "document/HtmlColour.h"
#include "document/MenuItem.h"
#include "generator/ChildProcessRunner.h"
#include "generator/OutputContext.h"
#include "generator/OutputTree.h"
#include "generator/ScriptText.h"

namespace platform::fs {
class ScratchFile;
}

class MenuModel;
struct MenuSettings;

// How the menu code is included into the page (`MenuSettings::includeKind`).
enum IncludeKind : int {
  kIncludeNone = 0,        // the body code is the menu code
  kIncludePhp = 1,         // <?php include ("url") ?>
  kIncludeVirtual = 2,     // <!--#include virtual="url" -->
  kIncludeAsp = 3,         // the same statement as kIncludeVirtual
  kIncludeFrontPage = 4,   // a whole page, included by a webbot comment
  kIncludeColdFusion = 5,  // <cfinclude template="url">
  kIncludeJsp = 6,         // <%@include file="url" %>
  kIncludeSubfolder = 7,   // the menu code itself; the menu's files go into a sub-folder of their own
};

// "Tarnwick Studio": the caption of the generator's message boxes.
const std::string& GetProductName();

// The folder of this process's previews, made on first use below the system
// temporary folder, kept for the process and removed when it ends; empty when
// it cannot be made.
std::string GetProcessTempFolder();
// Removes the temporaries of runs that died (see RemoveStaleTemporaries), the
// preview folders of dead processes among them. Called once when a run starts.
void RemoveLeftoverTemporaries();
// The process folder joined with the preview folder name, created when
// missing; empty when the process folder cannot be made.
std::string GetPreviewFolder();
// With `deleteCurrent`, first removes the current preview folder with its
// contents (failures ignored); then stores the name. A name that is not a
// plain folder name is refused (false), the name in force staying.
bool SetPreviewFolderName(const std::string& name, bool deleteCurrent);
// Back to "preview".
void ResetPreviewFolderName();
// "index.htm".
std::string GetPreviewPageName();

// Writes the include statement of `kind` for `url`; false, with the
// statement empty, for kinds that have none.
bool MakeIncludeStatement(int kind, const std::string& url, std::string& statement);
// Wraps the code of kind 4 into a page of its own.
void WrapIncludePage(int kind, std::string& code);

namespace OutputCreator {

// ---- the generation run ------------------------------------------------------------

// Generates the model into its output folder and output file name; `noMessage`
// is handed to the per-menu output. True when the run succeeded.
bool Generate(bool noMessage, MenuModel& model);
// One run into `targetPath`: the menu's own files, then the stand-alone page
// (with its frameset) or the insertion into the template page. In
// temporary-output mode the page goes into a temporary folder that is removed
// on every path. Logs "Generation completed. " or "Errors encountered".
bool RunGeneration(const std::string& targetPath, bool preview, bool noMessage, MenuModel& model);
// The preview page "index.htm" in the preview folder. Returns false at once,
// writing nothing, while another preview runs. The model's include kind and
// script language are restored on every path.
bool GeneratePreview(MenuModel& model);
// The stand-alone page: an XHTML 1.1 page holding the head and body code,
// with a frameset page in front of it when the model uses frames. A page that
// cannot be written leaves the file it would have replaced as it was.
// The body is `bodyCode` followed by what `bodyRest` holds, when given.
bool WriteIndexPage(bool preview, const std::string& pagePath, const std::string& headCode,
                    const std::string& bodyCode, const MenuModel& model,
                    const platform::fs::ScratchFile* bodyRest = nullptr);
// The name the frameset page gives the frame that is not the menu's own.
std::string ContentFrameName(const MenuSettings& s);

// Asks before an existing file is replaced (a Yes/No question); true when
// there is no such file or the answer is Yes. Callers ask only in an
// interactive run, quiet mode off.
bool MayReplaceFile(const std::string& path);

// ---- the per-menu output ------------------------------------------------------------

// Validates the settings, exports the items, runs the menu's writers and turns
// their code into the body code (directly or as an include statement). False
// when no output folder is known, a file of the menu could not be written, or
// the image plug-in could not be loaded (its error then logged and the body
// code left as it was).
// `headCode` is handed on for the writers of the page; nothing here writes it.
// Given `spill`, code that becomes the body goes there as written (not yet
// ASCII) and `bodyCode` is left empty: the body is then `bodyCode` followed by
// what `spill` holds, and a failed write shows in `spill`.
bool WriteMenuOutput(bool preview, bool noMessage, bool fullScript, MenuModel& model, std::string& headCode,
                     std::string& bodyCode, platform::fs::ScratchFile* spill = nullptr);
// Exports the children of `parentId` into `target`, depth first in item
// order, skipping placeholders. `budget` counts exported items down (-1: no
// limit); `truncated` is set when it runs out. Below the top level the texts
// and links are quoted for HTML attributes unless `htmlQuoting` is clear (the
// structure file keeps them as typed).
bool ExportItems(const ItemMap& items, ItemId parentId, int level, int& budget, OutputMenu& target,
                 bool& truncated, bool htmlQuoting = true);
// Kinds 0 and 7: the body code becomes `code`. Other kinds write `code` as the
// include file (asking before replacing one, unless quiet, a preview or
// `noQuestion`) and the body code becomes the include statement. False when
// the include file was refused or could not be written, or the kind is unknown.
bool CreateInclude(bool preview, bool noQuestion, int includeKind, std::string code, const std::string& includePath,
                   const std::string& includeUrl, std::string& bodyCode);

// ---- folders, links and captions --------------------------------------------------

// A folder address as the user typed it, made safe for every place it goes:
// double- and single-quoted attributes, script strings that document.write
// writes out, CSS url() and the include statements. The characters that
// would end any of them are percent-encoded, which names the same folder; a
// '\' becomes the '/' browsers take it for.
std::string SafeFolderUrl(std::string_view typed);
std::string GetScriptFolder(const OutputContext& context, const MenuSettings& settings);
std::string GetImageFolder(const OutputContext& context, const MenuSettings& settings);
std::string GetScriptFolderUrl(const OutputContext& context, const MenuSettings& settings);
std::string GetImageFolderUrl(const OutputContext& context, const MenuSettings& settings);
// The item's link, with the relative path prefix in front of a relative link
// when path tracking is on.
std::string GetItemLink(const MenuSettings& settings, const OutputItem& item);
// The same for a link of its own.
std::string GetItemLink(const MenuSettings& settings, std::string_view link);
// The source of the first marker image "<img name='kvimg' src='...'" in
// `text`; with `cut` the text is cut before the marker. Empty, with the text
// unchanged, when there is no complete marker.
std::string ExtractImageSource(std::string& text, bool cut);

// Copies every file of the output file map (icons, sounds) into `folder`; a
// source that cannot be copied, or a picture refused for the size its header
// claims, is logged with its name and the reason and fails the menu's output
// (`writeError`), the other files being copied all the same.
void CopyReferencedFiles(OutputContext& context, const std::string& folder);
// The first file that the writers of the menu of `settings` and `root` would
// register for that copy and that it would refuse, as its log line says it
// (without "Error: "); empty when there is none. Reads, writes nothing: a run
// checks its files before it copies any, so that a refusal leaves the site
// as it was.
std::string RefusedReferencedFile(const MenuSettings& settings, const OutputMenu& root,
                                  const OutputContext& context);

// ---- item styles and attribute texts -------------------------------------------------

// The CSS of one level entry (level * 2 + variant): colour, then unless
// `colourOnly` weight, style, family and size.
void WriteFontCss(const MenuSettings& settings, std::ostream& out, int level, int variant, bool colourOnly,
                  bool writeNormals);
// The top-level border: its size and colour, and whether it exists.
bool GetTopBorder(const MenuSettings& settings, int& size, std::string& colour);
// The bar's style attribute (opacity, border, `extra`), or nothing.
void WriteBarStyle(const MenuSettings& settings, std::ostream& out, std::string_view extra = {});
// The attribute argument of an item call: ,"(imgdir)/icon;b:..;c:..;s:..;h:bold;i:italic;w:..;p:.."
void WriteItemAttributes(std::ostream& out, const MenuSettings& settings, OutputContext& context,
                         const OutputItem& item);
// ";w:<width>;p:<colour>" between `prefix` and `suffix` when the item sets
// either and the pop-ups have no bitmap backgrounds; true when written.
bool WritePopupAttributes(std::ostream& out, const MenuSettings& settings, const OutputContext& context,
                          const OutputItem& item, std::string_view prefix, std::string_view suffix);
// ,"text"
void WriteQuotedArgument(std::ostream& out, std::string_view text);
// Writes `text` as `out << text` does, without the stream's guard around
// each write: for the writers that put out many short pieces per item. A
// stream that has failed gets nothing more, and a short write fails it.
void Put(std::ostream& out, std::string_view text);
// "right" for 1, "left" for 2, else "center".
const char* GetAlignmentName(int alignment);
// The arrow picture of an item with a pop-up.
std::string GetExpandImageName(int arrowStyle, bool vertical);
// The arrow style whose pictures stand out where text of `textColour` does:
// the white pictures for light text, the dark ones for dark text; the shape
// of `arrowStyle` where it comes in that colour.
int LegibleArrowStyle(int arrowStyle, ColourRef textColour);
// The arrow picture in the program's graphics folder when arrows are shown
// and `skip` is clear; `found` says whether there is one.
void GetExpandImagePath(bool skip, const MenuSettings& settings, std::string& path, bool& found);
// Doubles every backslash; a backslash before a quote becomes three, so an
// escaped quote survives one more level of string quoting.
std::string EscapeBackslashes(std::string_view text);
// True when the pop-ups use the bitmap scheme's backgrounds.
bool PopupsUseBitmaps(const MenuSettings& settings);
bool ShowsIcons(const MenuSettings& settings, const OutputContext& context);
bool HasSounds(const MenuSettings& settings);
// Moves the file's modification time to now (one second earlier when that
// would leave it unchanged).
bool TouchFile(const std::string& path);

// ---- the script optimiser -----------------------------------------------------------

// The feature define list of the menu: "#alldef\n" when not optimising, else
// the "#define ...\n" lines of the features the settings use.
void WriteFeatureDefines(bool optimize, bool bitmapPopups, const MenuSettings& settings,
                         const OutputContext& context, std::string& defines);
// The optimiser's command line: the tool in the program's extensions folder,
// then -x and the destination, the feature define file, the global define
// file ("defines.txt" of the program folder, or nothing) and the source.
CommandLine GetOptimizerCommandLine(const std::string& source, const std::string& featureDefineFile,
                                    const std::string& destination);
// Runs the optimiser and waits for it; true when it ended with exit code 0.
// Inside an OptimizerRunsReused scope a run like an earlier one writes what
// that one wrote.
bool RunScriptOptimizer(const std::string& source, const std::string& featureDefineFile,
                        const std::string& destination);
// While an OptimizerRunsReused scope is open on a thread, the optimiser runs
// of that thread remember what they wrote: a run with the same tool, the
// same bytes of the source and the define files and the same earlier bytes
// of the destination (the tool keeps the features an existing script lists)
// writes the remembered script rather than starting the tool again. For many
// pages made one after another from the same runtime scripts. Scopes nest;
// what was remembered goes when the outermost closes.
class OptimizerRunsReused {
 public:
  OptimizerRunsReused();
  ~OptimizerRunsReused();
  OptimizerRunsReused(const OptimizerRunsReused&) = delete;
  OptimizerRunsReused& operator=(const OptimizerRunsReused&) = delete;
  // How many times the tool was started on this thread, for tests.
  static int ToolRuns();
};
// Runs the optimiser; when it fails, logs "Error: Failed to optimize JavaScript
// file: " + `shownName` and copies the source unoptimised, so that the page
// never refers to a missing script. False only when the destination could not
// be written at all.
bool OptimizeOrCopyScript(const std::string& source, const std::string& featureDefineFile,
                          const std::string& destination, const std::string& shownName);

}  // namespace OutputCreator
