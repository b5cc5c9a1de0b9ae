#include "generator/TreeMenu.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <locale>
#include <ostream>
#include <sstream>
#include <vector>

#include "document/MenuModel.h"
#include "document/QuietMode.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuSounds.h"
#include "generator/OutputCreator.h"
#include "generator/SiteFiles.h"

namespace {

using OutputCreator::CssValue;
using OutputCreator::EscapeHandlerAttribute;
using OutputCreator::EscapeJsSingle;
using OutputCreator::EscapeJsString;
using OutputCreator::HtmlAttributeText;

constexpr char kTreeScript[] = "tree_dom.js";
// The width of the tree's pictures; the spacer stands in for a missing one.
constexpr int kPictureWidth = 16;

int ParsePixels(std::string_view text) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && value > 0 ? value : 0;
}

int DeepestLevel(const OutputMenu& root) {
  int deepest = -1;
  std::vector<const OutputMenu*> pending{&root};
  while (!pending.empty()) {
    const OutputMenu* menu = pending.back();
    pending.pop_back();
    for (const OutputItem& leaf : menu->leaves) deepest = std::max(deepest, leaf.level);
    if (!menu->itemLeaves.empty()) deepest = std::max(deepest, menu->itemLevel);
    for (const auto& sub : menu->subMenus) {
      deepest = std::max(deepest, sub->level);
      pending.push_back(sub.get());
    }
  }
  return deepest;
}

// A picture or script the tree refers to and that is not there leaves it
// broken: the run fails.
void ReportFailedCopies(OutputContext& context, const std::string& message, const StringList& failed) {
  if (failed.empty()) return;
  std::string text = message;
  for (std::size_t i = 0; i < failed.size(); ++i) text += (i == 0 ? "" : ", ") + failed[i];
  context.copyError = true;
  context.writeError = true;
  WriteGenerationLog(text);
  if (!IsQuietMode() && !context.noMessage) {
    ShowMessageBox(text, GetProductName(), platform::ui::Buttons::Ok, platform::ui::Icon::Error,
                   platform::ui::Answer::Ok);
  }
}

class TreeWriter {
 public:
  TreeWriter(std::ostream& out, const OutputMenu& root, const std::string& programFolder, OutputContext& context,
             MenuSettings& settings, const TreeMenuOptions& options)
      : out_(out),
        root_(root),
        programFolder_(programFolder),
        context_(context),
        s_(settings),
        o_(options),
        title_(GetFileTitle(settings.outputFileName)),
        titleUrl_(UrlPathSegment(title_)),
        name_("m" + std::to_string(settings.objectNumber)),
        imageUrl_(OutputCreator::GetImageFolderUrl(context, settings)),
        scriptUrl_(OutputCreator::GetScriptFolderUrl(context, settings)),
        levelOffset_(ParsePixels(settings.treeLevelOffset)) {}

  void Write(std::string& fileList) {
    CopyTreeImages();
    PrepareTreeScript();
    fileList += std::string(kTreeScript) + "\r\n";
    WriteScriptBlock();
    if (s_.treeSyncWithUrl == 2) {
      out_ << "<a href=\"javascript:void(0);\" onclick=\"synchronize(" << LocationExpression()
           << "); return false\">\n"
           << "<span class=\"KVLR\">" << s_.synchronizeText << "</span></a>\n";
    }
    if (s_.keepOnTopWhenScrolling != 0) {
      out_ << "<div style=\"position:absolute;top:" << (s_.topMargin == 0 ? -1 : s_.topMargin) << "px\" id=\"menubar_"
           << name_ << "\">\n";
    }
    WriteBarOpen();
    out_ << "<tr><td>";
    const int rootNumber = ++counter_;
    out_ << "<div id=\"KVR" << rootNumber << "\">\n";
    WriteChildren(root_, out_);
    out_ << "</div>\n";
    out_ << "</td></tr>";
    out_ << "\n</table>";
    if (s_.keepOnTopWhenScrolling != 0) out_ << "</div>\n";
    WriteMenuSounds();
    const std::string imageFolder = OutputCreator::GetImageFolder(context_, s_);
    if (!imageFolder.empty()) OutputCreator::CopyReferencedFiles(context_, imageFolder);
    if (o_.dynamicUpdate && !firstPage_.empty()) {
      out_ << "<iframe name='dyntree_frame' frameborder='0' src='" << HtmlAttributeText(UrlPathSegment(firstPage_))
           << "' style='width:1;height:1;visibility:hidden'></iframe>\n\n";
    }
  }

