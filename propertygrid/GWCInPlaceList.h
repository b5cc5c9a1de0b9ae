// The list drop-down: the value with a drop button, and optionally an edit
// over it; the choices open in a floating list box below the row (above it
// near the bottom of the work area). "customlist" rows borrow the list box
// from the program.
#pragma once

#include <memory>

#include "propertygrid/GWCInPlaceComposite.h"
#include "propertygrid/GWCListBox.h"

class GWCInPlaceList : public GWCInPlaceComposite {
 public:
  static constexpr int kListId = 123456;
  static constexpr int kDefaultRows = 8;

  GWCInPlaceList(bool editable, bool custom);
  ~GWCInPlaceList() override;

  void Place(const Rect& cell) override;
  void Bind(const GWCDeepIterator& row) override;
  void Open();
  // Hides the list; with `commit` the selected line becomes the value.
  void Close(bool commit);
  bool IsOpen() const { return open_; }
  GWCListBox* ListBox() const { return listBox_; }
  int Rows() const { return rows_; }
  // The open drop-down of the process, if any.
  static GWCInPlaceList* OpenDropDown();

  bool OnPartKey(const platform::window::KeyEvent& event) override;
  bool OpenFromRow() override;

 protected:
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnKillFocus(platform::window::Window* other) override;
  void OnDestroy() override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;
  bool IsPart(const platform::window::Window* w) const override;

 private:
  bool EnsureListBox();
  void FillListBox();
  bool Hook(const platform::window::MouseHookInfo& info);
  // Up, Down, Home, End on the closed control: that choice at once.
  bool Step(int key);

  bool custom_;
  int rows_ = kDefaultRows;
  GWCListBox* listBox_ = nullptr;
  std::unique_ptr<GWCListBox> ownList_;
  bool open_ = false;
  int hook_ = 0;
  int scrollAtPress_ = 0;
};
