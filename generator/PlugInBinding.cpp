/*
 * Draws a menu's pictures through a plug-in library that is loaded for one call, and builds the
 * HTML that shows them. RenderBitmapMenu decides where the plug-in draws, either straight into the
 * output folder or into a temporary one whose pictures are then copied. RenderInto does the work
 * in a fixed order: initialise with the settings block, add the item texts and pictures, run, then
 * write an image map or table cells. PlugInSession ties the clean-up and the unloading to the end
 * of the call. UnreadablePicture needs no plug-in: it decodes the source pictures itself and
 * returns the first error.
 */
#include "generator/PlugInBinding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "document/PathNames.h"
#include "document/ProgramFolder.h"
#include "generator/GeneratorUtilities.h"
// Only the block's layout is shared with the plug-in, header alone: none of
// its code is linked here.
#include "imageplugin/PlugInParameters.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/graphics/ImageFile.h"
#include "platform/text/Utf8.h"

namespace {

using imageplugin::kTextField;
using imageplugin::PlugInParameters;

// A text as the plug-in takes it: a fixed buffer, cut to leave room for the
// terminator.
using TextBuffer = std::array<char, kTextField>;

// A longer text is cut where a character ends.
void CopyText(const std::string& text, char* field) {
  // At most kTextField - 1, so the terminator written at field[n] still lies inside the field.
  const std::size_t n = platform::text::Utf8Prefix(text, kTextField - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The callers keep the returned buffer in a named variable, since the pointer they hand to the
// plug-in is good only as long as that variable lives.
TextBuffer MakeBuffer(const std::string& text) {
  TextBuffer buffer{};
  CopyText(text, buffer.data());
  return buffer;
}

// Every text of the block is UTF-8, as the document holds it.
constexpr int kUtf8CodePage = 65001;

// Copies field by field into the plug-in's layout, so a setting added to BitmapMenuSettings
// reaches the plug-in only once it is copied here too.
std::unique_ptr<PlugInParameters> MakeBlock(const BitmapMenuSettings& s) {
  auto block = std::make_unique<PlugInParameters>();  // zero-filled
  PlugInParameters& b = *block;
  CopyText(s.barImagePath, b.barImagePath);
  b.supersampling = s.supersampling;
  b.transparent = s.transparent;
  b.backgroundColour = s.backgroundColour;
  b.textColour = s.textColour;
  CopyText(s.fontFace, b.fontFace);
  b.fontSize = s.fontSize;
  b.trueColour = s.trueColour;
  b.bold = s.bold;
  b.italic = s.italic;
  CopyText(s.beginImage, b.beginImage);
  CopyText(s.itemImage, b.itemImage);
  CopyText(s.endImage, b.endImage);
  CopyText(s.separatorImage, b.separatorImage);
  b.paddingTop = s.paddingTop;
  b.paddingBottom = s.paddingBottom;
  b.paddingLeft = s.paddingLeft;
  b.paddingRight = s.paddingRight;
  b.verticalAlign = s.verticalAlign;
  b.horizontalAlign = s.horizontalAlign;
  b.leadingMargin = s.leadingMargin;
  b.trailingMargin = s.trailingMargin;
  b.horizontal = s.horizontal;
  b.imageSpacing = s.imageSpacing;
  b.fixedItemHeight = s.fixedItemHeight;
  b.itemHeight = s.itemHeight;
  b.unused = s.unused;
  b.codePage = kUtf8CodePage;
  CopyText(s.markerImage, b.markerImage);
  b.minMargins = s.minMargins;
  b.marginLeft = s.marginLeft;
  b.marginRight = s.marginRight;
  b.layoutKind = s.layoutKind;
  CopyText(s.outputFolder, b.outputFolder);
  CopyText(s.imagePrefix, b.imagePrefix);
  CopyText(s.beginHoverImage, b.beginHoverImage);
  CopyText(s.endHoverImage, b.endHoverImage);
  CopyText(s.itemHoverImage, b.itemHoverImage);
  CopyText(s.separatorRightHoverImage, b.separatorRightHoverImage);
  CopyText(s.separatorLeftHoverImage, b.separatorLeftHoverImage);
  b.hoverTextColour = s.hoverTextColour;
  b.hueShift = s.hueShift;
  b.saturationDelta = s.saturationDelta;
  b.lightnessDelta = s.lightnessDelta;
  b.stretchToWidth = s.stretchToWidth;
  b.barWidth = s.barWidth;
  return block;
}

// The library for one call. CleanUpPlugIn, once armed, runs before the
// library is freed, whichever way the call ends.
class PlugInSession {
 public:
  explicit PlugInSession(const std::string& path) : library_(Load(path)) {}
  ~PlugInSession() {
    // The body of a destructor runs before the members are destroyed, so the library is still
    // loaded during this call.
    if (cleanUp_ != nullptr) cleanUp_();
  }
  PlugInSession(const PlugInSession&) = delete;
  PlugInSession& operator=(const PlugInSession&) = delete;

  // The result points into the library and must not be used after the session ends. Callers test
  // it for null, as a plug-in may lack a function.
  template <class Function>
  Function Find(const char* name) const {
    return library_->Find<Function>(name);
  }
  void ArmCleanUp(imageplugin::CleanUpPlugInFn cleanUp) { cleanUp_ = cleanUp; }

 private:
  static std::unique_ptr<platform::dl::DynamicLibrary> Load(const std::string& path) {
    try {
      return std::make_unique<platform::dl::DynamicLibrary>(
          platform::fs::ResolveNoCase(platform::fs::ToNative(path)).string());
    } catch (const platform::dl::DynamicLibrary::Exception&) {
      // Thrown from inside the handler, so the library's own error is nested in the
      // PlugInLoadError and the cause can still be read from it.
      std::throw_with_nested(PlugInLoadError("Ornavel initalization failed"));
    }
  }

  std::unique_ptr<platform::dl::DynamicLibrary> library_;
  imageplugin::CleanUpPlugInFn cleanUp_ = nullptr;
};

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  // Goes on behind the inserted text, so a replacement that contains `what` is not replaced again.
  // `what` must not be empty, or find would match every time and the loop would not end.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

std::string Attribute(const char* name, const std::string& value) {
  return value.empty() ? std::string() : std::string(name) + "=\"" + value + "\"";
}

bool WriteImageMap(const std::string& mapName, const std::vector<BitmapMenuItem>& items, const std::vector<int>& rects,
                   std::string& html) {
  // Each item needs four numbers. With none, or with a count that does not fit, html stays as it
  // was and the result is still true.
  if (rects.empty() || rects.size() != 4 * items.size()) return true;
  html = "<map name=\"" + mapName + "\">\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BitmapMenuItem& item = items[i];
    // Item 1 takes the numbers at 4 to 7, in the order the plug-in wrote them; HTML reads them as
    // left, top, right and bottom.
    const std::string coords = std::to_string(rects[4 * i]) + "," + std::to_string(rects[4 * i + 1]) + "," +
                               std::to_string(rects[4 * i + 2]) + "," + std::to_string(rects[4 * i + 3]);
    const std::string target = item.targetFrame.empty() ? std::string() : " target=\"" + item.targetFrame + "\"";
    // In the click and mouse-over scripts $c stands for the item's rectangle: show($c) becomes
    // show(0,0,80,20).
    html += "<area shape=\"rect\" coords=\"" + coords + "\" href=\"" + item.link + "\" " +
            (item.label.empty() ? std::string() : Attribute("aria-label", item.label) + " ") + "\n" +
            Attribute("onclick", ReplaceAll(item.clickScript, "$c", coords)) + " " +
            Attribute("onmouseover", ReplaceAll(item.mouseOverScript, "$c", coords)) + " \n" +
            Attribute("onmouseout", item.mouseOutScript) + target + "> </area>\n";
  }
  html += "</map>\n";
  return true;
}

// Adds to html, where WriteImageMap replaces it. Each picture gets a cell: the begin picture, then
// the items, each followed by a separator or the end picture, so two items give _b, _i0, _s, _i1,
// _e. The table tags, and the row tags of a horizontal bar, are not written here.
bool WriteImageTable(const BitmapMenuSettings& s, const std::vector<BitmapMenuItem>& items, std::string& html) {
  const bool hoverParts = s.layoutKind == 2;
  const std::string folder = s.urlFolder + "/" + UrlPathSegment(s.imagePrefix);
  auto cell = [&](const std::string& content) {
    html += s.horizontal != 0 ? "<td>" + content + "</td>\n" : "<tr><td>" + content + "</td></tr>\n";
  };
  // Stacked in a column, pictures laid out inline would each leave the gap
  // under a line of text below them, cutting the bar into strips.
  const std::string block = s.horizontal != 0 ? std::string() : "display:block;";
  const std::string partStyle = block.empty() ? std::string() : "style=\"display:block\" ";
  // A bar without items has no first item to name its begin picture after.
  const std::string beginId =
      hoverParts && !items.empty() ? "id=\"l" + items.front().elementId + "\" " : std::string();
  cell("<img " + beginId + partStyle + "src=\"" + folder + "_b.png\" alt=\"\" />");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BitmapMenuItem& item = items[i];
    const std::string& id = item.elementId;
    // The item's own script runs before chgBg, parted from it by a semicolon; without a script the
    // handler is the chgBg call alone. An item whose marker is 0 gets a fourth argument in its
    // mouse-out call.
    const std::string over = item.mouseOverScript + (item.mouseOverScript.empty() ? "" : ";") + "chgBg(" +
                             s.scriptVariable + ",'" + id + "',3)";
    const std::string out = item.mouseOutScript + (item.mouseOutScript.empty() ? "" : ";") + "chgBg(" +
                            s.scriptVariable + ",'" + id + "',0" + (item.marker == 0 ? ",1" : "") + ")";
    cell("<a id=\"" + id + "a\" href=\"" + item.link + "\"" +
         (item.label.empty() ? std::string() : " " + Attribute("aria-label", item.label)) +
         (item.targetFrame.empty() ? std::string() : " target=\"" + item.targetFrame + "\"") +
         (item.clickScript.empty() ? std::string() : " onclick=\"" + item.clickScript + "\"") + " onmouseover=\"" +
         over + "\"" + " onmouseout=\"" + out + "\"" + "><img style=\"" + block + "border-style:none\" id=\"" + id +
         "\" src=\"" + folder + "_i" + std::to_string(i) + ".png\" alt=\"\" /></a>");
    // A bar without an end picture ends with its last item.
    if (i + 1 == items.size() && s.endImage.empty()) break;
    // The part behind item i gets the number i + 1: with three items the separators are 1 and 2
    // and the end picture is 3.
    const std::string partId =
        hoverParts ? "id=\"l" + s.scriptVariable + "tlm" + std::to_string(i + 1) + "\" " : std::string();
    cell("<img " + partId + partStyle + "src=\"" + folder + (i + 1 < items.size() ? "_s" : "_e") +
         ".png\" alt=\"\" />");
  }
  return true;
}

// Decides whether RenderInto saves the background pictures. With layoutKind and hueShift at 0, a
// saturation of 100 and a lightness of 0 change nothing, while a lightness of -100 does.
bool ChangesBackgrounds(const BitmapMenuSettings& s) {
  // 100 counts as no change here, as 0 does.
  auto changes = [](int delta) { return delta != 0 && delta != 100; };
  return s.layoutKind != 0 || s.hueShift != 0 || changes(s.saturationDelta) || changes(s.lightnessDelta);
}

}  // namespace