 private:
  // The pictures named in the folder image list: i0 and i1 toggle a folder,
  // i2 and i3 show it closed and open, i4 marks an item; empty.gif is the
  // spacer. Every picture a page refers to is copied.
  void CopyTreeImages() {
    const std::string imageFolder = OutputCreator::GetImageFolder(context_, s_);
    CreateFolderPath(imageFolder);
    StringList failed;
    const auto copy = [&](const std::string& name, const std::string& target) {
      if (name.empty()) return;
      const bool plain = name.find_first_of("\\/") == std::string::npos;
      if (!plain) {
        // A path the document gives: only a picture goes onto the site.
        std::string bytes;
        const std::string refused = OutputCreator::ReadSiteFile(OutputCreator::kPictureFile, name, bytes);
        if (refused.empty() && WriteFileBytes(JoinFs(imageFolder, target), bytes)) return;
        WriteGenerationLog("Error: the picture of the option \"" + std::string(kTreeImagesOption) +
                           "\" is not copied into the site: " +
                           (refused.empty() ? "cannot write \"" + JoinFs(imageFolder, target) + "\"" : refused));
        failed.push_back(name);
        return;
      }
      const std::string source = FindProgramFileIn(programFolder_, JoinFs(GraphicsFolderName(), name));
      std::string error;
      if (!CopyFileOver(source, JoinFs(imageFolder, target), error)) {
        WriteGenerationLog("Error: " + error);
        failed.push_back(source);
      }
    };
    copy(FolderImage(0), title_ + "i0.gif");
    copy(FolderImage(1), title_ + "i1.gif");
    copy("empty.gif", "empty.gif");
    for (int i = 2; i <= 4; ++i) copy(FolderImage(i), title_ + "i" + std::to_string(i) + ".gif");
    ReportFailedCopies(context_, "Error: could not copy bimap file(s): ", failed);
  }

  void PrepareTreeScript() {
    const std::string scriptFolder = OutputCreator::GetScriptFolder(context_, s_);
    CreateFolderPath(scriptFolder);
    const std::string source = FindProgramFileIn(programFolder_, JoinFs("scripts", kTreeScript));
    const std::string destination = JoinFs(scriptFolder, kTreeScript);
    const std::string defines = GetTempFileName();
    bool copied = false;
    if (!defines.empty() && WriteTextFile(defines, OutputCreator::WriteTreeDefines(s_, o_, false))) {
      copied = OutputCreator::OptimizeOrCopyScript(source, defines, destination, kTreeScript);
    }
    if (!defines.empty()) {
      std::error_code ec;
      std::filesystem::remove(platform::fs::ToNative(defines), ec);
    }
    if (!copied) {
      // Without its script the tree cannot open a single folder.
      ReportFailedCopies(context_, "Error: could not copy script file(s): ", {kTreeScript});
    }
  }

  // The tree's pictures as the options list shows them.
  static constexpr const char* kTreeImagesOption = "'Expand/collapse folder' images";

  std::string AddPicture(const char* option, const std::string& path) {
    return OutputCreator::AddSiteFile(context_, OutputCreator::kPictureFile, option, path);
  }

  const std::string& FolderImage(int index) const { return s_.field2596[static_cast<std::size_t>(index)]; }

  std::string LocationExpression() const {
    if (s_.generateFrameset != 0) return "parent.frames['" + EscapeHandlerAttribute(s_.popupFrame) + "'].location";
    return "document.location";
  }

