// The scheme option catalogue: every option of a menu document, its place in
// the tree, its default and the MenuSettings field it is bound to. The names,
// descriptions and entry texts are what users see in the options page.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "document/SchemeOptionSet.h"

namespace {

using Document::SchemeOption;
using Binding = SchemeOption::Binding;

// What a row of the table declares. Make picks the option class from it, and Type decides from it
// whether a value kind or a range is set. Some enumerators share their name with one in
// SchemeOption, as kText, kInteger and kColour do, so code that means the option's own type has to
// write SchemeOption::kText in full.
enum Declared { kSkinName, kText, kBool, kInteger, kColour, kEnumeration, kCompound };

constexpr std::int32_t kTextField = Binding::kTextField;
constexpr std::int32_t kIntegerField = Binding::kIntegerField;
// For rows that hold no value of their own, which here are the two compound options. Their field
// of 0 is a filler and not an offset: Make builds a compound without passing the binding on.
constexpr std::int32_t kUnbound = Binding::kUnbound;

// One choice of an enumeration. The value is what the option holds and what ends up in the bound
// settings field; the position in the array decides only the order in which Make adds the choices.
// Renumbering a value therefore changes the meaning of settings already stored, while moving a
// line does not.
struct Entry {
  std::int32_t value;
  const char* text;
  // Since 0 is a real index, as for the first arrow style, absence needs a negative number. Make
  // tests the sign to pick the overload of AddValue.
  std::int32_t index;  // -1: none
};

// A view of an entry array, not a copy. The arrays it points to are constants at namespace scope,
// so the pointer holds for the whole run. The defaults give an empty list, with which Make's loop
// runs zero times.
struct EntryList {
  const Entry* first = nullptr;
  std::size_t count = 0;
};

// Taking the array by reference lets the compiler deduce its length, so a choice added to an array
// is counted without touching the table: List(kFontStyles) yields a count of 4. A plain pointer
// parameter would lose that length.
template <std::size_t N>
constexpr EntryList List(const Entry (&entries)[N]) {
  return {entries, N};
}

// One row of the catalogue, with its texts kept as pointers to string literals so that the table
// can be constexpr. The kind, the default and the field type depend on each other, and the
// compiler does not check that they match: a bool row wants "Yes" or "No" and an integer field, a
// colour row a text and a text field.
struct Declaration {
  const char* group;  // the groups from the root down, joined by '|'
  // For a compound this is also the last part of the path under which its children find it.
  // Renaming a compound means changing the group of its child rows too, or they would land in a
  // new plain group of the old name.
  const char* name;
  Declared kind;
  // The default: the text; "Yes" or "No"; an enumeration's value in decimal.
  const char* value;
  // Doubles as the key into kTextKinds and kRanges. When an option moves to another offset, its
  // row there has to move along: with only this number changed, the opacity bound to 2976 would go
  // from the range 0..100 to the general size range 0..10000. Offsets must stay unique among bound
  // rows, because two options on one field would overwrite each other on a store.
  std::int32_t field;  // offset in MenuSettings' reference layout
  // Has to suit the kind: kTextField for skin names, texts and colours, kIntegerField for bools,
  // integers and enumerations. On a mismatch the binder's lookup returns null and the option is
  // passed over in both directions, with no error to show for it.
  std::int32_t fieldType;
  const char* description;
  EntryList entries = {};
};

// clang-format off
constexpr Entry kFontStyles[] = {
    {0, "Regular", -1},
    {1, "Bold", -1},
    {2, "Italic", -1},
    {3, "Bold Italic", -1},
};
// Shared by two options with different defaults: value 1 for the top-level menu and 0 for the
// pop-ups. A change to a choice here shows up in both.
constexpr Entry kUnderlineLinks[] = {
    {0, "Never underline links", -1},
    {1, "Underline links on hover", -1},
    {2, "Always underline links", -1},
};
constexpr Entry kOrientations[] = {
    {0, "Horizontal", -1},
    {1, "Vertical", -1},
};
// The codes follow no left-to-right order, and they differ from those of the pop-ups below:
// centred is 0 here but 101 there. The two alignments therefore need separate arrays, and a value
// can't be carried from one option to the other.
constexpr Entry kTopTextAlignments[] = {
    {0, "Center", -1},
    {1, "Right", -1},
    {2, "Left", -1},
};
constexpr Entry kOpeningEvents[] = {
    {0, "User moves cursor over the item", -1},
    {1, "User clicks the item", -1},
};
// Mind the order against the opening events: there 0 stands for moving the cursor and 1 for a
// click, here 0 is the click and 1 the cursor. The default "1" of the closing event thus means
// closing when the cursor leaves.
constexpr Entry kClosingEvents[] = {
    {0, "User clicks outside", -1},
    {1, "User moves the cursor outside", -1},
};
// The values start at 100, so a choice can't be found by using its value as a position. The
// default in the table is "100", which is "Left"; a default of "0" would match no entry.
constexpr Entry kPopupTextAlignments[] = {
    {100, "Left", -1},
    {101, "Center", -1},
    {102, "Right", -1},
};
constexpr Entry kGenerationMethods[] = {
    {0, "HTML code", -1},
    {1, "Generate images with hover effect", -1},
    {2, "Generate images without hover effect", -1},
};
// The one list whose entries carry an index, which sends them through the AddValue call with three
// arguments. Index and value agree on every line. The text "Blue" occurs for 4 and for 13, so only
// the number tells those two choices apart.
constexpr Entry kArrowStyles[] = {
    {0, "Black", 0},
    {1, "Large Black", 1},
    {2, "Inverted", 2},
    {3, "Large Inverted", 3},
    {4, "Blue", 4},
    {5, "Red", 5},
    {6, "Yellow", 6},
    {7, "Green", 7},
    {8, "Purple", 8},
    {9, "Orange", 9},
    {10, "Pink", 10},
    {11, "Light Green", 11},
    {12, "Light Blue", 12},
    {13, "Blue", 13},
    {14, "Navy Blue", 14},
};

// The order of the rows is the order of the tree, since each option is appended to its parent and
// a group is created by the first row that needs it. "Fonts & Colors" thus precedes "Menu
// orientation" inside "Top-level menu". Rows of one group need not be adjacent, but a compound's
// own row must come before its children: otherwise Container would first make a plain group at
// that path, and the compound would be added beside it and stay empty.
constexpr Declaration kCatalogue[] = {
    {"Output", "Skin name", kSkinName, "Untitled", 2000, kTextField,
     "This is the name the menu skin will appear under in Tarnwick Studio."},
    {"Top-level menu|Fonts & Colors", "Font face", kText, "Arial, Helvetica", 2740, kTextField,
     "You can enter one or more fonts (separated by colons)"},
    {"Top-level menu|Fonts & Colors", "Font size", kText, "11px", 1284, kTextField,
     "Enter font size (e.g. x-small, 10px or 12px)"},
    {"Top-level menu|Fonts & Colors", "Font style", kEnumeration, "0", 2744, kIntegerField,
     "Choose font style.", List(kFontStyles)},
    {"Top-level menu|Fonts & Colors", "Text color", kColour, "#000000", 812, kTextField,
     "Choose font color."},
    {"Top-level menu|Fonts & Colors", "Highlight text color", kColour, "#FFFFFF", 816, kTextField,
     "Choose highlight color."},
    {"Top-level menu|Fonts & Colors", "Highlight background", kColour, "#003366", 820, kTextField,
     "Choose highlight background color."},
    {"Top-level menu|Fonts & Colors", "Background color", kColour, "#B2CFEB", 1444, kTextField,
     "Choose background color."},
    {"Top-level menu|Fonts & Colors", "Underline links", kEnumeration, "1", 1620, kIntegerField,
     "Choose whether menu item links should be underlined always, when moving the mouse over them, or never.", List(kUnderlineLinks)},
    {"Top-level menu|Fixed item width", "Enable fixed item width", kBool, "No", 2804, kIntegerField,
     "Determines whether top-level menu items all have a fixed width or if their width depends on the size of their text. Please note that this does not control the total width of the menu bar (see the option below) but only the width of single menu items for a horizontal menu."},
    {"Top-level menu|Fixed item width", "Width", kInteger, "", 2808, kIntegerField,
     "Top-level menu items width."},
    {"Top-level menu", "Menu orientation", kEnumeration, "0", 1944, kIntegerField,
     "", List(kOrientations)},
    {"Top-level menu", "Menu bar width", kText, "", 2980, kTextField,
     "This option will set the total width of the top-level menu to the value specified either in pixels (e.g. 500) or as percentage (e.g. 100% if the menu bar should be as wide as the browser window or parent element). Leaving this value empty will result in the total width being calculated based on other options and items' text width. Note: This option will not work with bitmap schemes or with the option Fixed width of all menu items."},
    {"Top-level menu", "Text alignment", kEnumeration, "0", 1932, kIntegerField,
     "Select text alignment of top-level menu items.", List(kTopTextAlignments)},
    {"Top-level menu", "Opening event", kEnumeration, "0", 1956, kIntegerField,
     "Determines the action causing first-level pop-ups to open", List(kOpeningEvents)},
    {"Top-level menu", "Keep on top when scrolling", kBool, "No", 3044, kIntegerField,
     "Selecting this option will always keep the menu bar visible (usually near the top edge of browser window), even when scrolling further down into the document."},
    {"Top-level menu", "Top margin", kInteger, "0", 3048, kIntegerField,
     "Set the distance between the menu bar and the top edge of the browser window."},
    {"Top-level menu", "Horizontal space between items", kInteger, "30", 1980, kIntegerField,
     "Determines how much space will be inserted between top-level menu items."},
    {"Top-level menu", "Vertical padding", kInteger, "5", 1964, kIntegerField,
     "This value determines padding for top-level menu items."},
    {"Top-level menu", "Border color", kColour, "#FFFFFF", 3096, kTextField,
     ""},
    {"Top-level menu", "Border size", kInteger, "0", 3100, kIntegerField,
     "Enter border size of top-level menus. Entering 0 will remove the border."},
    {"Top-level menu", "Add item separators", kBool, "Yes", 1984, kIntegerField,
     "This option will add horizontal separators between pop-up menu items."},
    {"Top-level menu", "Opacity (transparency)", kInteger, "100", 2976, kIntegerField,
     "Select opacity (transparency) of top-level menu bar. This value should be in range 0..100. A default value of 100 means the item will be fully visible. A value of 80 means the menu bar will be partly transparent (text and images underneeth the bar will be partly visible)."},
    {"Top-level menu", "Show arrows", kBool, "Yes", 1988, kIntegerField,
     "Selecting this option will add arrows to top-level items that have submenus."},
    {"Pop-up menus|Fonts & Colors", "Font face", kText, "Arial, Helvetica", 2748, kTextField,
     "You can enter one or more fonts (separated by colons)"},
    {"Pop-up menus|Fonts & Colors", "Font size", kText, "11px", 1292, kTextField,
     "Enter font size (e.g. x-small, 10px or 12px)"},
    {"Pop-up menus|Fonts & Colors", "Font style", kEnumeration, "0", 2752, kIntegerField,
     "Choose font style.", List(kFontStyles)},
    {"Pop-up menus|Fonts & Colors", "Text color", kColour, "#000000", 836, kTextField,
     "Choose font color."},
    {"Pop-up menus|Fonts & Colors", "Highlight text color", kColour, "#FFFFFF", 840, kTextField,
     "Choose highlight color."},
    {"Pop-up menus|Fonts & Colors", "Highlight background", kColour, "#003366", 844, kTextField,
     "Choose highlight background color."},
    {"Pop-up menus|Fonts & Colors", "Background color", kColour, "#B2CFEB", 1452, kTextField,
     "Choose background color."},
    {"Pop-up menus|Fonts & Colors", "Underline links", kEnumeration, "0", 2984, kIntegerField,
     "Choose whether menu item links should be underlined always, when moving the mouse over them, or never.", List(kUnderlineLinks)},
    {"Pop-up menus|Fonts & Colors", "Make selected item bold", kBool, "No", 2996, kIntegerField,
     "Changes item's font weight to bold whenever the user hovers the mouse over a menu item"},
    {"Pop-up menus|Special effects|Multi-colored backgrounds", "Extra background colors", kText, "", 2988, kTextField,
     "Specifying comma-separated colors (e.g. \"red, blue, #ffffcd\") here will result in different background colors being used for different pop-up menus. The way it works is all the children popups of the 1st top-level menu item will use the original background color, then the children of the 2nd top-level menu item will use the 1st alternative color specified here (e.g. red), the children of the 3rd menu will use the next color in the list, etc. If the top-level menu contains more pop-ups than the number of standard and alternative colors specified, the following pop-ups will again use the 1st color, etc."},
    {"Pop-up menus|Special effects|Multi-colored backgrounds", "Extra highlight colors", kText, "", 2992, kTextField,
     "Specifying comma-separated colors (e.g. \"black, green, #33aa33\") here will result in different background highlight colors being used for different pop-up menus. The way it works is all the children popups of the 1st top-level menu item will use the original highlight color, then the children of the 2nd top-level menu item will use the 1st alternative color specified here (e.g. black), the children of the 3rd menu will use the next color in the list, etc. If the top-level menu contains more pop-ups than the number of standard and alternative colors specified, the following pop-ups will again use the 1st color, etc."},
    {"Pop-up menus|Special effects|Shadow effect", "Add shadow effect", kBool, "No", 2788, kIntegerField,
     "This option adds a shadow effect to all pop-up menus. Please note that this effect will only work with IE 5.5 or later browsers (older browsers will display the pop-ups without any effect)."},
    {"Pop-up menus|Special effects|Shadow effect", "Shadow size", kInteger, "3", 2772, kIntegerField,
     ""},
    {"Pop-up menus|Special effects|Shadow effect", "Shadow color", kColour, "#000000", 2776, kTextField,
     ""},
    {"Pop-up menus|Special effects|Glow effect", "Add glow effect", kBool, "No", 2792, kIntegerField,
     "This option adds a \"radiance\" (glow) effect to all pop-up menus. Please note that this effect will only work with IE 5.5 or later browsers (older browsers will display the pop-ups without any effect)."},
    {"Pop-up menus|Special effects|Glow effect", "Radiance size", kInteger, "6", 2780, kIntegerField,
     ""},
    {"Pop-up menus|Special effects|Glow effect", "Radiance color", kColour, "#7b68ee", 2784, kTextField,
     ""},
    {"Pop-up menus|Special effects|Transition effect", "Fading time (ms)", kInteger, "0", 1912, kIntegerField,
     "Setting this to a value other than 0 will add a fade-in effect when popups are to be shown. This value is expressed in miliseconds and determines the transition time. This effect cannot be combined with the scroll effect."},
    {"Pop-up menus|Special effects|Transition effect", "Scroll-out time (ms)", kInteger, "0", 3140, kIntegerField,
     "Setting this to a value other than 0 will add a scroll (slide-out) effect when popups are to be shown. This value is expressed in miliseconds and determines the transition time. This effect cannot be combined with the fade-in effect."},
    {"Pop-up menus|Special effects|Transition effect", "Steps", kInteger, "8", 3144, kIntegerField,
     "This option determines how smooth the transition (fade-in or scroll-out) will be. By increasing the number of steps you make the transition smoother but you should keep in mind that this may cause longer delays than desired with slower machines/browsers."},
    {"Pop-up menus|Special effects|Transition effect", "Only top popups", kBool, "No", 3148, kIntegerField,
     "Selecting this option will result in 1st level popups appearing with the transition effect. The sub-popups will not use any transition effect. Switch this option off to apply the effect to all popups."},
    {"Pop-up menus|Special effects|Transition effect", "Delay before open", kInteger, "0", 3308, kIntegerField,
     "This option adds a short delay (expressed in miliseconds; 1s=1000ms) before opening a popup. This effect is used in MS Windows and allows users to reach popup menu items even if when hovering over other menu items (up to the specified delay). If this option is set to 0, hovering over other menu items will immediately close the open popup. Normally it shouldn't exceed about 300ms."},
    {"Pop-up menus|Positioning", "Distance to menu bar", kCompound, "", 0, kUnbound,
     "Distance of top-level pop-ups to the menu bar (in pixels)."},
    {"Pop-up menus|Positioning|Distance to menu bar", "X", kInteger, "0", 2764, kIntegerField,
     "This option allows you to specify (in pixels) an additional horizontal offset (positive or negative) from the top-level menu which can be used to move all highest-level pop-ups to the left or right. This is especially useful when using certain frame configurations"},
    {"Pop-up menus|Positioning|Distance to menu bar", "Y", kInteger, "0", 2768, kIntegerField,
     "This option allows you to specify (in pixels) an additional vertical offset (positive or negative) from the top-level menu which can be used to move all highest-level pop-ups to the top or bottom. This is especially useful when using certain frame configurations"},
    {"Pop-up menus|Positioning", "Distance to parent pop-up", kCompound, "", 0, kUnbound,
     "Distance of a pop-up to its parent pop-up window (in pixels)."},
    {"Pop-up menus|Positioning|Distance to parent pop-up", "X", kInteger, "0", 3332, kIntegerField,
     "This option allows you to specify (in pixels) an additional horizontal offset (positive or negative) from the parent popup menu which can be used to move all pop-ups (2nd or higher level) to the left or right. This option does not affect 1st level pop-ups"},
    {"Pop-up menus|Positioning|Distance to parent pop-up", "Y", kInteger, "0", 3336, kIntegerField,
     "This option allows you to specify (in pixels) an additional vertical offset (positive or negative) from the parent popup menu which can be used to move all pop-ups (2nd or higher level) up or down. This option does not affect 1st level pop-ups"},
    {"Pop-up menus|Positioning", "Reverse expand direction", kBool, "No", 2760, kIntegerField,
     "Selecting this option will cause pop-up menus to be expanded to the top instead of bottom (for horizontally-oriented menu) or to the left instead of right (for vertically-oriented menu)"},
    {"Pop-up menus|Closing", "Event", kEnumeration, "1", 1976, kIntegerField,
     "When this option is selected pop-up menus will collapse when user moves the mouse cursor away from the menu.", List(kClosingEvents)},
    {"Pop-up menus|Closing", "Popups automatically close after ... (ms)", kInteger, "1000", 1972, kIntegerField,
     "This value determines the time (in miliseconds; 1000ms=1 sec) it takes for pop-up menus to automatically collapse upon moving the mouse cursor away from the menu."},
    {"Pop-up menus|Optional Scrollbar", "Enable optional scrollbar", kBool, "Yes", 2676, kIntegerField,
     "Enable scrolling of pop-up items when they don't fit on the screen"},
    {"Pop-up menus|Optional Scrollbar", "Scroll delay (ms)", kInteger, "50", 3208, kIntegerField,
     "You can change this value to increase or decrease the scrolling speed"},
    {"Pop-up menus|Optional Scrollbar", "Scroll step", kInteger, "10", 3212, kIntegerField,
     "Determines the number of pixels by which a single scroll step will scroll a popup."},
    {"Pop-up menus", "Text alignment", kEnumeration, "100", 2640, kIntegerField,
     "Specify text alignment of pop-up menu items.", List(kPopupTextAlignments)},
    {"Pop-up menus", "Border color", kColour, "#FFFFFF", 1960, kTextField,
     ""},
    {"Pop-up menus", "Border size", kInteger, "1", 1916, kIntegerField,
     "Enter border size of pop-up menus. Entering 0 will remove borders from pop-up menus."},
    {"Pop-up menus", "Add item separators", kBool, "Yes", 1924, kIntegerField,
     "This option will add horizontal separators between pop-up menu items."},
    {"Pop-up menus", "Item padding", kInteger, "5", 1940, kIntegerField,
     "This value represents distance between consecutive pop-up menu items."},
    {"Pop-up menus", "Menu width", kInteger, "150", 1936, kIntegerField,
     "Enter width of pop-up menus. Note that this will have no effect when using bitmap-based pop-ups."},
    {"Pop-up menus", "Fit width", kBool, "No", 1908, kIntegerField,
     "Select this option to adjust width of top-level popup menus to top-level item's width."},
    {"Pop-up menus", "Opacity (transparency)", kInteger, "75", 1920, kIntegerField,
     "Select opacity (transparency) of pop-up menus. This value should be in range 0..100. A default value of 100 means the item will be fully visible. A value of 80 means the popups will be partly transparent (text and images underneeth the popups will be partly visible)."},
    {"Pop-up menus", "Force keep on top", kBool, "No", 3092, kIntegerField,
     "Select this option to fix IE's bug which causes dynamic content to always appear behind SELECT elements (drop-down lists). This work-around, however, has the disadvantage of partially disabling the transparency effect for popups (opacity option). If you need transparent pop-ups, see the frequently asked questions in the program's help for another work-around."},
    {"Pop-up menus", "White-space separator height", kInteger, "10", 3312, kIntegerField,
     "Height of a vertical white-space sepataror item. You can add a separator item to a pop-up by specifying \"-\" as item's text. This will move all subsequent items down by the number of pixels specified in this option"},
    {"Pop-up menus", "Show arrows", kBool, "Yes", 3320, kIntegerField,
     "Selecting this option will add arrows to top-level items that have submenus."},
    {"Vertical menu without popups (variable size)", "Vertical menu without popups (variable size)", kBool, "No", 3324, kIntegerField,
     "This option can be only used for vertical menus. Enabling it will result in all subsequent items being shifted down whenever an item is expanded. Instead of displaying a popup, the sub-items will be inserted into the menu just below the parent item. This is very similar to Corvanel's dynamic tree style."},
    {"Vertical menu without popups (variable size)", "Upon loading hide all items above level", kInteger, "1", 1780, kIntegerField,
     "Increasing this number will result in the tree being expanded by default (upon loading) up to the given level."},
    {"Vertical menu without popups (variable size)", "Clicking folder name expands/collapses", kBool, "No", 1668, kIntegerField,
     "When this option is selected, clicking on folder name expands or collapses this folder. You should not use this option if at least one folder in your sitemap has a link, since this introduces inconsistency and confusion."},
    {"Vertical menu without popups (variable size)", "Remember expanded folders", kBool, "No", 1676, kIntegerField,
     "Set this option if you want to save information about expanded folders so that when a visitor comes back to the sitemap page, the state of the tree doesn't change. Unselecting this option results in the tree being collapsed every time the web page is loaded."},
    {"Vertical menu without popups (variable size)", "Collapse all siblings when expanding a folder", kBool, "No", 2628, kIntegerField,
     "When this option is selected, expanding a folder will automatically collapse all its siblings."},
    {"Vertical menu without popups (variable size)", "Color of visited links", kColour, "#E0E0E0", 1612, kTextField,
     "You can set color of visited links by selecting this option."},
    {"Vertical menu without popups (variable size)", "Offset between levels", kText, "20", 1716, kTextField,
     "Determines horizontal difference in pixels between a parent and its child element."},
    {"Vertical menu without popups (variable size)", "'Expand/collapse folder' images", kEnumeration, "0", 3328, kIntegerField,
     ""},
    {"Bitmap scheme", "Top-level menu generation method", kEnumeration, "0", 2660, kIntegerField,
     "", List(kGenerationMethods)},
    {"Bitmap scheme", "Popup bitmap background", kBool, "Yes", 2680, kIntegerField,
     "Generate bitmap backgrounds for popup menus (if possible)."},
    {"Bitmap scheme", "Apply anti-alias effect", kBool, "No", 3040, kIntegerField,
     "By selecting this option you can choose to have the anti-alias effect applied to the top-level menu texts. This will usually look nice for larger font sizes and will not work if 'Top-level menu generation method' is set to 'HTML Code'."},
    {"Bitmap scheme", "Color shift", kInteger, "0", 3000, kIntegerField,
     "Using this option you can change the colors of the menu to match the color scheme of your web site. This parameter shifts the colors of menu images by the specified HUE offset (in range of -128 to +128). "},
    {"Bitmap scheme", "Luminance shift", kInteger, "0", 3036, kIntegerField,
     "This parameter shifts the colors of menu images by the specified LUMINANCE offset (in range of -128 to +128). "},
    {"Bitmap scheme", "Saturation shift", kInteger, "0", 3032, kIntegerField,
     "This parameter shifts the colors of menu images by the specified SATURATION offset (in range of -128 to +128). "},
    {"Frames", "Top-level menu frame", kText, "", 2700, kTextField,
     "This is the name of the frame into which the menu bar will be inserted"},
    {"Frames", "Pop-up menu frame", kText, "", 2532, kTextField,
     "This is the name of the frame where the popup menus will appear"},
    {"Frames", "Default target frame", kText, "", 2704, kTextField,
     "This is the name of the frame where menu URLs will be opened. You can also enter one of the special window names (\"_blank\", \"_top\" or \"_parent\"), e.g. \"_blank\" to have menu items open in a new browser window."},
    {"Misc", "'Expand pop-up' arrow style", kEnumeration, "0", 2800, kIntegerField,
     "", List(kArrowStyles)},
    {"Misc", "Icon column width", kInteger, "20", 3104, kIntegerField,
     "This option has an effect only when using icons for top-level or popup icons. This should be same as (or more than) the width of the widest icon used so that menu items don't overlap with the images and are properly aligned. Increasing this value will also increase the left offset of menu item texts."},
    {"Misc", "Highlight dummy items", kBool, "Yes", 3316, kIntegerField,
     "Select this option if you want to highlight \"dummy\" menu items when hovering over them -- dummy items are all items that neither have a target link nor open a child popup."},
    {"Misc", "Synchronization of menu with current URL", kBool, "No", 2652, kIntegerField,
     "Select this option if you want the tree to be automatically synchronized with the curently visited URL (if not using frames) or synchronized with the content frame (if using frames). Please note that automatic synchronization without using frames makes is very useful when embedding the tree into multiple pages (e.g. using server-side includes). In order for the synchronization feature to work properly, you need to use full, absolute URLs (e.g. http://www.example.com/dir/ instead of a relative path such as ../dir)"},
    {"Misc|Sounds", "Item hover sound", kText, "", 3108, kTextField,
     "Sound played when the mouse cursor enters a menu item. This should be a full path to a local file (e.g. c:\\sounds\\abc.wav)"},
    {"Misc|Sounds", "Item click sound", kText, "", 3112, kTextField,
     "Sound played when a popup menu is opened. This should be a full path to a local file (e.g. c:\\sounds\\abc.wav)"},
    {"Misc|Sounds", "Popup open sound", kText, "", 3116, kTextField,
     "Sound played when a popup menu is opened. This should be a full path to a local file (e.g. c:\\sounds\\abc.wav)"},
};
// clang-format on

// What the text options hold, by bound field; the generator writes these
// into style sheets and script strings.
struct TextKind {
  std::int32_t field;
  Document::ValueKind kind;
};
// Options declared kText that are not listed here keep the kind they were constructed with; these
// are the three frame names and the three sound files. The match is on the field, and Type
// searches this table for kText rows only, so an entry for the field of a colour or a bool would
// have no effect.
constexpr TextKind kTextKinds[] = {
    {2740, Document::ValueKind::kFontFaces},  {2748, Document::ValueKind::kFontFaces},
    {1284, Document::ValueKind::kFontSize},   {1292, Document::ValueKind::kFontSize},
    {2980, Document::ValueKind::kLength},     {2988, Document::ValueKind::kColourList},
    {2992, Document::ValueKind::kColourList}, {1716, Document::ValueKind::kPixels},
};

// The numbers the integer options take, by bound field. Generous: they keep
// out what no menu means (a negative width, an opacity of 1000), not unusual
// taste.
struct NumberRange {
  std::int32_t field;
  std::int32_t min;
  std::int32_t max;
};
constexpr std::int32_t kMaxPixels = 10000;
// Ten minutes, as 10 * 60 * 1000. The scroll delay and the closing time share this limit with the
// effects.
constexpr std::int32_t kMaxMilliseconds = 600000;
// Needs a row for each integer option that kSizeRange doesn't suit. The pop-up offsets and the top
// margin are here because a size can't go below 0, while an offset of -5 is a meaningful shift to
// the left or up. The times are here because a limit of 10000 would stop them at 10 seconds.
constexpr NumberRange kRanges[] = {
    {2976, 0, 100},  // opacity
    {1920, 0, 100},
    {3000, -128, 128},  // colour shifts
    {3036, -128, 128},
    {3032, -128, 128},
    {2764, -kMaxPixels, kMaxPixels},  // pop-up offsets
    {2768, -kMaxPixels, kMaxPixels},
    {3332, -kMaxPixels, kMaxPixels},
    {3336, -kMaxPixels, kMaxPixels},
    {3048, -kMaxPixels, kMaxPixels},  // top margin
    {3100, -1, kMaxPixels},           // top border size; -1 takes the pop-ups' border
    {1912, 0, kMaxMilliseconds},      // times
    {3140, 0, kMaxMilliseconds},
    {3308, 0, kMaxMilliseconds},
    {1972, 0, kMaxMilliseconds},
    {3208, 0, kMaxMilliseconds},
    {3144, 0, 1000},  // transition steps
    {1780, 0, 100},   // tree levels
};
// Every other integer option is a size in pixels.
constexpr NumberRange kSizeRange = {0, 0, kMaxPixels};

// Adds to a freshly made option what its constructor wasn't told: the value kind of colours and
// texts, or the range of integers. Skin names, bools, enumerations and compounds pass through
// unchanged. BuildCatalogue calls it right after Make, so the default is already in place when the
// range is set.
void Type(SchemeOption& option, const Declaration& d) {
  if (d.kind == kColour) option.SetValueKind(Document::ValueKind::kColour);
  if (d.kind == kText) {
    // At most one row matches, since the fields in kTextKinds are distinct. Field 1284, for
    // example, matches the third row and becomes kFontSize, while 2700 matches none and
    // SetValueKind isn't called.
    for (const TextKind& t : kTextKinds) {
      if (t.field == d.field) option.SetValueKind(t.kind);
    }
  }
  if (d.kind == kInteger) {
    // Starts from the general size range and lets a matching row replace it. The top-level border
    // size (3100) ends up with -1..10000, while the fixed item width (2808), which has no row,
    // keeps 0..10000. The loop has no break, so with two rows for one field the later would win.
    NumberRange range = kSizeRange;
    for (const NumberRange& r : kRanges) {
      if (r.field == d.field) range = r;
    }
    option.SetRange({range.min, range.max});
  }
}

// Builds the option a row declares, with its default and binding but without a place in the tree.
// A new enumerator in Declared needs its case here as well, because BuildCatalogue dereferences
// the result straight away.
std::shared_ptr<SchemeOption> Make(const Declaration& d) {
  const Binding binding{d.field, d.fieldType};
  switch (d.kind) {
    case kSkinName:
      // A class of its own and not a kText option: BuildCatalogue casts the result of this case to
      // SchemeNameOption without a check, so the two must stay in step.
      return std::make_shared<Document::SchemeNameOption>(d.name, d.description, d.value, binding);
    case kText:
      return std::make_shared<SchemeOption>(SchemeOption::kText, d.name, d.description, d.value, binding);
    case kBool:
      // The string_view makes this a comparison of characters; with plain pointers, == would
      // compare addresses. Exactly "Yes" counts as true, so "yes" or an empty default would come
      // out as false.
      return std::make_shared<Document::BoolSchemeOption>(d.name, d.description, std::string_view(d.value) == "Yes",
                                                          binding);
    case kInteger:
      return std::make_shared<SchemeOption>(SchemeOption::kInteger, d.name, d.description, d.value, binding);
    case kColour:
      return std::make_shared<SchemeOption>(SchemeOption::kColour, d.name, d.description, d.value, binding);
    case kEnumeration: {
      // The default is a value and not a position, which matters for the pop-up alignment: "100"
      // becomes 100 and names the entry with that value. It is passed before any entry has been
      // added, so a default without an entry would not be noticed at this point.
      auto option = std::make_shared<Document::EnumSchemeOption>(d.name, d.description, std::atoi(d.value), binding);
      for (std::size_t i = 0; i < d.entries.count; ++i) {
        const Entry& e = d.entries.first[i];
        if (e.index < 0) {
          option->AddValue(e.text, e.value);
        } else {
          // The arrow styles come this way. The index goes first, ahead of the text; as index and
          // value are both 32-bit integers, swapping them would compile without complaint.
          option->AddValue(e.index, e.text, e.value);
        }
      }
      return option;
    }
    case kCompound:
      return std::make_shared<Document::CompoundSchemeOption>(d.name, d.description);
  }
  // Reached only if kind holds something other than the seven enumerators, since each of them
  // returns from its case. Doing without a default label lets compilers warn about an enumerator
  // that has no case.
  return nullptr;
}

// The group or compound option at `path` ("Pop-up menus|Positioning"),
// making missing groups on the way; each new group goes after its parent's
// existing children, so groups and options keep the order of the table.
SchemeOption& Container(const std::string& path, std::map<std::string, SchemeOption*>& containers) {
  // Compound options are found here too, because BuildCatalogue enters them under their full path.
  // The whole path is the key, so "Fonts & Colors" under "Top-level menu" and under "Pop-up menus"
  // stay two groups.
  const auto found = containers.find(path);
  if (found != containers.end()) return *found->second;
  // Splits off the last part: "Pop-up menus|Special effects|Glow effect" gives the parent path
  // "Pop-up menus|Special effects" and the name "Glow effect".
  const std::size_t bar = path.rfind('|');
  // Makes the ancestors first. A path without a bar asks for the empty path, which the caller must
  // have entered as the root; without that entry the call would repeat itself on the empty path
  // without end. For the first special effects row, "Pop-up menus" is found, then "Special
  // effects" is made, then "Multi-colored backgrounds" inside it.
  SchemeOption& parent = Container(bar == std::string::npos ? std::string() : path.substr(0, bar), containers);
  auto group =
      std::make_shared<SchemeOption>(SchemeOption::kGroup, bar == std::string::npos ? path : path.substr(bar + 1), "");
  // Taken before the move, which leaves group empty. The raw pointer is good as long as the tree
  // holds the group, so the map mustn't outlive the tree.
  SchemeOption* made = group.get();
  parent.Add(std::move(group));
  containers.emplace(path, made);
  return *made;
}

}  // namespace

