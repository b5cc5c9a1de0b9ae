#include "skins/UserGallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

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
