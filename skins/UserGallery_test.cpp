#include "skins/UserGallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite/Sqlite3x.h"
#include "platform/testing/Sandbox.h"
#include "skins/ShippedSkins.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

class UserGalleryTest : public ::testing::Test {
 protected:
  UserGalleryTest() {
    WriteFile(program / "Schemes" / "Plain.kvs", KvsBytes({false, "", 0, 0, 1}), 100);
    WriteFile(program / "Schemes" / "OceanBar.kvs", KvsBytes({false, "", 1, 0, 2}), 100);
    fs::create_directories(program / "Graphics");
    WriteFile(program / "kvsguid.tsv", "Plain.kvs\tPLAIN\nOceanBar.kvs\tOCEAN\n", 100);
    WriteFile(program / "kvstags.tsv", "Plain.kvs\tflat\n", 100);
    WriteFile(program / "kvstaggroups.tsv", "flat\tplain\n", 100);
    EXPECT_EQ(ShippedSkins::MakeDatabase(program.string(), (program / "skins.db").string()), 2);
  }

  UserGallery Open() { return UserGallery::Open(gallery.string(), program.string()); }

  static std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_TRUE(platform::fs::ReadFile(file, bytes)) << file;
    return bytes;
  }

  // `database` with every page zeroed but the header and the single pages
  // of the tables named (and their indexes): a file that opens, and shows
  // its damage only when the other tables are read.
  std::string KeepingOnly(const std::string& database, const std::set<std::string>& tables) {
    const fs::path scratch = sandbox.path() / "scratch.db";
    WriteFile(scratch, database, 100);
    std::set<int> kept = {1};
    {
      sqlite3x::sqlite3_connection connection(scratch.string());
      sqlite3x::sqlite3_statement select(connection, "SELECT tbl_name, rootpage FROM sqlite_master");
      sqlite3x::sqlite3_cursor cursor = select.open_cursor();
      while (cursor.step()) {
        if (tables.count(cursor.get_text(0)) > 0) kept.insert(cursor.get_int(1));
      }
    }
    const std::size_t pageSize =
        (static_cast<unsigned char>(database.at(16)) << 8) | static_cast<unsigned char>(database.at(17));
    std::string damaged = database;
    EXPECT_GT(damaged.size(), pageSize * (kept.size() + 1));
    for (std::size_t page = 1; page * pageSize < damaged.size(); ++page) {
      if (kept.count(static_cast<int>(page) + 1) == 0) std::fill_n(damaged.begin() + page * pageSize, pageSize, '\0');
    }
    return damaged;
  }

  // `database` with the first page of the table or index `name` overwritten:
  // its header and schema are whole, and only a statement that reads that
  // table meets the damage.
  std::string Overwriting(const std::string& database, const std::string& name) {
    const fs::path scratch = sandbox.path() / "scratch.db";
    WriteFile(scratch, database, 100);
    int root = 0;
    {
      sqlite3x::sqlite3_connection connection(scratch.string());
      sqlite3x::sqlite3_statement select(connection, "SELECT rootpage FROM sqlite_master WHERE name = ?");
      select.bind(1, name);
      root = select.execute_int();
    }
    const std::size_t pageSize =
        (static_cast<unsigned char>(database.at(16)) << 8) | static_cast<unsigned char>(database.at(17));
    std::string damaged = database;
    EXPECT_GT(root, 1);
    EXPECT_LE(root * pageSize, damaged.size());
    std::fill_n(damaged.begin() + (root - 1) * pageSize, pageSize, '\xff');
    return damaged;
  }

  static std::vector<fs::path> SetAside(const fs::path& folder) {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("skins.damaged-", 0) == 0) aside.push_back(entry.path());
    }
    return aside;
  }

  platform::testing::Sandbox sandbox;
  const fs::path program = sandbox.path() / "program";
  const fs::path gallery = sandbox.path() / "data" / "Quandor" / "Tarnwick" / "skins";
};

TEST_F(UserGalleryTest, ANewUserStartsWithACopyOfTheShippedGallery) {
  const std::string shipped = Bytes(program / "skins.db");
  UserGallery opened = Open();
  EXPECT_TRUE(opened.notices.empty());
  ASSERT_TRUE(opened.repository);
  EXPECT_FALSE(opened.repository->IsReadOnly());
  EXPECT_EQ(opened.repository->GetDatabasePath(), gallery.string());
  EXPECT_EQ(opened.repository->Count(), 2);
  EXPECT_EQ(opened.repository->Get("PLAIN").tags, (std::set<std::string>{"flat", "plain"}));
  EXPECT_EQ(opened.repository->Count("ocean bar"), 1);
  // The copy is the user's to change; the shipped file stays as it was.
  opened.repository->AddTag("OCEAN", "favorite");
  EXPECT_TRUE(opened.repository->HasTag("OCEAN", "favorite"));
  opened.repository.reset();
  EXPECT_EQ(Bytes(program / "skins.db"), shipped);
  EXPECT_TRUE(Open().repository->HasTag("OCEAN", "favorite"));
}

