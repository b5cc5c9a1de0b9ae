/*
 * Runs the mapper against real SQLite files in a sandbox and checks what it stores, finds, refuses
 * and leaves untouched. Each test starts with a new gallery that the fixture opens, fills it
 * through PutSkin, and reads it back through the mapper or, where the mapper has no call for a
 * value, with plain SQL on the same thread's connection. Failures are compared as whole texts, in
 * which the wrapping message comes first and its cause follows on the next line. The later tests
 * add a second thread, damaged files and read-only access.
 */
#include "skins/SkinDatabaseMapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "platform/testing/Sandbox.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using skins::testing::ErrorOf;
using skins::testing::MakeSkin;

// The members depend on their order: the path is built from the sandbox and the mapper from the
// path. Destruction runs the other way, so the mapper closes this thread's connection before the
// sandbox goes.
class SkinDatabaseMapperTest : public ::testing::Test {
 protected:
  // The component is named after the skin, so a skin "Blue12" is also found as "Blue12.kvs"; the
  // tests of component lookup rely on this.
  Skin Tagged(const std::string& guid, const std::string& name, std::set<std::string> tags) {
    Skin skin = MakeSkin(guid, name, {{name + ".kvs", "kvs of " + name, "application/x-kvs", 1}});
    skin.tags = std::move(tags);
    return skin;
  }
  // The mapper has no call that returns the status column, so it is read by joining the guid to
  // its skin id.
  std::string Status(const std::string& guid) {
    sqlite3x::sqlite3_statement select(db.GetConnection(),
                                       "SELECT s.status FROM Skins s, Guids g WHERE s.skin_id = g.skin_id AND g.guid = ?");
    select.bind(1, guid);
    return select.execute_string();
  }

  platform::testing::Sandbox sandbox;
  const fs::path file = sandbox.path() / "data" / "Quandor" / "Tarnwick" / "skins";
  SkinDatabaseMapper db{file.string()};
};

