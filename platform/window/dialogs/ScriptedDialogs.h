// Dialogs for tests: answers come from a queue in order, whatever dialog
// asks, and every request is recorded. An empty queue cancels, so a test
// never waits. File answers go through the same rules as on the screen: a
// refused name (a missing file, an overwrite the UI service declines) is
// recorded and the next answer is taken, as a person would choose again.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/window/dialogs/DialogService.h"

namespace platform::window::desktop {

class ScriptedDialogs : public DialogService {
 public:
  struct FileAnswer {
    std::string path;
    std::size_t filter = 0;  // the filter selected when the name was chosen
  };
  struct Cancel {};
  using Answer = std::variant<Cancel, FileAnswer, Colour, FontChoice>;

  // What one call saw.
  struct Record {
    std::variant<FileDialogRequest, ColourDialogRequest, FontDialogRequest> request;
    CustomColours custom{};              // colour dialogs: the table handed in
    std::vector<std::string> refused;    // file dialogs: names refused by the rules
  };

  void Queue(Answer answer);
  void QueueFile(std::string path, std::size_t filter = 0) { Queue(FileAnswer{std::move(path), filter}); }
  void QueueCancel() { Queue(Cancel{}); }

  // An answer of the wrong kind cancels the dialog it reaches.
  std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
  std::optional<Colour> ChooseColour(const ColourDialogRequest& request, CustomColours& custom) override;
  std::optional<FontChoice> ChooseFont(const FontDialogRequest& request) override;

  std::vector<Record> Records() const;
  std::size_t Pending() const;

 private:
  std::optional<Answer> Take();
  void Add(Record record);

  mutable std::mutex lock_;
  std::deque<Answer> answers_;
  std::vector<Record> records_;
};

}  // namespace platform::window::desktop
