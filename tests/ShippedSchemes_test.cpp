// The schemes, catalogue and snapshots that ship in runtime/: every scheme
// loads whole, the catalogue gives each one its guid and searchable tags, the
// default skin's guid names a shipped scheme, text reads on its background,
// and each scheme has a real snapshot picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "document/HtmlColour.h"
#include "document/MenuSettings.h"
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

double Contrast(const std::string& a, const std::string& b) { return Contrast(ParseHtmlColour(a), ParseHtmlColour(b)); }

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

// The lowest contrast of `text` with the opaque pixels of the middle rows of
// a picture, where the plug-in puts an item's text.
double LowestContrastInTextRows(const std::string& text, const std::string& pictureBytes) {
  gfx::Image picture(16, 16);
  picture.Load(pictureBytes);
  const platform::graphics::Surface& pixels = picture.Pixels();
  const ColourRef colour = ParseHtmlColour(text);
  double lowest = 21;
  const int h = picture.GetHeight();
  for (int y = h * 3 / 10; y < h - h * 3 / 10; ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const std::uint32_t argb = pixels.At(x, y);
      if ((argb >> 24) != 0xFF) continue;
      const ColourRef pixel = MakeColour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      lowest = std::min(lowest, Contrast(colour, pixel));
    }
  }
  return lowest;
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
      EXPECT_GE(Contrast(s.colors[k][MenuSettings::kTextColour], s.bgColors[k]), 4.5);
      EXPECT_GE(Contrast(s.colors[k][MenuSettings::kHighlightTextColour], s.colors[k][MenuSettings::kHighlightBackground]),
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
      const std::string name = SbsValue(scheme.sbs.data, c.key);
      const auto image = std::find_if(scheme.images.begin(), scheme.images.end(),
                                      [&](const SchemeComponent& i) { return i.name == name; });
      ASSERT_NE(image, scheme.images.end());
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

}  // namespace