std::string GetPlugInPath(const std::string& programFolder) {
  return FindProgramFileIn(programFolder, "extensions/Dunmarrow.so");
}

namespace {

bool RenderInto(const std::string& pluginPath, const BitmapMenuSettings& settings,
                const std::vector<BitmapMenuItem>& items, const std::string& mapName, std::string& html,
                std::vector<PlugInItemRect>* rects);

}  // namespace

bool RenderBitmapMenu(const std::string& pluginPath, const BitmapMenuSettings& settings,
                      const std::vector<BitmapMenuItem>& items, const std::string& mapName, std::string& html,
                      std::vector<PlugInItemRect>* rects) {
  namespace fs = platform::fs;
  // Without an output folder there is no place to copy the pictures to, so the plug-in then draws
  // with the settings as they are.
  if (!fs::UnchangedFilesKept::Active() || settings.outputFolder.empty()) {
    return RenderInto(pluginPath, settings, items, mapName, html, rects);
  }
  // The plug-in writes every picture anew, past our writes: it draws into a
  // folder of its own, and only the pictures whose bytes changed replace
  // theirs. The page names the pictures by the URL folder, which stays.
  try {
    const fs::TempFolder staging(fs::PrivateTempRoot(), "plugin");
    BitmapMenuSettings staged = settings;
    staged.outputFolder = staging.path().string();
    const fs::Path bar = fs::ToNative(settings.barImagePath);
    // The bar picture has a path of its own. Inside the output folder it is redirected under the
    // same file name, and the loop below brings it back; anywhere else the plug-in gets the path
    // unchanged.
    if (!settings.barImagePath.empty() && bar.parent_path() == fs::ToNative(settings.outputFolder)) {
      staged.barImagePath = (staging.path() / bar.filename()).string();
    }
    const bool result = RenderInto(pluginPath, staged, items, mapName, html, rects);
    std::error_code ec;
    // Errors of the listing go into `ec` and end the loop instead of throwing. The loop does not
    // ask for `result`, so pictures drawn before a failure are copied too.
    for (std::filesystem::directory_iterator it(staging.path(), ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      fs::WriteFileAtomic(fs::ToNative(settings.outputFolder) / it->path().filename(),
                          fs::ReadRegularFile(it->path()));
    }
    return result && !ec;
  } catch (const fs::Error&) {
    // html and rects may be filled already when a copy fails, so callers have to go by the return
    // value.
    return false;
  }
}

namespace {

// The plug-in draws only after it has accepted each text and picture. A library that cannot be
// loaded leaves as a PlugInLoadError, a missing function or a refused step as false.
bool RenderInto(const std::string& pluginPath, const BitmapMenuSettings& settings,
                const std::vector<BitmapMenuItem>& items, const std::string& mapName, std::string& html,
                std::vector<PlugInItemRect>* rects) {
  using namespace imageplugin;
  PlugInSession plugIn(pluginPath);
  const auto init = plugIn.Find<InitPlugInFn>("InitPlugIn");
  const auto run = plugIn.Find<RunPlugInFn>("RunPlugIn");
  const auto cleanUp = plugIn.Find<CleanUpPlugInFn>("CleanUpPlugIn");
  const auto addString = plugIn.Find<AddPlugInStringFn>("AddPlugInString");
  const auto addImage = plugIn.Find<AddMenuItemImageFn>("AddMenuItemImage");
  const auto saveFormatted = plugIn.Find<SaveFormattedImgAsPngFn>("SaveFormattedImgAsPng");
  // addImage and saveFormatted are not asked for here, since only items with pictures and changed
  // backgrounds need them. The clean-up is not armed yet, so this return calls neither InitPlugIn
  // nor CleanUpPlugIn.
  if (init == nullptr || run == nullptr || cleanUp == nullptr || addString == nullptr) return false;

  // Every buffer handed over is ours and outlives the plug-in's use of it:
  // the plug-in writes the rectangles during RunPlugIn.
  const std::unique_ptr<PlugInParameters> block = MakeBlock(settings);
  // Four zeros for each item, 12 for three items. The vector must not be resized before RunPlugIn,
  // which writes through the pointer given to InitPlugIn.
  std::vector<int> itemRects(4 * items.size());
  const int rectInts = static_cast<int>(itemRects.size());
  // Armed before InitPlugIn, so each way out from here on, an exception included, runs the
  // clean-up.
  plugIn.ArmCleanUp(cleanUp);
  init(block.get(), itemRects.empty() ? nullptr : itemRects.data(), rectInts);

  bool result = true;
  for (std::size_t i = 0; i < items.size() && result; ++i) {
    const BitmapMenuItem& item = items[i];
    const int id = static_cast<int>(i);
    const TextBuffer text = MakeBuffer(item.text);
    // The item's index serves as its id; the pictures added below pass the same number to name the
    // item they belong to.
    result = addString(text.data(), id, item.marker, item.fixedWidth, item.bold, item.italic, item.underline,
                       static_cast<int>(item.textColour), item.hasTextColour) != 0;
    for (const auto* list : {&item.leadingImages, &item.trailingImages}) {
      const int kind = list == &item.leadingImages ? 1 : 0;
      for (std::size_t k = 0; k < list->size() && result; ++k) {
        const TextBuffer file = MakeBuffer((*list)[k]);
        result = addImage != nullptr && addImage(kind, file.data(), id) != 0;
      }
    }
  }
  if (result) {
    if (run() == 0) {
      result = false;
    } else {
      // The image map needs the rectangles the run has just written; the table gets by with the
      // picture names.
      result = settings.layoutKind == 0 ? WriteImageMap(mapName, items, itemRects, html)
                                        : WriteImageTable(settings, items, html);
      // Filled for both kinds of output. When the run fails, the caller's vector keeps its old
      // content.
      if (rects != nullptr) {
        rects->clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
          rects->push_back({itemRects[4 * i], itemRects[4 * i + 1], itemRects[4 * i + 2], itemRects[4 * i + 3]});
        }
      }
    }
  }

  const auto& sources = settings.backgroundSources;
  const bool named =
      std::all_of(std::begin(sources), std::end(sources), [](const std::string& s) { return !s.empty(); });
  // A plug-in without this function, or a source without a name, skips the step and does not count
  // as a failure.
  if (ChangesBackgrounds(settings) && saveFormatted != nullptr && named) {
    for (int k = 0; k < 3; ++k) {
      const TextBuffer source = MakeBuffer(sources[k]);
      // With the prefix m1 the three files are m1bg4.png, m1bg5.png and m1bg6.png.
      const TextBuffer destination =
          MakeBuffer(JoinPath(settings.outputFolder, settings.imagePrefix + "bg" + std::to_string(4 + k) + ".png"));
      if (saveFormatted(settings.hueShift, settings.saturationDelta, settings.lightnessDelta, settings.trueColour,
                        settings.transparent, settings.backgroundColour, source.data(), destination.data()) == 0) {
        // The other pictures are still tried. The result can only turn false here, so an earlier
        // failure is not lost.
        result = false;
      }
    }
  }
  return result;
}

}  // namespace

