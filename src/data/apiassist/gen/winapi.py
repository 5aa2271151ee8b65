"""Reads function prototypes, typedefs, constants and structures from the MinGW-w64 headers and
the exported names with their stack sizes from the 32-bit import libraries."""
import os
import re
import struct

INCLUDE = "/usr/share/mingw-w64/include"
LIBDIR = "/usr/i686-w64-mingw32/lib"

# Import library -> DLL file name as a declaration names it.
LIBS = {
    "user32": "user32.dll", "gdi32": "gdi32.dll", "kernel32": "kernel32.dll", "winmm": "winmm.dll",
    "wininet": "wininet.dll", "ws2_32": "ws2_32.dll", "advapi32": "advapi32.dll",
    "shell32": "shell32.dll", "comdlg32": "comdlg32.dll", "winspool": "winspool.drv", "mpr": "mpr.dll",
    "version": "version.dll", "iphlpapi": "iphlpapi.dll", "msimg32": "msimg32.dll",
    "urlmon": "urlmon.dll", "shlwapi": "shlwapi.dll", "ole32": "ole32.dll", "imm32": "imm32.dll",
    "secur32": "secur32.dll",
}


def exports():
    """name -> (dll, stack bytes) for stdcall exports."""
    out = {}
    for lib, dll in LIBS.items():
        data = open(os.path.join(LIBDIR, "lib%s.a" % lib), "rb").read()
        size = int(data[56:66])
        body = data[68:68 + size]
        n = struct.unpack(">I", body[:4])[0]
        for raw in body[4 + 4 * n:].split(b"\0")[:n]:
            s = raw.decode()
            m = re.fullmatch(r"_([A-Za-z_][A-Za-z0-9_]*)@(\d+)", s)
            if m and m.group(1) not in out:
                out[m.group(1)] = (dll, int(m.group(2)))
    return out


def _strip_comments(t):
    t = re.sub(r"/\*.*?\*/", " ", t, flags=re.S)
    return re.sub(r"//[^\n]*", " ", t)


_CACHE = {}

# What the headers are read as: 32-bit, ANSI, C, not the Macintosh build.
_FALSE = {"_MAC", "_WIN64", "UNICODE", "_UNICODE", "__cplusplus", "_M_IA64", "_M_AMD64", "_M_X64",
          "__x86_64", "__x86_64__", "__ia64__", "_IA64_", "_AMD64_", "__aarch64__", "_ARM64_", "__arm__",
          "NONAMELESSUNION", "NONAMELESSSTRUCT", "WINAPI_FAMILY_PARTITION_NEVER"}


def _condition(expr):
    """True, False or None (unknown: keep) for an #if expression."""
    e = expr.strip()
    m = re.fullmatch(r"!?\s*defined\s*\(?\s*(\w+)\s*\)?", e)
    if m and m.group(1) in _FALSE:
        return e.startswith("!")
    if e in _FALSE:
        return False
    return None


def _conditionals(text):
    """Drops the branches of #if blocks that a 32-bit ANSI C build does not see."""
    out = []
    stack = []  # per open #if: (keeping now, a branch already taken, parent keeping)
    keep = True
    for line in text.split("\n"):
        m = re.match(r"\s*#\s*(ifdef|ifndef|if|elif|else|endif)\b(.*)", line)
        if not m:
            if keep:
                out.append(line)
            continue
        kind, rest = m.group(1), m.group(2)
        if kind in ("ifdef", "ifndef", "if"):
            if kind == "ifdef":
                c = False if rest.strip() in _FALSE else None
            elif kind == "ifndef":
                c = True if rest.strip() in _FALSE else None
            else:
                c = _condition(rest)
            branch = c is not False
            stack.append([branch, c is True, keep, c is None])
            keep = keep and branch
        elif kind == "elif" and stack:
            top = stack[-1]
            c = _condition(rest)
            branch = (not top[1]) and c is not False if not top[3] else True
            top[0], top[1] = branch, top[1] or c is True
            keep = top[2] and branch
        elif kind == "else" and stack:
            top = stack[-1]
            branch = True if top[3] else not top[0] and not top[1]
            top[0] = branch
            keep = top[2] and branch
        elif kind == "endif" and stack:
            keep = stack.pop()[2]
        out.append("")
    return "\n".join(out)