TEST_F(SkinDatabaseMapperTest, CreatesTheSchemaOnceBelowNewFolders) {
  EXPECT_TRUE(fs::is_regular_file(file));
  // A second mapper on the same file, while the first is still open, must find the schema there
  // and not make it again.
  SkinDatabaseMapper again(file.string());
  EXPECT_EQ(again.GetSchemaVersion(), gen::Version("1.0"));
  // Ordering by rowid lists the statements as they were created. Indexes that SQLite makes by
  // itself for keys have a null sql text and would upset the count, so they are left out.
  sqlite3x::sqlite3_statement schema(db.GetConnection(), "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
  std::vector<std::string> statements;
  for (sqlite3x::sqlite3_cursor c = schema.open_cursor(); c.step();) statements.push_back(c.get_text(0));
  ASSERT_EQ(statements.size(), 9u);  // seven tables and two indexes
  EXPECT_EQ(statements[0],
            "CREATE TABLE Skins (skin_id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL, snapshot BLOB NOT NULL, "
            "timestamp INTEGER DEFAULT 0, status TEXT DEFAULT NULL)");
  EXPECT_EQ(statements[7], "CREATE INDEX TagsByName ON Tags (name)");
  EXPECT_EQ(statements.back(), "CREATE INDEX ComponentsByName ON Components (name)");
  // Still one row after two opens, so the second open added nothing to Meta.
  EXPECT_EQ(db.GetConnection().execute_int("SELECT COUNT(*) FROM Meta"), 1);

  // A file where the database's folder must be.
  platform::fs::WriteFileAtomic(sandbox.path() / "blocker", "x");
  EXPECT_NE(ErrorOf([&] { SkinDatabaseMapper((sandbox.path() / "blocker" / "skins").string()); }), "no error");
}

TEST_F(SkinDatabaseMapperTest, StoresSkinsWholeAndMergesLaterStores) {
  // The length 7 is given because the data holds three zero bytes after its first byte; without it
  // the string would end at the first of them. The component must come back with all of them.
  Skin skin = MakeSkin("AAAA", "Blue", {{"Blue.kvs", std::string("\x02\0\0\0kvs", 7), "application/x-kvs", 10},
                                        {"Bar.sbs", "[BitmapPaths]", "application/x-sbs", 11},
                                        {"sub\\a.gif", "GIF89a\0\x01", "image/gif", 12}});
  skin.meta = {{"Style", "bitmap"}, {"Type", "dropdown"}};
  skin.tags = {"blue", "Shiny"};
  skin.snapshot.GetDC()->Set(3, 4, platform::graphics::MakeArgb(77, 1, 2, 3));
  db.PutSkin(skin);
  EXPECT_EQ(Status("AAAA"), "new");
  EXPECT_TRUE(db.Has("AAAA"));
  EXPECT_EQ(db.GetSkin("AAAA"), skin);
  EXPECT_EQ(db.GetSkin("AAAA").components[0].timestamp, 10);
  // Kept to show below that a later store of the same guid reuses the id and makes no second skin.
  const std::int64_t id = db.GetSkinId("AAAA");

  // A later store replaces what it names and keeps the rest.
  Skin update = MakeSkin("AAAA", "Blue 2", {{"Blue.kvs", "new kvs", "application/x-kvs", 20}});
  update.meta = {{"Style", "simple"}};
  db.PutSkin(update);
  EXPECT_EQ(Status("AAAA"), "udpated");
  EXPECT_EQ(db.GetSkinId("AAAA"), id);
  // Of the three components, the two that the update does not name stay and "Blue.kvs" is
  // replaced. In the same way "Style" takes its new value while "Type" stays, and an update that
  // brings no tags removes none.
  const Skin merged = db.GetSkin("AAAA");
  EXPECT_EQ(merged.name, "Blue 2");
  ASSERT_EQ(merged.components.size(), 3u);
  EXPECT_EQ(merged.components.back().name, "Blue.kvs");  // replaced, so stored last
  EXPECT_EQ(merged.components.back().data, "new kvs");
  EXPECT_EQ(merged.meta, (std::map<std::string, std::string>{{"Style", "simple"}, {"Type", "dropdown"}}));
  EXPECT_EQ(merged.tags, (std::set<std::string>{"Shiny", "blue"}));
  EXPECT_EQ(db.Count(), 1);
}

TEST_F(SkinDatabaseMapperTest, FailedStoresWriteNothing) {
  // An empty guid makes the skin itself invalid, and that error comes out bare, without the
  // "unable to put skin" wrapping that the next case shows.
  EXPECT_EQ(ErrorOf([&] { db.PutSkin(MakeSkin("", "Nameless guid", {})); }),
            "SkinDatabaseMapper: invalid skin \"Nameless guid\"");
  // The first component is good and the second has no data. Had the store kept what came before
  // the bad one, the guid or "Broken.kvs" would show up in the counts below.
  Skin broken = MakeSkin("BBBB", "Broken", {{"Broken.kvs", "kvs", "application/x-kvs", 1},
                                            {"Broken.sbs", "", "application/x-sbs", 1}});
  broken.tags = {"red"};
  EXPECT_EQ(ErrorOf([&] { db.PutSkin(broken); }),
            "SkinDatabaseMapper: unable to put skin \"Broken\"\nSkinDatabaseMapper: invalid component \"Broken.sbs\"");
  EXPECT_EQ(db.Count(), 0);
  EXPECT_EQ(db.GetConnection().execute_int("SELECT COUNT(*) FROM Guids"), 0);
  EXPECT_EQ(db.GetConnection().execute_int("SELECT COUNT(*) FROM Components"), 0);
  EXPECT_EQ(ErrorOf([&] { db.GetSkin("BBBB"); }), "SkinDatabaseMapper: unable to get skin \"BBBB\"");
  // GetSkin wraps a missing guid in the mapper's own message, while GetSkinId lets the database
  // error through as it is.
  EXPECT_EQ(ErrorOf([&] { db.GetSkinId("BBBB"); }), "nothing to read");
}

TEST_F(SkinDatabaseMapperTest, SnapshotThatCannotBeShownLeavesTheSkinWithTheBlankOne) {
  // A decoder that trusted this header would ask for 65535 x 65535 = 4,294,836,225 pixels, nearly
  // 16 GiB at four bytes each.
  std::string bomb;  // 74 bytes claiming 65535 x 65535 pixels
  ASSERT_TRUE(platform::fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/bomb-65535.png", bomb));
  Skin skin = MakeSkin("CCCC", "Bomb", {{"Bomb.kvs", "kvs", "application/x-kvs", 1}});
  // With a pixel set, the stored snapshot is not blank, so a blank one read back must come from
  // the fallback and not from the store.
  skin.snapshot.GetDC()->Set(1, 1, platform::graphics::MakeArgb(255, 1, 2, 3));
  // Three ways to fail: a picture of impossible size, a PNG signature with nothing after it, and
  // bytes that are no picture.
  for (const std::string& blob : {bomb, std::string("\x89PNG\r\n\x1a\n", 8), std::string("junk")}) {
    db.PutSkin(skin);
    // The blob goes in by SQL because PutSkin takes an image and not raw bytes. No WHERE is
    // needed, as this is the one skin in the gallery.
    sqlite3x::sqlite3_statement update(db.GetConnection(), "UPDATE Skins SET snapshot = ?");
    update.bind(1, blob);
    update.execute();
    const Skin read = db.GetSkin("CCCC");
    EXPECT_EQ(read.name, "Bomb");
    ASSERT_EQ(read.components.size(), 1u);
    EXPECT_EQ(read.components[0].data, "kvs");
    EXPECT_TRUE(read.HasBlankSnapshot());
  }
}

TEST_F(SkinDatabaseMapperTest, TagsAreExactWhileSearchIgnoresCase) {
  db.PutSkin(Tagged("G1", "One", {"Blue"}));
  EXPECT_TRUE(db.HasTag("G1", "Blue"));
  EXPECT_FALSE(db.HasTag("G1", "blue"));
  EXPECT_EQ(db.CountByTags({"blue"}), 1);

  db.AddTag("G1", "shiny");
  // Adding a tag twice must link it once: the count below is 2, for "Blue" and "shiny".
  db.AddTag("G1", "shiny");
  EXPECT_TRUE(db.HasTag("G1", "shiny"));
  EXPECT_EQ(db.GetConnection().execute_int("SELECT COUNT(*) FROM SkinsTags"), 2);
  // A tag that does not exist is no error on removal. An unknown guid is one, as the last check
  // shows with AddTag, because the guid is looked up before failures are swallowed.
  db.RemoveTag("G1", "no such tag");
  db.RemoveTag("G1", "shiny");
  EXPECT_FALSE(db.HasTag("G1", "shiny"));
  EXPECT_EQ(ErrorOf([&] { db.AddTag("unknown", "x"); }), "nothing to read");
}

TEST_F(SkinDatabaseMapperTest, SearchesByEveryTagAndPages) {
  // For "blue" and "shiny" together, G1 matches through "light blue" and G3 through "Blueish" and
  // "Shiny metal", since part of a tag name is enough and case is ignored. G2 lacks "shiny" and G5
  // lacks "blue".
  db.PutSkin(Tagged("G1", "One", {"light blue", "shiny"}));
  db.PutSkin(Tagged("G2", "Two", {"BLUE"}));
  db.PutSkin(Tagged("G3", "Three", {"Blueish", "Shiny metal"}));
  db.PutSkin(Tagged("G4", "Four", {"red"}));
  db.PutSkin(Tagged("G5", "Five", {"red", "shiny"}));

  auto names = [](const std::vector<Skin>& skins) {
    std::set<std::string> out;
    for (const Skin& s : skins) out.insert(s.name);
    return out;
  };
  std::vector<Skin> found;
  db.FindByTags(found, {"blue", "shiny"}, 0, 0);
  EXPECT_EQ(names(found), (std::set<std::string>{"One", "Three"}));
  EXPECT_EQ(db.CountByTags({"blue", "shiny"}), 2);
  EXPECT_EQ(db.CountByTags({}), 5);

  // The vector still holds the two skins of the earlier search; a size of 5 and not 7 shows that a
  // successful search replaces its content.
  db.FindByTags(found, {}, 0, 0);
  ASSERT_EQ(found.size(), 5u);
  std::vector<Skin> page;
  // Two skins from offset 2 are the entries 2 and 3 of the full list. This holds only if the paged
  // and the unpaged search return skins in the same order.
  db.FindByTags(page, {}, 2, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].name, found[2].name);
  EXPECT_EQ(page[1].name, found[3].name);

  // Search text never breaks out of the statement's quoted text.
  EXPECT_EQ(db.CountByTags({"\" OR 1=1 --"}), 0);
  db.FindByTags(found, {"x\"y"}, 0, 0);
  EXPECT_TRUE(found.empty());
}

TEST_F(SkinDatabaseMapperTest, FindsGuidsByExactComponentNames) {
  // The skin is named "Bar" and its component "Hor_Bar.sbs", so a hit on the latter comes from the
  // component's name.
  db.PutSkin(MakeSkin("G1", "Bar", {{"Hor_Bar.sbs", "s", "application/x-sbs", 1}}));
  // '_' and '%' are plain characters: these two schemes stay two skins.
  db.PutSkin(Tagged("B12", "Blue12", {}));
  // The catalogue rows go in by SQL, without tags. "Blue_2.kvs" is chosen because a LIKE pattern
  // of that text would also match "Blue12.kvs" and return B12; the right answer is nothing by
  // component and K2 from the catalogue.
  db.GetConnection().execute("INSERT INTO KnownSchemes (kvs, guid) VALUES ('Known.kvs', 'K1')");
  db.GetConnection().execute("INSERT INTO KnownSchemes (kvs, guid) VALUES ('Blue_2.kvs', 'K2')");
  struct Case {
    const char* name;
    const char* byComponent;
    const char* orKnown;
  };
  for (const Case& c : {Case{"Hor_Bar.sbs", "G1", "G1"}, Case{"hor_bar.SBS", "", ""}, Case{"Hor%Bar.sbs", "", ""},
                        Case{"Blue12.kvs", "B12", "B12"}, Case{"Blue_2.kvs", "", "K2"}, Case{"Blue%.kvs", "", ""},
                        Case{"Known.kvs", "", "K1"}, Case{"known.kvs", "", ""}, Case{"none.kvs", "", ""}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db.FindGuidByComponent(c.name), c.byComponent);
    EXPECT_EQ(db.FindGuidByComponentOrKnownScheme(c.name), c.orKnown);
  }
  // A document's skin is found in any case, and '_' and '%' stay plain.
  for (const Case& c : {Case{"hor_bar.SBS", "G1", ""}, Case{"HOR_BAR.sbs", "G1", ""}, Case{"Hor%Bar.sbs", "", ""},
                        Case{"hor?bar.sbs", "", ""}, Case{"BLUE12.KVS", "B12", ""}, Case{"Blue_2.kvs", "", ""}}) {
    // The cases with '%' and '?' would match under LIKE or GLOB, which ignoring case might tempt
    // one to use. The third field of these cases is not read.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db.FindGuidByComponentIgnoringCase(c.name), c.byComponent);
  }
  EXPECT_TRUE(db.GetKnownSchemeTags("Known.kvs").empty());
  EXPECT_FALSE(db.Has(""));
}

TEST_F(SkinDatabaseMapperTest, ReadersNeverFailWhileAWriterStores) {
  for (int i = 0; i < 20; ++i) db.PutSkin(Tagged("S" + std::to_string(i), "Skin" + std::to_string(i), {"blue"}));
  // Cleared by the writer and polled by the reader, hence atomic. The writer's error text is a
  // plain string, so it is read only after the join.
  std::atomic<bool> writing{true};
  std::string writerError;
  std::thread writer([&] {
    try {
      // Large skins keep each transaction open for a while.
      const std::string bulk(1 << 20, 'x');
      for (int i = 0; i < 30; ++i) {
        // Each skin carries 1 MiB of bulk, so the thirty stores write about 30 MiB while the main
        // thread searches over its own connection.
        Skin skin = Tagged("W" + std::to_string(i), "Wide" + std::to_string(i), {"blue", "wide"});
        skin.components.push_back({"bulk.gif", bulk, "image/gif", 1});
        db.PutSkin(skin);
        db.AddTag("S1", "t" + std::to_string(i));
      }
    } catch (const std::exception& e) {
      writerError = e.what();
    }
    // Set outside the try block, so that the reader's loop also ends when the writer fails.
    writing = false;
  });
  int searches = 0;
  std::string readerError;
  std::vector<Skin> found;
  while (writing && readerError.empty()) {
    try {
      db.CountByTags({"blue"});
      db.FindByTags(found, {"blue"}, 5, 0);
      // The answer is not checked, since the writer may or may not have added "t0" yet; what
      // counts is that the call does not throw.
      db.HasTag("S1", "t0");
      ++searches;
    } catch (const std::exception& e) {
      readerError = e.what();
    }
  }
  writer.join();
  EXPECT_EQ(readerError, "");
  EXPECT_EQ(writerError, "");
  // Guards against an empty pass: at least one round of reads must have finished, or the missing
  // reader error would prove nothing.
  EXPECT_GT(searches, 0);
  EXPECT_EQ(db.CountByTags({"wide"}), 30);
}

TEST_F(SkinDatabaseMapperTest, EachThreadHasItsOwnConnection) {
  sqlite3x::sqlite3_connection* mine = &db.GetConnection();
  EXPECT_EQ(&db.GetConnection(), mine);
  sqlite3x::sqlite3_connection* theirs = nullptr;
  int count = -1;
  std::thread([&] {
    theirs = &db.GetConnection();
    db.PutSkin(Tagged("T1", "FromThread", {}));
    count = db.Count();
  }).join();
  // The other connection closed with its thread, so its address is compared and never followed.
  // This thread's connection stayed open all along, so the two could not have shared one address.
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(db.Count(), 1);
}

TEST_F(SkinDatabaseMapperTest, ADamagedFileIsRefusedAndLeftAsItIs) {
  // A gallery with some weight, so that cutting it short loses pages.
  Skin big = Tagged("BIG", "Big", {"blue"});
  big.components.push_back({"big.gif", std::string(200000, 'g'), "image/gif", 1});
  db.PutSkin(big);
  // The file is read as bytes next, so the connection is closed first: in WAL mode SQLite moves
  // the log into the database file when the last connection closes.
  db.GetConnection().close();
  std::string whole;
  ASSERT_TRUE(platform::fs::ReadFile(file, whole));
  {
    // The inner block closes this connection before the file's bytes are read.
    sqlite3x::sqlite3_connection foreign((sandbox.path() / "foreign.db").string());
    foreign.execute("CREATE TABLE Notes (text TEXT)");
  }
  std::string foreign;
  ASSERT_TRUE(platform::fs::ReadFile(sandbox.path() / "foreign.db", foreign));

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // null: SQLite's own words
  };
  // 60 bytes is less than SQLite's 100-byte header. An empty file needs a check of the mapper's
  // own, because SQLite takes one for a new database; a file that does not exist yet is created,
  // but an existing empty one is refused. The last case is a sound SQLite database with other
  // tables.
  const Case cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), nullptr},
      {"cut inside the header", whole.substr(0, 60), nullptr},
      {"malformed", std::string(8192, 'x'), nullptr},
      {"empty", "", "the file is empty"},
      {"another program's", foreign, "the file holds no skin gallery"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path damaged = sandbox.path() / "damaged" / c.what;
    skins::testing::WriteFile(damaged, c.bytes, 100);
    for (const auto access : {SkinDatabaseMapper::Access::kReadWrite, SkinDatabaseMapper::Access::kReadOnly}) {
      try {
        SkinDatabaseMapper opened(damaged.string(), access);
        ADD_FAILURE() << "opened";
      } catch (const SkinDatabaseMapper::Damaged& e) {
        EXPECT_FALSE(e.Reason().empty());
        if (c.reason) {
          EXPECT_EQ(e.Reason(), c.reason);
        }
      }
    }
    // Compared after both kinds of open, so neither the writable nor the read-only attempt may
    // have repaired, extended or filled the file.
    std::string after;
    ASSERT_TRUE(platform::fs::ReadFile(damaged, after));
    EXPECT_EQ(after, c.bytes);
  }
}

