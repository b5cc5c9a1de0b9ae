// What the options page refuses of a person's text before it reaches a
// scheme option: texts that the menu's settings would take wrongly, change
// or drop on the way to the generated page (a font size the browsers
// ignore, an opacity past 100, a transition of one step).
#pragma once

#include <string>

namespace Document {
class SchemeOption;
}

// Throws Document::SchemeOption::InvalidValueException, whose message says
// what is wrong and what is wanted, for a text `option` must not take.
void CheckOptionText(const Document::SchemeOption& option, const std::string& text);

// A CSS font size: a size name (x-small, larger ...), or a number with a
// unit (12px, 0.8em, 110%); 0 alone too. Blanks around it are allowed.
bool IsFontSize(const std::string& text);