  void WriteScriptBlock() {
    const int autoSync = s_.treeSyncWithUrl == 1 ? (s_.generateFrameset != 0 ? 2 : 1) : 0;
    out_ << "\n<script type=\"text/javascript\">\n<!--\n";
    out_ << "var ver='4.0.3';\n";
    out_ << "var n03=" << (o_.dynamicUpdate ? 1 : 0) << ";\n";
    out_ << "var dynPref='" << EscapeJsSingle(titleUrl_) << "';\n";
    out_ << "var n04 = " << (s_.treeHideAboveLevel - 1) << " ;\n";
    out_ << "document.n05 = " << (s_.treeClickFolderToggles != 0 ? 1 : 0) << ";\n";
    out_ << "var imf = \"" << EscapeJsString(imageUrl_) << "\" ;\n";
    for (int i = 0; i < 4; ++i) {
      out_ << "var imf" << i << " = imf+\"/" << EscapeJsString(titleUrl_) << "i" << i << ".gif\";\n";
    }
    out_ << "var syncEl = null;\n";
    out_ << "var singleFolder = " << (s_.treeCollapseSiblings != 0 ? "true" : "false") << ";\n";
    out_ << "var autoSync = " << autoSync << ";\n";
    out_ << "var syncBgColor='" << EscapeJsSingle(CssValue(o_.syncBgColor)) << "';\n";
    out_ << "var syncTxColor='" << EscapeJsSingle(CssValue(o_.syncTextColor)) << "';\n";
    out_ << "function doAutoSync(){if(autoSync==2)setTimeout(\"doAutoSync()\",2000);if(autoSync)synchronize("
         << LocationExpression() << ");}\n";
    out_ << "var n02 = " << (!FolderImage(2).empty() && !FolderImage(3).empty() ? "true ;\n" : "false ;\n");
    out_ << "var nDays = " << (s_.treeRememberExpanded != 0 ? "30" : "0") << " ;\n";
    out_ << "document.write(\"<\"+\"script language='JavaScript1.2' src='" << EscapeJsString(scriptUrl_) << "/"
         << kTreeScript << "'><\"+\"/\"+\"script>\");\n";
    out_ << "document.write(\"<\"+\"style type='text/css'>\");\n";
    WriteStyleSheet();
    out_ << "document.write(\"</\"+\"style>\");\n";
    out_ << "\n//-->\n</script>\n";
  }

  void Rule(const std::string& rule) { out_ << "document.write (\"" << EscapeJsString(rule) << "\");\n"; }

  static std::string FontCss(const MenuSettings& s, int level, int variant) {
    std::ostringstream css;
    css.imbue(std::locale::classic());
    OutputCreator::WriteFontCss(s, css, level, variant, false, false);
    return css.str();
  }

  static std::string ItemClassSuffix(int level) { return level == 0 ? "R" : "C" + std::to_string(level - 1); }

  static std::size_t Entry(int level, int variant) {
    return MenuSettings::LevelEntry(static_cast<std::size_t>(std::min(level, 9)), static_cast<std::size_t>(variant));
  }

  // 0 never underlined, 1 on hover, 2 always: the top level's own setting,
  // the pop-ups' on-or-off setting below it.
  int UnderlineMode(int level) const {
    if (level == 0) return s_.topUnderlineLinks;
    return s_.popupUnderlineLinks != 0 ? 2 : 0;
  }

  void WriteStyleSheet() {
    const int deepest = DeepestLevel(root_);
    const bool visited = s_.visitedLinkColorOn != 0 && !s_.treeVisitedLinkColor.empty() &&
                         s_.treeClickFolderToggles == 0;
    const bool hoverBold = s_.boldOnHover != 0;
    for (int level = 0; level <= deepest; ++level) {
      const std::string l = std::to_string(level);
      const std::string suffix = ItemClassSuffix(level);
      if (visited) {
        Rule(".KVLP" + l + ":visited {color:" + CssValue(s_.treeVisitedLinkColor) + "}");
        Rule(".KVL" + suffix + ":visited {color:" + CssValue(s_.treeVisitedLinkColor) + "}");
      }
      const bool hoverUnderline = UnderlineMode(level) == 1;
      if (hoverUnderline || hoverBold) {
        Rule(".KVLP" + l + ":hover {" + (hoverUnderline ? "text-decoration:underline;" : "") +
             (hoverBold ? "font-weight:bold" : "") + "}");
        Rule(".KVL" + suffix + ":hover {text-decoration:underline}");
      }
      Rule(".KVL" + suffix + ",.KV" + suffix + " {" + FontCss(s_, level, 1) + "}");
      if (UnderlineMode(level) != 2) Rule(".KVLP" + l + ",.KVL" + suffix + " {text-decoration:none}");
      Rule(".KVP" + l + ",.KVLP" + l + " {" + FontCss(s_, level, 0) + "}");
    }
    Rule(".tbl {width:'100%'}");
    Rule(".im{margin-left:" + std::to_string(o_.iconMargin) + "px}");
    for (int level = 0; level <= deepest; ++level) Rule(ItemBoxRule(level));
  }

