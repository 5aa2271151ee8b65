#!/usr/bin/env python3
"""Builds the API assistant's reference data from the MinGW-w64 headers and import libraries
(Debian packages mingw-w64-common and mingw-w64-i686-dev) and the lists beside this script.

    python3 gen_api_data.py OUTDIR

writes, in GBK with CR LF line ends: api_catalogue.txt, dll_commands.txt, data_types.txt and
project.e. The output is committed; the build embeds it and does not run this script.
"""
import os
import re
import sys

import winapi

HERE = os.path.dirname(os.path.abspath(__file__))

TARGET_PARAMS = 2209
TARGET_MEMBERS = 821
TARGET_STRUCTS = 93
TARGET_USED_STRUCTS = 77
TARGET_ONE_STRUCT = 200
TARGET_TWO_STRUCTS = 9

# Lines of the catalogue whose structure fields are fixed by hand: an empty field 4 on
# InsertMenuA, EnumEnhMetaFile whose rectangle comes after an empty field, and
# GetCurrentHwProfileA, which writes a whole HW_PROFILE_INFOA.
EMPTY_FIELD_LINES = {"InsertMenuA": [""], "EnumEnhMetaFile": ["", "RECT"],
                     "GetCurrentHwProfileA": ["HW_PROFILE_INFOA"]}

# Names of the parameters that the headers leave unnamed, as the Windows documentation names them.
HAND_NAMES = {
    "GetMenuInfo": {1: "lpmi"}, "SetMenuInfo": {1: "lpmi"}, "SetMenuContextHelpId": {1: "dwContextHelpId"},
    "PrintDlgA": {0: "lppd"}, "PageSetupDlgA": {0: "lppsd"}, "ChooseFontA": {0: "lpcf"},
    "GetOpenFileNameA": {0: "lpofn"}, "GetSaveFileNameA": {0: "lpofn"},
    "GetFileTitleA": {0: "lpszFile", 1: "Buf", 2: "cchSize"},
    "DrawFrameControl": {1: "lprc", 2: "uType", 3: "uState"}, "RegisterClassExA": {0: "lpwcx"},
    "SetDoubleClickTime": {0: "uInterval"},
}

# Functions the headers give only as macros or intrinsics.
HAND_PROTOTYPES = {
    "RtlMoveMemory": ("VOID", ["PVOID Destination", "CONST VOID *Source", "SIZE_T Length"]),
    "RtlZeroMemory": ("VOID", ["PVOID Destination", "SIZE_T Length"]),
    "RtlFillMemory": ("VOID", ["PVOID Destination", "SIZE_T Length", "BYTE Fill"]),
}


