// The frame of a dynamic menu's server code: the language's opening with its
// menu library (pasted once a page), and its closing. The code stands inside
// one script element, since the server writes script calls into it.
#include <ostream>
#include <string>

#include "document/MenuSettings.h"
#include "generator/DropDownMenu.h"
#include "generator/GeneratorUtilities.h"

namespace OutputCreator {
namespace {

void WriteLibrary(std::ostream& out, const char* fileName) {
  std::string text;
  ReadTextFile(GetProgramFilePath(std::string("scripts/") + fileName), text);  // missing: empty
  out << text;
}

void WriteBanner(std::ostream& out, const char* comment, bool sitemap) {
  const std::string dashes(sitemap ? 29 : 26, '-');
  out << comment << " " << dashes << "\n"
      << comment << " Add items to the " << (sitemap ? "sitemap" : "menu") << " here\n"
      << comment << " " << dashes << "\n"
      << "\n";
}

}  // namespace

std::string GetCreationVariableBase(const MenuSettings& s) {
  if (s.scriptLanguage == 2) return "$e";
  // ASP, JSP and ASP.NET declare every variable, and a second menu on the
  // same page would declare "e_1" again.
  const bool declares = s.scriptLanguage == 3 || s.scriptLanguage == 4 || s.scriptLanguage == 5;
  if (declares && s.objectNumber >= 2) return "e" + std::to_string(s.objectNumber);
  return "e";
}

void WriteServerScriptHeader(const MenuSettings& s, std::ostream& out) {
  out << "<script type=\"text/javascript\">\n" << "<!--\n";
  const bool first = s.objectNumber < 2;
  switch (s.scriptLanguage) {
    case 1:
      out << "\n";
      WriteBanner(out, "//", false);
      break;
    case 2:
      out << "<?php\n\n";
      if (first) {
        WriteLibrary(out, "dynmenu.php");
        WriteBanner(out, "//", false);
      }
      break;
    case 3:
      out << "<%\n\n";
      if (first) {
        WriteLibrary(out, "dynmenu.asp");
        WriteBanner(out, "'", false);
      }
      break;
    case 4:
      out << "<%!\n\n";
      if (first) {
        WriteLibrary(out, "dynmenu.jsp");
        WriteBanner(out, "//", true);
      }
      break;
    case 5:
      // A page takes one Page directive and one server script block: the
      // menus after the first only open a code block of their own.
      if (first) {
        out << "<%@ Page Language=\"VB\" %>\n<script runat=\"server\" language=\"VB\">\n\n";
        WriteLibrary(out, "dynmenu.aspx");
        out << "\n</script>\n<%\n";
        WriteBanner(out, "'", false);
      } else {
        out << "<%\n\n";
      }
      break;
    case 6:
      out << "<cfscript>\n\n";
      WriteLibrary(out, "dynmenu.cfm");
      WriteBanner(out, "//", true);
      break;
    default: break;
  }
}

void WriteServerScriptFooter(const MenuSettings& s, std::ostream& out) {
  switch (s.scriptLanguage) {
    case 2: out << "?>\n\n"; break;
    case 3: out << "%>\n\n"; break;
    case 4: out << "%>\n\n" << "<%=outCode%>\n\n"; break;
    case 5: out << "\nResponse.Write (outCode)\n%>\n\n"; break;
    case 6: out << "</cfscript>\n\n"; break;
    default: break;
  }
  out << "//-->\n" << "</script>\n\n";
}

}  // namespace OutputCreator