  // The box of the folder and item lines of a level: their indentation (made
  // by the placeholders' margins instead with dynamic updates), alignment,
  // separator line and background.
  std::string ItemBoxRule(int level) const {
    const std::string suffix = ItemClassSuffix(level);
    std::string rule = ".KVP" + std::to_string(level) + ",.KV" + suffix + " {";
    rule += "padding-left:" + std::to_string(o_.dynamicUpdate ? 0 : levelOffset_ * level) + "px;";
    const int alignment = s_.popupTextAlignment;
    rule += std::string("text-align:") + (alignment == 101 ? "center" : alignment == 102 ? "right" : "left");
    const bool separators = (level == 0 ? s_.topItemSeparators : s_.popupItemSeparators) != 0;
    std::string separatorColour = s_.popupBorderColor;
    if (level == 0) {
      int size = 0;
      OutputCreator::GetTopBorder(s_, size, separatorColour);
    }
    if (separators && !separatorColour.empty()) {
      rule += ";border-bottom:1px solid " + CssValue(separatorColour) + ";margin-bottom:1px";
    }
    const std::size_t k = Entry(level, 1);
    if (s_.levelFlagE[k] != 0 && !s_.bgColors[k].empty()) rule += ";background-color:" + CssValue(s_.bgColors[k]);
    return rule + "}";
  }

  // The "HTML code" bar of a vertical menu without pop-ups: one cell that
  // holds the tree.
  void WriteBarOpen() {
    std::string width;
    if (s_.topFullWidth != 0) {
      width = "100%";
    } else if (!s_.menuBarWidth.empty()) {
      width = CssValue(s_.menuBarWidth) + (OutputCreator::IsAllDigits(s_.menuBarWidth) ? "px" : "");
    }
    out_ << "<table id=\"" << name_ << "mainKVMenu2\" cellspacing=\"0\" cellpadding=\"0\" ";
    out_ << " ";
    OutputCreator::WriteBarStyle(s_, out_, width.empty() ? std::string() : ";width:" + width);
    out_ << ">\n";
  }

  void WriteMenuSounds() {
    static const char* const kIds[] = {"sndMnu1", "sndMnu2", "sndMnu3"};
    OutputCreator::MenuSound sounds[3];
    OutputCreator::GetMenuSounds(s_, sounds);
    for (int i = 0; i < 3; ++i) {
      if (sounds[i].path->empty()) continue;
      const std::string name = OutputCreator::AddMenuSound(context_, sounds[i].option, *sounds[i].path);
      out_ << "<embed src='" << HtmlAttributeText(JoinFs(imageUrl_, UrlPathSegment(name)))
           << "' autostart='false' hidden='true' id='" << kIds[i] << "' enablejavascript='true' />\n";
    }
  }

  void WriteChildren(const OutputMenu& menu, std::ostream& os) {
    OutputMenuCursor cursor(&menu);
    bool isMenu = false;
    while (const OutputItem* item = cursor.Next(false, &isMenu)) {
      if (isMenu) {
        WriteFolder(static_cast<const OutputMenu&>(*item), os);
      } else {
        WriteItem(*item, os);
      }
    }
  }

  // The highlight colour that itemHL shows while the pointer is over a line.
  std::string HoverColour(int level) const {
    const std::size_t k = Entry(level, 1);
    const std::string& colour = s_.colors[k][MenuSettings::kHighlightBackground];
    return s_.levelStyle[k][MenuSettings::kHighlightBackground] != 0 ? colour : std::string();
  }

