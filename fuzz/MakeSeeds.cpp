// Writes the seed corpora of the fuzz targets with the program's own writers:
//   fuzz_seeds <corpus folder>
// Each target's seeds go to <corpus folder>/<target>/.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "document/MenuArchive.h"
#include "document/MenuFile.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/SchemeFile.h"
#include "document/XCompFile.h"
#include "platform/archive/Archive.h"
#include "generator/OutputCreator.h"
#include "generator/SitemapXml.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/Surface.h"

namespace fs = std::filesystem;
using platform::archive::ArchiveWriter;

namespace {

void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  platform::fs::WriteFileAtomic(folder / name, bytes);
}

MenuModel Sample() {
  MenuModel model;
  model.undo.recording = 0;
  model.Reset();
  model.AddSampleItems(true, nullptr, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  ExtensionRecord rec;
  rec.text1 = "carried";
  rec.pairs = {StringPair("key", "value")};
  rec.ids = {1, 2};
  model.extensionTableName = "table";
  model.extensionRecords[1] = rec;
  return model;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  try {
    MenuModel sample = Sample();
    MenuModel empty;
    empty.undo.recording = 0;
    empty.Reset();
    empty.siteTools.archiveKind = 2;  // with the marked leading block

    // settings.kv
    ArchiveWriter kv;
    MenuArchive::WriteSettings(kv, sample);
    Put(corpus / "settings_kv", "sample", kv.bytes());
    ArchiveWriter kvEmpty;
    MenuArchive::WriteSettings(kvEmpty, empty);
    Put(corpus / "settings_kv", "empty-marked", kvEmpty.bytes());

    // settings.TWS
    ArchiveWriter tws;
    MenuArchive::WriteExtension(tws, sample);
    Put(corpus / "settings_tws", "sample", tws.bytes());
    ArchiveWriter twsEmpty;
    MenuArchive::WriteExtension(twsEmpty, empty);
    Put(corpus / "settings_tws", "empty", twsEmpty.bytes());

    // Containers: a whole menu file, an empty one, two small entries.
    const platform::fs::TempFolder work(platform::fs::TempRoot(), "velliard-seeds");
    const std::string menu = (work.path() / "menu.tws").string();
    MenuFile::Write(menu, sample);
    std::string bytes;
    platform::fs::ReadFile(menu, bytes);
    Put(corpus / "xcompfile", "menu", bytes);
    const std::string container = (work.path() / "c").string();
    XCompFile::Create(container);
    platform::fs::ReadFile(container, bytes);
    Put(corpus / "xcompfile", "empty", bytes);
    platform::fs::WriteFileAtomic(work.path() / "a.txt", "first");
    platform::fs::WriteFileAtomic(work.path() / "b", "");
    XCompFile::Append(container, (work.path() / "a.txt").string());
    XCompFile::Append(container, (work.path() / "b").string());
    platform::fs::ReadFile(container, bytes);
    Put(corpus / "xcompfile", "two-entries", bytes);

    // Scheme files with one block and with two.
    for (int kind : {1, 2}) {
      MenuSettings s = sample.settings;
      s.schemeBlockKind = kind;
      ArchiveWriter kvs;
      SchemeFile::WriteBlock1(kvs, s);
      if (kind == 2) SchemeFile::WriteBlock2(kvs, s);
      Put(corpus / "schemefile", "blocks-" + std::to_string(kind), kvs.bytes());
    }

    // Pictures in the four formats (a JPEG, which the program never writes,
    // lies in the corpus as made by hand) for the decoder and the plug-in.
    using platform::graphics::MakeArgb;
    platform::graphics::Surface picture(3, 2, MakeArgb(255, 10, 20, 30));
    picture.Set(1, 0, MakeArgb(100, 200, 150, 50));
    const std::string png = platform::graphics::EncodePng(picture);
    // A 3 x 3 screen whose one frame is a white pixel at (1, 1).
    const std::string gif("GIF89a\x03\0\x03\0\x80\0\0\0\0\0\xFF\xFF\xFF\x21\xF9\x04\0\0\0\0\0"
                          "\x2C\x01\0\x01\0\x01\0\x01\0\0\x02\x02\x4C\x01\0\x3B",
                          43);
    // 2 x 1, 24 bits, bottom up: a red and a blue pixel, the row padded to 8 bytes.
    const std::string bmp("BM\x3E\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0"
                          "\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                          "\0\0\xFF\xFF\0\0\0\0",
                          62);
    for (const char* target : {"picture", "plugin_picture"}) {
      Put(corpus / target, "png", png);
      Put(corpus / target, "gif", gif);
      Put(corpus / target, "bmp", bmp);
    }

    // Bitmap schemes: simple hover pictures, and the advanced hover parts.
    const std::string simpleSbs =
        "[BitmapSchemeFileSettings]\r\nHoverType=Simple\r\nTopLevelItemHeight=24\r\nOrientation=Horizontal\r\n"
        "[BitmapPaths]\r\nTopLevelOpen=Bar\\open.png\r\nTopLevelItem=Bar\\item.png\r\n"
        "TopLevelSeparator=Bar\\separator.png\r\nTopLevelClose=Bar\\close.png\r\nPopupItem=Bar\\popup.png\r\n";
    Put(corpus / "sbs", "simple", simpleSbs);
    Put(corpus / "sbs", "advanced",
        "[BitmapSchemeFileSettings]\r\nHoverType=Advanced\r\nTopLevelVAlign=Top\r\nTopLevelItemWidth=80\r\n"
        "PopupItemWidth=120\r\nTopLevelMenuTrueColor=True\r\n[BitmapPaths]\r\nTopLevelOpenHover=a/b.gif\r\n"
        "TopLevelItemHover=../x.gif\r\nTopLevelSeparatorLeftHover=c.png\r\n");

    // The sample menu as a structure file.
    {
      OutputMenu tree;
      int budget = -1;
      bool truncated = false;
      OutputCreator::ExportItems(sample.items, kRootId, 0, budget, tree, truncated, false);
      std::ostringstream xml;
      WriteSitemapXml(xml, tree);
      Put(corpus / "structure_xml", "sample", xml.str());
    }
    // Small structure files in the forms the reader meets: entities and a
    // document type, CDATA and markup in texts, a sitemap below another
    // root, links that merge, a text after the children, and UTF-16.
    Put(corpus / "structure_xml", "entities",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE sitemap [<!ENTITY co \"Tarn &amp; Co\"><!ENTITY n \"<node "
        "href='n.htm'><text>N</text></node>\">]>\n<sitemap><node href=\"a.htm?x=1&amp;y=2\"><text>&co; "
        "&#233;&#x263A;</text>&n;</node></sitemap>\n");
    Put(corpus / "structure_xml", "texts",
        "<sitemap><node href=\"b.htm\" target=\"_blank\"><text><![CDATA[<b>Bold</b> & more]]></text>"
        "<text>second</text><node><text> <i>x</i> tail </text></node>after</node><!-- c --><?pi x?></sitemap>");
    Put(corpus / "structure_xml", "nested-root",
        "<site xmlns:m=\"urn:m\"><sitemap><node m:href=\"x\" href=\" index.htm \"><text>I</text></node></sitemap>"
        "<sitemap><node href=\"./\"><text>Same</text><node href=\"#\"><text>Hash</text></node></node></sitemap>"
        "</site>");
    Put(corpus / "structure_xml", "merge",
        "<sitemap><node href=\"http://h/d/\"><text>D</text></node><node href=\"http://H/d/index.html\">"
        "<node href=\"c.htm\"><text>Child</text></node></node><node href=\"http://h/d\"><text>E</text></node>"
        "</sitemap>");
    {
      std::string utf16 = "\xFF\xFE";
      for (char c : std::string("<sitemap><node href=\"u.htm\"><text>U</text></node></sitemap>")) {
        utf16 += c;
        utf16 += '\0';
      }
      Put(corpus / "structure_xml", "utf16", utf16);
    }

    // A stored skin: snapshot, style file and bitmap scheme, split by FF 00.
    {
      ArchiveWriter kvs;
      SchemeFile::WriteBlock1(kvs, sample.settings);
      const std::string separator("\xFF\0", 2);
      Put(corpus / "skin", "bitmap", png + separator + kvs.bytes() + separator + simpleSbs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
