// The Scintilla messages the JavaScript page sends to its code editors.
#pragma once

namespace sci {

constexpr unsigned SCI_GETLENGTH = 2006;
constexpr unsigned SCI_GETCURRENTPOS = 2008;
constexpr unsigned SCI_GOTOLINE = 2024;
constexpr unsigned SCI_GETLINEENDPOSITION = 2136;
constexpr unsigned SCI_FINDTEXT = 2150;
constexpr unsigned SCI_GETLINE = 2153;
constexpr unsigned SCI_SETSEL = 2160;
constexpr unsigned SCI_POSITIONFROMLINE = 2167;
constexpr unsigned SCI_LINELENGTH = 2350;
constexpr unsigned SCFIND_MATCHCASE = 4;

struct CharacterRange {
    long cpMin;
    long cpMax;
};
// SCI_FINDTEXT's argument: the range to search, the UTF-8 text, the range found.
struct TextToFind {
    CharacterRange chrg;
    const char* lpstrText;
    CharacterRange chrgText;
};

} // namespace sci