  void WriteHoverHandlers(const OutputItem& item, std::ostream& os) const {
    const std::string colour = HoverColour(item.level);
    if (item.statusText.empty() && colour.empty()) return;
    os << " onmouseover=\"itemHL(this,'" << EscapeHandlerAttribute(item.statusText) << "'";
    if (!colour.empty()) os << ",'" << EscapeHandlerAttribute(CssValue(colour)) << "'";
    os << ")\" onmouseout=\"itemHL(this)\" ";
  }

  static bool Contains(std::string_view text, const char* word) { return text.find(word) != std::string_view::npos; }

  void WriteItemAttributes(const OutputItem& item, std::ostream& os) const {
    const bool separator = item.caption == "-";
    std::string bg = item.bgColor.str();
    if (bg.empty() && item.parent != nullptr) bg = item.parent->bgColor.str();
    const bool bold = Contains(item.textStyle, "Bold");
    const bool italic = Contains(item.textStyle, "Italic");
    const bool style = separator || !bg.empty() || !item.textColor.empty() || bold || italic;
    if (item.statusText.empty() && !style) return;
    os << ' ';
    if (!item.statusText.empty()) os << "st=\"" << HtmlAttributeText(item.statusText) << "\" ";
    if (!style) return;
    os << "style=\"";
    if (separator) os << "height:" << s_.spacerHeight << "px;";
    if (!bg.empty()) os << "background-color:" << CssValue(bg) << ";";
    if (!item.textColor.empty()) os << "color:" << CssValue(item.textColor) << ";";
    if (bold) os << "font-weight:bold;";
    if (italic) os << "font-style:italic;";
    os << "\" ";
  }

  // "#" is what the export gives a line without a link; as a link it would
  // only jump to the top of the page, so such a line shows its plain text.
  static bool HasLink(const OutputItem& item) { return !item.link.empty() && item.link != "#"; }

  // The export leaves top-level links as typed; every link is written quoted.
  static std::string Link(const OutputItem& item) {
    std::string link = item.link.str();
    if (item.level == 0) QuoteHtmlAttribute(link);
    return link;
  }

  std::string TargetAttribute(const OutputItem& item) const {
    std::string frame = item.targetFrame.str();
    if (frame.empty() && s_.generateFrameset != 0) frame = s_.popupFrame;
    return frame.empty() ? std::string() : "target=\"" + HtmlAttributeText(frame) + "\"";
  }

  void WriteIcon(const std::string& icon, OutputCreator::ItemIcon which, std::ostream& os) {
    if (icon.empty()) return;
    const std::string name = AddPicture(OutputCreator::ItemIconOption(which), icon);
    os << " <img src='" << HtmlAttributeText(JoinFs(imageUrl_, UrlPathSegment(name)))
       << "' style='border-style:none;vertical-align:middle' alt='' />";
  }

  std::string SoundCall(const std::string& sound, const char* id) const {
    return sound.empty() ? std::string() : std::string(";f55('") + id + "')";
  }

  void WriteFolder(const OutputMenu& folder, std::ostream& os) {
    const int level = folder.level;
    const int number = ++counter_;
    const std::string l = std::to_string(level);
    const std::string id = "I" + l + "KVE" + std::to_string(number) + "KVP";
    const std::string toggle = "p06(null," + l + "," + std::to_string(number) + ")" +
                               SoundCall(s_.popupOpenSound, "sndMnu3");
    const bool nameToggles = s_.treeClickFolderToggles != 0;
    const bool expanded = level < s_.treeHideAboveLevel - 1;

    os << "<div id=\"" << id << "\" ";
    WriteHoverHandlers(folder, os);
    if (nameToggles) os << "onclick=\"" << toggle << "\" ";
    WriteItemAttributes(folder, os);
    os << "class=\"KVP" << l << "\">\n";
    if (s_.treeFolderImageSet > 0) {
      if (!nameToggles) os << "\t<a href=\"javascript:void(0);\" onclick=\"" << toggle << ";return false\">\n";
      os << "\t<img id=\"M" << id << "\" src=\"" << HtmlAttributeText(imageUrl_) << "/" << HtmlAttributeText(titleUrl_)
         << "i" << (expanded ? 1 : 0) << ".gif\" " << (o_.folderImageLayout != 2 ? "class=\"im\"" : "")
         << " style=\"border-style:none;" << (o_.folderImageLayout != 2 ? "vertical-align:bottom" : "") << "\" "
         << (o_.alternativeTexts ? "alt=\"Click to expand or collapse folder\" " : "") << " />";
      if (!nameToggles) os << "</a>";
    } else {
      OutputCreator::WriteTreeSpacer(os, context_, s_, kPictureWidth, "im", false);
    }
    const bool linked = s_.treeClickFolderToggles != 1 && HasLink(folder);
    if (linked) {
      os << "<a class=\"KVLP" << l << "\" id=\"" << id << "A\" "
         << (s_.clickSound.empty() ? "" : "onclick=\"f55('sndMnu2')\" ") << "href=\"" << Link(folder) << "\" "
         << TargetAttribute(folder) << ">";
    }
    os << folder.caption;
    if (linked) os << "</a>";
    WriteIcon(folder.leftIcon.str(), OutputCreator::ItemIcon::Left, os);
    WriteIcon(folder.rightIcon.str(), OutputCreator::ItemIcon::Right, os);
    os << "<br />\n</div>\n\n";
    WriteContainer(folder, "I" + l + "KVE" + std::to_string(number) + "KVC", expanded, os);
  }

