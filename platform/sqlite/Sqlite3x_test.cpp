/*
 * Runs the SQLite wrapper on real database files in a sandbox folder and checks the values, the
 * error texts and what is left after a close or a rollback. The tests start from the fixture's
 * open connection and its empty table; some open further connections to the same file or to others
 * beside it. A statement is bound, run and bound again, and a cursor opened from one is stepped
 * before its columns are read. Failures are mostly compared by their message, so the exact wording
 * is part of what the tests hold fixed.
 */
#include "platform/sqlite/Sqlite3x.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/Files.h"

#include "platform/testing/Sandbox.h"

namespace sqlite3x {
namespace {

class Sqlite3xTest : public ::testing::Test {
 protected:
  Sqlite3xTest() : db((sandbox.path() / "test.db").string()) {
    db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, data BLOB)");
  }

  // Returns the message of the std::exception that `f` throws. A normal return gives "no error",
  // so a comparison with an expected message fails when nothing was thrown.
  template <class F>
  static std::string ErrorOf(F f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Declared before `db`, because the connection's path is built from it; members are destroyed in
  // reverse order, so the connection goes first.
  platform::testing::Sandbox sandbox;
  sqlite3_connection db;
};

TEST_F(Sqlite3xTest, ReadsOneValueOrSaysNothingToRead) {
  EXPECT_EQ(db.execute_int("SELECT COUNT(*) FROM t"), 0);
  // COUNT(*) yields a row even for an empty table, while this query yields none; that is what
  // separates a 0 from this error.
  EXPECT_EQ(ErrorOf([&] { db.execute_int("SELECT id FROM t WHERE name = 'x'"); }), "nothing to read");
  EXPECT_EQ(ErrorOf([&] { db.execute("SELECT nope FROM t"); }), "no such column: nope");
  // Double-quoted texts that name no column are string literals, as the
  // database's statements expect.
  db.execute("INSERT INTO t (name) VALUES (\"quoted\")");
  EXPECT_EQ(db.execute_string("SELECT name FROM t WHERE name = \"quoted\""), "quoted");
}

TEST_F(Sqlite3xTest, StatementRunsAgainAfterItsCursorCloses) {
  sqlite3_statement insert(db, "INSERT INTO t (name, data) VALUES (?, ?)");
  // The explicit length keeps all five bytes; without it the string would end at the first zero
  // and hold just "a".
  const std::string bytes("a\0b\0\xff", 5);
  insert.bind(1, std::string("first"));
  insert.bind(2, bytes);
  insert.execute();
  EXPECT_EQ(db.last_insert_id(), 1);
  insert.bind(1, std::string("second"));
  insert.execute();
  EXPECT_EQ(db.last_insert_id(), 2);

  sqlite3_statement select(db, std::string("SELECT name, data, id FROM t WHERE id = ?"));
  // One statement takes its id first as a 64-bit integer and then as an int, and must find the
  // right row both times.
  select.bind(1, std::int64_t{1});
  EXPECT_EQ(select.execute_string(), "first");
  select.bind(1, 2);
  EXPECT_EQ(select.execute_string(), "second");

  select.bind(1, 1);
  sqlite3_cursor cursor = select.open_cursor();
  ASSERT_TRUE(cursor.step());
  EXPECT_EQ(cursor.get_blob(1), bytes);  // the full length, zero bytes included
  EXPECT_EQ(cursor.get_text(1).size(), 5u);
  EXPECT_EQ(cursor.get_int(2), 1);
  // Columns count from 0 and the query selects three, so 3 is the first index past the end.
  EXPECT_THROW(cursor.get_int(3), std::out_of_range);
  EXPECT_EQ(ErrorOf([&] { cursor.get_int(3); }), "index out of range");
  // The id is a primary key, so there is no second row. Running out of rows leaves the cursor
  // open; the error for a closed reader comes after close().
  EXPECT_FALSE(cursor.step());
  cursor.close();
  EXPECT_EQ(ErrorOf([&] { cursor.step(); }), "reader is closed");
  EXPECT_EQ(ErrorOf([&] { cursor.get_text(0); }), "reader is closed");
}

TEST_F(Sqlite3xTest, NullColumnsReadAsEmpty) {
  db.execute("INSERT INTO t (name, data) VALUES (NULL, NULL)");
  sqlite3_statement select(db, "SELECT name, data FROM t");
  sqlite3_cursor cursor = select.open_cursor();
  ASSERT_TRUE(cursor.step());
  EXPECT_EQ(cursor.get_text(0), "");
  EXPECT_EQ(cursor.get_blob(1), "");
  // NULL reads as 0 here and as "" above, so these getters alone cannot tell it from a stored 0 or
  // empty text.
  EXPECT_EQ(cursor.get_int(0), 0);
}

TEST_F(Sqlite3xTest, TransactionRollsBackUnlessCommitted) {
  {
    // Leaves its scope without commit(), so the row must be gone by the count below.
    sqlite3_transaction_guard guard(db);
    db.execute("INSERT INTO t (name) VALUES ('dropped')");
  }
  EXPECT_EQ(db.execute_int("SELECT COUNT(*) FROM t"), 0);
  {
    sqlite3_transaction_guard guard(db);
    db.execute("INSERT INTO t (name) VALUES ('kept')");
    guard.commit();
  }
  EXPECT_EQ(db.execute_int("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(Sqlite3xTest, ClosedOrUnopenableConnectionsFail) {
  db.close();
  // A second close must pass quietly; an exception here would fail the test.
  db.close();
  EXPECT_EQ(ErrorOf([&] { db.execute_int("SELECT 1"); }), "database is not open");
  EXPECT_EQ(ErrorOf([&] { db.last_insert_id(); }), "database is not open");
  EXPECT_EQ(ErrorOf([&] { db.set_busy_timeout(5); }), "database is not open");
  // SQLite creates a missing database file but not the folders above it.
  EXPECT_EQ(ErrorOf([&] { sqlite3_connection((sandbox.path() / "no" / "such" / "db").string()); }),
            "unable to open database");
}

TEST_F(Sqlite3xTest, FilesOfAnyNameOpenAndAttachByTheirUri) {
  // Characters that mean something in a URI.
  for (const std::string name : {"odd ?#%41& name.db", "file:plain.db"}) {
    SCOPED_TRACE(name);
    const std::string path = (sandbox.path() / name).string();
    {
      // Closed at the end of the block, before the same file is opened as immutable, a mode in
      // which SQLite takes it that nobody changes the file.
      sqlite3_connection created(path);
      created.execute("CREATE TABLE t (v TEXT)");
      created.execute("INSERT INTO t VALUES ('there')");
    }
    // Read as a URI without escaping, the first name would end at its '?', and the file would not
    // be at this path.
    EXPECT_TRUE(std::filesystem::exists(path));
    sqlite3_connection fixed(path, open_mode::immutable);
    EXPECT_EQ(fixed.execute_string("SELECT v FROM t"), "there");
    EXPECT_EQ(ErrorOf([&] { fixed.execute("INSERT INTO t VALUES ('no')"); }),
              "attempt to write a readonly database");
    sqlite3_statement attach(db, "ATTACH DATABASE ? AS other");
    attach.bind(1, file_uri(path, open_mode::immutable));
    attach.execute();
    EXPECT_EQ(db.execute_string("SELECT v FROM other.t"), "there");
    // The next round attaches under the same name, which SQLite refuses while it is in use.
    db.execute("DETACH DATABASE other");
  }
  // The three are the fixture's test.db and the two files made in the loop.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path()), {}), 3);  // no stray files
}

TEST_F(Sqlite3xTest, ErrorsSayWhetherTheFileIsDamagedAndTellTheDamageHandler) {
  std::vector<std::string> told;
  const auto tell = [&](const database_error& e) { told.push_back(e.what()); };
  const auto garbage = sandbox.path() / "garbage.db";
  platform::fs::WriteFileAtomic(garbage, std::string(4096, 'x'));
  // Opening succeeds even on garbage; the damage shows when the first statement reads the file,
  // which leaves time to set the handler.
  sqlite3_connection opened(garbage.string());
  opened.on_damage(tell);
  try {
    opened.execute_int("SELECT COUNT(*) FROM sqlite_master");
    ADD_FAILURE() << "read a damaged file";
  } catch (const database_error& e) {
    EXPECT_TRUE(e.damaged());
    EXPECT_STREQ(e.what(), "file is not a database");
  }
  EXPECT_EQ(told, std::vector<std::string>{"file is not a database"});
  // A handler that fails takes nothing from the caller's error.
  opened.on_damage([](const database_error&) { throw std::runtime_error("handler failed"); });
  EXPECT_EQ(ErrorOf([&] { opened.execute("SELECT * FROM sqlite_master"); }), "file is not a database");

  // Failures that are no damage are not told.
  told.clear();
  db.on_damage(tell);
  try {
    db.execute("SELECT nope FROM t");
    ADD_FAILURE() << "no error";
  } catch (const database_error& e) {
    EXPECT_FALSE(e.damaged());
  }
  sqlite3_connection fixed((sandbox.path() / "test.db").string(), open_mode::immutable);
  fixed.on_damage(tell);
  EXPECT_EQ(ErrorOf([&] { fixed.execute("INSERT INTO t (name) VALUES ('no')"); }),
            "attempt to write a readonly database");
  sqlite3_connection other((sandbox.path() / "test.db").string());
  other.on_damage(tell);
  // Lives to the end of the test, so `db` still holds its lock when `other` asks for one.
  sqlite3_transaction_guard writing(db, true, true);
  EXPECT_EQ(ErrorOf([&] { sqlite3_transaction_guard(other, true, true); }), "database is locked");
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace sqlite3x
