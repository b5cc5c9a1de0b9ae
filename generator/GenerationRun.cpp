// The generation run, the preview, and the stand-alone page.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "document/MenuModel.h"
#include "document/QuietMode.h"
#include "generator/BitmapScheme.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuBackEnd.h"
#include "generator/OutputCreator.h"
#include "generator/PageInsertion.h"
#include "platform/fs/ScratchFile.h"
#include "platform/text/NoCase.h"

namespace {

constexpr char kDefaultPreviewName[] = "preview";

std::atomic<bool> g_previewBusy{false};
std::mutex g_previewNameLock;
std::string g_previewName = kDefaultPreviewName;

// Generated pages are plain ASCII (HtmlToAscii), which every charset reads
// alike; the declaration keeps text that someone adds later right as well.
constexpr char kCharsetMeta[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n";

// The stand-alone page as the pieces it is made of, its own lines around the
// head and body code, written with CR LF line ends a buffer at a time: a
// large menu's page is never held whole beside its code. The body may end in
// a scratch file, which is read a buffer at a time each time the page is
// handed out.
class PageText {
 public:
  PageText(const std::string& headCode, const std::string& bodyCode, const platform::fs::ScratchFile* bodyRest) {
    std::string_view body = Ascii(bodyCode, body_);
    if (bodyRest != nullptr && bodyRest->size() > 0) {
      bool ascii = body.data() == bodyCode.data();
      ReadChunks(*bodyRest, [&ascii](std::string_view chunk) { return ascii = IsAscii(chunk); });
      if (ascii) {
        rest_ = bodyRest;
      } else {
        // Text beyond ASCII is rare: that body is converted in memory.
        std::string whole = bodyCode;
        ReadChunks(*bodyRest, [&whole](std::string_view chunk) {
          whole += chunk;
          return true;
        });
        body_ = HtmlToAscii(std::move(whole));
        body = body_;
      }
    }
    pieces_ = {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n"
               "<head>\n",
               kCharsetMeta,
               // Without it a phone lays the page out a desktop wide and
               // shrinks the menu to an unreadable size.
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n",
               Ascii(headCode, head_),
               headCode.empty() ? "<title></title>\n" : "",
               "</head>\n<body>\n",
               body,
               "</body>\n</html>\n"};
    char before = '\0';
    Visit([this, &before](std::string_view piece) {
      size_ += piece.size();
      for (std::size_t lf = piece.find('\n'); lf != std::string_view::npos; lf = piece.find('\n', lf + 1)) {
        if ((lf == 0 ? before : piece[lf - 1]) != '\r') ++size_;
      }
      if (!piece.empty()) before = piece.back();
      return true;
    });
  }
  // The pieces may view the texts it keeps.
  PageText(const PageText&) = delete;
  PageText& operator=(const PageText&) = delete;

  // The bytes written: each LF without a CR before it becomes CR LF.
  std::uint64_t Size() const { return size_; }
  // Hands out the bytes written, a buffer at a time.
  void Pieces(const platform::fs::PieceSink& sink) const {
    constexpr std::size_t kBuffer = 1 << 16;
    std::string buffer;
    buffer.reserve(kBuffer + 2);
    char before = '\0';
    const bool whole = Visit([&](std::string_view piece) {
      std::size_t at = 0;
      while (at < piece.size()) {
        const std::size_t lf = std::min(piece.find('\n', at), piece.size());
        // A line at most a buffer long at a time.
        const std::size_t end = std::min(lf, at + kBuffer);
        if (buffer.size() + (end - at) + 2 > kBuffer && !buffer.empty()) {
          if (!sink(buffer)) return false;
          buffer.clear();
        }
        buffer.append(piece, at, end - at);
        if (end == lf && lf < piece.size()) {
          if ((lf == 0 ? before : piece[lf - 1]) != '\r') buffer += '\r';
          buffer += '\n';
          at = lf + 1;
        } else {
          at = end;
        }
      }
      if (!piece.empty()) before = piece.back();
      return true;
    });
    if (whole && !buffer.empty()) sink(buffer);
  }

 private:
  // `code` as ASCII: the code itself when it is, as generated code is, else
  // its converted copy kept in `copy`.
  static std::string_view Ascii(const std::string& code, std::string& copy) {
    if (IsAscii(code)) return code;
    copy = HtmlToAscii(std::string_view(code));
    return copy;
  }

  // Hands `chunk` each part of `file` in order until it returns false; false
  // then.
  template <class Chunk>
  static bool ReadChunks(const platform::fs::ScratchFile& file, Chunk chunk) {
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kChunk)), '\0');
    for (std::uint64_t at = 0; at < file.size();) {
      const std::size_t got = file.ReadAt(at, buffer.data(), buffer.size());
      if (got == 0) throw platform::fs::Error("cannot read a scratch file: it is shorter than written");
      if (!chunk(std::string_view(buffer.data(), got))) return false;
      at += got;
    }
    return true;
  }

  // Hands `piece` every piece of the page in order until it returns false;
  // false then.
  template <class Piece>
  bool Visit(Piece piece) const {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (!piece(pieces_[i])) return false;
      // The scratch file ends the body, the last piece but one.
      if (i + 2 == pieces_.size() && rest_ != nullptr && !ReadChunks(*rest_, piece)) return false;
    }
    return true;
  }

  std::string head_;
  std::string body_;
  const platform::fs::ScratchFile* rest_ = nullptr;
  std::vector<std::string_view> pieces_;
  std::uint64_t size_ = 0;
};

