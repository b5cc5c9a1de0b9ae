// The schemes, catalogue and snapshots that ship in runtime/: every scheme
// loads whole, the catalogue gives each one its guid and searchable tags, the
// default skin's guid names a shipped scheme, text reads on its background
// (through a see-through pop-up too), arrows stand out from every item they
// are drawn on, and each scheme has a real snapshot picture made from its
// current files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/HtmlColour.h"
#include "document/MenuSettings.h"
#include "generator/OutputCreator.h"
#include "generator/PageInsertion.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Surface.h"
#include "skins/Image.h"
#include "skins/KnownSchemes.h"
#include "skins/Scheme.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SkinDatabaseMapper.h"

namespace {

namespace fs = std::filesystem;

const std::string kRuntime = VELLIARD_SOURCE_DIR "/runtime";
const std::string kDefaultGuid = "2B943C70A6E14C2991BF859C5377D5E5";

double Luminance(ColourRef c) {
  auto channel = [](unsigned v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel((c >> 16) & 0xFF);
}

double Contrast(ColourRef a, ColourRef b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour drawn at `opacity` percent (1 to 99; anything else is opaque) over
// a white page, as a see-through pop-up shows its background and its text.
ColourRef OverWhite(const std::string& colour, int opacity) {
  const ColourRef c = ParseHtmlColour(colour);
  if (opacity <= 0 || opacity >= 100) return c;
  auto blend = [&](unsigned v) {
    return static_cast<std::uint8_t>(std::lround((v * opacity + 255.0 * (100 - opacity)) / 100.0));
  };
  return MakeColour(blend(c & 0xFF), blend((c >> 8) & 0xFF), blend((c >> 16) & 0xFF));
}

ColourRef ColourOf(std::uint32_t argb) { return MakeColour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// The colours of the opaque pixels of a picture file.
std::set<ColourRef> OpaqueColours(const std::string& bytes) {
  gfx::Image picture(16, 16);
  picture.Load(bytes);
  std::set<ColourRef> colours;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const std::uint32_t argb = picture.Pixels().At(x, y);
      if ((argb >> 24) == 0xFF) colours.insert(ColourOf(argb));
    }
  }
  return colours;
}

// The value of `key` in the INI text of a .sbs file.
std::string SbsValue(const std::string& sbs, const std::string& key) {
  std::istringstream lines(sbs);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return {};
}

// The lowest contrast of `colour` with the opaque pixels of the middle rows of
// a picture, where the plug-in puts an item's text and the arrow after it.
double LowestContrastInTextRows(ColourRef colour, const std::string& pictureBytes) {
  gfx::Image picture(16, 16);
  picture.Load(pictureBytes);
  const platform::graphics::Surface& pixels = picture.Pixels();
  double lowest = 21;
  const int h = picture.GetHeight();
  for (int y = h * 3 / 10; y < h - h * 3 / 10; ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const std::uint32_t argb = pixels.At(x, y);
      if ((argb >> 24) != 0xFF) continue;
      lowest = std::min(lowest, Contrast(colour, ColourOf(argb)));
    }
  }
  return lowest;
}

double LowestContrastInTextRows(const std::string& text, const std::string& pictureBytes) {
  return LowestContrastInTextRows(ParseHtmlColour(text), pictureBytes);
}

// The picture of a bitmap scheme that its .sbs file names under `key`.
const SchemeComponent* SbsPicture(const Scheme& scheme, const std::string& key) {
  const std::string name = SbsValue(scheme.sbs.data, key);
  const auto image = std::find_if(scheme.images.begin(), scheme.images.end(),
                                  [&](const SchemeComponent& i) { return i.name == name; });
  return image == scheme.images.end() ? nullptr : &*image;
}

// The text of the "tEXt" chunk named `keyword` of a PNG file, empty when it
// has none.
std::string PngText(const std::string& png, const std::string& keyword) {
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])); };
    const std::size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (length > png.size() - at - 12) break;
    const std::string body = png.substr(at + 8, length);
    if (png.compare(at + 4, 4, "tEXt") == 0 && body.compare(0, keyword.size() + 1, keyword + '\0') == 0) {
      return body.substr(keyword.size() + 1);
    }
    at += 12 + length;
  }
  return {};
}

