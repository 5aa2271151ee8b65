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

// Editor set-up, completion, folding and the tools.
constexpr unsigned SCI_ADDTEXT = 2001;
constexpr unsigned SCI_CLEARALL = 2004;
constexpr unsigned SCI_MARKERDEFINE = 2040;
constexpr unsigned SCI_MARKERSETFORE = 2041;
constexpr unsigned SCI_MARKERSETBACK = 2042;
constexpr unsigned SCI_STYLESETFORE = 2051;
constexpr unsigned SCI_STYLESETBACK = 2052;
constexpr unsigned SCI_AUTOCSHOW = 2100;
constexpr unsigned SCI_AUTOCSETAUTOHIDE = 2118;
constexpr unsigned SCI_GETCOLUMN = 2129;
constexpr unsigned SCI_LINEFROMPOSITION = 2166;
constexpr unsigned SCI_SETTEXT = 2181;
constexpr unsigned SCI_GETTEXT = 2182;
constexpr unsigned SCI_GETFOLDLEVEL = 2223;
constexpr unsigned SCI_TOGGLEFOLD = 2231;
constexpr unsigned SCI_SETFOLDFLAGS = 2233;
constexpr unsigned SCI_SETMARGINTYPEN = 2240;
constexpr unsigned SCI_SETMARGINWIDTHN = 2242;
constexpr unsigned SCI_SETMARGINMASKN = 2244;
constexpr unsigned SCI_SETMARGINSENSITIVEN = 2246;
constexpr unsigned SCI_SETLEXER = 4001;
constexpr unsigned SCI_SETPROPERTY = 4004;
constexpr unsigned SCI_SETKEYWORDS = 4005;
constexpr int SC_MARGIN_NUMBER = 1;
constexpr unsigned SC_MASK_FOLDERS = 0xFE000000u;
constexpr int SC_FOLDLEVELHEADERFLAG = 0x2000;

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
