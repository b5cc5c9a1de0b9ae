// Services the generator's writers share: files and folders, path and name
// parts, temporary names, the program's own files, HTML, XML and URL texts,
// message pumping and message boxes.
//
// Paths are the program's stored form: '\' and '/' both separate, and the
// file system sees '/'. File operations report failure by their result and
// never throw, unless said otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "document/PathNames.h"
#include "document/ProgramFolder.h"
#include "document/StringPair.h"
#include "document/TextLists.h"
#include "generator/ScriptText.h"
#include "platform/fs/Files.h"
#include "platform/ui/UiService.h"

namespace platform::fs {
class ScratchFile;
}

// An output stream into a string that is handed over without a copy, for
// code that grows to megabytes (std::ostringstream only gives out copies).
class TextOutput : public std::ostream {
 public:
  TextOutput() : std::ostream(&buffer_) {}
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Everything written so far; the stream starts empty again.
  std::string Take();
  // Room for `bytes` of text. A text that outgrows its room is copied into
  // room twice as large, and is for that moment held twice over; room never
  // written to takes address space but no memory.
  void Reserve(std::size_t bytes) { buffer_.Reserve(bytes); }
  // Sends what is written from now on to `file` rather than to the text, so
  // that a large menu's code is never held in memory; a failed write shows
  // in the file.
  // Null takes writes back into the text, after all before went to the file.
  void SpillTo(platform::fs::ScratchFile* file) {
    flush();
    buffer_.SpillTo(file);
  }

 private:
  // Collects writes in a small area of its own and moves them to the text
  // when it is full, so that single characters and numbers cost no call.
  class Buffer : public std::streambuf {
   public:
    Buffer() { setp(area_, area_ + sizeof area_); }
    std::string Take();
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }
    void SpillTo(platform::fs::ScratchFile* file) {
      Drain();
      spill_ = file;
    }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    void Drain();

    std::string text_;
    platform::fs::ScratchFile* spill_ = nullptr;
    char area_[4096];
  };

  Buffer buffer_;
};

// ---- files and folders ----------------------------------------------------------

// The whole file as text (a CR LF pair reads as LF); false when it cannot be
// read, `text` then being empty.
bool ReadTextFile(const std::string& path, std::string& text);
// Replaces the file with `text`, each LF written as CR LF, through a temporary
// file beside it; false on any failure, the old file then unchanged.
bool WriteTextFile(const std::string& path, std::string_view text);
// The same two for bytes taken and written as they are.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// The same for a file that may hold at most `maxBytes`; false for a larger one.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::uint64_t maxBytes);
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// The same for `size` bytes handed out a piece at a time (see
// platform::fs::WriteFileAtomic).
bool WriteFileBytes(const std::string& path, std::uint64_t size,
                    const std::function<void(const platform::fs::PieceSink&)>& pieces);
// True when the status of the file (or folder) can be read and its
// modification time lies after the year 1900.
bool FileExists(const std::string& path);
// Gives the owner write permission; true when the file exists.
bool MakeFileWritable(const std::string& path);
// Replaces `destination` with a copy of `source`; false when either fails.
bool CopyFileOver(const std::string& source, const std::string& destination);
// The same; on failure `error` receives the file's name and the system's
// reason ("cannot write \"...\": No space left on device").
bool CopyFileOver(const std::string& source, const std::string& destination, std::string& error);
// Creates the folder with every missing parent; true when it exists
// afterwards, and for an empty path (there is nothing to create).
bool CreateFolderPath(const std::string& folder);
// The same, with the system's reason when it fails.
bool CreateFolderPath(const std::string& folder, std::string& reason);
// Deletes the files (not folders) of `folder` whose names match `pattern`;
// `recursive` also empties every sub-folder whose name does not begin with "."
// the same way and removes it. Links are deleted as links, never followed.
void DeleteFolderFiles(const std::string& folder, std::string_view pattern, bool recursive);
// Appends the path of every file whose name matches `pattern`, in name order;
// `recursive` also searches sub-folders whose names do not begin with ".".
void FindFiles(const std::string& folder, std::string_view pattern, StringList& found, bool recursive);
// '*' matches any run and '?' one character, ignoring case; a pattern ending
// in ".*" or ".?" also matches a name without that extension.
bool WildcardMatch(std::string_view text, std::string_view pattern);
// A scheme file by name: the one in the program's graphics folder when it is
// there and not empty, else the one in its schemes folder.
std::string FindSchemeImage(const std::string& programFolder, std::string_view name);

// ---- paths and names --------------------------------------------------------------

