// The readers of files that may come from a stranger, at growing sizes: a
// structure file, a long caption in one, a bitmap scheme padded with keys,
// the picture names of a scheme with many, a page for the page editor, and
// markup with one crowded element, written out or spelt by an entity
// (refused).
// Time per item should stay flat.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addin/host/HtmlFileHost.h"
#include "document/MenuModel.h"
#include "document/MenuSettings.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/BitmapScheme.h"
#include "generator/SitemapXml.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/xml/HtmlPage.h"
#include "platform/xml/XmlDocument.h"
#include "skins/SchemeDiskMapper.h"

namespace {

const platform::testing::Sandbox sandbox;

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = (sandbox.path() / name).string();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  platform::fs::WriteTextFile(platform::fs::ToNative(path), bytes);
  return path;
}

// A ten-way tree of `count` nodes, each with its own link.
std::string StructureFile(int count) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<sitemap>\n";
  // Depth-first writing of the tree where node i has children 10i+1..10i+10.
  struct Frame {
    int node;
    int next;
  };
  std::vector<Frame> stack;
  for (int top = 0; top < 10 && top < count; ++top) {
    stack.push_back({top, 0});
    xml += "<node href=\"page" + std::to_string(top) + ".htm\"><text>Item " + std::to_string(top) + "</text>\n";
    while (!stack.empty()) {
      Frame& f = stack.back();
      const int child = f.node * 10 + 10 + f.next;
      if (f.next < 10 && child < count) {
        ++f.next;
        stack.push_back({child, 0});
        xml += "<node href=\"page" + std::to_string(child) + ".htm\"><text>Item " + std::to_string(child) +
               "</text>\n";
      } else {
        xml += "</node>\n";
        stack.pop_back();
      }
    }
  }
  return xml + "</sitemap>\n";
}

