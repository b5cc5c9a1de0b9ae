/*
 * Turns a key event into a name and activates the element that carries this name in one of its
 * access key attributes. HandleKey gets the name from KeyName, then lets Activate search the outer
 * page, if there is one and the inner window has the focus, and after that its own element. The
 * first success ends the search and marks the key as handled.
 */
#include "app/AccessKeysBehavior.h"

#include "app/ControlValue.h"
#include "app/HtmlHost.h"
#include "platform/html/Page.h"

namespace html = platform::html;

namespace {

// Letter and digit keys have the codes of their characters, and the numeric pad and function keys
// are counted from the first of their range: kVkF1 + 4 gives "F5". Other keys come from the table,
// and one not listed there gives an empty name.
std::string VirtualKeyName(unsigned vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= html::kVkNumpad0 && vk <= html::kVkNumpad0 + 9) return "NUMPAD" + std::to_string(vk - html::kVkNumpad0);
  if (vk >= html::kVkF1 && vk <= html::kVkF1 + 23) return "F" + std::to_string(vk - html::kVkF1 + 1);
  struct Named {
    unsigned vk;
    const char* name;
  };
  static const Named kNames[] = {
      {html::kVkBack, "BACK"},        {html::kVkClear, "CLEAR"},       {html::kVkReturn, "RETURN"},
      {html::kVkEscape, "ESCAPE"},    {html::kVkSpace, "SPACE"},       {html::kVkPrior, "PRIOR"},
      {html::kVkNext, "NEXT"},        {html::kVkEnd, "END"},           {html::kVkHome, "HOME"},
      {html::kVkLeft, "LEFT"},        {html::kVkUp, "UP"},             {html::kVkRight, "RIGHT"},
      {html::kVkDown, "DOWN"},        {html::kVkSelect, "SELECT"},     {html::kVkPrint, "PRINT"},
      {html::kVkExecute, "EXECUTE"},  {html::kVkSnapshot, "SNAPSHOT"}, {html::kVkInsert, "INSERT"},
      {html::kVkDelete, "DELETE"},    {html::kVkHelp, "HELP"},         {html::kVkLWin, "LWIN"},
      {html::kVkRWin, "RWIN"},        {html::kVkApps, "APPS"},         {html::kVkMultiply, "MULTIPLY"},
      {html::kVkAdd, "ADD"},          {html::kVkSeparator, "SEPARATOR"}, {html::kVkSubtract, "SUBTRACT"},
      {html::kVkDecimal, "DECIMAL"},  {html::kVkDivide, "DIVIDE"},
  };
  for (const Named& n : kNames) {
    if (n.vk == vk) return n.name;
  }
  return {};
}

}  // namespace

std::string AccessKeysBehavior::KeyName(unsigned cmd, unsigned keyCode, unsigned modifiers) {
  if (cmd == html::kKeyDown) {
    // With Shift or Alt down the key press has no name. Alt combinations are named by the
    // character event below instead.
    if ((modifiers & (html::kShift | html::kAlt)) != 0) return {};
    const std::string name = VirtualKeyName(keyCode);
    if (name.empty()) return {};
    return ((modifiers & html::kCtrl) != 0 ? "^" : "!") + name;
  }
  if (cmd == html::kKeyChar && (modifiers & html::kAlt) != 0) {
    // Quotes would end the selector's value.
    if (keyCode == '\'' || keyCode == '"' || keyCode < 0x20 || keyCode > 0x10FFFF ||
        (keyCode >= 0xD800 && keyCode <= 0xDFFF)) {
      return {};
    }
    return ControlValue::FromWide(std::wstring(1, static_cast<wchar_t>(keyCode))).ToString();
  }
  return {};
}

// Tries the element's own click method first. If nothing handles that, the parent is asked to
// activate the child, and its answer decides whether the key counts as handled.
bool AccessKeysBehavior::Activate(html::Page& page, const html::ElementPtr& root, const std::string& name) {
  const html::ElementPtr target =
      page.SelectFirstEnabledVisible(root, "[accesskey=='" + name + "'],[accesskey-alt=='" + name + "']");
  if (!target) return false;
  html::MethodParams click;
  click.method = html::kMethodClick;
  if (page.CallMethod(target, click)) return true;
  const html::ElementPtr parent = target->Parent();
  return parent && page.SendEvent(parent, html::kActivateChild, target);
}

bool AccessKeysBehavior::HandleKey(const html::ElementPtr& element, html::KeyParams& params) {
  html::Page* page = element->OwnerPage();
  // Events pass on the way down as well as on the way up; skipping the sinking pass keeps one key
  // from activating twice.
  if (page == nullptr || (params.cmd & html::kSinking) != 0) return false;
  const std::string name = KeyName(params.cmd, params.keyCode, params.modifiers);
  if (name.empty()) return false;
  // A page shown inside another page's window: the outer page first.
  auto* host = dynamic_cast<HtmlHost*>(&page->Host());
  if (host != nullptr && host->HasKeyboardFocus() && host->GetParentHost() != nullptr) {
    html::Page& outer = host->GetParentHost()->GetPage();
    if (outer.Root() && Activate(outer, outer.Root(), name)) return true;
  }
  return Activate(*page, element, name);
}
