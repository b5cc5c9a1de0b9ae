// A horizontal track bar: a thumb that slides over a range of whole numbers,
// moved by dragging, by clicks on the track (a page at a time) and by the
// arrow keys. It tells its parent while the thumb moves and when a move ends.
#pragma once

#include "platform/window/Window.h"

class TrackBarControl : public platform::window::Window {
 public:
  using Rect = platform::window::Rect;

  // Notification codes to the parent; the data is the position.
  static constexpr int kThumbTrack = 0x501;
  static constexpr int kEndTrack = 0x502;
  static constexpr int kThumbSize = 11;

  // Messages in the private range of the class.
  static constexpr platform::window::MessageId kGetPos = platform::window::message::kUser;
  static constexpr platform::window::MessageId kGetRangeMin = platform::window::message::kUser + 1;
  static constexpr platform::window::MessageId kGetRangeMax = platform::window::message::kUser + 2;
  static constexpr platform::window::MessageId kSetPos = platform::window::message::kUser + 5;        // b: position
  static constexpr platform::window::MessageId kSetRangeMin = platform::window::message::kUser + 7;   // b
  static constexpr platform::window::MessageId kSetRangeMax = platform::window::message::kUser + 8;   // b
  static constexpr platform::window::MessageId kSetPageSize = platform::window::message::kUser + 21;  // b
  static constexpr platform::window::MessageId kSetLineSize = platform::window::message::kUser + 23;  // b

  void SetRange(int min, int max);
  int RangeMin() const { return min_; }
  int RangeMax() const { return max_; }
  void SetPos(int position);
  int GetPos() const { return position_; }
  Rect ThumbRect() const;
  bool IsDragging() const { return dragging_; }

 protected:
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  int PositionAt(int x) const;
  // Moves and tells the parent while the thumb moves.
  void MoveTo(int position);

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int page_ = 20;
  int line_ = 1;
  bool dragging_ = false;
  int grab_ = 0;
};
