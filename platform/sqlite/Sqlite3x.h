// A thin layer over SQLite 3: a connection, prepared statements with
// parameter binding, forward cursors and a transaction scope that rolls back
// unless committed. Every failure is a database_error; no SQLite result code
// reaches the caller. A connection and everything made from it belong to one
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite3x {

// Either a fixed text of this layer or the connection's SQLite error message.
class database_error : public std::runtime_error {
 public:
  explicit database_error(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
  // SQLite's primary result code; 0 for this layer's own errors.
  int code() const { return code_; }
  // The file is no database, or its content is damaged.
  bool damaged() const;
  // The file or its folder cannot be written.
  bool read_only() const;

 private:
  int code_;
};

enum class open_mode {
  read_write,  // creating the file when missing
  read_only,
  // Read only, taking no locks and making no journal beside the file: for a
  // file that nothing changes while it is open, in a folder that may be
  // read-only.
  immutable,
};

class sqlite3_connection {
 public:
  // Opens the database file; "unable to open database". Other databases may
  // be attached by their file_uri.
  explicit sqlite3_connection(const std::string& path, open_mode mode = open_mode::read_write);
  // Closes the handle; a failure is ignored (statements still open keep the
  // database alive until they are finalized).
  ~sqlite3_connection();
  sqlite3_connection(const sqlite3_connection&) = delete;
  sqlite3_connection& operator=(const sqlite3_connection&) = delete;

  // Closes an open connection; on failure throws the SQLite message and stays
  // open. Closing a closed connection does nothing.
  void close();
  bool is_open() const { return db_ != nullptr; }

  // The row id of the last successful insertion on this connection.
  std::int64_t last_insert_id();
  void set_busy_timeout(int milliseconds);
  // Waits for another connection's lock first `firstWaitMs`, then ever longer
  // (doubling, at most a quarter second a wait) until `giveUpMs` have passed
  // in all; only then does the statement fail as busy. Replaces a time-out.
  void set_busy_retry(int firstWaitMs, int giveUpMs);

  // Prepare, run as the statement's operation of the same name, finalize.
  void execute(const std::string& sql);
  int execute_int(const char* sql);
  int execute_int(const std::string& sql);
  std::string execute_string(const char* sql);

  // Makes `fn` callable in this connection's SQL as `name(text)`: a text or
  // blob argument is handed over as bytes, NULL gives NULL. `fn` is a plain
  // function, so it holds no state and may not throw.
  using text_function = std::string (*)(std::string_view);
  void define_text_function(const char* name, text_function fn);

  // Called with every error that says the file is damaged, on the
  // connection's thread, just before it is thrown, wherever the caller then
  // catches it (a failing statement may be retried or ignored above, and the
  // damage would go unseen). What the handler throws is swallowed.
  using damage_handler = std::function<void(const database_error&)>;
  void on_damage(damage_handler handler) { on_damage_ = std::move(handler); }

  // The SQLite result code of the connection's last failure.
  int error_code() const;
  // The open handle; "database is not open" when closed.
  sqlite3* handle();
  // The connection's current error message.
  std::string error_message() const;

 private:
  friend database_error failure_of(const sqlite3_connection& connection);

  sqlite3* db_ = nullptr;
  damage_handler on_damage_;
  int firstWaitMs_ = 0;
  int giveUpMs_ = 0;
};

// The URI that names a database file to open or attach, whatever characters
// its path holds.
std::string file_uri(const std::string& path, open_mode mode);

class sqlite3_cursor;

// Prepared once, run many times: bind, open a cursor, step, close the cursor
// (which resets the statement once no cursor is open), bind again.
class sqlite3_statement {
 public:
  sqlite3_statement(sqlite3_connection& connection, const char* sql);
  sqlite3_statement(sqlite3_connection& connection, const std::string& sql);
  ~sqlite3_statement();
  sqlite3_statement(const sqlite3_statement&) = delete;
  sqlite3_statement& operator=(const sqlite3_statement&) = delete;

  // Parameters count from 1. A string is always bound as text with its own
  // length (SQLite copies it at once), so it may carry any bytes, zero bytes
  // included: pictures and scheme files are stored this way.
  void bind(int index, int value);
  void bind(int index, std::int64_t value);
  void bind(int index, const std::string& value);

  sqlite3_cursor open_cursor();
  // Steps once; any rows are not read.
  void execute();
  // Column 0 of the first row; "nothing to read" when there is no row.
  int execute_int();
  std::string execute_string();

 private:
  friend class sqlite3_cursor;
  void prepare(const char* sql, int length);

  sqlite3_connection& connection_;
  sqlite3_stmt* statement_ = nullptr;
  unsigned open_cursors_ = 0;
  int columns_ = 0;
};

class sqlite3_cursor {
 public:
  explicit sqlite3_cursor(sqlite3_statement& statement);
  sqlite3_cursor(sqlite3_cursor&& other) noexcept;
  sqlite3_cursor& operator=(sqlite3_cursor&&) = delete;
  sqlite3_cursor(const sqlite3_cursor&) = delete;
  sqlite3_cursor& operator=(const sqlite3_cursor&) = delete;
  ~sqlite3_cursor();

  // True for a row, false when the rows are done; "reader is closed" after close.
  bool step();
  // std::out_of_range "index out of range" beyond the last column. A NULL
  // column reads as 0 or as the empty string.
  int get_int(int index);
  std::string get_text(int index);
  std::string get_blob(int index);
  void close();

 private:
  void check(int index) const;

  sqlite3_statement* statement_;
};

class sqlite3_transaction_guard {
 public:
  // With `begin` (the only use) executes "begin;"; `immediate` takes the
  // write lock at once ("begin immediate;"), so that a writer that reads
  // first waits for another writer instead of failing at its first write.
  explicit sqlite3_transaction_guard(sqlite3_connection& connection, bool begin = true, bool immediate = false);
  // Rolls back when not committed; a failing rollback is swallowed.
  ~sqlite3_transaction_guard();
  sqlite3_transaction_guard(const sqlite3_transaction_guard&) = delete;
  sqlite3_transaction_guard& operator=(const sqlite3_transaction_guard&) = delete;

  void commit();

 private:
  sqlite3_connection& connection_;
  bool open_ = false;
};

}  // namespace sqlite3x
