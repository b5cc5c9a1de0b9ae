/*
 * Wraps SQLite's C interface in objects that release their handles themselves and turn failing
 * result codes into exceptions. A statement is compiled against a connection, and a cursor steps
 * it and copies column values out. Failures on an open connection pass through failure_of, which
 * reads the connection's current error and tells the damage handler before the throw. Statements,
 * cursors and guards keep plain references or pointers, so a connection must outlive its
 * statements and guards, and a statement its cursors. The connection's execute functions and the
 * transaction guard run on the same statement and cursor path.
 */
#include "platform/sqlite/Sqlite3x.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace sqlite3x {

// The connection's last failure, told to its damage handler first.
database_error failure_of(const sqlite3_connection& connection) {
  // Message and code are copied before the handler runs, so SQL that the handler executes on this
  // connection cannot replace them.
  database_error error(connection.error_message(), connection.error_code());
  if (error.damaged() && connection.on_damage_) {
    try {
      connection.on_damage_(error);
    } catch (...) {
      // The error itself still goes to the caller.
    }
  }
  return error;
}

namespace {

const char kNotOpen[] = "database is not open";
const char kNothingToRead[] = "nothing to read";
const char kReaderClosed[] = "reader is closed";

database_error Failure(const sqlite3_connection& connection) { return failure_of(connection); }

}  // namespace

// Compares primary codes exactly. That fits because sqlite3_errcode gives primary codes unless
// extended ones are switched on, which nothing here does, and the connection's constructor masks
// its code.
bool database_error::damaged() const { return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB; }

bool database_error::read_only() const { return code_ == SQLITE_READONLY || code_ == SQLITE_PERM; }

// Escapes the three characters that have a meaning in a URI and passes other bytes through
// unchanged: the path "a?.db" opened read_only becomes "file:./a%3F.db?mode=ro". The percent sign
// must be escaped too, or a path containing "%41" would be decoded to "A".
std::string file_uri(const std::string& path, open_mode mode) {
  std::string uri = "file:";
  // A path that does not begin with a slash would otherwise be read as an
  // authority or a scheme.
  if (path.empty() || path[0] != '/') uri += "./";
  static const char kHex[] = "0123456789ABCDEF";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      uri += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  if (mode == open_mode::read_only) uri += "?mode=ro";
  if (mode == open_mode::immutable) uri += "?mode=ro&immutable=1";
  return uri;
}

// ---- connection ----------------------------------------------------------------

sqlite3_connection::sqlite3_connection(const std::string& path, open_mode mode) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_URI the name would be taken as a literal file name, and the mode and
  // immutable parameters would have no effect.
  const int flags = SQLITE_OPEN_URI | (mode == open_mode::read_write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                                      : SQLITE_OPEN_READONLY);
  const int rc = sqlite3_open_v2(file_uri(path, mode).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite hands out a handle even when it fails, to carry the message.
    sqlite3_close(db);
    // The mask keeps the primary code: 526, an extended form of SQLITE_CANTOPEN, becomes 14. The
    // handle had to be closed first, because the destructor does not run when a constructor
    // throws.
    throw database_error("unable to open database", rc & 0xFF);
  }
  db_ = db;
}

