// The per-menu output: item export, the menu's writers, and include files.
#include <exception>
#include <forward_list>
#include <locale>
#include <memory>
#include <new>
#include <sstream>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/QuietMode.h"
#include "generator/BitmapScheme.h"
#include "generator/BitmapTopLevelMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuBackEnd.h"
#include "generator/OutputCreator.h"
#include "generator/PlugInBinding.h"
#include "platform/text/NoCase.h"

namespace {

void AppendCauses(const std::exception& error, std::string& text) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& cause) {
    text += "\n";
    text += cause.what();
    AppendCauses(cause, text);
  } catch (...) {
  }
}

// "Error: " and the error's text, each nested cause on a line of its own.
std::string ErrorText(const std::exception& error) {
  std::string text = std::string("Error: ") + error.what();
  AppendCauses(error, text);
  return text;
}

// The root of the tree that holds `menu`, which keeps the texts the export
// had to make.
std::forward_list<std::string>& TextsOf(OutputMenu& menu) {
  OutputMenu* root = &menu;
  while (root->parent != nullptr) root = root->parent;
  return root->texts;
}

// A sub-menu's record, made whole: the cursors hand out the menu itself.
// Its quoted texts go to the root, so that they live as long as the tree.
void FillMenuRecord(OutputMenu& menu, const MenuItem& item, int level, int index, OutputMenu* parent,
                    bool htmlQuoting) {
  static thread_local std::string caption;
  static thread_local std::string link;
  OutputCreator::FillItemRecord(menu, item, level, index, parent, htmlQuoting, caption, link);
  if (menu.caption.data() == caption.data()) menu.caption = TextsOf(*parent).emplace_front(caption);
  if (menu.link.data() == link.data()) menu.link = TextsOf(*parent).emplace_front(link);
}

}  // namespace

bool MakeIncludeStatement(int kind, const std::string& url, std::string& statement) {
  switch (kind) {
    case kIncludePhp: statement = "<?php include (\"" + url + "\") ?>\n"; return true;
    case kIncludeVirtual:
    case kIncludeAsp: statement = "<!--#include virtual=\"" + url + "\" -->\n"; return true;
    case kIncludeFrontPage:
      statement = "<!--webbot bot=\"Include\" U-Include=\"" + url + "\" tag=\"body\"-->\n";
      return true;
    case kIncludeColdFusion: statement = "<cfinclude template=\"" + url + "\">\n"; return true;
    case kIncludeJsp: statement = "<%@include file=\"" + url + "\" %>\n"; return true;
    default: statement.clear(); return false;
  }
}

void WrapIncludePage(int kind, std::string& code) {
  if (kind == kIncludeFrontPage) code = "<html>\n<body>\n" + code + "\n</body></html>\n";
}