  void WriteContainer(const OutputMenu& folder, const std::string& id, bool expanded, std::ostream& os) {
    if (!o_.dynamicUpdate) {
      os << "<div id=\"" << id << "\" style=\"display:" << (expanded ? "block" : "none") << "\">\n";
      WriteChildren(folder, os);
      os << "</div>\n\n";
      return;
    }
    os << "<div style=\"display:none;";
    if (!o_.suppressOffset) os << "margin-left:" << PlaceholderMargin(folder.level) << "px";
    os << "\" id=\"" << id << "PH\">\n";
    if (folder.level == 0) {
      WriteChildren(folder, os);
    } else {
      os << "Loading...\n";
      WriteFolderPage(folder, id);
    }
    os << "</div>\n\n";
  }

  int PlaceholderMargin(int level) const {
    const bool document = !FolderImage(4).empty();
    int k = 0;
    if (!FolderImage(0).empty() && !FolderImage(1).empty() && !FolderImage(2).empty()) {
      k = document ? 0 : -1;
    } else {
      k = document ? 1 : 0;
    }
    if (o_.folderImageLayout == 2 && !document) ++k;
    return levelOffset_ * level - kPictureWidth * k + kPictureWidth;
  }

  void WriteFolderPage(const OutputMenu& folder, const std::string& id) {
    const std::string name = title_ + id + ".htm";
    if (firstPage_.empty()) firstPage_ = name;
    std::ostringstream page;
    page.imbue(std::locale::classic());
    page << "<html>\n<body onload='done();'>\n<script type=\"text/javascript\">\n<!--\nfunction done()\n{\n"
            "var el=document.createElement('div');\nel.id='docLoaded';\ndocument.body.appendChild(el);\n}\n-->\n"
            "</script>\n";
    page << "<div id=\"" << id << "\">\n";
    WriteChildren(folder, page);
    page << "</div>\n";
    page << "</body>\n</html>\n";
    const std::string path = JoinFs(context_.outputFolder, name);
    if (!WriteTextFile(path, HtmlToAscii(page.str()))) {
      WriteGenerationLog("Error: could not create " + path);
      context_.writeError = true;
    }
  }