std::string UnreadablePicture(const BitmapMenuSettings& settings, const std::vector<BitmapMenuItem>& items,
                              MissingPictures missing) {
  // Pointers into `settings` and `items`, so no text is copied. Their order decides which message
  // comes back when several pictures are unreadable.
  std::vector<const std::string*> pictures = {
      &settings.beginImage,        &settings.itemImage,      &settings.endImage,
      &settings.separatorImage,    &settings.markerImage,    &settings.beginHoverImage,
      &settings.endHoverImage,     &settings.itemHoverImage, &settings.separatorRightHoverImage,
      &settings.separatorLeftHoverImage};
  for (const std::string& source : settings.backgroundSources) pictures.push_back(&source);
  for (const BitmapMenuItem& item : items) {
    for (const std::string& icon : item.leadingImages) pictures.push_back(&icon);
    for (const std::string& icon : item.trailingImages) pictures.push_back(&icon);
  }
  // Decoded whole, within the decoding budget: a header can be sound over
  // pixels that are cut or of a depth no decoder reads. An icon many items
  // show is decoded once.
  std::set<std::string> decoded;
  for (const std::string* picture : pictures) {
    if (picture->empty() || !decoded.insert(*picture).second) continue;
    if (missing == MissingPictures::kSkipped && !FileExists(*picture)) continue;
    try {
      // The decoded picture is dropped; what counts is whether this throws. An empty result of the
      // function means that no picture tried here failed.
      platform::graphics::LoadImage(*picture);
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  return std::string();
}

// Opens a session for this one question and can throw PlugInLoadError as the drawing does. The
// plug-in is initialised with an all-zero block and no room for rectangles, since nothing is
// drawn.
bool GetPlugInImageSize(const std::string& pluginPath, const std::string& file, int& width, int& height) {
  using namespace imageplugin;
  PlugInSession plugIn(pluginPath);
  const auto init = plugIn.Find<InitPlugInFn>("InitPlugIn");
  const auto cleanUp = plugIn.Find<CleanUpPlugInFn>("CleanUpPlugIn");
  const auto imageSize = plugIn.Find<GetImgSizeFn>("GetImgSize");
  if (init == nullptr || cleanUp == nullptr || imageSize == nullptr) return false;
  const auto block = std::make_unique<PlugInParameters>();  // zero-filled
  plugIn.ArmCleanUp(cleanUp);
  init(block.get(), nullptr, 0);
  return imageSize(file.c_str(), &width, &height) != 0;
}