// A name in a folder of the file system, joined with '/'.
inline std::string JoinFs(const std::string& folder, const std::string& name) {
  return JoinPath(folder, name, PathSeparator::Slash);
}
// The text before the last '\' or '/'; empty when there is none. `position`
// receives the separator's index, or -1.
std::string GetFolderPart(std::string_view path, int* position = nullptr);
// The text after the last '\' or '/' (or after `position` when it is 0 or
// more); empty when nothing follows.
std::string GetFileNamePart(std::string_view path, int position = -1);
// The text before the last "."; the whole name when there is no dot.
std::string GetFileTitle(std::string_view name);
// A name that stays inside the folder it is joined to: not empty, no
// separator, not "." or "..".
bool IsPlainFileName(std::string_view name);
// Whether a relative name that a scheme file gives (it may name a sub-folder)
// stays inside the folder it is joined to: no absolute path, drive or "..".
bool StaysInsideFolder(std::string_view name);
// The process's private temporary folder (platform::fs::PrivateTempRoot);
// throws platform::fs::Error when it cannot be made.
std::string GetTempFolder();
// A new empty file in "KVTemp" below the temporary folder, named "qdr..."; it
// never existed before. Empty when no such file could be made.
std::string GetTempFileName();
// Removes what runs that died left in the private temporary folder: the
// folders of saves, opens and generations ("KVTemp/~KVUP<n>", older versions'
// "KVTemp/~KVUP<n>up"), old script define files ("KVTemp/qdr...") and the
// preview folders of dead processes (`previewParentName`/<n>). Only ours,
// unlocked and left alone for a while go; a live run's stay. Never throws;
// costs a listing of each folder, so a run calls it once when it starts.
void RemoveStaleTemporaries(const std::string& previewParentName);
// A new folder "KVTemp/~KVUP<n>" below `base`, created exclusively and
// removed with its contents when the object goes away; the first of a
// process removes those that runs killed meanwhile left there. Throws
// platform::fs::Error when it cannot be made.
platform::fs::TempFolder CreateUniqueTempFolder(const std::string& base);
// A file or folder of the program folder by its relative path (either
// separator), each component found ignoring case.
std::string GetProgramFilePath(std::string_view relative);

// ---- texts (the escapers are in ScriptText.h) ----------------------------------------

// Generated HTML in plain ASCII, so that it reads the same however the page
// is served, saved or pasted into a page of any charset: each character
// beyond ASCII becomes a character reference ("&#1052;"), inside a script
// element a script escape ("\u041C") and inside a style element a style
// sheet escape ("\41c "). Text is UTF-8; a byte outside a valid sequence
// stands for its Windows-1252 character.
std::string HtmlToAscii(std::string_view html);
// True when `text` is ASCII already, as HtmlToAscii would give it back.
bool IsAscii(std::string_view text);
// The same for a text the caller gives up: an ASCII text (the usual case) is
// handed back as it is, without a copy.
std::string HtmlToAscii(std::string&& html);
// Appends `html` as HtmlToAscii gives it.
void AppendHtmlAsAscii(std::string& out, std::string_view html);
// Script text in plain ASCII: each character beyond ASCII as "\uXXXX", one
// above U+FFFF as its surrogate pair. Valid in strings, comments and names.
std::string ScriptToAscii(std::string_view script);
// The first `length` bytes (all for 0 or less) of text in Windows code page
// `codePage` as UTF-8: 1200 is UTF-16 little-endian, 65001 is kept as it is.
std::string ConvertToUtf8(std::string_view text, int length, unsigned codePage);
// False for texts beginning with '/' or '\'; true for the schemes http, https,
// file, ftp, mailto and javascript, ignoring case.
bool IsAbsoluteUrl(std::string_view text);
// Reduces a URL to the form links are compared in: leading blanks, the
// scheme, "www." and the port go; `slashes` turns '\' into '/'.
void NormalizeUrl(std::string& text, bool slashes);
// `value` with `decimals` digits after the point, in the C locale whatever
// the process locale ("0.75", never "0,75").
std::string FormatFixed(double value, int decimals);

// ---- user interface ------------------------------------------------------------------

// Dispatches waiting user-interface events, and on every 51st call the idle
// work. A quit asked for meanwhile ends the process with exit code 1, so that
// no caller takes the half-written output for a success.
bool PumpMessages();
// A message box through the user-interface service (headless in batch runs).
// It does not test the quiet mode: callers do before they ask.
platform::ui::Answer ShowMessageBox(const std::string& text, const std::string& caption,
                                    platform::ui::Buttons buttons, platform::ui::Icon icon,
                                    platform::ui::Answer defaultAnswer);
