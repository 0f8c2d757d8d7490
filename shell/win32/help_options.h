#pragma once
// The HTML dialog's options text. Pure, so it can be checked without the HTML engine.
#include <string>

// "dialogHeight:" height "px;dialogWidth:" width "px; help:0; resizable:1;", each number
// formatted by "% .15G" and so keeping its leading blank.
std::string HelpOptionsText(int width, int height);
