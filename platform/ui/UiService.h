// Message boxes and questions. Every box of the program goes through the
// current service: headless by default (the text goes to stderr and the
// default answer is taken), scripted in tests, windowed when a window layer
// installs itself. Nothing here ever waits for a person in a batch run.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::ui {

// SaveDiscardCancel answers Yes for Save and No for Discard;
// OverwriteSaveAsCancel Yes for Overwrite and No for "Save as...";
// WriteChooseCancel Yes for "Write there" and No for "Choose another folder".
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel, OverwriteSaveAsCancel, WriteChooseCancel };
enum class Icon { None, Error, Warning, Question, Information };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageBox {
  std::string text;     // UTF-8, as the program holds text
  std::string caption;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  Answer defaultAnswer = Answer::Ok;
};

class UiService {
 public:
  virtual ~UiService() = default;
  virtual Answer Show(const MessageBox& box) = 0;
  // Asks the main window of the user-interface thread to close; nothing when
  // there is no window.
  virtual void PostCloseMainWindow() = 0;
  // Dispatches the events waiting for the user interface, and with `idle`
  // also runs its idle work; false when the user asked the program to quit.
  // Without a window there is nothing to dispatch.
  virtual bool PumpEvents(bool idle) {
    (void)idle;
    return true;
  }
};

// Prints "caption: text" to stderr and answers with the box's default.
class HeadlessUi : public UiService {
 public:
  Answer Show(const MessageBox& box) override;
  void PostCloseMainWindow() override {}
};

// Records every box and answers from a queue; an empty queue gives the box's
// default answer.
class ScriptedUi : public UiService {
 public:
  void QueueAnswer(Answer answer);
  Answer Show(const MessageBox& box) override;
  void PostCloseMainWindow() override;

  std::vector<MessageBox> Shown() const;
  int CloseRequests() const;

 private:
  mutable std::mutex lock_;
  std::deque<Answer> answers_;
  std::vector<MessageBox> shown_;
  int closeRequests_ = 0;
};

// The service in force (a process-wide HeadlessUi until one is installed).
UiService& Current();

// Installs a service for the lifetime of the object and restores the previous
// one afterwards. The service must outlive the object.
class ScopedUi {
 public:
  explicit ScopedUi(UiService& service);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UiService* previous_;
};

// Shortcut for Current().Show(box).
Answer Show(const MessageBox& box);

}  // namespace platform::ui