def headers():
    if "text" in _CACHE:
        return _CACHE["text"], _CACHE["defines"]
    order = ["windef.h", "minwindef.h", "winnt.h", "basetsd.h", "wtypesbase.h", "minwinbase.h",
             "winbase.h", "winuser.h", "wingdi.h", "winreg.h", "winnls.h", "mmsystem.h", "wininet.h",
             "winsock2.h", "winspool.h", "commdlg.h", "shellapi.h", "shlobj.h", "tlhelp32.h",
             "winnetwk.h", "winver.h", "iphlpapi.h", "iprtrmib.h", "iptypes.h", "ipexport.h",
             "icmpapi.h", "urlmon.h", "shlwapi.h", "objbase.h", "combaseapi.h", "imm.h", "winsvc.h",
             "securitybaseapi.h", "processthreadsapi.h", "fileapi.h", "memoryapi.h", "synchapi.h",
             "sysinfoapi.h", "libloaderapi.h", "handleapi.h", "heapapi.h", "errhandlingapi.h",
             "debugapi.h", "wow64apiset.h", "profileapi.h", "timezoneapi.h", "stringapiset.h",
             "winerror.h", "ws2def.h", "inaddr.h", "psdk_inc/_ip_types.h", "psdk_inc/_wsadata.h",
             "psdk_inc/_socket_types.h", "winsock.h", "timeapi.h", "mmeapi.h", "playsoundapi.h",
             "joystickapi.h", "mciapi.h", "secext.h", "ifmib.h", "ifdef.h", "ipmib.h", "tcpmib.h",
             "udpmib.h", "nldef.h", "winioctl.h", "commctrl.h", "ioapiset.h", "namedpipeapi.h",
             "threadpoollegacyapiset.h", "interlockedapi.h", "utilapiset.h", "winternl.h", "fibersapi.h"]
    text = []
    seen = set()
    extra = sorted(os.listdir(INCLUDE)) + ["psdk_inc/" + n for n in sorted(os.listdir(os.path.join(INCLUDE, "psdk_inc")))]
    for name in order + extra:
        p = os.path.join(INCLUDE, name)
        if name in seen or not os.path.isfile(p) or not name.endswith(".h"):
            continue
        seen.add(name)
        text.append(_strip_comments(open(p, encoding="latin-1").read()))
    full = "\n".join(_conditionals(t) for t in text)
    defines = {}
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)[ \t]+\(?(0x[0-9A-Fa-f]+|\d+)[uUlL]*\)?[ \t]*$", full, re.M):
        defines.setdefault(m.group(1), int(m.group(2), 16) if m.group(2).lower().startswith("0x") else int(m.group(2)))
    # Preprocessor lines go; the rest becomes one line per statement.
    body = re.sub(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", " ", full, flags=re.M)
    body = re.sub(r"\s+", " ", body)
    body = re.sub(r"__declspec\s*\(\s*\w+\s*\)|__attribute__\s*\(\(.*?\)\)", " ", body)
    for pat, rep in MACRO_RET:
        body = re.sub(pat, rep, body)
    _CACHE["text"], _CACHE["defines"] = body, defines
    return body, defines


MACRO_RET = [
    (r"\bBOOLAPI\b", "BOOL WINAPI"), (r"\bINTERNETAPI_\((\w+)\)", r"\1 WINAPI"), (r"\bURLCACHEAPI_\((\w+)\)", r"\1 WINAPI"),
    (r"\b(?:SH|LW)?STDAPI_\(([\w ]+\*?)\)", r"\1 WINAPI"), (r"\b(?:SH|LW)?STDAPI\b", "HRESULT WINAPI"),
    (r"\bWINSHELLAPI\b", ""), (r"\bWINOLEAPI_\((\w+)\)", r"\1 WINAPI"), (r"\bWINOLEAPI\b", "HRESULT WINAPI"),
    (r"\bWINSOCK_API_LINKAGE\b", ""), (r"\bINTERNETAPI\b", "HRESULT WINAPI"),
]
DROP = {"extern", "EXTERN_C", "DECLSPEC_IMPORT", "WINAPI", "APIENTRY", "CALLBACK", "WSAAPI", "PASCAL",
        "__stdcall", "STDAPICALLTYPE", "NTAPI", "DECLSPEC_NORETURN", "__cdecl", "WINAPIV", "FAR",
        "__MINGW_ATTRIB_DEPRECATED", "__MINGW_ATTRIB_NONNULL", "__declspec", "dllimport", "noreturn",
        "__forceinline", "__inline", "inline", "static", "IPHLPAPI_DLL_LINKAGE", "WINPATHCCHAPI", "FORCEINLINE"}
CALLCONV = {"WINAPI", "APIENTRY", "WSAAPI", "PASCAL", "__stdcall", "STDAPICALLTYPE", "NTAPI", "CALLBACK"}


def prototype(name, cache={}):
    """(return type text, [param text, ...]) or None."""
    body, _ = headers()
    if not cache:
        for stmt in re.split(r"[;{}]", body):
            m = re.match(r"(.*)\b(\w+)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)\s*$", stmt)
            if m:
                cache.setdefault(m.group(2), []).append((m.group(1), m.group(3)))
    for pre, params in cache.get(name, []):
        pre2 = pre
        for pat, rep in MACRO_RET:
            pre2 = re.sub(pat, rep, pre2)
        toks = re.findall(r"\w+|\*", pre2)
        has_cc = any(t in CALLCONV for t in toks) or pre2 != pre or re.search(r"\w+API\b", pre)
        if not has_cc or "typedef" in toks or "(" in params and "(*" not in params.replace(" ", ""):
            if not has_cc or "typedef" in toks:
                continue
        toks = [t for t in toks if t not in DROP and not re.fullmatch(r"[A-Z0-9_]*API", t)
                and not t.startswith("__MINGW") and not t.startswith("_Check_return")]
        # Unexpanded macros may precede the declaration: the return type is the last name.
        while toks and toks[-1] == "*":
            toks.pop()
            stars = 1 + (locals().get("stars") or 0)
        ret = (toks[-1] if toks else "int") + " *" * (locals().get("stars") or 0)
        if len(toks) >= 2 and toks[-2] in ("unsigned", "signed", "long", "short"):
            ret = toks[-2] + " " + ret
        parts, depth, cur = [], 0, ""
        for ch in params:
            if ch == "(":
                depth += 1
            elif ch == ")":
                depth -= 1
            if ch == "," and depth == 0:
                parts.append(cur.strip())
                cur = ""
            else:
                cur += ch
        if cur.strip():
            parts.append(cur.strip())
        if parts in (["void"], ["VOID"]):
            parts = []
        return ret, parts
    return None


def typedefs(cache={}):
    """alias -> (base, pointer depth) for simple typedefs and struct typedef names."""
    if cache:
        return cache
    body, _ = headers()
    for m in re.finditer(r"\btypedef ([^;{}()]*?);", body):
        decl = m.group(1).strip()
        toks = decl.split(",")
        first = toks[0].strip()
        mm = re.fullmatch(r"((?:const |CONST |struct |unsigned |signed |volatile )*[\w]+(?: (?:long|int|char|short))*)\s*((?:\*\s*)*)\s*(\w+)", first)
        if not mm:
            continue
        base = re.sub(r"\b(const|CONST|struct|volatile)\b", "", mm.group(1)).strip()
        cache.setdefault(mm.group(3), (base, mm.group(2).count("*")))
        for t in toks[1:]:
            t = t.strip()
            m2 = re.fullmatch(r"((?:\*\s*)*)\s*(\w+)", t)
            if m2:
                cache.setdefault(m2.group(2), (base, m2.group(1).count("*")))
    for m in re.finditer(r"\btypedef (?:struct|union) (\w+)? ?\{", body):
        start = m.end() - 1
        end = _match_brace(body, start)
        tail = body[end + 1:body.find(";", end)]
        tag = m.group(1)
        for t in tail.split(","):
            m2 = re.fullmatch(r"\s*((?:\*\s*)*)\s*(\w+)\s*", t)
            if m2:
                key = m2.group(2)
                stars = m2.group(1).count("*")
                if stars == 0 and tag:
                    cache.setdefault(tag, (key, 0)) if tag != key else None
                    first_name = key
                cache.setdefault(key, (tag or key, stars) if stars else (key, 0))
    # Pointer aliases whose base is a struct tag resolve to the typedef name.
    return cache


def _match_brace(s, i):
    depth = 0
    while i < len(s):
        if s[i] == "{":
            depth += 1
        elif s[i] == "}":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return i


def struct_body(name, cache={}):
    """Member declarations of a struct typedef'd as `name`, or None."""
    body, _ = headers()
    if not cache:
        for m in re.finditer(r"\btypedef struct (\w+)? ?\{", body):
            start = m.end() - 1
            end = _match_brace(body, start)
            tail = body[end + 1:body.find(";", end)]
            names = [t.strip() for t in tail.split(",") if re.fullmatch(r"\s*\w+\s*", t)]
            inner = body[start + 1:end]
            for n in names + ([m.group(1)] if m.group(1) else []):
                cache.setdefault(n, inner)
        for m in re.finditer(r"(?<!typedef )\bstruct (\w+) ?\{", body):
            start = m.end() - 1
            end = _match_brace(body, start)
            cache.setdefault(m.group(1), body[start + 1:end])
    return cache.get(name)


def is_enum(name, cache={}):
    body, _ = headers()
    if not cache:
        for m in re.finditer(r"\btypedef enum (\w+)? ?\{", body):
            end = _match_brace(body, m.end() - 1)
            tail = body[end + 1:body.find(";", end)]
            for t in tail.split(","):
                cache[t.strip().lstrip("*").strip()] = True
            if m.group(1):
                cache[m.group(1)] = True
    return name in cache


# The headers that declare every structure and function of the data, as 32-bit code reads them.
PROBE_HEADERS = ["winsock2.h", "windows.h", "wininet.h", "iphlpapi.h", "icmpapi.h", "commdlg.h", "shellapi.h",
                 "shlobj.h", "shlwapi.h", "tlhelp32.h", "mmsystem.h", "winspool.h", "winnetwk.h", "winver.h",
                 "imm.h", "urlmon.h", "commctrl.h", "winsvc.h"]


def constants(exprs):
    """The values of C constant expressions (sizeof, offsetof) for i686-w64-mingw32, through clang."""
    import subprocess
    import tempfile
    src = "".join("#include <%s>\n" % h for h in PROBE_HEADERS + ["stddef.h"])
    src += "const unsigned el_values[] = {\n%s\n};\n" % ",\n".join("(unsigned)(%s)" % e for e in exprs)
    with tempfile.TemporaryDirectory() as tmp:
        c = os.path.join(tmp, "probe.c")
        open(c, "w").write(src)
        r = subprocess.run(["clang", "--target=i686-w64-mingw32", "-w", "-S", "-o", "-", c],
                           capture_output=True, text=True)
        if r.returncode:
            raise SystemExit("clang: " + r.stderr[:4000])
    out, inside = [], False
    for line in r.stdout.splitlines():
        if not inside:
            inside = line.startswith("_el_values:")
            continue
        f = line.split()
        if f and f[0] == ".long":
            out.append(int(f[1]))
        elif f and f[0] == ".zero":
            out.extend([0] * (int(f[1]) // 4))
        else:
            break
    if len(out) != len(exprs):
        raise SystemExit("clang gave %d of %d values" % (len(out), len(exprs)))
    return out