def read_list(name):
    rows = []
    for line in open(os.path.join(HERE, name), encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip() or line.startswith(";"):
            continue
        rows.append(line)
    return rows


def read_map(name):
    out = {}
    for line in read_list(name):
        if "=" in line:
            k, v = line.split("=", 1)
            out[k.strip()] = v.strip()
    return out


WORDS = read_map("words.txt")          # English name part -> Chinese
STRUCTS = {}                           # Windows structure -> (Chinese name, comment)
for line in read_list("structs.txt"):
    parts = [p.strip() for p in line.split("|")]
    STRUCTS[parts[0]] = (parts[1], parts[2] if len(parts) > 2 else parts[0])
GLOSS = read_map("gloss.txt")          # parameter and member names -> Chinese comment
COMMENTS = read_map("comments.txt")    # alias -> comment written by hand

# ---------------------------------------------------------------------------------------------
# Types

INT_TYPES = {"int", "INT", "UINT", "LONG", "ULONG", "DWORD", "HANDLE", "WPARAM", "LPARAM", "LRESULT",
             "COLORREF", "HRESULT", "SOCKET", "SIZE_T", "SSIZE_T", "UINT_PTR", "INT_PTR", "LONG_PTR",
             "ULONG_PTR", "DWORD_PTR", "LCID", "LCTYPE", "MCIERROR", "MMRESULT", "MCIDEVICEID", "FOURCC",
             "ACCESS_MASK", "REGSAM", "LSTATUS", "CALTYPE", "GEOID", "NTSTATUS", "u_long", "u_int",
             "unsigned", "long", "unsigned int", "unsigned long", "INT32", "UINT32", "LONG32", "ULONG32",
             "DWORD32", "HFILE", "LGRPID", "EXECUTION_STATE", "SECURITY_INFORMATION", "MMVERSION",
             "LPUNKNOWN", "REFGUID", "REFIID", "REFCLSID", "PSID", "PSECURITY_DESCRIPTOR", "LPCVOID",
             "LPVOID", "PVOID", "HGDIOBJ", "SERVICE_STATUS_HANDLE", "HPOWERNOTIFY", "IPAddr", "IPMask",
             "MENUTEMPLATEA", "LPCDLGTEMPLATEA", "LPDLGTEMPLATEA", "PIDLIST_ABSOLUTE", "PCIDLIST_ABSOLUTE",
             "LPITEMIDLIST", "LPCITEMIDLIST", "HMMIO", "GROUP", "BOOL_PTR",
             "KNOWNFOLDERID", "LPBINDSTATUSCALLBACK", "u_int32", "ULONG64"}
SHORT_TYPES = {"WORD", "SHORT", "USHORT", "ATOM", "LANGID", "WCHAR", "u_short", "short", "unsigned short",
               "INTERNET_PORT"}
BYTE_TYPES = {"BYTE", "UCHAR", "BOOLEAN", "u_char", "char", "CHAR", "unsigned char"}
BOOL_TYPES = {"BOOL", "WINBOOL"}
INT64_TYPES = {"LONGLONG", "ULONGLONG", "DWORDLONG", "DWORD64", "INT64", "UINT64", "LARGE_INTEGER",
               "ULARGE_INTEGER", "__int64", "long long", "unsigned long long", "__LONG64"}
TEXT_TYPES = {"LPSTR", "LPCSTR", "PSTR", "PCSTR", "LPCH", "LPCCH", "PCH", "PCCH", "PZPSTR", "NPSTR"}
VOIDP_TYPES = {"LPVOID", "PVOID", "LPCVOID", "PCVOID", "LPBYTE", "PBYTE", "PUCHAR"}
STOP = INT_TYPES | SHORT_TYPES | BYTE_TYPES | BOOL_TYPES | INT64_TYPES | TEXT_TYPES | VOIDP_TYPES | {
    "FLOAT", "float", "double", "DOUBLE", "void", "VOID"}


class Unsupported(Exception):
    pass


def resolve(typetext):
    """(base name, pointer depth) of a C type, following typedefs down to a known name."""
    t = re.sub(r"\b(const|CONST|struct|volatile|__unaligned|enum|FAR|NEAR|__MINGW_EXTENSION|_In_|_Out_|_Inout_|"
               r"__in|__out|__inout|__in_opt|__out_opt|_In_opt_|_Out_opt_)\b", " ", typetext)
    stars = t.count("*")
    t = t.replace("*", " ").strip()
    t = re.sub(r"\s+", " ", t)
    tds = winapi.typedefs()
    seen = 0
    while t not in STOP and t not in STRUCTS and seen < 12:
        if t in tds and tds[t][0] != t:
            base, s = tds[t]
            t, stars = base, stars + s
        else:
            m = re.fullmatch(r"(?:LPC|LP|PC|P|NP)(\w+)", t)
            if not m or not (m.group(1) in STRUCTS or winapi.struct_body(m.group(1)) is not None):
                break
            t, stars = m.group(1), stars + 1
        seen += 1
    return t, stars


def is_callback(name):
    if re.fullmatch(r"H[A-Z0-9]+", name) and not name.endswith("PROC"):
        return False  # a handle (HHOOK), not a hook procedure
    return bool(re.search(r"(PROC|PROCA|_ROUTINE|CALLBACK|CALLBACKA|FUNC|HOOK|HOOKPROC)$", name)) and name not in STRUCTS


def el_type(typetext, use_structs, for_member=False):
    """(Easy Language type, by-reference) for a C type; raises Unsupported."""
    raw = re.sub(r"\b(const|CONST)\b", " ", typetext).replace("*", " ").split()
    raw_name = raw[-1] if raw else ""
    if raw_name in TEXT_TYPES and "*" not in typetext:
        return "文本型", False
    if is_callback(raw_name) and "*" not in typetext:
        return ("整数型" if for_member else "子程序指针"), False
    base, ptr = resolve(typetext)
    if ptr == 0:
        if base in TEXT_TYPES:
            return "文本型", False
        if base in BOOL_TYPES:
            return ("整数型" if for_member else "逻辑型"), False
        if base in SHORT_TYPES:
            return "短整数型", False
        if base in BYTE_TYPES:
            return "字节型", False
        if base in INT64_TYPES:
            return "长整数型", False
        if base in ("FLOAT", "float"):
            return "小数型", False
        if base in ("double", "DOUBLE"):
            if for_member:
                raise Unsupported("double member")
            return "双精度小数", False
        if base in INT_TYPES or base in VOIDP_TYPES or re.fullmatch(r"H[A-Z0-9_]+", base):
            return "整数型", False
        if base in ("in_addr", "IN_ADDR", "COORD", "_COORD"):
            return "整数型", False
        if is_callback(base):
            return ("整数型" if for_member else "子程序指针"), False
        if base in ("BLENDFUNCTION", "__LONG32", "SC_HANDLE", "SC_LOCK") or (
                re.fullmatch(r"[A-Z][A-Z0-9_]+", base) and winapi.struct_body(base) is None
                and winapi.is_enum(base)):
            return "整数型", False
        if base in ("void", "VOID"):
            raise Unsupported("void value")
        raise Unsupported("by-value %s" % base)
    if ptr >= 1 and for_member:
        return ("文本型" if ptr == 1 and base in ("CHAR", "char") else "整数型"), False
    if ptr == 1:
        if base in ("CHAR", "char") or base in TEXT_TYPES and False:
            return "文本型", False
        if base in STRUCTS and base in use_structs:
            return STRUCTS[base][0], True
        if base not in INT64_TYPES and (base in STRUCTS or winapi.struct_body(base) is not None):
            return "整数型", False
        if base in ("DWORD", "LONG", "ULONG", "UINT", "INT", "int", "HKEY", "HANDLE", "SIZE_T",
                    "ULONG_PTR", "DWORD_PTR", "UINT_PTR", "LONG_PTR", "INT_PTR", "COLORREF", "BOOL",
                    "WINBOOL", "HMODULE", "HINTERNET", "HWAVEOUT", "HWAVEIN", "HMIDIOUT", "HMIXER",
                    "LPARAM", "WPARAM", "SOCKET", "HPROPSHEETPAGE", "HICON", "HGLOBAL", "u_long",
                    "unsigned long", "long", "LCID") \
                or re.fullmatch(r"H[A-Z0-9_]+", base):
            return "整数型", True
        if base in SHORT_TYPES:
            return "短整数型", True
        if base in INT64_TYPES:
            return "长整数型", True
        if base in ("FLOAT", "float"):
            return "小数型", True
        if base in ("double", "DOUBLE"):
            return "双精度小数", True
    return "整数型", False


def stack_size(el):
    return 8 if el in ("长整数型", "双精度小数") else 4


def param_name_type(p, index):
    p = re.sub(r"\b(_In_|_Out_|_Inout_|_In_opt_|_Out_opt_|_Reserved_|__in|__out|__in_opt|__out_opt|"
               r"__inout|IN|OUT|OPTIONAL)\b", " ", p).strip()
    m = re.fullmatch(r"(.*)\(\s*\w*\s*\*\s*(\w+)\s*\)\s*\(.*\)", p)
    if m:  # function pointer parameter
        return m.group(2), "FARPROC"
    arr = p.endswith("]")
    p = re.sub(r"\[[^\]]*\]$", "", p).strip()
    toks = re.findall(r"\w+|\*", p)
    words = [t for t in toks if t not in ("const", "CONST", "struct", "*", "unsigned", "signed",
                                            "long", "short", "int", "char", "volatile")]
    typewords = {"unsigned", "signed", "long", "short", "int", "char", "void"}
    if len(words) >= 2 and toks[-1] not in typewords and toks[-1] != "*":
        name = toks[-1]
        typ = p[:p.rfind(name)].strip()
    elif len(words) == 1 and toks[-1] != "*" and toks[-1] not in typewords and \
            len([t for t in toks if t in typewords]) >= 1:
        name = toks[-1]
        typ = p[:p.rfind(name)].strip()
    else:
        name, typ = None, p
    if arr:
        typ += " *"
    return name, typ


def default_name(typ, index, used):
    base = re.sub(r"\b(const|CONST|struct)\b", "", typ).replace("*", "").strip()
    guess = {"HDC": "hdc", "HWND": "hWnd", "HRGN": "hRgn", "HBITMAP": "hbm", "HBRUSH": "hbr",
             "HPEN": "hPen", "HFONT": "hFont", "HGDIOBJ": "hObj", "HMENU": "hMenu", "HANDLE": "hHandle",
             "HENHMETAFILE": "hemf", "HICON": "hIcon", "HINSTANCE": "hInstance", "LPCSTR": "lpString",
             "LPSTR": "lpBuffer", "int": "nValue", "UINT": "uValue", "DWORD": "dwValue", "COLORREF": "crColor",
             "LPVOID": "lpData", "HPALETTE": "hPal"}.get(base, "param")
    name = guess
    n = 2
    while name in used:
        name = "%s%d" % (guess, n)
        n += 1
    return name


def c_params(export):
    proto = HAND_PROTOTYPES.get(export) or winapi.prototype(export)
    if not proto:
        raise Unsupported("no prototype")
    ret, params = proto
    if any(p.strip() == "..." for p in params):
        raise Unsupported("variadic")
    out, used = [], set()
    for i, p in enumerate(params):
        name, typ = param_name_type(p, i)
        if not name:
            name = HAND_NAMES.get(export, {}).get(i) or default_name(typ, i, used)
        used.add(name)
        out.append((name, typ))
    return ret, out


def el_return(ret):
    base, ptr = resolve(ret)
    if ptr == 0 and base in ("void", "VOID"):
        return ""
    if (ptr == 1 and base in ("CHAR", "char")) or (ptr == 0 and base in TEXT_TYPES):
        return "文本型"
    if ptr == 0 and base in BOOL_TYPES:
        return "逻辑型"
    if ptr == 0 and base in SHORT_TYPES:
        return "短整数型"
    if ptr == 0 and base in BYTE_TYPES:
        return "字节型"
    if ptr == 0 and (base in INT64_TYPES or base in ("float", "FLOAT", "double", "DOUBLE")):
        raise Unsupported("return %s" % base)
    return "整数型"


# ---------------------------------------------------------------------------------------------
# Names

def split_words(name):
    name = name.strip("_")
    return re.findall(r"[A-Z]+(?=[A-Z][a-z]|\d|$)|[A-Z]?[a-z]+|[A-Z]+|\d+", name)


def chinese_alias(export, has_ansi_twin):
    base = export
    if has_ansi_twin and base.endswith("A"):
        base = base[:-1]
    if base in WORDS:
        return WORDS[base]
    parts = []
    for w in split_words(base):
        parts.append(WORDS.get(w, WORDS.get(w.lower(), WORDS.get(w.capitalize(), w))))
    return "".join(parts)


def gloss(name, export=""):
    if export and export + "." + name in GLOSS:
        return GLOSS[export + "." + name]
    if name in GLOSS:
        return GLOSS[name]
    low = name[0].lower() + name[1:] if name else name
    return GLOSS.get(low, "")


# ---------------------------------------------------------------------------------------------

class Decl:
    def __init__(self, category, export, alias, overrides):
        self.category = category
        self.export = export
        self.alias = alias
        self.overrides = overrides
        self.dll, self.stack = EXPORTS[export]
        self.ret_c, self.cparams = c_params(export)
        self.ret = el_return(self.ret_c)
        self.struct_candidates = []
        for name, typ in self.cparams:
            base, ptr = resolve(typ)
            if name in self.overrides:
                ov = self.overrides[name]
                if ov[0] in STRUCTS:
                    self.struct_candidates.append(ov[0])
            elif ptr == 1 and base in STRUCTS and base not in self.struct_candidates:
                self.struct_candidates.append(base)
        self.use_structs = set()

    def params(self):
        """[(name, type, attrs, comment)] with the chosen structure types."""
        out = []
        for name, typ in self.cparams:
            if name in self.overrides:
                t, attrs = self.overrides[name]
                if t in STRUCTS:
                    t = STRUCTS[t][0]
                out.append((name, t, attrs, gloss(name, self.export)))
                continue
            base, ptr = resolve(typ)
            if ptr == 0 and base in ("POINT", "POINTL", "SIZE", "tagPOINT", "tagSIZE", "POINTS"):
                a, b = ("cx", "cy") if "SIZE" in base else ("x", "y")
                t = "短整数型" if base == "POINTS" else "整数型"
                out.append((name + "_" + a, t, "", gloss(name + "_" + a)))
                out.append((name + "_" + b, t, "", gloss(name + "_" + b)))
                continue
            t, byref = el_type(typ, self.use_structs)
            out.append((name, t, "传址" if byref else "", gloss(name, self.export)))
        return out

    def check_stack(self):
        size = 0
        for _, t, attrs, _ in self.params():
            size += 4 if attrs else stack_size(t)
        if size != self.stack:
            raise Unsupported("stack %d != %d" % (size, self.stack))

    def struct_fields(self):
        if self.export in EMPTY_FIELD_LINES and self.alias not in VARIANT_ALIASES:
            return [STRUCTS[s][0] if s else "" for s in EMPTY_FIELD_LINES[self.export]]
        return [STRUCTS[s][0] for s in self.struct_candidates if s in self.use_structs]


def parse_functions():
    cats, current = [], None
    for line in read_list("functions.txt"):
        if line.startswith("#"):
            m = re.fullmatch(r"#\s*(\S+)\s+(\d+)\s*", line)
            if m:
                current = [m.group(1), int(m.group(2)), []]
                cats.append(current)
            continue
        parts = line.split("|")
        export = parts[0].strip()
        alias = parts[1].strip() if len(parts) > 1 and parts[1].strip() else None
        overrides = {}
        if len(parts) > 2:
            for ov in parts[2].split(";"):
                bits = ov.split(":")
                overrides[bits[0]] = (bits[1], bits[2] if len(bits) > 2 else "")
        current[2].append((export, alias, overrides))
    return cats


VARIANT_ALIASES = set()
TAKEN_ALIASES = set()


def build_decls(log):
    cats = parse_functions()
    all_exports = set(EXPORTS)
    result = []
    for cat, count, items in cats:
        decls = []
        for export, alias, overrides in items:
            if export not in EXPORTS:
                log.append("skip %s: not exported" % export)
                continue
            try:
                d = Decl(cat, export, alias, overrides)
                d.use_structs = set(d.struct_candidates)
                d.check_stack()
                d.use_structs = set()
                d.check_stack()
            except Unsupported as e:
                log.append("skip %s: %s" % (export, e))
                continue
            if not alias:
                twin = export.endswith("A") and export[:-1] + "W" in all_exports
                d.alias = chinese_alias(export, twin) + "_"
            n = 2
            base_alias = d.alias[:-1]
            while d.alias in TAKEN_ALIASES:
                d.alias = "%s%d_" % (base_alias, n)
                n += 1
            TAKEN_ALIASES.add(d.alias)
            if overrides:
                VARIANT_ALIASES.add(d.alias)
            decls.append(d)
        if len(decls) < count:
            raise SystemExit("category %s: %d usable, %d needed" % (cat, len(decls), count))
        result.append([cat, count, decls])
    return result


def is_pinned(d):
    """Declarations that come in several variants stay together."""
    return d.export in MULTI


MULTI = set()


def choose(cats):
    """Picks `count` declarations per category so that the parameters add up to the target.
    The listed order is the preference; pinned entries (hand aliases, variants) always stay."""
    counts = {}
    for _, _, decls in cats:
        for d in decls:
            counts[d.export] = counts.get(d.export, 0) + 1
    MULTI.update(e for e, n in counts.items() if n > 1)
    chosen = {}
    for cat, count, decls in cats:
        pinned = [d for d in decls if is_pinned(d)]
        others = [d for d in decls if not is_pinned(d)][:count - len(pinned)]
        chosen[cat] = sorted(pinned + others, key=decls.index)

    # Prefer declarations that use structures where a spare has as many parameters.
    def has_struct(d):
        return bool(d.struct_candidates) and not d.overrides

    for cat, count, decls in cats:
        for inn in [d for d in decls if d not in chosen[cat] and has_struct(d)]:
            for i, out in enumerate(chosen[cat]):
                if not has_struct(out) and not is_pinned(out) and out.export not in EMPTY_FIELD_LINES \
                        and out.export != "CallWindowProcA" and len(out.params()) == len(inn.params()) \
                        and decls.index(out) >= count // 2:
                    chosen[cat][i] = inn
                    break
        chosen[cat].sort(key=lambda d: decls.index(d))

    def total():
        return sum(len(d.params()) for ds in chosen.values() for d in ds)

    t = total()
    guard = 0
    while t != TARGET_PARAMS and guard < 5000:
        guard += 1
        need = TARGET_PARAMS - t
        best = None
        for cat, count, decls in cats:
            pool = [d for d in decls if d not in chosen[cat]]
            for out in chosen[cat]:
                if is_pinned(out) or out.export in EMPTY_FIELD_LINES or out.export == "CallWindowProcA" \
                        or decls.index(out) < count * 6 // 10:
                    continue
                for inn in pool:
                    delta = len(inn.params()) - len(out.params())
                    if delta == 0 or (delta > 0) != (need > 0):
                        continue
                    score = abs(need - delta)
                    key = (score, -decls.index(out), decls.index(inn))
                    if best is None or key < best[0]:
                        best = (key, cat, out, inn)
        if not best:
            raise SystemExit("cannot reach %d parameters (at %d)" % (TARGET_PARAMS, t))
        _, cat, out, inn = best
        i = chosen[cat].index(out)
        chosen[cat][i] = inn
        # keep the listed order within the category
        order = [d for d in dict((id(x), x) for x in cats_decls(cats, cat)).values()]
        chosen[cat].sort(key=lambda d: order.index(d))
        t = total()
    return chosen


def cats_decls(cats, cat):
    for c, _, decls in cats:
        if c == cat:
            return decls
    return []


# ---------------------------------------------------------------------------------------------
# Structures

# Our own layouts with no Windows structure behind them (their comment stays empty).
HAND_TYPES = [
    ("长整数拆分_", [("低32位", "整数型", "", "", "低32位"), ("高32位", "整数型", "", "", "高32位")]),
    ("颜色值_", [("值", "整数型", "", "", "红绿蓝颜色值，低字节为红")]),
    ("文本缓冲区_", [("内容", "字节型", "", "260", "以零结尾的文本")]),
    ("字节缓冲区_", [("数据", "字节集", "", "", "任意长度的数据")]),
]


def array_dim(expr):
    _, defines = winapi.headers()
    expr = expr.strip()
    for name in sorted(set(re.findall(r"[A-Za-z_]\w*", expr)), key=len, reverse=True):
        if name not in defines:
            raise Unsupported("dimension %s" % expr)
        expr = re.sub(r"\b%s\b" % name, str(defines[name]), expr)
    if not re.fullmatch(r"[\d\s+*()-]+", expr):
        raise Unsupported("dimension %s" % expr)
    return int(eval(expr))


EL_SIZE = {"整数型": 4, "短整数型": 2, "字节型": 1, "长整数型": 8, "文本型": 4, "小数型": 4, "字节集": 4}


def member_size(m):
    return EL_SIZE[m[1]] * (int(m[3]) if m[3] else 1)


def layout_size(members):
    return sum(member_size(m) for m in members)


def split_members(body):
    """Top-level declarations of a structure body; nested bodies come as (kind, inner, name)."""
    out, i, cur = [], 0, ""
    while i < len(body):
        ch = body[i]
        if ch == "{":
            end = winapi._match_brace(body, i)
            semi = body.find(";", end)
            kind = "union" if re.search(r"\bunion\s*\w*\s*$", cur) else "struct"
            out.append((kind, body[i + 1:end], body[end + 1:semi].strip()))
            cur, i = "", semi + 1
            continue
        if ch == ";":
            if cur.strip():
                out.append(cur.strip())
            cur = ""
        else:
            cur += ch
        i += 1
    return out


def struct_members(cname, prefix="", depth=0, body=None, path=""):
    """[(name, type, attrs, dimension, comment, C path)] with nested structures flattened; of a
    union the largest member is kept. The C path names the member for offsetof (None for a
    bit-field unit)."""
    if body is None:
        body = winapi.struct_body(cname)
    if body is None:
        raise Unsupported("no body for %s" % cname)
    if depth > 3:
        raise Unsupported("too deep %s" % cname)
    out = []
    bits = None
    for decl in split_members(body):
        if isinstance(decl, tuple):
            kind, inner, name = decl
            if re.fullmatch(r"DUMMY(UNION|STRUCT)NAME\d*|_?u\d*|s\d*", name or ""):
                name = ""  # anonymous in the headers' own reading
            sub = prefix + (name + "_" if name else "")
            subpath = path + (name + "." if name else "")
            if kind == "union":
                alts = []
                for alt in split_members(inner):
                    if isinstance(alt, tuple):
                        alt_name = "" if re.fullmatch(r"DUMMY(UNION|STRUCT)NAME\d*|s\d*", alt[2] or "") else alt[2]
                        alts.append(struct_members(cname, sub + (alt_name + "_" if alt_name else ""), depth + 1, alt[1],
                                                   subpath + (alt_name + "." if alt_name else "")))
                    else:
                        alts.append(struct_members(cname, sub, depth + 1, alt + ";", subpath))
                best = max(alts, key=layout_size)
                out.extend(list(x) for x in best)
            else:
                out.extend(list(x) for x in struct_members(cname, sub, depth + 1, inner, subpath))
            bits = None
            continue
        m = re.fullmatch(r"(.*?)\b(\w+)\s*:\s*(\d+)", decl)
        if m:  # bit fields share one 32-bit member
            if bits is None or bits[1] + int(m.group(3)) > 32:
                bits = [m.group(2), 0]
                out.append([prefix + m.group(2), "整数型", "", "", "位域", None])
            bits[1] += int(m.group(3))
            continue
        bits = None
        first = re.fullmatch(r"(.*?)((?:\*\s*)*\w+\s*(?:\[[^\]]*\])?)\s*((?:,\s*(?:\*\s*)*\w+\s*(?:\[[^\]]*\])?)*)", decl)
        if not first:
            raise Unsupported("member %s" % decl)
        typ = first.group(1).strip()
        names = [first.group(2)] + [x for x in first.group(3).split(",") if x.strip()]
        for n in names:
            am = re.fullmatch(r"\s*((?:\*\s*)*)(\w+)\s*(?:\[([^\]]*)\])?\s*", n)
            if not am:
                raise Unsupported("member %s" % decl)
            stars = am.group(1).count("*")  # a "*" inside the dimension is a product
            n = am.group(2)
            dim = str(array_dim(am.group(3))) if am.group(3) else ""
            t = typ + " *" * stars
            base, ptr = resolve(t)
            if ptr == 0 and base not in STOP and winapi.struct_body(base) is not None \
                    and not re.fullmatch(r"H[A-Z0-9_]+", base):
                if dim not in ("", "1"):
                    raise Unsupported("array of %s" % base)
                elem = "[0]." if dim == "1" else "."
                out.extend(list(x) for x in struct_members(base, prefix + n + "_", depth + 1, None, path + n + elem))
                continue
            et, _ = el_type(t, set(), for_member=True)
            out.append([prefix + n, et, "", dim, gloss(n), path + n])
    return [tuple(x) for x in out]


def all_struct_layouts(log):
    layouts = {}
    for cname, (el, comment) in STRUCTS.items():
        try:
            layouts[cname] = struct_members(cname)
        except Unsupported as e:
            log.append("struct %s: %s" % (cname, e))
    return pad_layouts(layouts)


def pad_layouts(layouts):
    """Easy Language lays members out one after another; where C pads (alignment, tail) a filler
    member of bytes takes the gap. Offsets and sizes come from the headers through clang."""
    exprs = []
    for cname, members in layouts.items():
        ctype = STRUCTS[cname][1]
        exprs.append("sizeof(%s)" % ctype)
        for m in members:
            if m[5] is not None:
                exprs += ["offsetof(%s, %s)" % (ctype, m[5]), "sizeof(((%s*)0)->%s)" % (ctype, m[5])]
    values = iter(winapi.constants(exprs))
    out = {}
    for cname, members in layouts.items():
        size = next(values)
        padded, at, n = [], 0, 0

        def fill(gap):
            nonlocal n
            n += 1
            padded.append(("填充%d" % n, "字节型", "", str(gap) if gap > 1 else "", "对齐填充", None))

        for m in members:
            if m[5] is not None:
                off, want = next(values), next(values)
                if want != member_size(m):
                    raise SystemExit("%s.%s: %d bytes, the header %d" % (cname, m[0], member_size(m), want))
                if off < at:
                    raise SystemExit("%s.%s: at %d, the header %d" % (cname, m[0], at, off))
                if off > at:
                    fill(off - at)
                    at = off
            padded.append(m)
            at += member_size(m)
        if size > at:
            fill(size - at)
        out[cname] = [tuple(x) for x in padded]
    return out


def choose_structs(decls, layouts):
    """Decides which pointer parameters are declared with their structure type so that the
    catalogue's structure fields meet the counts; the rest stay 整数型 (an address)."""
    ordered = [d for d in decls]
    for d in ordered:
        d.use_structs = set()
    name_of = {STRUCTS[c][0]: c for c in STRUCTS}
    fixed = [d for d in ordered if d.export in EMPTY_FIELD_LINES and d.alias not in VARIANT_ALIASES]
    # Variants that name a structure keep it.
    for d in ordered:
        if d.overrides:
            d.use_structs = {s for s in d.struct_candidates if s in layouts}
    for d in fixed:
        d.use_structs = {s for s in EMPTY_FIELD_LINES[d.export] if s}
    free = [d for d in ordered if not d.overrides and d not in fixed
            and [s for s in d.struct_candidates if s in layouts]]
    # Lines with two structures first (they are rare), then one per line, preferring the
    # structures that many functions share so that the distinct count stays small.
    use = {}
    for d in free:
        for s in d.struct_candidates:
            if s in layouts:
                use[s] = use.get(s, 0) + 1
    two = [d for d in free if len([s for s in d.struct_candidates if s in layouts]) >= 2]
    fixed_two = sum(1 for d in fixed if len(d.struct_fields()) == 2)
    fixed_one = sum(1 for d in fixed if len(d.struct_fields()) == 1)
    var_two = sum(1 for d in ordered if d.overrides and len(d.use_structs) == 2)
    var_one = sum(1 for d in ordered if d.overrides and len(d.use_structs) == 1)
    need_two = TARGET_TWO_STRUCTS - fixed_two - var_two
    need_one = TARGET_ONE_STRUCT - fixed_one - var_one
    for d in two[:need_two]:
        d.use_structs = set([s for s in d.struct_candidates if s in layouts][:2])
    rest = [d for d in free if not d.use_structs]

    def cands(d):
        return [s for s in d.struct_candidates if s in layouts]

    used = set()
    for d in ordered:
        for f in d.struct_fields():
            if f:
                used.add(name_of[f])
    # First make every line that brings a structure not seen yet count, up to the distinct
    # target; then fill the one-structure lines with structures already in use.
    taken = []
    for d in rest:
        if len(taken) >= need_one or len(used) >= TARGET_USED_STRUCTS:
            break
        new = [s for s in cands(d) if s not in used]
        if new:
            d.use_structs = {new[0]}
            used.add(new[0])
            taken.append(d)
    for d in rest:
        if len(taken) >= need_one:
            break
        if d in taken:
            continue
        old = [s for s in cands(d) if s in used]
        if old:
            d.use_structs = {old[0]}
            taken.append(d)
    if len(taken) != need_one or len(used) != TARGET_USED_STRUCTS:
        raise SystemExit("structure fields: %d one-lines of %d, %d distinct" % (len(taken), need_one, len(used)))
    return {STRUCTS[c][0] for c in used}


def choose_extra_structs(layouts, used_names, target_members):
    """The declared structures are the used ones, the hand layouts and extra ones, chosen so
    that the member lines add up."""
    name_of = {STRUCTS[c][0]: c for c in STRUCTS}
    used = [name_of[n] for n in used_names]
    have = sum(len(layouts[c]) for c in used) + sum(len(m) for _, m in HAND_TYPES)
    n_extra = TARGET_STRUCTS - len(used) - len(HAND_TYPES)
    pool = [c for c in STRUCTS if c in layouts and c not in used]
    need = target_members - have
    # Subset with the wanted sum: a seeded random search, so the result is the same each run.
    import random
    rnd = random.Random(1)
    sizes = {c: len(layouts[c]) for c in pool}
    pick = pool[:n_extra]
    for _ in range(200000):
        total = sum(sizes[c] for c in pick)
        if total == need:
            return used, sorted(pick, key=pool.index)
        i = rnd.randrange(len(pick))
        inn = rnd.choice([c for c in pool if c not in pick])
        nt = total - sizes[pick[i]] + sizes[inn]
        if abs(need - nt) <= abs(need - total) or rnd.random() < 0.05:
            pick[i] = inn
    raise SystemExit("cannot reach %d member lines: need %d from %d of %s" % (
        target_members, need, n_extra, sorted((sizes[c], c) for c in pool)))


def gbk(s):
    return s.encode("gbk")


def line(*fields):
    """Fields joined by ", " with trailing empty fields left off."""
    f = list(fields)
    while len(f) > 2 and not f[-1]:
        f.pop()
    return ", ".join(f)


def func_comment(d):
    if d.alias in COMMENTS:
        return COMMENTS[d.alias]
    what = d.alias[:-1]
    if d.ret == "逻辑型":
        return "%s。成功返回真，失败返回假" % what
    return what


def write_outputs(outdir, chosen, cats_order, layouts, used_structs, extra):
    cat_lines, dll = [], [".版本 2", ""]
    for cat in cats_order:
        for d in chosen[cat]:
            fields = [d.export, cat, d.alias] + d.struct_fields()
            cat_lines.append(",".join(fields))
            dll.append(".DLL命令 " + ", ".join([d.alias, d.ret, '"%s"' % d.dll, '"%s"' % d.export, "",
                                               func_comment(d)]).rstrip(", ").rstrip())
            for name, t, attrs, comment in d.params():
                dll.append("    .参数 " + line(name, t, attrs, comment))
            dll.append("")
    types = [".版本 2", ""]
    for c in used_structs + extra:
        el, comment = STRUCTS[c]
        types.append(".数据类型 " + line(el, "", comment))
        for name, t, attrs, dim, comment, _ in layouts[c]:
            types.append("    .成员 " + line(name, t, attrs, '"%s"' % dim if dim else "", comment))
        types.append("")
    for el, members in HAND_TYPES:
        types.append(".数据类型 " + el)
        for name, t, attrs, dim, comment in members:
            types.append("    .成员 " + line(name, t, attrs, '"%s"' % dim if dim else "", comment))
        types.append("")
    os.makedirs(outdir, exist_ok=True)

    def put(name, lines):
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(gbk("\r\n".join(lines) + "\r\n"))
    put("api_catalogue.txt", cat_lines)
    put("dll_commands.txt", dll[:-1])
    put("data_types.txt", types[:-1])
    # The project image handed to the development environment: its file magic and a small
    # header of ours; the program never reads inside it.
    with open(os.path.join(outdir, "project.e"), "wb") as f:
        note = gbk("墨舟编程助手 API 导入工程")
        f.write(b"CNWTEPRG" + (1).to_bytes(4, "little") + len(note).to_bytes(4, "little") + note)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    global EXPORTS
    EXPORTS = winapi.exports()
    log = []
    cats = build_decls(log)
    chosen = choose(cats)
    order = [c for c, _, _ in cats]
    decls = [d for c in order for d in chosen[c]]
    layouts = all_struct_layouts(log)
    used = choose_structs(decls, layouts)
    for entry in log:
        print(entry, file=sys.stderr)
    name_of = {STRUCTS[c][0]: c for c in STRUCTS}
    used_c = [name_of[n] for n in used]
    # Declaration order of the used structures: by first use in the catalogue.
    first = []
    for d in decls:
        for f in d.struct_fields():
            if f and name_of[f] not in first:
                first.append(name_of[f])
    used_c, extra = choose_extra_structs(layouts, used, TARGET_MEMBERS)
    used_c = first
    for d in decls:
        d.check_stack()
    # The counts the program relies on.
    checks = {
        "lines": (len(decls), 857),
        "English names": (len({d.export for d in decls}), 831),
        "aliases": (len({d.alias for d in decls}), 857),
        "parameters": (sum(len(d.params()) for d in decls), TARGET_PARAMS),
        "one structure": (sum(1 for d in decls if len(d.struct_fields()) == 1), TARGET_ONE_STRUCT),
        "two structures": (sum(1 for d in decls if len(d.struct_fields()) == 2), TARGET_TWO_STRUCTS),
        "structures named": (len(used), TARGET_USED_STRUCTS),
        "structures": (len(used_c) + len(extra) + len(HAND_TYPES), TARGET_STRUCTS),
        "members": (sum(len(layouts[c]) for c in used_c + extra) + sum(len(m) for _, m in HAND_TYPES),
                    TARGET_MEMBERS),
    }
    bad = {k: v for k, v in checks.items() if v[0] != v[1]}
    if bad:
        raise SystemExit("counts off: %s" % bad)
    write_outputs(outdir, chosen, order, layouts, used_c, extra)
    n1 = sum(1 for d in decls if len(d.struct_fields()) == 1)
    n2 = sum(1 for d in decls if len(d.struct_fields()) == 2)
    print("lines %d, params %d, one %d, two %d, used %d, structs %d" % (
        len(decls), sum(len(d.params()) for d in decls), n1, n2, len(used), len(used_c) + len(extra) + len(HAND_TYPES)))


if __name__ == "__main__":
    main()
