/*
 * Serves dialog calls from a queue and keeps a record of them. The queue and the records share one
 * mutex, which the small helpers hold just while they touch a container; the dialog calls are
 * built from those helpers and hold no lock in between.
 */
#include "platform/window/dialogs/ScriptedDialogs.h"

#include "platform/window/dialogs/FileDialog.h"

namespace platform::window::desktop {

void ScriptedDialogs::Queue(Answer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back(std::move(answer));
}

// Removes the front answer under the lock, so two callers can't get the same one.
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  if (answers_.empty()) return std::nullopt;
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void ScriptedDialogs::Add(Record record) {
  std::lock_guard<std::mutex> hold(lock_);
  records_.push_back(std::move(record));
}

std::optional<std::string> ScriptedDialogs::ChooseFile(const FileDialogRequest& request) {
  // Kept aside until the loop ends, because the refused names are gathered on the way; the record
  // appears when the call is over.
  Record record{request, {}, {}};
  std::optional<std::string> result;
  // The rules may ask questions through the UI service: no lock is held.
  while (std::optional<Answer> a = Take()) {
    const FileAnswer* file = std::get_if<FileAnswer>(&*a);
    // The answer has left the queue by now: one of the wrong kind is used up, not kept for a later
    // dialog.
    if (file == nullptr) break;
    result = AcceptFileName(request, file->path, file->filter);
    if (result) break;
    record.refused.push_back(file->path);
  }
  Add(std::move(record));
  return result;
}

std::optional<Colour> ScriptedDialogs::ChooseColour(const ColourDialogRequest& request, CustomColours& custom) {
  // Recorded before the colour is remembered below, so the record holds the table as it was handed
  // in.
  Add(Record{request, custom, {}});
  std::optional<Answer> a = Take();
  // Points into `a`, which must outlive it.
  const Colour* chosen = a ? std::get_if<Colour>(&*a) : nullptr;
  if (chosen == nullptr) return std::nullopt;
  RememberCustomColour(custom, *chosen);
  return *chosen;
}

std::optional<FontChoice> ScriptedDialogs::ChooseFont(const FontDialogRequest& request) {
  Add(Record{request, {}, {}});
  std::optional<Answer> a = Take();
  const FontChoice* chosen = a ? std::get_if<FontChoice>(&*a) : nullptr;
  if (chosen == nullptr) return std::nullopt;
  return *chosen;
}

std::vector<ScriptedDialogs::Record> ScriptedDialogs::Records() const {
  std::lock_guard<std::mutex> hold(lock_);
  return records_;
}

std::size_t ScriptedDialogs::Pending() const {
  std::lock_guard<std::mutex> hold(lock_);
  return answers_.size();
}

}  // namespace platform::window::desktop
