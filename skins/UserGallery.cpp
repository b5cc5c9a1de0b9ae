/*
 * Opens the user's gallery through a chain of fallbacks, each adding a notice when the user loses
 * something. Open copies the shipped database when the gallery file is absent, then opens the file
 * read-write or read-only. A report of damage sends it to SetAside, which frees the name for a
 * fresh copy and a second open. Where a step fails, the shipped database is opened read-only in
 * the gallery's place, or the exception goes on to the caller if there is none.
 */
#include "skins/UserGallery.h"

#include <boost/format.hpp>
#include <ctime>
#include <filesystem>

#include "platform/fs/Files.h"
#include "skins/ShippedSkins.h"

namespace stdfs = std::filesystem;

namespace {

// Starts with a space because it is appended to a notice that is already a full sentence.
const char kShippedInstead[] =
    " The skins that come with the program are shown; favorites and new skins are not kept until it is mended.";

std::string Say(const char* pattern, const std::string& a, const std::string& b = {}, const std::string& c = {}) {
  boost::format text(pattern);
  // The three values are fed whatever the pattern uses; with the default error bits, a pattern
  // holding only %1% would throw on the second one.
  text.exceptions(boost::io::no_error_bits);
  return (text % a % b % c).str();
}

}  // namespace

std::string UserGallery::SetAside(const std::string& databasePath) {
  const stdfs::path file = platform::fs::ToNative(databasePath);
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".damaged-" + when;
  std::string aside = base;
  std::error_code ec;
  // Two files set aside within one second get the same base, so the second becomes base-2 and the
  // next base-3. A stray "-wal" also makes a name taken, since SQLite would pair it with the
  // database moved there.
  for (int n = 2; stdfs::exists(aside, ec) || stdfs::exists(aside + "-wal", ec); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  // The journals go along: left behind, they would be taken for the
  // journals of the new gallery.
  stdfs::rename(file, aside);
  for (const char* journal : {"-wal", "-shm", "-journal"}) {
    if (stdfs::exists(file.string() + journal, ec)) stdfs::rename(file.string() + journal, aside + journal);
  }
  // The mark of damage met asked for the check that found it; the new
  // gallery has met none.
  stdfs::remove(platform::fs::ToNative(SkinDatabaseMapper::DamageMarkPath(databasePath)), ec);
  return aside;
}

UserGallery UserGallery::Open(const std::string& databasePath, const std::string& programFolder) {
  UserGallery gallery;
  // An empty path means there is no shipped database: nothing is copied, and failures are rethrown
  // instead of replaced.
  const std::string shipped = ShippedSkins::DatabasePath(programFolder);
  const stdfs::path file = platform::fs::ToNative(databasePath);
  // The catalogue lies beside the program; the current folder may hold
  // another.
  std::vector<std::string> catalogue;
  std::error_code current;
  const stdfs::path here = stdfs::current_path(current);
  // If the current folder cannot be told, for example because it was removed, it is left out and
  // the start goes on.
  if (!current) catalogue.push_back(here.string());
  catalogue.push_back(programFolder);
  // In place of a gallery that cannot be had: the shipped one, read as it is.
  auto shippedInstead = [&](const std::string& notice) {
    gallery.notices.push_back(notice + kShippedInstead);
    gallery.repository = std::make_unique<SkinRepository>(shipped, catalogue, SkinDatabaseMapper::Access::kReadOnly);
    // The local is captured by reference, so it must be moved out explicitly; it holds a
    // unique_ptr and cannot be copied. Nothing may use it after this call.
    return std::move(gallery);
  };
  // A new gallery starts as a copy of the shipped one.
  auto copyShipped = [&] {
    if (shipped.empty()) return;
    if (file.has_parent_path()) stdfs::create_directories(file.parent_path());
    platform::fs::CopyFileIfAbsent(shipped, file);
  };

  std::error_code ec;
  // A path that cannot be examined counts as absent too; the copy then meets the obstacle and
  // supplies the reason for the notice.
  if (!stdfs::exists(file, ec)) {
    try {
      copyShipped();
    } catch (const std::exception& e) {
      // Reached only with a shipped database, because copyShipped returns at once without one.
      return shippedInstead(Say("The skin gallery cannot be made as \"%1%\": %2%.", file.string(), e.what()));
    }
  }
  // A file still absent here is to be created by the open, hence read-write. An existing one needs
  // a writable folder as well, since SQLite puts its journals beside the database.
  const bool writable = !stdfs::exists(file, ec) || (platform::fs::IsWritableFile(file) &&
                                                      platform::fs::IsWritableFolder(file.parent_path()));
  try {
    gallery.repository = std::make_unique<SkinRepository>(
        file.string(), catalogue,
        writable ? SkinDatabaseMapper::Access::kReadWrite : SkinDatabaseMapper::Access::kReadOnly,
        SkinDatabaseMapper::DamageMark::kKept);
    // Told only after the open succeeded, so a failed open does not also claim that the skins are
    // shown.
    if (!writable) {
      gallery.notices.push_back(Say(
          "The skin gallery \"%1%\" cannot be written: its skins are shown, but favorites and new skins are not kept.",
          file.string()));
    }
    return gallery;
  } catch (const SkinDatabaseMapper::Damaged& damaged) {
    std::string aside;
    try {
      aside = SetAside(file.string());
    } catch (const std::exception& e) {
      // Rethrows the failure to set the file aside, not the damage that led here.
      if (shipped.empty()) throw;
      return shippedInstead(Say("The skin gallery \"%1%\" is damaged (%2%) and cannot be set aside: %3%.",
                                file.string(), damaged.Reason(), e.what()));
    }
    try {
      copyShipped();
      gallery.repository = std::make_unique<SkinRepository>(
          file.string(), catalogue, SkinDatabaseMapper::Access::kReadWrite, SkinDatabaseMapper::DamageMark::kKept);
    } catch (const std::exception& e) {
      if (shipped.empty()) throw;
      // The reason is appended outside Say, which takes three values at most.
      return shippedInstead(Say("The skin gallery \"%1%\" is damaged (%2%); it was kept as \"%3%\", but no new one "
                                "can be made: ",
                                file.string(), damaged.Reason(), aside) +
                            e.what() + ".");
    }
    gallery.notices.push_back(Say(shipped.empty() ? "The skin gallery \"%1%\" is damaged (%2%). It was kept as "
                                                    "\"%3%\", and a new, empty gallery was made."
                                                  : "The skin gallery \"%1%\" is damaged (%2%). It was kept as "
                                                    "\"%3%\", and the gallery starts again with the skins that come "
                                                    "with the program.",
                                  file.string(), damaged.Reason(), aside));
    return gallery;
  } catch (const std::exception& e) {
    if (shipped.empty()) throw;
    // For failures other than damage the user's file stays under its own name, so a later start
    // can try it again.
    return shippedInstead(Say("The skin gallery \"%1%\" cannot be opened: %2%.", file.string(), e.what()));
  }
}
