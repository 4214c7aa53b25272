// Line breaks for labels in any of the languages: the toolkit wraps only at
// blanks, so a Chinese sentence, which has none, would run on past its box.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace widget {

// The text with '\n' put where a line would pass width pixels in font and
// size: at the last blank of the line, else between two ideographs, else (a
// word longer than the line) before the character that passes it. Line
// breaks already in the text stay. Needs an open display.
std::string WrapText(const std::string& text, Fl_Font font, int size, int width);

}  // namespace widget