bool WriteOrLog(const std::string& path, const std::string& text) {
  if (WriteTextFile(path, text)) return true;
  WriteGenerationLog("Error: could not create " + path);
  return false;
}

bool WritePageOrLog(const std::string& path, const PageText& page) {
  if (WriteFileBytes(path, page.Size(), [&page](const platform::fs::PieceSink& sink) { page.Pieces(sink); })) {
    return true;
  }
  WriteGenerationLog("Error: could not create " + path);
  return false;
}

bool CheckOutputFileName(const MenuSettings& s) {
  if (IsPlainFileName(s.outputFileName)) return true;
  WriteGenerationLog("Error: Invalid output file name: " + s.outputFileName);
  return false;
}

// Where the temporary folders were to go, for a message about a failure to
// make them.
std::string TempFolderForMessage() {
  try {
    return GetTempFolder();
  } catch (const platform::fs::Error&) {
    return platform::fs::TempRoot().string();
  }
}

bool Run(const std::string& targetPath, bool preview, bool noMessage, MenuModel& model) {
  const MenuSettings& s = model.settings;
  if (!CheckOutputFileName(s)) return false;
  const bool temporary = s.outputDirEmpty != 0;
  // Removed on every path, failures and exceptions included.
  std::optional<platform::fs::TempFolder> tempFolder;
  std::string page;
  if (temporary) {
    try {
      tempFolder.emplace(CreateUniqueTempFolder(GetTempFolder()));
    } catch (const platform::fs::Error&) {
      WriteGenerationLog("Error: could not create " + JoinFs(TempFolderForMessage(), "KVTemp"));
      return false;
    }
    page = JoinFs(tempFolder->path().string(), GetFileNamePart(targetPath));
  } else {
    page = targetPath;
    const std::string folder = GetFolderPart(page);
    std::string reason;
    if (!CreateFolderPath(folder, reason)) {
      WriteGenerationLog("Error: could not create " + folder + ": " + reason);
      return false;
    }
  }

  // A menu that cannot go into its template fails before its pictures and
  // scripts are made, so that nothing of it is left behind.
  const bool intoTemplate = !s.templateText.empty();
  if (intoTemplate && s.insertionPoint < 0) {
    WriteGenerationLog(
        "Error: Insertion point for the menu is undefined. In order to set the insertion point, go to the "
        "template window, change 'Item being set' to 'Insertion Point' and click anywhere within the HTML code.");
    return false;
  }
  if (intoTemplate && !OutputCreator::CheckTemplateInsertion(page, model)) return false;

  // The code of a page's body goes to a file without a name in the page's
  // folder rather than into memory; where none can be made there, it is kept
  // in memory.
  std::optional<platform::fs::ScratchFile> scratch;
  if (!intoTemplate) {
    try {
      scratch.emplace(platform::fs::ToNative(GetFolderPart(page)));
    } catch (const platform::fs::Error&) {
    }
  }
  std::string headCode;
  std::string bodyCode;
  if (!OutputCreator::WriteMenuOutput(preview, noMessage, true, model, headCode, bodyCode,
                                      scratch ? &*scratch : nullptr)) {
    return false;
  }
  if (!temporary) WriteGenerationLog("Creating file: " + page);
  if (scratch && scratch->failed()) {
    WriteGenerationLog("Error: could not create " + page + ": " + scratch->reason());
    return false;
  }

  if (intoTemplate) {
    char markerId[48];
    std::snprintf(markerId, sizeof markerId, "QUANDOR-TWS-%d-CODE-", static_cast<int>(s.objectNumber));
    return CurrentMenuBackEnd().InsertIntoTemplate(false, page, headCode, bodyCode, markerId, model);
  }
  return OutputCreator::WriteIndexPage(false, page, headCode, bodyCode, model, scratch ? &*scratch : nullptr);
}

}  // namespace