// Builds a complete new tree from the table, with the defaults in place, and swaps it in at the
// end. If something throws on the way, such as a failed allocation, the members keep their old
// values. Plain pointers and references into the former tree are not to be used after the call.
void SchemeOptionSet::BuildCatalogue() {
  auto root = std::make_shared<SchemeOption>(SchemeOption::kGroup, "Scheme", "");
  Document::SchemeNameOption* skinName = nullptr;
  // Container relies on this first entry for the empty path. The map lives for this call only and
  // owns none of the options.
  std::map<std::string, SchemeOption*> containers{{std::string(), root.get()}};
  for (const Declaration& d : kCatalogue) {
    // For the children of a compound this returns the compound itself, so X and Y are added to it
    // like options to a group.
    SchemeOption& parent = Container(d.group, containers);
    std::shared_ptr<SchemeOption> option = Make(d);
    Type(*option, d);
    if (d.kind == kSkinName) skinName = static_cast<Document::SchemeNameOption*>(option.get());
    // Enters the compound under group and name, for example "Pop-up menus|Positioning|Distance to
    // menu bar", the very path its X and Y rows give as their group. This line and the one before
    // it read option, so both must come before the move below, after which option is null.
    if (d.kind == kCompound) containers.emplace(std::string(d.group) + '|' + d.name, option.get());
    parent.Add(std::move(option));
  }
  // The old tree goes only once the new one is complete.
  root_ = std::move(root);
  // Points into the tree just installed and owns nothing, so it has to change together with root_;
  // the pointer from the former tree would refer to an option that may be gone.
  skinName_ = skinName;
}