TEST_F(SkinDatabaseMapperTest, AReadOnlyDatabaseIsReadAndNeverWritten) {
  db.PutSkin(Tagged("G1", "One", {"blue"}));
  db.GetConnection().close();
  std::string before;
  ASSERT_TRUE(platform::fs::ReadFile(file, before));

  SkinDatabaseMapper readOnly(file.string(), SkinDatabaseMapper::Access::kReadOnly);
  EXPECT_TRUE(readOnly.IsReadOnly());
  EXPECT_EQ(readOnly.GetSkin("G1").name, "One");
  EXPECT_EQ(readOnly.CountByTags({"blue"}), 1);
  // The refusal reaches the caller as the cause inside PutSkin's usual wrapping.
  EXPECT_EQ(ErrorOf([&] { readOnly.PutSkin(Tagged("G2", "Two", {})); }),
            "SkinDatabaseMapper: unable to put skin \"Two\"\nthe skin gallery can only be read");
  // Does not throw: the guid is found, and the failure to write after that is swallowed. Callers
  // learn of it only by asking HasTag.
  readOnly.AddTag("G1", "favorite");
  EXPECT_FALSE(readOnly.HasTag("G1", "favorite"));

  std::string after;
  ASSERT_TRUE(platform::fs::ReadFile(file, after));
  EXPECT_EQ(after, before);
  // It leaves nothing beside the file either: its folder may be read-only.
  for (const char* journal : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(file.string() + journal)) << journal;
  // A missing file is created for writable access but must be an error for read-only access, with
  // no empty file left behind.
  const std::string none = (sandbox.path() / "none").string();
  EXPECT_NE(ErrorOf([&] { SkinDatabaseMapper(none, SkinDatabaseMapper::Access::kReadOnly); }), "no error");
  EXPECT_FALSE(fs::exists(sandbox.path() / "none"));
}

}  // namespace