namespace {

// The bridge SQLite calls for functions made by define_text_function; the plain function pointer
// travels as the user data.
void CallTextFunction(sqlite3_context* context, int count, sqlite3_value** values) {
  if (count != 1 || sqlite3_value_type(values[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto fn = reinterpret_cast<sqlite3_connection::text_function>(sqlite3_user_data(context));
  // The text is fetched before its size because fetching it may convert the value, and the size
  // must be that of the converted bytes.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int size = sqlite3_value_bytes(values[0]);
  // Nothing may be thrown through SQLite.
  try {
    const std::string result = fn(std::string_view(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(size)));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the string is destroyed at the end of
    // this block.
    sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (...) {
    // Whatever was thrown, the SQL statement fails with SQLite's out-of-memory error.
    sqlite3_result_error_nomem(context);
  }
}

}  // namespace

// SQLITE_DETERMINISTIC promises the same result for the same argument, so SQLite may call the
// function fewer times than there are rows. A function whose answer can change must not be
// registered here.
void sqlite3_connection::define_text_function(const char* name, text_function fn) {
  const int rc = sqlite3_create_function_v2(handle(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                            reinterpret_cast<void*>(fn), CallTextFunction, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw Failure(*this);
}

sqlite3_connection::~sqlite3_connection() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

void sqlite3_connection::close() {
  if (db_ == nullptr) return;
  // sqlite3_close refuses while statements are not finalized, whereas the destructor's
  // sqlite3_close_v2 defers the closing. The handle is cleared only after success, so the call can
  // be repeated once the statements are gone.
  if (sqlite3_close(db_) != SQLITE_OK) throw Failure(*this);
  db_ = nullptr;
}

sqlite3* sqlite3_connection::handle() {
  if (db_ == nullptr) throw database_error(kNotOpen);
  return db_;
}

int sqlite3_connection::error_code() const { return db_ == nullptr ? SQLITE_MISUSE : sqlite3_errcode(db_); }

std::string sqlite3_connection::error_message() const {
  return db_ == nullptr ? std::string(kNotOpen) : std::string(sqlite3_errmsg(db_));
}

std::int64_t sqlite3_connection::last_insert_id() { return sqlite3_last_insert_rowid(handle()); }

// SQLite keeps one busy handler per connection, so this replaces the one from set_busy_retry, and
// the later call of the two wins.
void sqlite3_connection::set_busy_timeout(int milliseconds) {
  if (sqlite3_busy_timeout(handle(), milliseconds) != SQLITE_OK) throw Failure(*this);
}

// With 100 and 1000 the waits are 100, 200, 250, 250 and a last one cut to 200; the sixth call
// computes 1050 and gives up. The first wait is at least 1 because doubling zero would never reach
// the limit. The handler reads both fields through the connection's address, which stays valid
// because connections cannot be copied or moved.
void sqlite3_connection::set_busy_retry(int firstWaitMs, int giveUpMs) {
  firstWaitMs_ = std::max(1, firstWaitMs);
  giveUpMs_ = std::max(0, giveUpMs);
  // SQLite counts the calls for one lock; the waits so far follow from it.
  auto retry = [](void* self, int calls) -> int {
    const auto* connection = static_cast<const sqlite3_connection*>(self);
    constexpr int kLongestWait = 250;
    int waited = 0;
    int wait = connection->firstWaitMs_;
    for (int i = 0; i < calls; ++i) {
      waited += wait;
      wait = std::min(wait * 2, kLongestWait);
    }
    if (waited >= connection->giveUpMs_) return 0;
    sqlite3_sleep(std::min(wait, connection->giveUpMs_ - waited));
    return 1;
  };
  if (sqlite3_busy_handler(handle(), retry, this) != SQLITE_OK) throw Failure(*this);
}

// Asking for the handle first reports a closed connection ahead of the statement's own checks,
// such as its length. The temporary statement is finalized before this returns, also when it
// throws.
void sqlite3_connection::execute(const std::string& sql) {
  handle();
  sqlite3_statement(*this, sql).execute();
}

int sqlite3_connection::execute_int(const char* sql) {
  handle();
  return sqlite3_statement(*this, sql).execute_int();
}

int sqlite3_connection::execute_int(const std::string& sql) {
  handle();
  return sqlite3_statement(*this, sql).execute_int();
}

std::string sqlite3_connection::execute_string(const char* sql) {
  handle();
  return sqlite3_statement(*this, sql).execute_string();
}

// ---- statement -----------------------------------------------------------------

sqlite3_statement::sqlite3_statement(sqlite3_connection& connection, const char* sql) : connection_(connection) {
  prepare(sql, -1);
}

sqlite3_statement::sqlite3_statement(sqlite3_connection& connection, const std::string& sql)
    : connection_(connection) {
  // The length goes to SQLite as an int; a larger size could turn negative, which SQLite takes as
  // "read up to the first NUL".
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw database_error("statement too long");
  prepare(sql.data(), static_cast<int>(sql.size()));
}

// Only the first statement in the text is compiled; anything after it is ignored, as no tail
// pointer is requested.
void sqlite3_statement::prepare(const char* sql, int length) {
  // The v2 form reports the real error of a failing step and re-prepares
  // itself after a schema change.
  if (sqlite3_prepare_v2(connection_.handle(), sql, length, &statement_, nullptr) != SQLITE_OK) {
    // The error is read before another SQLite call can change it. Finalizing a null statement does
    // nothing.
    const database_error error = Failure(connection_);
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw error;
  }
  // SQLite reports success with no statement when the text is empty or holds only a comment.
  if (statement_ == nullptr) throw database_error("empty statement");
  columns_ = sqlite3_column_count(statement_);
}

sqlite3_statement::~sqlite3_statement() { sqlite3_finalize(statement_); }

// SQLite refuses to bind to a statement that was stepped and not yet reset, so open cursors must
// be closed first. Bound values survive the reset.
void sqlite3_statement::bind(int index, int value) {
  if (sqlite3_bind_int(statement_, index, value) != SQLITE_OK) throw Failure(connection_);
}

void sqlite3_statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) throw Failure(connection_);
}

void sqlite3_statement::bind(int index, const std::string& value) {
  if (value.size() > static_cast<std::size_t>(INT_MAX)) throw database_error("string or blob too big");
  if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    throw Failure(connection_);
  }
}

sqlite3_cursor sqlite3_statement::open_cursor() { return sqlite3_cursor(*this); }

// One step completes a statement that returns no rows; the cursor's destructor then resets it for
// the next run.
void sqlite3_statement::execute() {
  sqlite3_cursor cursor(*this);
  cursor.step();
}

int sqlite3_statement::execute_int() {
  sqlite3_cursor cursor(*this);
  if (!cursor.step()) throw database_error(kNothingToRead);
  // The value is taken before the cursor closes, because the reset ends the current row.
  return cursor.get_int(0);
}

std::string sqlite3_statement::execute_string() {
  sqlite3_cursor cursor(*this);
  if (!cursor.step()) throw database_error(kNothingToRead);
  return cursor.get_text(0);
}

// ---- cursor --------------------------------------------------------------------

sqlite3_cursor::sqlite3_cursor(sqlite3_statement& statement) : statement_(&statement) { ++statement.open_cursors_; }

// The count stays as it is: the new cursor takes over the old one's share, and the emptied one
// closes without effect.
sqlite3_cursor::sqlite3_cursor(sqlite3_cursor&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

sqlite3_cursor::~sqlite3_cursor() { close(); }

void sqlite3_cursor::close() {
  if (statement_ == nullptr) return;
  // With two cursors open, the first close lowers the count to 1 and leaves the row in place; the
  // second reaches 0 and resets.
  if (statement_->open_cursors_ > 0 && --statement_->open_cursors_ == 0) {
    // Makes the statement ready to be bound and run again; the error of the
    // last step, if any, was reported by step itself.
    sqlite3_reset(statement_->statement_);
  }
  statement_ = nullptr;
}

bool sqlite3_cursor::step() {
  if (statement_ == nullptr) throw database_error(kReaderClosed);
  switch (sqlite3_step(statement_->statement_)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      throw Failure(statement_->connection_);
  }
}

void sqlite3_cursor::check(int index) const {
  if (statement_ == nullptr) throw database_error(kReaderClosed);
  // SQLite leaves the result undefined for a column that does not exist, so the index is checked
  // here. Three columns allow 0 to 2; a statement without columns allows none.
  if (index < 0 || index > statement_->columns_ - 1) throw std::out_of_range("index out of range");
}

int sqlite3_cursor::get_int(int index) {
  check(index);
  // SQLite converts where needed: text that is no number reads as 0, and an integer wider than 32
  // bits loses its upper bits.
  return sqlite3_column_int(statement_->statement_, index);
}

std::string sqlite3_cursor::get_text(int index) {
  check(index);
  // A NULL column gives a null pointer, which must not become a string.
  const unsigned char* text = sqlite3_column_text(statement_->statement_, index);
  if (text == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_->statement_, index)));
}

std::string sqlite3_cursor::get_blob(int index) {
  check(index);
  // The pointer first, then the size: asking for the size first could make
  // SQLite convert the value and move it.
  const void* data = sqlite3_column_blob(statement_->statement_, index);
  // SQLite also gives a null pointer for a blob of length zero, so that and NULL both read as the
  // empty string.
  if (data == nullptr) return std::string();
  return std::string(static_cast<const char*>(data),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_->statement_, index)));
}

// ---- transaction ---------------------------------------------------------------

sqlite3_transaction_guard::sqlite3_transaction_guard(sqlite3_connection& connection, bool begin, bool immediate)
    : connection_(connection) {
  if (begin) {
    connection_.execute(immediate ? "begin immediate;" : "begin;");
    // Set only after the statement succeeded. If "begin" fails, for instance inside a transaction
    // already open, there is nothing of this guard's to roll back.
    open_ = true;
  }
}

sqlite3_transaction_guard::~sqlite3_transaction_guard() {
  if (!open_) return;
  try {
    connection_.execute("rollback;");
    open_ = false;
  } catch (...) {
    // Nothing can be done about a failed rollback while unwinding.
  }
}

void sqlite3_transaction_guard::commit() {
  connection_.execute("commit;");
  // Reached only when the commit succeeded. After a failed one, such as a busy database, the guard
  // still counts as open, so the caller may try again or let the destructor roll back.
  open_ = false;
}

}  // namespace sqlite3x
