/*
 * Checks how EventHandler::ElementProc routes an element event to a handler, and how ControlValue
 * turns into text and moves in and out of elements. EventRecorder writes down the operation
 * reached and gives back a chosen answer, so a test can compare both the route and the result.
 * FocusOnly covers the case where a subscribed operation is not overridden. The ControlValue tests
 * use no handler; they work on values and on freshly created elements.
 */
#include "app/EventHandler.h"

#include <gtest/gtest.h>

#include "app/ControlValue.h"

namespace html = platform::html;

namespace {

// Records which operation each call reached, and answers `answer`.
class EventRecorder : public EventHandler {
 public:
  // 0x3FF sets the ten lowest bits, 0x1 to 0x200, which are exactly the groups in the table of the
  // dispatch test. A group such as 0x400 therefore lies outside what this handler subscribed to.
  EventRecorder() : EventHandler(0x3FF) {}
  std::vector<std::string> calls;
  bool answer = true;

 protected:
  void Attached(const html::ElementPtr&) override { calls.push_back("attached"); }
  void Detached(const html::ElementPtr&) override { calls.push_back("detached"); }
  bool HandleMouse(const html::ElementPtr&, html::MouseParams&) override { return Note("mouse"); }
  bool HandleKey(const html::ElementPtr&, html::KeyParams&) override { return Note("key"); }
  bool HandleFocus(const html::ElementPtr&, html::FocusParams&) override { return Note("focus"); }
  bool HandleScroll(const html::ElementPtr&, html::ScrollParams&) override { return Note("scroll"); }
  bool HandleTimer(const html::ElementPtr&, html::TimerParams&) override { return Note("timer"); }
  bool HandleSize(const html::ElementPtr&) override { return Note("size"); }
  bool HandleDraw(const html::ElementPtr&, html::DrawParams&) override { return Note("draw"); }
  bool HandleDataArrived(const html::ElementPtr&, html::DataArrivedParams&) override { return Note("data"); }
  bool HandleBehaviorEvent(const html::ElementPtr&, html::BehaviorEventParams&) override { return Note("behavior"); }
  bool HandleMethodCall(const html::ElementPtr&, html::MethodParams&) override { return Note("method"); }

 private:
  // Returns `answer` so that the result of ElementProc can be traced back to the overridden
  // operation instead of to a constant.
  bool Note(const char* what) {
    calls.push_back(what);
    return answer;
  }
};

// Subscribes to key and focus events but overrides only the focus operation, so a key event falls
// to the base class's default.
class FocusOnly : public EventHandler {
 public:
  FocusOnly() : EventHandler(html::kKeyEvents | html::kFocusEvents) {}

 protected:
  bool HandleFocus(const html::ElementPtr&, html::FocusParams&) override { return true; }
};

TEST(EventHandlerTest, ElementProcDispatchesByGroup) {
  const html::ElementPtr e = html::Element::Create("div");
  html::MouseParams mouse;
  html::KeyParams key;
  html::FocusParams focus;
  html::ScrollParams scroll;
  html::TimerParams timer;
  html::SizeParams size;
  html::DrawParams draw;
  html::DataArrivedParams data;
  html::BehaviorEventParams behavior;
  html::MethodParams method;
  struct Case {
    unsigned group;
    html::EventParams* params;
    const char* want;
  };
  // Each case pairs one group bit with the parameter type that belongs to it. The pointer is
  // passed as the common base, so the group is the only thing that tells the types apart, and a
  // wrong pair would make the handler read a foreign structure.
  for (const Case& c : {Case{0x1, &mouse, "mouse"}, Case{0x2, &key, "key"}, Case{0x4, &focus, "focus"},
                        Case{0x8, &scroll, "scroll"}, Case{0x10, &timer, "timer"}, Case{0x20, &size, "size"},
                        Case{0x40, &draw, "draw"}, Case{0x80, &data, "data"}, Case{0x100, &behavior, "behavior"},
                        Case{0x200, &method, "method"}}) {
    SCOPED_TRACE(c.want);
    // Both answers are tried, because a dispatcher that returned a fixed value would pass with
    // just one of them.
    for (bool answer : {true, false}) {
      EventRecorder r;
      r.answer = answer;
      EXPECT_EQ(EventHandler::ElementProc(&r, e, c.group, c.params), answer);
      // The recorder is new in each round, so equality also proves that no second operation was
      // called.
      EXPECT_EQ(r.calls, std::vector<std::string>{c.want});
    }
  }

  // Attached and Detached return nothing, so the true expected for them comes from ElementProc
  // itself. Both arrive under one group and are told apart by `cmd`.
  EventRecorder r;
  html::InitializationParams init;
  init.cmd = html::kAttached;
  EXPECT_TRUE(EventHandler::ElementProc(&r, e, html::kInitialization, &init));
  init.cmd = html::kDetached;
  EXPECT_TRUE(EventHandler::ElementProc(&r, e, html::kInitialization, &init));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"attached", "detached"}));

  // Refused calls must answer false and reach no operation: 0x400 is no subscribed group, 0x3 is
  // the mouse and key bits together and not a single group, and the last call has no handler at
  // all.
  r.calls.clear();
  EXPECT_FALSE(EventHandler::ElementProc(&r, e, 0x400, &method));
  EXPECT_FALSE(EventHandler::ElementProc(&r, e, 0x3, &mouse));
  EXPECT_FALSE(EventHandler::ElementProc(nullptr, e, html::kMouseEvents, &mouse));
  EXPECT_TRUE(r.calls.empty());

  FocusOnly f;
  // The handler is subscribed to keys, yet the default operation answers false; the focus event
  // next to it reaches the override and answers true.
  EXPECT_FALSE(EventHandler::ElementProc(&f, e, html::kKeyEvents, &key));
  EXPECT_TRUE(EventHandler::ElementProc(&f, e, html::kFocusEvents, &focus));
}

