// The scheme gallery pages: a small static site that shows every scheme of
// the installation as a working sample menu. Each gallery (a ".gal" list of
// scheme names in the schemes folder) gets a page "<index>.htm" in the
// program's "Gallery" folder, built from the templates "Assistant/gallery.htm",
// "gallery-item.htm" and "gallery-nav.htm" with one cell per scheme.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "document/StringPair.h"

class MenuModel;

// Loads the scheme `name` from the schemes folder into the model's settings;
// false when it cannot be loaded.
using SchemeLoader = std::function<bool(const std::string& name, MenuModel& model)>;
// Called after each sample menu with the samples done so far and in all.
using GalleryProgress = std::function<void(int done, int total)>;

// The entries of a gallery file's text: its lines, blanks trimmed, empty
// ones skipped, in file order. The gallery pages and the gallery editor read
// gallery files through this one rule.
StringList SplitGalleryLines(std::string_view text);

// The scheme names of the gallery file `name` in the schemes folder: one a
// line, blanks trimmed, empty lines skipped, a ".kvs" ending dropped. A name
// that would lead out of the schemes folder is skipped with a log line. False
// (the list empty) when the file cannot be read.
bool ReadGalleryList(const std::string& name, StringList& list);
// The full paths of the "*.gal" files of the schemes folders (the user's
// own, the program folder's and the program's own; of two of a name the
// first), in name order.
void ListGalleryFiles(StringList& list);

// Whether `name` (with or without its folder) is the personal gallery, which
// has a page even before its file exists.
bool IsPersonalGallery(const std::string& name);

// The sample menu of one scheme: a fresh model with the sample items, the
// scheme loaded into it, its output pointed at `outputFolder` as menu number
// `objectNumber`, then the ordinary per-menu output. False, with the code as
// far as it was made, when the scheme could not be loaded or the output
// failed (both logged).
bool BuildSchemeSample(bool firstMenu, int objectNumber, const std::string& outputFolder,
                       const std::string& schemeName, std::string& headCode, std::string& menuCode,
                       const SchemeLoader& loadScheme);

// Writes the page of every gallery of the schemes folder ("Others" and the
// personal gallery "My Gallery.gal" last), or with a non-empty `galleryName`
// only the page of the gallery file of that name; the others still make up
// the navigation, which links only pages that exist. `pageExtension` empty
// means ".htm". The names of the pages written are appended to `pages`.
// False when a page could not be written or a sample menu not be made;
// `everyPageWritten`, when given, tells the first from the second.
bool WriteGalleryPages(const std::string& templateBase, const std::string& outputFolder, int columns,
                       int spacerHeight, const std::string& pageExtension, StringList& pages,
                       const GalleryProgress& progress, const std::string& galleryName,
                       const SchemeLoader& loadScheme, bool* everyPageWritten = nullptr);

// Where BuildSchemeGallery put its pages, and whether each page it was asked
// for was written (a page may still lack the sample of a scheme).
struct GalleryBuild {
  std::string folder;
  bool everyPageWritten = false;
};

// The gallery pages in the program's "Gallery" folder, one column wide.
bool BuildSchemeGallery(const std::string& galleryName, const SchemeLoader& loadScheme,
                        GalleryBuild* build = nullptr);