const std::string& GetProductName() {
  static const std::string name = "Tarnwick Studio";
  return name;
}

std::string GetProcessTempFolder() {
  static std::mutex lock;
  // A folder of this process alone: made new, never one that already existed,
  // and removed with the previews in it when the process ends. The first run
  // to make one removes those of runs that were killed.
  static std::optional<platform::fs::TempFolder> folder;
  std::lock_guard<std::mutex> hold(lock);
  if (!folder) {
    try {
      const platform::fs::Path parent = platform::fs::ToNative(JoinFs(GetTempFolder(), GetProductName()));
      platform::fs::RemoveDeadTempFoldersOnce(parent, "");
      folder.emplace(parent, "");
    } catch (const platform::fs::Error&) {
      return std::string();
    }
  }
  return folder->path().string();
}

void RemoveLeftoverTemporaries() { RemoveStaleTemporaries(GetProductName()); }

std::string GetPreviewFolder() {
  const std::string base = GetProcessTempFolder();
  if (base.empty()) return std::string();
  std::string name;
  {
    std::lock_guard<std::mutex> hold(g_previewNameLock);
    name = g_previewName;
  }
  const std::string folder = JoinFs(base, name);
  return CreateFolderPath(folder) ? folder : std::string();
}

bool SetPreviewFolderName(const std::string& name, bool deleteCurrent) {
  if (!IsPlainFileName(name)) return false;
  std::lock_guard<std::mutex> hold(g_previewNameLock);
  if (deleteCurrent) {
    const std::string base = GetProcessTempFolder();
    if (!base.empty()) {
      // remove_all never follows links, so nothing outside the folder goes.
      std::error_code ec;
      std::filesystem::remove_all(platform::fs::ToNative(JoinFs(base, g_previewName)), ec);
    }
  }
  g_previewName = name;
  return true;
}

void ResetPreviewFolderName() {
  std::lock_guard<std::mutex> hold(g_previewNameLock);
  g_previewName = kDefaultPreviewName;
}

std::string GetPreviewPageName() { return "index.htm"; }