TEST_F(UserGalleryTest, ADamagedGalleryIsKeptAsideAndStartsAgainFromTheShippedOne) {
  {
    UserGallery first = Open();
    first.repository->AddTag("OCEAN", "favorite");
  }
  const std::string whole = Bytes(gallery);
  const std::string cases[] = {whole.substr(0, whole.size() / 3), std::string(5000, '\x7f'), "",
                               KeepingOnly(whole, {"sqlite_master", "Meta"})};
  int n = 0;
  for (const std::string& damaged : cases) {
    SCOPED_TRACE(n++);
    WriteFile(gallery, damaged, 100);
    UserGallery opened = Open();
    ASSERT_EQ(opened.notices.size(), 1u);
    const std::string& notice = opened.notices[0];
    EXPECT_EQ(notice.rfind("The skin gallery \"" + gallery.string() + "\" is damaged (", 0), 0u) << notice;
    EXPECT_NE(notice.find("the gallery starts again with the skins that come with the program"), std::string::npos)
        << notice;
    // The damaged file is kept, byte for byte, under the name the notice gives.
    const std::size_t kept = notice.find("It was kept as \"") + 16;
    const fs::path aside = notice.substr(kept, notice.find('"', kept) - kept);
    EXPECT_EQ(aside.parent_path(), gallery.parent_path());
    EXPECT_EQ(Bytes(aside), damaged);
    EXPECT_EQ(opened.repository->Count(), 2);
    EXPECT_FALSE(opened.repository->IsReadOnly());
  }
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(gallery.parent_path())) {
    kept += entry.path().filename().string().rfind("skins.damaged-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(kept, 4);
  // The gallery made in place of the last is whole: the next start says nothing.
  EXPECT_TRUE(Open().notices.empty());
}

// Damage that only a statement reaching a damaged page meets passes the
// open: the run that meets it reports it and leaves a mark, and the next
// start checks the marked gallery, sets it aside and starts a new one.
TEST_F(UserGalleryTest, DamageMetDuringARunIsMendedAtTheNextStart) {
  {
    UserGallery first = Open();
    first.repository->AddTag("OCEAN", "favorite");
  }
  const std::string damaged = Overwriting(Bytes(gallery), "Skins");
  WriteFile(gallery, damaged, 100);
  const fs::path mark = gallery.string() + ".check";
  {
    UserGallery run = Open();
    EXPECT_TRUE(run.notices.empty());
    EXPECT_FALSE(fs::exists(mark));
    // Met first on a thread of its own (an import's), then here: the mark
    // is left whichever connection meets it, and the error is told each time.
    std::string other;
    std::thread([&] { other = ErrorOf([&] { run.repository->Count(""); }); }).join();
    EXPECT_NE(other.find("database disk image is malformed"), std::string::npos) << other;
    EXPECT_TRUE(fs::is_regular_file(mark));
    const std::string here = ErrorOf([&] { run.repository->Find(""); });
    EXPECT_NE(here.find("database disk image is malformed"), std::string::npos) << here;
    EXPECT_TRUE(fs::is_regular_file(mark));
    EXPECT_EQ(Bytes(gallery), damaged);
  }
  UserGallery next = Open();
  ASSERT_EQ(next.notices.size(), 1u);
  const std::string& notice = next.notices[0];
  EXPECT_EQ(notice.rfind("The skin gallery \"" + gallery.string() + "\" is damaged (", 0), 0u) << notice;
  EXPECT_NE(notice.find("the gallery starts again with the skins that come with the program"), std::string::npos)
      << notice;
  // The damaged file, favorite and all, is kept as it was; the mark went with it.
  const std::vector<fs::path> aside = SetAside(gallery.parent_path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(notice.find("It was kept as \"" + aside[0].string() + "\""), std::string::npos) << notice;
  EXPECT_EQ(Bytes(aside[0]), damaged);
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_EQ(next.repository->Count(), 2);
  EXPECT_EQ(next.repository->Find("").size(), 2u);
  next.repository.reset();
  EXPECT_TRUE(Open().notices.empty());
}

// A mark beside a whole gallery (damage met in another file, a check that
// found nothing): the gallery is kept as it is, and the mark goes, so the
// next start checks nothing.
TEST_F(UserGalleryTest, AWholeGalleryLosesAStaleMark) {
  {
    UserGallery first = Open();
    first.repository->AddTag("OCEAN", "favorite");
  }
  const fs::path mark = gallery.string() + ".check";
  WriteFile(mark, "damage met: database disk image is malformed\n", 100);
  UserGallery opened = Open();
  EXPECT_TRUE(opened.notices.empty());
  EXPECT_FALSE(fs::exists(mark));
  EXPECT_TRUE(SetAside(gallery.parent_path()).empty());
  EXPECT_TRUE(opened.repository->HasTag("OCEAN", "favorite"));
  EXPECT_EQ(opened.repository->Find("").size(), 2u);
}

TEST_F(UserGalleryTest, WhereNoGalleryCanBeMadeTheShippedOneIsRead) {
  // A file stands where the gallery's folder must be.
  WriteFile(sandbox.path() / "data" / "Quandor", "in the way", 100);
  UserGallery opened = Open();
  ASSERT_EQ(opened.notices.size(), 1u);
  EXPECT_EQ(opened.notices[0].rfind("The skin gallery cannot be made as \"" + gallery.string() + "\": ", 0), 0u)
      << opened.notices[0];
  ASSERT_TRUE(opened.repository);
  EXPECT_TRUE(opened.repository->IsReadOnly());
  EXPECT_EQ(opened.repository->GetDatabasePath(), (program / "skins.db").string());
  EXPECT_EQ(opened.repository->Count("plain"), 1);
  EXPECT_NE(ErrorOf([&] { opened.repository->PutSkin(MakeSkin("X", "X", {{"X.kvs", "k", "application/x-kvs", 1}})); }),
            "no error");
}

}  // namespace