namespace OutputCreator {

bool ExportItems(const ItemMap& items, ItemId parentId, int level, int& budget, OutputMenu& target,
                 bool& truncated, bool htmlQuoting) {
  const MenuItem* parent = MenuTree::GetItem(parentId, items);
  if (parent == nullptr) return true;
  if (level == 0) truncated = false;
  bool ok = true;
  int index = 0;
  // The leaves are kept as references to the model's items: a large menu's
  // records would cost far more than its page.
  target.itemLevel = level;
  target.itemQuoting = htmlQuoting;
  target.itemLeaves.reserve(target.itemLeaves.size() + parent->children.size());
  for (ItemId id : parent->children) {
    const MenuItem* item = MenuTree::GetItem(id, items);
    if (item == nullptr || item->IsPlaceholder()) continue;
    if (budget != 0) {
      if (MenuTree::HasRealChildren(*item, items)) {
        auto menu = std::make_unique<OutputMenu>();
        FillMenuRecord(*menu, *item, level, index, &target, htmlQuoting);
        OutputMenu& sub = *menu;
        target.subMenus.push_back(std::move(menu));
        ok = ExportItems(items, id, level + 1, budget, sub, truncated, htmlQuoting) && ok;
      } else {
        target.itemLeaves.push_back(OutputItemRef{item, index});
      }
    }
    if (budget > 0) {
      if (budget == 1) truncated = true;
      --budget;
    }
    ++index;
  }
  return ok;
}

bool CreateInclude(bool preview, bool noQuestion, int includeKind, std::string code, const std::string& includePath,
                   const std::string& includeUrl, std::string& bodyCode) {
  WrapIncludePage(includeKind, code);
  if (includeKind == kIncludeNone || includeKind == kIncludeSubfolder) {
    bodyCode = std::move(code);
    return true;
  }
  if (!IsQuietMode() && !noQuestion && !preview && !MayReplaceFile(includePath)) {
    WriteGenerationLog("Error: Could not create include file: " + includePath);
    return false;
  }
  const bool written = CreateFolderPath(GetFolderPart(includePath)) && WriteTextFile(includePath, code);
  if (!written) WriteGenerationLog("Error: Could not create include file: " + includePath);
  if (!MakeIncludeStatement(includeKind, includeUrl, bodyCode)) {
    WriteGenerationLog(
        "Internal Error has occured. Please contact us at support@quandor.example [OutputCreator/CreateInclude]");
    return false;
  }
  return written;
}

bool WriteMenuOutput(bool preview, bool noMessage, bool fullScript, MenuModel& model, std::string& headCode,
                     std::string& bodyCode, platform::fs::ScratchFile* spill) {
  (void)headCode;
  const BitmapSchemeReading schemes;
  model.ValidateSettings();
  MenuSettings& s = model.settings;
  if (!IsPlainFileName(s.outputFileName)) {
    WriteGenerationLog("Error: Invalid output file name: " + s.outputFileName);
    return false;
  }

  auto root = std::make_unique<OutputMenu>();
  int budget = -1;
  bool truncated = false;
  ExportItems(model.items, kRootId, 0, budget, *root, truncated);

  const std::string title = GetFileTitle(s.outputFileName);
  OutputContext context;
  context.preview = preview;
  context.noMessage = noMessage;
  context.scriptPrefix = title + "_m" + std::to_string(s.objectNumber) + "_";
  context.fileMap.prefix = context.scriptPrefix;
  context.scanFlag = OutputMenu::HasLeftIcons(root.get()) || (s.verticalNoPopups != 0 && s.treeFolderImageSet > 0);
  context.outputFolder = preview ? GetPreviewFolder() : model.siteTools.siteOutputDir;
  if (context.outputFolder.empty() && s.scriptFolderUpload.empty()) {
    WriteGenerationLog(
        "Error: Output directory for menu files not specified. You can set this directory in the Options window "
        "(Output / Output directory for menu files).");
    return false;
  }
  const std::string includeFolder = s.scriptFolderUpload.empty() ? context.outputFolder : s.scriptFolderUpload;

  // The writers' code is collected in memory and goes to disk as the include
  // file or inside the page; code bound for the page goes straight to the
  // caller's scratch file, so that a large menu's code is never held whole.
  TextOutput code;
  code.imbue(std::locale::classic());
  const bool spilled = spill != nullptr && (s.includeKind == kIncludeNone || s.includeKind == kIncludeSubfolder);
  if (spilled) {
    code.SpillTo(spill);
  } else {
    // Room for more code than a menu takes per item, so that a large menu's
    // code is never copied as it grows.
    constexpr std::size_t kCodeBytesPerItem = 256;
    try {
      code.Reserve(model.items.size() * kCodeBytesPerItem);
    } catch (const std::bad_alloc&) {
      // Only room: without it the code grows as it is written.
    }
  }
  std::string fileList;
  const std::string programFolder = GetProgramPath();
  // A bitmap bar the plug-in cannot draw, or an icon or sound the site may
  // not get, fails the run; it fails before the writers copy scripts and
  // pictures, so that nothing of the menu is left in the site.
  std::string refused;
  if (s.verticalNoPopups == 0 && s.topGenerationMethod != 0 && s.hasBitmapScheme != 0) {
    refused = RefusedBitmapBarPicture(s, context, *root, programFolder);
  }
  if (refused.empty()) {
    if (s.hasBitmapScheme != 0 && s.verticalNoPopups == 0) {
      // The writers take the scheme's orientation first, which decides where
      // a text bar shows its icons.
      MenuSettings oriented = s;
      ApplySchemeOrientation(oriented);
      refused = RefusedReferencedFile(oriented, *root, context);
    } else {
      refused = RefusedReferencedFile(s, *root, context);
    }
  }
  if (!refused.empty()) {
    WriteGenerationLog("Error: " + refused);
    return false;
  }
  MenuBackEnd& backEnd = CurrentMenuBackEnd();
  try {
    if (s.verticalNoPopups != 0) {
      backEnd.WriteTreeMenu(code, *root, programFolder, context, s, fileList);
    } else {
      backEnd.WriteMenuScript(code, s, model.siteTools, context, *root, programFolder, fileList, fullScript);
      backEnd.WriteTopLevelMenu(code, s, model.siteTools, context, *root, programFolder);
    }
  } catch (const PlugInLoadError& error) {
    // Without the image plug-in the menu cannot be drawn or measured: the
    // run fails with the reason, and nothing half-written becomes the body.
    WriteGenerationLog(ErrorText(error));
    return false;
  }

  const std::string includeName = "body_" + title + (s.includeKind == kIncludeFrontPage ? ".html" : ".inc");
  const std::string includePath = JoinPath(includeFolder, includeName, PathSeparator::Slash);
  const std::string includeUrl =
      JoinPath(s.scriptFolderHtml.empty() ? std::string(".") : SafeFolderUrl(s.scriptFolderHtml), includeName,
               PathSeparator::Slash);
  // The records are done with: a large menu's go before its code is turned
  // into the body.
  root.reset();
  if (spilled) {
    code.SpillTo(nullptr);
    bodyCode.clear();
    return !context.writeError;
  }
  const bool included =
      CreateInclude(preview, false, s.includeKind, HtmlToAscii(code.Take()), includePath, includeUrl, bodyCode);
  return included && !context.writeError;
}

}  // namespace OutputCreator