// The stamp of the files a snapshot was made from: the CRC-32 of the
// scheme's .kvs file, then of a bitmap scheme's .sbs file and pictures in
// name order, each as its name, a line feed, its length, a line feed and its
// bytes; eight lower-case hex digits.
std::string SchemeStamp(const Scheme& scheme) {
  std::string all;
  auto add = [&all](const SchemeComponent& c) { all += c.name + '\n' + std::to_string(c.data.size()) + '\n' + c.data; };
  add(scheme.kvs);
  if (scheme.style == 1) {
    add(scheme.sbs);
    for (const SchemeComponent& image : scheme.images) add(image);
  }
  std::uint32_t crc = 0;
  ComputeCrc32(all.data(), all.size(), crc);
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ShippedSchemes : public ::testing::Test {
 protected:
  platform::fs::TempFolder scratch_{platform::fs::TempRoot(), "shipped-schemes-"};
  fs::path folder_ = scratch_.path();
};

TEST_F(ShippedSchemes, CatalogueGivesEveryShippedSchemeItsGuidAndTags) {
  SkinDatabaseMapper database((folder_ / "skins").string());
  ASSERT_TRUE(KnownSchemes(database, {kRuntime}).Import());
  EXPECT_GE(database.CountKnownSchemes(), KnownSchemes::kCatalogueSize);

  SchemeDiskMapper disk(kRuntime);
  int simple = 0;
  int bitmap = 0;
  int blueShiny = 0;
  std::set<std::string> guids;
  std::string defaultScheme;
  while (disk.Next()) {
    const Scheme scheme = disk.Current();  // throws for a missing .sbs or picture
    SCOPED_TRACE(scheme.name);
    (scheme.style == 1 ? bitmap : simple)++;
    const std::string guid = database.FindGuidByComponentOrKnownScheme(scheme.kvs.name);
    ASSERT_EQ(guid.size(), 32u);
    EXPECT_TRUE(guids.insert(guid).second) << "guid shared";
    if (guid == kDefaultGuid) defaultScheme = scheme.name;

    const std::set<std::string> tags = database.GetKnownSchemeTags(scheme.kvs.name);
    EXPECT_EQ(tags.count(scheme.style == 1 ? "bitmap" : "simple"), 1u);
    EXPECT_EQ(tags.count(scheme.orientation == 2 ? "vertical" : "horizontal"), 1u);
    EXPECT_TRUE(tags.count("light") + tags.count("dark") > 0);
    if (tags.count("blue") && tags.count("shiny")) ++blueShiny;
    if (scheme.style == 1) {
      EXPECT_GE(scheme.images.size(), 12u);
    }
  }
  EXPECT_GE(simple, 600);
  EXPECT_GE(bitmap, 200);
  EXPECT_GT(blueShiny, 0);
  EXPECT_FALSE(defaultScheme.empty()) << "the default guid names no shipped scheme";
  EXPECT_EQ(static_cast<int>(guids.size()), simple + bitmap);
}

TEST_F(ShippedSchemes, TextReadsOnItsBackgroundInEverySimpleScheme) {
  SchemeDiskMapper disk(kRuntime);
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  const std::size_t popup = MenuSettings::LevelEntry(1, 1);
  int checked = 0;
  while (disk.Next()) {
    const Scheme scheme = disk.Current();
    if (scheme.style != 0) continue;
    SCOPED_TRACE(scheme.name);
    const Kvs kvs(scheme.kvs.data);
    const MenuSettings& s = kvs.GetMenuSettings();
    for (std::size_t k : {top, popup}) {
      // A see-through pop-up draws its text and background at its opacity
      // over the page; on a white page the text still reads.
      const int opacity = k == popup ? s.popupOpacity : 100;
      SCOPED_TRACE(opacity);
      EXPECT_GE(Contrast(OverWhite(s.colors[k][MenuSettings::kTextColour], opacity), OverWhite(s.bgColors[k], opacity)),
                4.5);
      EXPECT_GE(Contrast(OverWhite(s.colors[k][MenuSettings::kHighlightTextColour], opacity),
                         OverWhite(s.colors[k][MenuSettings::kHighlightBackground], opacity)),
                4.5);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(ShippedSchemes, TopLevelTextReadsOnTheItemPicturesOfEveryBitmapScheme) {
  SchemeDiskMapper disk(kRuntime);
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  int checked = 0;
  while (disk.Next()) {
    const Scheme scheme = disk.Current();
    if (scheme.style != 1) continue;
    SCOPED_TRACE(scheme.name);
    const Kvs kvs(scheme.kvs.data);
    const MenuSettings& s = kvs.GetMenuSettings();
    struct Case {
      const char* key;
      std::size_t colour;
    };
    for (const Case& c : {Case{"TopLevelItem", MenuSettings::kTextColour},
                          Case{"TopLevelItemHover", MenuSettings::kHighlightTextColour}}) {
      SCOPED_TRACE(c.key);
      const SchemeComponent* image = SbsPicture(scheme, c.key);
      ASSERT_NE(image, nullptr);
      EXPECT_GE(LowestContrastInTextRows(s.colors[top][c.colour], image->data), 4.5);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(ShippedSchemes, EverySchemeShipsARealSnapshot) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kRuntime + "/Schemes")) {
    if (entry.path().extension() != ".kvs") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const fs::path picture = fs::path(kRuntime) / "Snapshots" / (name + ".png");
    ASSERT_TRUE(fs::is_regular_file(picture));
    gfx::Image image(16, 16);
    image.Load(ReadAll(picture));
    // 16 x 16 is the blank picture a failed capture leaves.
    EXPECT_GT(image.GetWidth() * image.GetHeight(), 16 * 16);
  }
}

// The arrow picture a skin's arrow style names (for the bar and for the
// pop-ups) stands out 3:1 from every background it is drawn on: the bar's
// items and the pop-up's, normal and hovered (a see-through pop-up as it
// shows over a white page), and for a bitmap skin every opaque pixel of the
// item pictures that the plug-in draws it into.
TEST_F(ShippedSchemes, ArrowsStandOutFromEveryItemTheyAreDrawnOn) {
  SchemeDiskMapper disk(kRuntime);
  const std::size_t top = MenuSettings::LevelEntry(0, 1);
  const std::size_t popup = MenuSettings::LevelEntry(1, 1);
  std::map<std::string, std::set<ColourRef>> arrows;
  int checked = 0;
  while (disk.Next()) {
    const Scheme scheme = disk.Current();
    SCOPED_TRACE(scheme.name);
    const Kvs kvs(scheme.kvs.data);
    const MenuSettings& s = kvs.GetMenuSettings();
    ASSERT_NE(s.topShowArrows, 0);
    std::set<ColourRef> arrow;
    for (const bool vertical : {false, true}) {
      const std::string file = OutputCreator::GetExpandImageName(s.arrowStyle, vertical);
      if (!arrows.count(file)) arrows[file] = OpaqueColours(ReadAll(fs::path(kRuntime) / "Graphics" / file));
      ASSERT_FALSE(arrows[file].empty()) << file;
      arrow.insert(arrows[file].begin(), arrows[file].end());
    }
    const int opacity = s.popupOpacity;
    std::vector<ColourRef> backgrounds = {OverWhite(s.bgColors[popup], opacity),
                                          OverWhite(s.colors[popup][MenuSettings::kHighlightBackground], opacity)};
    if (scheme.style == 0) {
      backgrounds.push_back(ParseHtmlColour(s.bgColors[top]));
      backgrounds.push_back(ParseHtmlColour(s.colors[top][MenuSettings::kHighlightBackground]));
    }
    for (const ColourRef a : arrow) {
      for (const ColourRef b : backgrounds) EXPECT_GE(Contrast(a, b), 3.0) << std::hex << a << " on " << b;
      if (scheme.style != 1) continue;
      for (const char* key : {"TopLevelItem", "TopLevelItemHover"}) {
        SCOPED_TRACE(key);
        const SchemeComponent* image = SbsPicture(scheme, key);
        ASSERT_NE(image, nullptr);
        EXPECT_GE(LowestContrastInTextRows(a, image->data), 3.0);
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Each snapshot carries the stamp of the scheme files it was made from, so a
// scheme changed without rendering its snapshot again is caught here.
TEST_F(ShippedSchemes, EverySnapshotWasMadeFromItsSchemesCurrentFiles) {
  SchemeDiskMapper disk(kRuntime);
  int checked = 0;
  while (disk.Next()) {
    const Scheme scheme = disk.Current();
    SCOPED_TRACE(scheme.name);
    const std::string png = ReadAll(fs::path(kRuntime) / "Snapshots" / (scheme.name + ".png"));
    EXPECT_EQ(PngText(png, "Scheme CRC-32"), SchemeStamp(scheme));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
