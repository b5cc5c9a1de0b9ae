// The data from which the runtime builds the pop-ups: one script array per
// pop-up for a static menu, or the creation calls of a dynamic menu in the
// server language.
#include <ostream>
#include <sstream>
#include <string>

#include "document/MenuSettings.h"
#include "generator/DropDownMenu.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "generator/ScriptText.h"

namespace OutputCreator {
namespace {

// How one server language spells the calls.
struct LanguageForm {
  const char* addTopLevelMenu;
  const char* addSubMenu;
  const char* addMenuItem;
  const char* getTopLevelMenu;
  const char* declaration;  // before a declared variable; ASP declares on a line of its own
  // Only the item call takes its brackets from the table. ASP has blanks here because it calls a
  // procedure without parentheses when the result is dropped; the menu calls assign their result
  // and so write parentheses in each language.
  const char* itemOpen;
  const char* itemClose;
  const char* statementEnd;
  // Stands in the parent argument of a top-level item, which has no menu variable to name.
  const char* emptyParent;
  bool nameForFirstMenu;  // the menu name argument is written for "m1" too
  bool itemVariables;     // every item call is assigned to a variable of its own
};

// Script language n uses row n - 1, so the order of the rows must agree with the language numbers
// below.
constexpr LanguageForm kForms[] = {
    {"addTopLevelMenu", "addSubMenu", "addMenuItem", "getTopLevelMenu", "var ", " (", ")", ";", "null", false, false},
    {"SSAddTopLevelMenu", "SSAddSubMenu", "SSAddMenuItem", "SSGetTopLevelMenu", "", " (", ")", ";", "null", false,
     false},
    {"SSAddTopLevelMenu", "SSAddSubMenu", "SSAddMenuItem", "SSGetTopLevelMenu", "Dim ", " ", " ", "", "null", true,
     false},
    {"SSAddTopLevelMenu", "SSAddSubMenu", "SSAddMenuItem", "SSGetTopLevelMenu", "String ", " (", ")", ";", "null",
     true, true},
    {"SSAddTopLevelMenu", "SSAddSubMenu", "SSAddMenuItem", "SSGetTopLevelMenu", "Dim ", " (", ")", "", "\"\"", true,
     true},
    {"SSAddTopLevelMenu", "SSAddSubMenu", "SSAddMenuItem", "SSGetTopLevelMenu", "", " (", ")", ";", "\"\"", true,
     false},
};
constexpr int kAsp = 3;
constexpr int kPhp = 2;
constexpr int kColdFusion = 6;

// Gives null for a number outside 1 to 6, for which WriteMenuCreationCalls writes nothing.
const LanguageForm* FormOf(int language) {
  return language >= 1 && language <= 6 ? &kForms[language - 1] : nullptr;
}

// Writes only what precedes the assignment; the caller goes on with the variable and "=". For
// "m_1" ASP gets the line "Dim m_1" and then "m_1=", while language 1 gets "var m_1=" on one line.
void WriteDeclaration(std::ostream& out, int language, const LanguageForm& form, const std::string& variable) {
  if (language == kAsp) {
    out << "Dim " << variable << "\n";
  } else {
    out << form.declaration;
  }
}

// String literals of PHP interpolate "$name" and those of ColdFusion "#expr#":
// an item text or a colour must come out as written.
std::string ServerLiteral(int language, std::string text) {
  if (language == kPhp) ReplaceAll(text, "$", "\\$");
  if (language == kColdFusion) ReplaceAll(text, "#", "##");
  return text;
}

// The callers put no comma before the target, so the argument has to bring its own.
void WriteTarget(std::ostream& out, const OutputItem& item) { WriteQuotedArgument(out, EscapeJsString(item.targetFrame)); }

}  // namespace

// Writes the first two arguments, text and link, which the static arrays and the creation calls
// share. The right icon's markup goes inside the text string, after the suffix, and does not pass
// through QuoteHtmlAttribute as the texts do.
void WriteItemCallArguments(std::ostream& out, const MenuSettings& s, OutputContext& context,
                            const OutputItem& item) {
  std::string text = item.extraText2 + item.caption;
  QuoteHtmlAttribute(text);
  std::string suffix = item.extraText3.str();
  QuoteHtmlAttribute(suffix);
  Put(out, "\"");
  Put(out, EscapeItemText(text));
  Put(out, EscapeItemText(suffix));
  if (!item.rightIcon.empty()) {
    std::ostringstream icon;
    WriteItemIcon(item.rightIcon.str(), ItemIcon::Right, context, s, icon, nullptr, true, 0);
    Put(out, EscapeJsString(icon.str()));
  }
  if (item.level > 0) {
    // The runtime puts a pop-up item's link into its attribute itself, so the
    // string holds the link as typed, not its HTML form.
    const OutputText& typed = item.linkCopy.empty() ? item.link : item.linkCopy;
    Put(out, "\",\"");
    // An item without a link still gets an empty string, so that the arguments after it keep their
    // places.
    Put(out, EscapeJsString(typed.empty() ? std::string() : GetItemLink(s, typed)));
    Put(out, "\"");
    return;
  }
  // A top-level item of a dynamic menu goes into the bar's HTML as it stands.
  std::string link = item.link.empty() ? std::string() : GetItemLink(s, item);
  QuoteHtmlAttribute(link);
  Put(out, "\",\"");
  Put(out, EscapeItemText(EscapeBackslashes(link)));
  Put(out, "\"");
}

// Writes a menu's calls before those of its children, since a child's call names its parent's
// variable. The first `skip` levels are walked without output, but their sub-menus are still
// counted: with parent "m" and skip 1, the calls below the second sub-menu name "m_2" as their
// parent. With `fetchExisting`, sub-menus are looked up by number and plain items are left out.
void WriteMenuCreationCalls(std::ostream& out, const MenuSettings& s, OutputContext& context,
                            const OutputMenu& node, const std::string& name, int skip, int depthLimit,
                            const std::string& parentVariable, bool fetchExisting) {
  const int language = s.scriptLanguage;
  const LanguageForm* form = FormOf(language);
  if (form == nullptr) return;
  const bool written = skip == 0;
  const std::string nameArgument =
      name == "m1" && !form->nameForFirstMenu ? std::string() : ",\"" + name + "\"";

  OutputMenuCursor cursor(&node);
  bool isMenu = false;
  int subMenuNumber = 1;
  int position = 1;
  while (const OutputItem* child = cursor.Next(false, &isMenu)) {
    const bool top = child->level == 0;
    if (isMenu) {
      const std::string variable = parentVariable + "_" + std::to_string(subMenuNumber);
      if (written) {
        WriteDeclaration(out, language, *form, variable);
        out << variable << "=";
        if (fetchExisting) {
          out << form->getTopLevelMenu << "(" << subMenuNumber;
        } else {
          out << (top ? form->addTopLevelMenu : form->addSubMenu) << "(";
          // Collected first, because ServerLiteral has to work on the finished text. The parent
          // variable stays outside it: a "$" in a PHP variable name would otherwise be escaped.
          std::ostringstream leading;
          WriteItemCallArguments(leading, s, context, *child);
          WriteTarget(leading, *child);
          out << ServerLiteral(language, leading.str());
          if (!top) out << "," << parentVariable;
          std::ostringstream attributes;
          WriteItemAttributes(attributes, s, context, *child);
          out << ServerLiteral(language, attributes.str());
        }
        out << nameArgument << ")" << form->statementEnd << "\n";
      }
      // A limit of 1 ends at this level, 2 goes one level deeper and -1 has no limit. Skipped
      // levels use up the limit as well.
      if (depthLimit != 1) {
        WriteMenuCreationCalls(out, s, context, static_cast<const OutputMenu&>(*child), name,
                               skip > 0 ? skip - 1 : 0, depthLimit == -1 ? -1 : depthLimit - 1, variable,
                               fetchExisting);
      }
      ++subMenuNumber;
    } else if (written && !fetchExisting) {
      if (form->itemVariables) {
        // The position keeps the names apart. Under "m", the children item, sub-menu, item become
        // "m_1_i1", "m_1" and "m_2_i3".
        const std::string variable =
            parentVariable + "_" + std::to_string(subMenuNumber) + "_i" + std::to_string(position);
        WriteDeclaration(out, language, *form, variable);
        out << variable << "=";
      }
      std::ostringstream leading;
      WriteItemCallArguments(leading, s, context, *child);
      WriteTarget(leading, *child);
      std::ostringstream attributes;
      WriteItemAttributes(attributes, s, context, *child);
      out << form->addMenuItem << form->itemOpen << ServerLiteral(language, leading.str()) << ","
          << (top ? std::string(form->emptyParent) : parentVariable) << ServerLiteral(language, attributes.str())
          << nameArgument << form->itemClose << form->statementEnd << "\n";
    }
    // Counts items and sub-menus alike, whereas subMenuNumber counts sub-menus only.
    ++position;
  }
}

// Writes the array of one pop-up, then those of its sub-menus. The array name holds the path of
// positions: with name "m1", number 1 and an empty `namePart` it is "m1mn1", and a sub-menu in
// third place gets "m1mn1_3".
void WriteItemArrays(std::ostream& out, const MenuSettings& s, OutputContext& context, const OutputMenu& node,
                     const std::string& name, int number, const std::string& namePart) {
  const std::string arrayName = name + "mn" + namePart + std::to_string(number);
  OutputMenuCursor cursor(&node);
  bool isMenu = false;
  // A menu without items gets neither the property string nor an array.
  if (cursor.Next(true) != nullptr) {
    WritePopupAttributes(out, s, context, node, "document." + arrayName + "prop=\"", "\";\n");
    out << arrayName << " = new Array\n(\n";
    bool first = true;
    while (const OutputItem* child = cursor.Next(false, &isMenu)) {
      if (!first) Put(out, ",");
      first = false;
      WriteItemCallArguments(out, s, context, *child);
      // Tells whether the item opens a sub-menu; the link between the two arrays is otherwise only
      // in their names.
      Put(out, isMenu ? ",1" : ",0");
      WriteTarget(out, *child);
      WriteItemAttributes(out, s, context, *child);
      Put(out, "\n");
    }
    out << ")\n\n";
  }
  const std::string childPart = namePart + std::to_string(number) + "_";
  // A second walk, because a sub-menu's array may begin only after this one is closed. The
  // position also advances over plain items, unlike the sub-menu numbers of the creation calls.
  OutputMenuCursor again(&node);
  int position = 1;
  for (const OutputMenu* menu = nullptr; again.Skip(&menu); ++position) {
    if (menu != nullptr) WriteItemArrays(out, s, context, *menu, name, position, childPart);
  }
}

}  // namespace OutputCreator
