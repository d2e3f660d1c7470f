#!/usr/bin/env python3
"""Every piece of third-party code linked into the programs has a notice.

third_party_notices.py CMAKECACHE NOTICES FORMAT MAP...

The code the link used comes from the programs' link maps (GNU ld -Map: the
archive members it pulled in and the objects it loaded) and, for the
header-only CLI11, from the build's cache (the tools are built with its
include directory). Each is classed by the table below; a library of no
class fails the test, so a new static library needs a notice and a row
here. NOTICES is the file the package ships: the Debian copyright file
(FORMAT dep5, parsed as machine-readable copyright; every paragraph's
licence must have its text) or THIRD-PARTY.txt (FORMAT text, CR LF line
ends, one section per notice)."""
import os
import re
import sys

# (pattern on the input's path, notice name or None when it needs none, why)
CLASSES = [
    (r"^src/([a-z0-9_]+/)?libkoveta_[a-z0-9_]+\.a$", None, "the project's own libraries"),
    (r"^src/([a-z0-9_]+/)?CMakeFiles/[^ ]+\.o(bj)?$", None, "the project's own objects"),
    # Link-time optimisation: the project's code, compiled again at link time
    # (only the project's objects hold the compiler's intermediate code).
    (r"/cc[A-Za-z0-9]+\.ltrans[0-9]+\.ltrans\.o$", None, "the project's code after LTO"),
    (r"/lto-llvm-[A-Za-z0-9]+\.o$", None, "the project's code after LTO (clang)"),
    (r"/lib(stdc\+\+|supc\+\+|gcc|gcc_eh|ssp|ssp_nonshared)\.a$", "GCC run time", ""),
    (r"/gcc(-cross)?/[^ ]+/crt[A-Za-z0-9_]*\.o$", "GCC run time", ""),
    (r"/x86_64-w64-mingw32/lib/lib(winpthread|pthread)\.a$", "winpthreads", ""),
    (r"/x86_64-w64-mingw32/lib/[^ ]+\.(a|o)$", "MinGW-w64 run time", ""),
    # The C library is linked shared; its static start-up files and
    # libc_nonshared.a carry unlimited permission to link.
    (r"/(lib/(x86_64|aarch64)-linux-gnu|aarch64-linux-gnu/lib)/(crt[1in]|Scrt1)\.o$", None,
     "C library start-up"),
    (r"/(lib/(x86_64|aarch64)-linux-gnu|aarch64-linux-gnu/lib)/libc_nonshared\.a$", None, "C library"),
    # The sanitizers' and fuzzer's run times: only in developer builds,
    # which are never shipped.
    (r"/libclang_rt\.[a-z_0-9-]+\.a$|/lib(asan|ubsan|lsan|tsan)(\.a|_preinit\.o)$", None,
     "sanitizer run time"),
    (r"\.so(\.[0-9]+)*$", None, "shared library: its package carries its notice"),
]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def linked_inputs(map_text):
    """Archives whose members the link pulled in, and loaded objects."""
    inputs = set()
    for match in re.finditer(r"^([^\s(]+\.a)\([^)]*\)", map_text, re.M):
        inputs.add(match.group(1))
    for match in re.finditer(r"^LOAD (\S+\.(?:o|obj|so(?:\.[0-9]+)*))$", map_text, re.M):
        inputs.add(match.group(1))
    return inputs


def classify(path):
    normal = os.path.normpath(path)
    for pattern, name, _ in CLASSES:
        if re.search(pattern, normal):
            return (name,)
    return None


def cache_value(cache, name):
    match = re.search(r"^" + re.escape(name) + r":[A-Z]+=(.*)$", cache, re.M)
    return match.group(1) if match else ""


def parse_dep5(text):
    """Paragraphs of a machine-readable copyright file as field dicts."""
    paragraphs = []
    for block in re.split(r"\n[ \t]*\n", text.strip("\n")):
        fields, last = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")):
                if last is None:
                    fail("continuation line before any field: " + line)
                fields[last] += "\n" + line[1:]
            else:
                match = re.match(r"^([A-Za-z][A-Za-z0-9-]*):[ \t]*(.*)$", line)
                if not match:
                    fail("not a field: " + line)
                last = match.group(1)
                if last in fields:
                    fail("field %s twice in a paragraph" % last)
                fields[last] = match.group(2)
        paragraphs.append(fields)
    return paragraphs


def dep5_notices(text):
    paragraphs = parse_dep5(text)
    header = paragraphs[0]
    if not header.get("Format", "").startswith(
            "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
        fail("the first paragraph has no Format field of copyright format 1.0")
    standalone = set()
    files = []
    for paragraph in paragraphs[1:]:
        if "Files" in paragraph:
            for field in ("Copyright", "License"):
                if not paragraph.get(field, "").strip():
                    fail("paragraph Files: %s has no %s" % (paragraph["Files"], field))
            files.append(paragraph)
        elif "License" in paragraph:
            standalone.add(paragraph["License"].split("\n")[0].strip())
        else:
            fail("paragraph with neither Files nor License: %s" % paragraph)
    if not files or files[0]["Files"].strip() != "*":
        fail("the first Files paragraph is not Files: *")
    names = {}
    for paragraph in files:
        short, _, body = paragraph["License"].partition("\n")
        if not body.strip() and short.strip() not in standalone:
            fail("licence %s of Files: %s has no text" % (short, paragraph["Files"]))
        comment = re.match(r"([^:\n]+):", paragraph.get("Comment", ""))
        if comment:
            names[comment.group(1)] = paragraph
    return names


def text_notices(data):
    if b"\n" in data.replace(b"\r\n", b""):
        fail("THIRD-PARTY.txt has a line end other than CR LF")
    lines = data.decode("utf-8").split("\r\n")
    names = {}
    for i in range(len(lines) - 1):
        if lines[i] and re.fullmatch(r"-+", lines[i + 1]) and len(lines[i + 1]) == len(lines[i]):
            names[lines[i]] = True
    return names


def main():
    cache_path, notices_path, form = sys.argv[1:4]
    maps = sys.argv[4:]
    with open(cache_path, encoding="utf-8") as f:
        cache = f.read()
    needed = {}
    for map_path in maps:
        with open(map_path, encoding="utf-8", errors="replace") as f:
            inputs = linked_inputs(f.read())
        if not any("libkoveta_" in i for i in inputs):
            fail("%s names none of the project's inputs: not a GNU ld map?" % map_path)
        for path in sorted(inputs):
            found = classify(path)
            if found is None:
                fail("%s links %s, which has no notice rule" % (map_path, path))
            if found[0]:
                needed.setdefault(found[0], set()).add(os.path.basename(path))
    tool_maps = [m for m in maps if re.search(r"koveta-(check|decode)(\.exe)?\.map$", m)]
    if tool_maps:
        if not cache_value(cache, "KOVETA_CLI11_INCLUDE_DIR"):
            fail("the tools are built but the cache names no CLI11 directory")
        needed["CLI11"] = {"CLI/CLI.hpp"}
    with open(notices_path, "rb") as f:
        data = f.read()
    have = dep5_notices(data.decode("utf-8")) if form == "dep5" else text_notices(data)
    missing = [n for n in sorted(needed) if n not in have]
    for name in sorted(needed):
        print("%-20s %s: %s" % (name, "notice" if name in have else "NO NOTICE",
                                " ".join(sorted(needed[name])[:6])))
    if missing:
        fail("%s has no notice for %s" % (notices_path, ", ".join(missing)))
    print("PASS: %d third-party parts, each with its notice" % len(needed))


if __name__ == "__main__":
    main()