  void WriteItem(const OutputItem& item, std::ostream& os) {
    const int level = item.level;
    const std::string suffix = ItemClassSuffix(level);
    os << "<div ";
    WriteHoverHandlers(item, os);
    WriteItemAttributes(item, os);
    os << "class=\"KV" << suffix << "\">";
    if (item.caption == "-") {
      os << "</div>\n";  // a white-space separator: its height is all there is
      return;
    }
    std::string picture;
    if (!item.leftIcon.empty()) {
      const char* option = OutputCreator::ItemIconOption(OutputCreator::ItemIcon::Left);
      picture = JoinFs(imageUrl_, UrlPathSegment(AddPicture(option, item.leftIcon.str())));
    } else if (!FolderImage(4).empty()) {
      picture = imageUrl_ + "/" + titleUrl_ + "i4.gif";
    }
    if (picture.empty()) {
      OutputCreator::WriteTreeSpacer(os, context_, s_, kPictureWidth, "im", false);
    } else {
      os << "<img src=\"" << HtmlAttributeText(picture) << "\" alt=\"" << (o_.alternativeTexts ? "Item" : "")
         << "\" style=\"vertical-align:bottom\" class=\"im\" />";
    }
    if (HasLink(item)) {
      os << "<a class=\"KVL" << suffix << "\" " << (s_.clickSound.empty() ? "" : "onclick=\"f55('sndMnu2')\" ")
         << "href=\"" << Link(item) << "\" " << TargetAttribute(item) << ">" << item.caption << "</a>";
    } else {
      os << item.caption;
    }
    os << "<br />\n</div>\n";
  }

  std::ostream& out_;
  const OutputMenu& root_;
  const std::string& programFolder_;
  OutputContext& context_;
  MenuSettings& s_;
  const TreeMenuOptions& o_;
  const std::string title_;
  const std::string titleUrl_;  // title_ as the page's URLs carry it
  const std::string name_;
  const std::string imageUrl_;
  const std::string scriptUrl_;
  const int levelOffset_;
  int counter_ = 0;
  std::string firstPage_;
};

}  // namespace

TreeMenuOptions DefaultTreeMenuOptions(const MenuSettings& settings) {
  TreeMenuOptions options;
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  if (settings.levelStyle[top][MenuSettings::kHighlightBackground] != 0) {
    options.syncBgColor = settings.colors[top][MenuSettings::kHighlightBackground];
  }
  if (settings.levelStyle[top][MenuSettings::kHighlightTextColour] != 0) {
    options.syncTextColor = settings.colors[top][MenuSettings::kHighlightTextColour];
  }
  return options;
}

namespace OutputCreator {

void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                   OutputContext& context, MenuSettings& settings, std::string& fileList) {
  WriteTreeMenu(out, root, programFolder, context, settings, fileList, DefaultTreeMenuOptions(settings));
}

void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                   OutputContext& context, MenuSettings& settings, std::string& fileList,
                   const TreeMenuOptions& options) {
  TreeWriter(out, root, programFolder, context, settings, options).Write(fileList);
}

std::string WriteTreeDefines(const MenuSettings& settings, const TreeMenuOptions& options, bool full) {
  std::string defines = "#define MENU\n";
  const auto add = [&defines](bool condition, const char* line) {
    if (condition) defines += line;
  };
  add(settings.keepOnTopWhenScrolling != 0, "#define MENU_KEEP_VISIBLE\n");
  add(HasSounds(settings), "#define PLAY_SOUNDS\n");
  add(full || settings.treeSyncWithUrl != 0, "#define TREE_SYNCHRONIZATION\n");
  add(full || options.dynamicUpdate, "#define TREE_DYNAMIC_UPDATE\n");
  add(full || !options.dynamicUpdate, "#define TREE_NO_DYNAMIC_UPDATE\n");
  add(full || settings.treeCollapseSiblings != 0, "#define TREE_SINGLE_FOLDER\n");
  add(full || settings.treeRememberExpanded != 0, "#define TREE_COOKIES\n");
  return defines;
}

void WriteTreeSpacer(std::ostream& out, const OutputContext& context, const MenuSettings& settings, int width,
                     std::string_view cssClass, bool lineBreak) {
  out << " <img src='" << HtmlAttributeText(JoinFs(GetImageFolderUrl(context, settings), "empty.gif")) << "' width='"
      << width << "' height='1' ";
  if (!cssClass.empty()) out << "class='" << cssClass << "' ";
  out << "style='border-style:none;vertical-align:middle' alt='' />";
  if (lineBreak) out << "<br />";
}

}  // namespace OutputCreator

bool GenerateTreeMenu(MenuModel& model, const std::string& folder) {
  MenuSettings& s = model.settings;
  s.outputDir = folder;
  s.outputDirEmpty = 0;
  s.orientation = 1;
  s.verticalNoPopups = 1;
  return OutputCreator::Generate(true, model);
}