TEST(EventHandlerTest, AttachingCallsAttachedOnce) {
  const html::ElementPtr e = html::Element::Create("div");
  auto r = std::make_shared<EventRecorder>();
  EventHandler::Attach(r, e);
  // Attaching the same handler to the same element again must not announce it a second time.
  EventHandler::Attach(r, e);
  EXPECT_EQ(r->calls, std::vector<std::string>{"attached"});
  // Detaching takes the raw pointer; `r` still owns the recorder, so its calls can be read
  // afterwards.
  e->DetachHandler(r.get());
  EXPECT_EQ(r->calls, (std::vector<std::string>{"attached", "detached"}));
}

TEST(ControlValueTest, TextForms) {
  struct Case {
    ControlValue value;
    ControlValue::Type type;
    const char* want;
  };
  // Floats are written with six decimals and no exponent, so 1e20 becomes 21 digits and ".000000".
  // Wide text comes out as UTF-8: U+00E9 takes the two bytes C3 A9 and U+1F600 the four bytes F0
  // 9F 98 80.
  for (const Case& c : {
           Case{ControlValue(), ControlValue::Type::Undefined, "{undefined}"},
           Case{ControlValue(true), ControlValue::Type::Bool, "true"},
           Case{ControlValue(false), ControlValue::Type::Bool, "false"},
           Case{ControlValue(42), ControlValue::Type::Integer, "42"},
           Case{ControlValue(-7), ControlValue::Type::Integer, "-7"},
           Case{ControlValue(1.5), ControlValue::Type::Float, "1.500000"},
           Case{ControlValue(-0.125), ControlValue::Type::Float, "-0.125000"},
           Case{ControlValue(1e20), ControlValue::Type::Float, "100000000000000000000.000000"},
           Case{ControlValue(std::string("blue shiny")), ControlValue::Type::String, "blue shiny"},
           Case{ControlValue("search"), ControlValue::Type::String, "search"},
           Case{ControlValue::FromWide(L"caf\u00e9 \U0001F600"), ControlValue::Type::String,
                "caf\xC3\xA9 \xF0\x9F\x98\x80"},
       }) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.value.GetType(), c.type);
    EXPECT_EQ(c.value.ToString(), c.want);
  }
}

TEST(ControlValueTest, ReadsAndWritesElementValues) {
  const html::ElementPtr box = html::Element::Create("input");
  box->SetAttribute("type", "text");
  box->SetAttribute("value", "initial");
  EXPECT_EQ(ControlValue::Get(box).ToString(), "initial");
  ControlValue::Set(box, ControlValue(std::string("typed")));
  EXPECT_EQ(ControlValue::Get(box).GetType(), ControlValue::Type::String);
  EXPECT_EQ(ControlValue::Get(box).ToString(), "typed");
  // Typing changes the current value of a text box and leaves the attribute at its initial text,
  // so the two must be read separately.
  EXPECT_EQ(box->GetAttribute("value"), "initial");

  const html::ElementPtr bar = html::Element::Create("input");
  bar->SetAttribute("type", "progress");
  // A progress bar differs from the text box: the number is written through to the attribute as
  // "3" and still reads back as an integer.
  ControlValue::Set(bar, ControlValue(3));
  EXPECT_EQ(bar->GetAttribute("value"), "3");
  EXPECT_EQ(ControlValue::Get(bar).GetType(), ControlValue::Type::Integer);

  // An element without a value and a null element both read as Undefined, so callers need no check
  // of their own before Get.
  EXPECT_EQ(ControlValue::Get(html::Element::Create("div")).GetType(), ControlValue::Type::Undefined);
  EXPECT_EQ(ControlValue::Get(nullptr).GetType(), ControlValue::Type::Undefined);
}

}  // namespace