namespace OutputCreator {

bool MayReplaceFile(const std::string& path) {
  if (!FileExists(path)) return true;
  return ShowMessageBox("File " + path +
                            " already exists.\nDo you want to replace this file?\n(You may change the name of the "
                            "site map file in Options/Output.)",
                        GetProductName(), platform::ui::Buttons::YesNo, platform::ui::Icon::Question,
                        platform::ui::Answer::Yes) != platform::ui::Answer::No;
}

bool Generate(bool noMessage, MenuModel& model) {
  const std::string target = JoinFs(model.settings.outputDir, model.settings.outputFileName);
  return RunGeneration(target, false, noMessage, model);
}

bool RunGeneration(const std::string& targetPath, bool preview, bool noMessage, MenuModel& model) {
  WriteGenerationLog("----------Generating----------");
  bool result = false;
  try {
    const platform::fs::GeneratedFiles generated;
    const BitmapSchemeReading schemes;
    result = Run(targetPath, preview, noMessage, model);
  } catch (...) {
    WriteGenerationLog("Errors encountered");
    throw;
  }
  WriteGenerationLog(result ? "Generation completed. " : "Errors encountered");
  return result;
}

bool GeneratePreview(MenuModel& model) {
  bool idle = false;
  if (!g_previewBusy.compare_exchange_strong(idle, true)) return false;
  MenuSettings& s = model.settings;
  // Restores what the preview changes, whatever way it ends.
  struct Restore {
    MenuSettings& settings;
    std::int32_t includeKind;
    std::int32_t scriptLanguage;
    ~Restore() {
      settings.includeKind = includeKind;
      settings.scriptLanguage = scriptLanguage;
      g_previewBusy.store(false);
    }
  } restore{s, s.includeKind, s.scriptLanguage};

  const std::string folder = GetPreviewFolder();
  if (folder.empty()) {
    WriteGenerationLog("Error: could not create " + JoinFs(TempFolderForMessage(), GetProductName()));
    return false;
  }
  const std::string page = JoinFs(folder, GetPreviewPageName());
  s.includeKind = kIncludeNone;
  if (s.scriptLanguage != 0 && s.scriptLanguage != 1) s.scriptLanguage = 1;
  std::string headCode;
  std::string bodyCode;
  const platform::fs::GeneratedFiles generated;
  const BitmapSchemeReading schemes;
  WriteMenuOutput(true, true, true, model, headCode, bodyCode);
  return WriteIndexPage(true, page, headCode, bodyCode, model);
}

std::string ContentFrameName(const MenuSettings& s) {
  std::string name;
  if (!platform::text::EqualsNoCase(s.topFrame, s.popupFrame)) {
    name = s.popupFrame;
  } else if (!s.targetFrame.empty() && s.targetFrame != s.topFrame) {
    name = s.targetFrame;
  } else {
    name = "contentFrame";
  }
  for (const char* reserved : {"_blank", "_parent", "_top", "_self"}) {
    if (platform::text::EqualsNoCase(name, reserved)) return "contentFrame";
  }
  return name;
}

bool WriteIndexPage(bool preview, const std::string& pagePath, const std::string& headCode,
                    const std::string& bodyCode, const MenuModel& model, const platform::fs::ScratchFile* bodyRest) {
  const MenuSettings& s = model.settings;
  if (!IsQuietMode() && s.outputDirEmpty == 0 && !preview && !MayReplaceFile(pagePath)) {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }
  std::optional<PageText> built;
  try {
    built.emplace(headCode, bodyCode, bodyRest);
  } catch (const platform::fs::Error&) {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }
  const PageText& page = *built;
  if (s.generateFrameset == 0) return WritePageOrLog(pagePath, page);

  const std::string title = GetFileTitle(GetFileNamePart(pagePath));
  const std::string folder = GetFolderPart(pagePath);
  const std::string contentFrame = ContentFrameName(s);
  const std::string menuPageName = title + "_" + s.topFrame + ".htm";
  const std::string contentPageName = title + "_" + contentFrame + ".htm";
  const std::string menuPage = JoinFs(folder, menuPageName);
  const std::string contentPage = JoinFs(folder, contentPageName);
  // Frame names become file names: they must not lead out of the folder.
  for (const std::string* name : {&menuPageName, &contentPageName}) {
    if (!IsPlainFileName(*name)) {
      WriteGenerationLog("Error: could not create " + JoinFs(folder, *name));
      return false;
    }
  }
  WriteGenerationLog("Creating file: " + menuPage);
  const std::string frameset = HtmlToAscii(
      std::string("<html>\n<head>\n") + kCharsetMeta + "</head>\n<frameset " +
      (s.orientation != 0 ? "cols='200,*'" : "rows='80,*'") + ">\n" + "<frame name='" +
      HtmlAttributeText(s.topFrame, '\'') + "' src='" + UrlPathSegment(menuPageName) + "'>\n" + "<frame name='" +
      HtmlAttributeText(contentFrame, '\'') + "' src='" + UrlPathSegment(contentPageName) + "'>\n" +
      "</frameset>\n</html>\n");
  WriteGenerationLog("Creating file: " + contentPage);
  // The frameset goes last, so that it never points at pages that failed.
  const std::string content = std::string("<html>\n<head>\n") + kCharsetMeta + "</head>\n<body>\n</body>\n</html>\n";
  return WritePageOrLog(menuPage, page) && WriteOrLog(contentPage, content) && WriteOrLog(pagePath, frameset);
}

}  // namespace OutputCreator