void BM_ImportStructureFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SetQuietMode(true);
  const std::string path = Write("structure.xml", StructureFile(count));
  for (auto _ : state) {
    MenuModel model;
    LoadSitemapXml(path, model);
    benchmark::DoNotOptimize(model.items.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// `count` nodes side by side on the top level.
void BM_ImportFlatStructureFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string xml = "<sitemap>\n";
  for (int i = 0; i < count; ++i) {
    xml += "<node href=\"page" + std::to_string(i) + ".htm\"><text>Item " + std::to_string(i) + "</text></node>\n";
  }
  SetQuietMode(true);
  const std::string path = Write("flat.xml", xml + "</sitemap>\n");
  for (auto _ : state) {
    MenuModel model;
    LoadSitemapXml(path, model);
    benchmark::DoNotOptimize(model.items.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// One node whose caption is `count` pieces of 100 bytes of text with markup
// in it (100,000: 10 MB).
void BM_ImportLongCaption(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string caption;
  for (int i = 0; i < count; ++i) caption += std::string(75, 'c') + "&lt;b&gt;x&lt;/b&gt;&amp;\n";
  SetQuietMode(true);
  const std::string path = Write("caption.xml", "<sitemap><node href=\"a.htm\"><text>" + caption + "</text></node></sitemap>");
  for (auto _ : state) {
    MenuModel model;
    LoadSitemapXml(path, model);
    benchmark::DoNotOptimize(model.items.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// What one generation asks of a scheme whose file is padded with `count`
// keys before the ones it reads.
void BM_ReadPaddedBitmapScheme(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const platform::fs::Path program = sandbox.path() / "program";
  SetProgramPathOverride(program.string());
  std::string sbs = "[BitmapSchemeFileSettings]\r\n";
  for (int i = 0; i < count; ++i) sbs += "Padding" + std::to_string(i) + "=" + std::string(8, 'p') + "\r\n";
  sbs += "HoverType=Simple\r\nTopLevelItemWidth=80\r\nTopLevelItemHeight=24\r\n[BitmapPaths]\r\nPopupItem=p.gif\r\n";
  Write("program/Schemes/Padded.sbs", sbs);
  MenuSettings s;
  s.skinName = "Padded";
  s.hasBitmapScheme = 1;
  s.topGenerationMethod = 1;
  s.popupBitmapBackground = 1;
  for (auto _ : state) {
    const BitmapSchemeReading reading;
    int sum = 0;
    for (const char* key : {"TopLevelItemWidth", "TopLevelItemHeight", "PopupItemWidth", "PopupOpenHeight",
                            "PopupLeftPadding", "PopupRightPadding", "TopLevelSepWidth", "TopLevelOpenWidth",
                            "TopLevelCloseWidth"}) {
      int value = 0;
      ReadSbsInt("Padded.sbs", "BitmapSchemeFileSettings", key, value, 0);
      sum += value;
    }
    sum += GetBitmapHoverType(s) + (HasPopupBitmaps(s) ? 1 : 0);
    benchmark::DoNotOptimize(sum);
  }
  SetProgramPathOverride(std::string());
  state.SetItemsProcessed(state.iterations() * count);
}

// The picture names of a scheme with `count` keys in [BitmapPaths], as
// loading, checking or copying a skin reads them: half the keys name new
// pictures, half repeat a key or a name already given.
void BM_ReadBitmapPaths(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string sbs = "[BitmapPaths]\r\n";
  for (int i = 0; i < count; ++i) {
    sbs += i % 2 == 0 ? "Part" + std::to_string(i) + "=Skin\\part" + std::to_string(i) + ".png\r\n"
                      : "PART" + std::to_string(i - 1) + "=Skin\\other.png\r\n";
  }
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& name : SchemeDiskMapper::ReadBitmapPaths(sbs)) {
      bytes += SchemeDiskMapper::ImagePath("/program/Graphics", name).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A page of `count` elements with the caret at its end, opened and written
// back as the page editor does.
void BM_OpenPage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string page = "<html><head><title>t</title></head><body>\n";
  for (int i = 0; i < count; i += 2) {
    page += "<div class=\"c" + std::to_string(i % 7) + "\"><a href=\"p" + std::to_string(i) + ".htm\">Link</a></div>\n";
  }
  page += "<!--caret--></body></html>\n";
  const std::string path = Write("page.htm", page);
  addin::host::PageOptions options;
  for (auto _ : state) {
    addin::host::HtmlFileHost host(sandbox.path().string());
    host.OpenPage(path, page, options);
    benchmark::DoNotOptimize(host.Serialize().size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// 1 when the structure file `xml` is refused, else 0.
int RefusedAsStructure(const std::string& xml) {
  try {
    platform::xml::Parse(xml, "crowded.xml");
  } catch (const platform::xml::Error&) {
    return 1;
  }
  return 0;
}

// One element with `count` attributes: refused at once, as a structure file
// and as a page.
void BM_RefuseCrowdedElement(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string element = "<node";
  for (int i = 0; i < count; ++i) element += " a" + std::to_string(i) + "=\"v\"";
  const std::string xml = "<sitemap>" + element + "/></sitemap>";
  const std::string html = "<html><body>" + element + "></body></html>";
  for (auto _ : state) {
    int refused = 0;
    refused += RefusedAsStructure(xml);
    try {
      platform::xml::HtmlPage::Parse(html, "crowded.htm");
    } catch (const platform::xml::HtmlPage::Error&) {
      ++refused;
    }
    benchmark::DoNotOptimize(refused);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The same element spelt by character references in an entity that the
// structure file uses: refused when the entity is referenced.
void BM_RefuseCrowdedEntity(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string element = "&#60;node";
  for (int i = 0; i < count; ++i) element += " a" + std::to_string(i) + "=''";
  const std::string xml = "<!DOCTYPE sitemap [<!ENTITY e \"" + element + "/>\">]>\n<sitemap>&e;</sitemap>";
  for (auto _ : state) {
    int refused = 0;
    refused += RefusedAsStructure(xml);
    benchmark::DoNotOptimize(refused);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_ImportStructureFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFlatStructureFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLongCaption)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// 40,000 padded keys come close to the largest scheme that is read.
BENCHMARK(BM_ReadPaddedBitmapScheme)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBitmapPaths)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseCrowdedElement)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseCrowdedEntity)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
