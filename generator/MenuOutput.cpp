// The per-menu output: item export, the menu's writers, and include files.
#include <exception>
#include <locale>
#include <memory>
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
std::deque<std::string>& TextsOf(OutputMenu& menu) {
  OutputMenu* root = &menu;
  while (root->parent != nullptr) root = root->parent;
  return root->texts;
}

// `text` quoted for an HTML attribute: a view of the item's own text when
// quoting changes nothing, else of a quoted copy kept with the tree.
OutputText Quoted(std::string_view text, std::deque<std::string>& texts) {
  // Quoted in a buffer kept from item to item: most texts need nothing, and
  // those cost no allocation.
  static thread_local std::string quoted;
  quoted.assign(text);
  QuoteHtmlAttribute(quoted);
  if (quoted == text) return text;
  return texts.emplace_back(quoted);
}

// Fills a new record in its place. Its texts view the item's own, so a
// record copies none of them.
void FillRecord(OutputItem& r, const MenuItem& item, int level, int index, OutputMenu* parent, bool htmlQuoting,
                std::deque<std::string>& texts) {
  const MenuItemData& d = item.data;
  r.level = level;
  r.index = index;
  r.parent = parent;
  r.caption = d.text;
  // One pass over the item's few properties in place of a search for each
  // field; names match without regard to case, as the property map orders
  // them.
  using platform::text::EqualsNoCase;
  const std::pair<const char*, OutputText*> fields[] = {
      {"Frame", &r.targetFrame},     {"LeftIcon", &r.leftIcon},     {"RightIcon", &r.rightIcon},
      {"TextColor", &r.textColor},   {"BgColor", &r.bgColor},       {"PopupBgColor", &r.popupBgColor},
      {"PopupWidth", &r.popupWidth}, {"StatusText", &r.statusText}, {"TextStyle", &r.textStyle},
      {"URL", &r.link}};
  for (const auto& [name, value] : d.properties) {
    for (const auto& [field, target] : fields) {
      if (EqualsNoCase(name, field)) {
        *target = value;
        break;
      }
    }
  }
  r.targetFrame = platform::text::TrimBlanks(r.targetFrame);
  // The item's own link, so that generated links work; "#" stands for an
  // item without one below the top level.
  if (r.link.empty() && level > 0) r.link = "#";
  // The copy keeps the link as typed, for the script strings whose link the
  // runtime puts into an attribute itself.
  r.linkCopy = r.link;
  if (level > 0 && htmlQuoting) {
    r.caption = Quoted(r.caption, texts);
    r.link = Quoted(r.link, texts);
  }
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
  std::deque<std::string>& texts = TextsOf(target);
  bool ok = true;
  int index = 0;
  target.leaves.reserve(target.leaves.size() + parent->children.size());
  for (ItemId id : parent->children) {
    const MenuItem* item = MenuTree::GetItem(id, items);
    if (item == nullptr || item->IsPlaceholder()) continue;
    if (budget != 0) {
      if (MenuTree::HasRealChildren(*item, items)) {
        auto menu = std::make_unique<OutputMenu>();
        FillRecord(*menu, *item, level, index, &target, htmlQuoting, texts);
        OutputMenu& sub = *menu;
        target.subMenus.push_back(std::move(menu));
        ok = ExportItems(items, id, level + 1, budget, sub, truncated, htmlQuoting) && ok;
      } else {
        FillRecord(target.leaves.emplace_back(), *item, level, index, &target, htmlQuoting, texts);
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
                     std::string& bodyCode) {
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

  // The writers' code is collected in memory; it goes to disk only as the
  // include file or inside the page.
  TextOutput code;
  code.imbue(std::locale::classic());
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
  const bool included =
      CreateInclude(preview, false, s.includeKind, HtmlToAscii(code.Take()), includePath, includeUrl, bodyCode);
  return included && !context.writeError;
}

}  // namespace OutputCreator
