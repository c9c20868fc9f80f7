#!/usr/bin/env python3
"""The release zip, as a user gets it.

Makes the zip with the release command (the target "package" of the Windows build), then checks:
the zip's name and the checksum file beside it; that the zip holds one folder of the zip's name
with k715.exe and the two guides and nothing else; that each guide is UTF-8 with a byte-order mark
and CR LF, and is its source with the version filled in; that k715.exe's version resource (fixed
and string versions) and its manifest carry the same version as the zip's name, the guides and
the project; that the k715.exe from the zip, run under Wine in a folder of its own on the
bundled example, draws the example's chain of lines ("/R1") and writes the settings file; and
that it draws each example of the guides as the guides quote it.

Usage: check_release.py --cmake CMAKE --build BUILD_DIR --version X.Y.Z --guides SOURCE_DIR
                        --example JWC_TEMP.TXT -- WINE_RUNNER [ARGS...]
"""

import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

GUIDES = ("k715-guide-ja.txt", "k715-guide-en.txt")
BOM = b"\xef\xbb\xbf"

# What "k715 /R1" writes for the bundled example (UTF-8 in, UTF-8 out): the drawing's layer group
# and layer, the drawing's colour, type and width (no settings file yet), and the four lines
# through points 1 to 5.
EXPECTED_ANSWER = BOM + b"".join(
    line + b"\r\n"
    for line in (
        b"lg0",
        b"ly2",
        b"lc1",
        b"lt1",
        b"lw0",
        b"0 0 1000 0",
        b"1000 0 1000 500",
        b"1000 500 0 500",
        b"0 500 0 0",
    )
)
# The settings file after that run: window at 50, 50, the last end point (0, 0), colour and type
# 0, width -1, no presets.
EXPECTED_SETTINGS = BOM + b"".join(
    line + b"\r\n" for line in (b"50", b"50", b"0", b"0", b"0", b"0", b"-1", b"0")
)

# The examples of the guides, each run by the k715.exe of the zip: (name, the drawing's axis angle,
# the indicated points, the last end point in k715.dat or None for no k715.dat, further settings
# lines (colour, type, width), the parameters, the lines drawn). Every line drawn is quoted in
# both guides.
RECTANGLE = {1: (0, 0), 2: (1000, 0), 3: (1000, 500), 4: (0, 500), 5: (0, 0)}
FEET = {1: (0, 500), 2: (200, 900), 3: (700, -300)}
GUIDE_EXAMPLES = [
    ("/R0", 0, {1: (0, 0), 2: (1000, 0)}, None, None, ["/R0"], ["0 0 1000 0"]),
    ("/R1", 0, RECTANGLE, None, None, ["/R1"],
     ["0 0 1000 0", "1000 0 1000 500", "1000 500 0 500", "0 500 0 0"]),
    ("/R1 without point 4", 0, {k: v for k, v in RECTANGLE.items() if k != 4}, None, None,
     ["/R1"], ["0 0 1000 0", "1000 0 1000 500"]),
    ("/R2", 0, {1: (1000, 500)}, (1000, 0), None, ["/R2"], ["1000 0 1000 500"]),
    ("/R2 first run", 0, {1: (1000, 500)}, None, None, ["/R2"], ["0 0 1000 500"]),
    ("/R3", 0, {}, (1000, 0), None, ["/R3", "1000", "0", "1000", "500"], ["1000 0 1000 500"]),
    ("/R3 axis 30", 30, {}, None, None, ["/R3", "0", "0", "100", "0"],
     ["0 0 86.6025403784439 50"]),
    ("/R3 @500 0 @0 300", 0, {}, (1000, 0), None, ["/R3", "@500", "0", "@0", "300"],
     ["1500 0 1500 300"]),
    ("/R3 @0 0 @0 500", 0, {}, (1000, 0), None, ["/R3", "@0", "0", "@0", "500"],
     ["1000 0 1000 500"]),
    ("/R3 0 0 @1000 0", 0, {}, (1000, 0), None, ["/R3", "0", "0", "@1000", "0"],
     ["0 0 1000 0"]),
    ("/R3 @ 0 500", 0, {}, (1000, 0), None, ["/R3", "@", "0", "500"], ["1000 0 0 500"]),
    ("/R3 0 0 @", 0, {}, (1000, 0), None, ["/R3", "0", "0", "@"], []),
    ("/R3 1 2 1 2", 0, {}, (1000, 0), None, ["/R3", "1", "2", "1", "2"], []),
    ("/R3 alone", 0, {}, (1000, 0), None, ["/R3"], []),
    ("/R4", 0, FEET, None, None, ["/R4"], ["200 500 700 500"]),
    ("/R5", 0, {1: (100, 5), 2: (101, 9), 3: (99, -3)}, None, None, ["/R5"], ["100 9 100 -3"]),
    ("/R6 30", 0, {1: (0, 0), 2: (1000, 0), 3: (0, 1000)}, None, None, ["/R6", "30"],
     ["750 433.012701892219 433.012701892219 250"]),
    ("/R4 axis 30", 30, {1: (0, 0), 2: (1000, 0), 3: (0, 1000)}, None, None, ["/R4"],
     ["750 433.012701892219 433.012701892219 250"]),
    ("/R5 rounding", 0, {1: (500, 0), 2: (900, 200), 3: (-300, 700)}, None, None, ["/R5"],
     ["500 200.000000000001 500.000000000001 699.999999999999"]),
    ("/r1", 0, RECTANGLE, None, None, ["/r1"], []),
    ("colour 3, random line 3, width 25", 0, {1: (0, 0), 2: (1000, 0)}, (0, 0), (3, 12, 25),
     ["/R0"], ["0 0 1000 0"]),
    ("SXF-1, SXF-1", 0, {1: (0, 0), 2: (1000, 0)}, (0, 0), (10, 19, -1), ["/R0"], ["0 0 1000 0"]),
]
# The attribute lines that the settings above give: colour, type and width (the host's file says
# lc1, lt1 and lw0, the current ones).
HOST_CODES = {None: ("lc1", "lt1", "lw0"), (3, 12, 25): ("lc3", "lt13", "lw25"),
              (10, 19, -1): ("lc101", "lt31", "lw0")}

problems = []  # appended to by check(), also from the threads of the guide's examples


def check(condition, message):
    if not condition:
        problems.append(message)
    return condition


# ---- The Windows executable's resources ----

RT_VERSION = 16
RT_MANIFEST = 24


class PeFile:
    """The parts of a PE32+ file that the checks read: machine, sections and resources."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe : pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from(
            "<HHIIIHH", data, pe + 4
        )
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic != 0x20B:
            raise ValueError("not a PE32+ image")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        self.resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            entry = table + 40 * i
            name = data[entry : entry + 8].rstrip(b"\0").decode("latin-1")
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((name, rva, max(vsize, raw_size), raw))

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def resources(self, type_id):
        """The data of every resource of the given type, in directory order."""
        base = self.offset(self.resource_rva)
        found = []

        def walk(directory, depth):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if depth == 0 and ident != type_id:
                    continue
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, depth + 1)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(rva)
                    found.append(self.data[start : start + size])

        walk(0, 0)
        return found


def version_blocks(data, start=0):
    """One block of a VS_VERSIONINFO tree and the offset after it: (key, value, children)."""

    def align(n):
        return (n + 3) & ~3

    length, value_length, kind = struct.unpack_from("<HHH", data, start)
    end = start + length
    key_end = start + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[start + 6 : key_end].decode("utf-16-le")
    pos = align(key_end + 2)
    if kind == 1:  # text, value_length in characters
        text = data[pos : min(pos + 2 * value_length, end)].decode("utf-16-le", "replace")
        value = text.split("\0")[0]
        pos += 2 * value_length
    else:
        value = data[pos : pos + value_length]
        pos += value_length
    pos = align(pos)
    children = []
    while pos < end:
        child, pos = version_blocks(data, pos)
        children.append(child)
    return (key, value, children), align(end)


def read_versions(exe_path):
    """The versions that k715.exe carries, by where they come from."""
    pe = PeFile(open(exe_path, "rb").read())
    check(pe.machine == 0x8664, f"k715.exe: machine {pe.machine:#x}, not x86-64")
    check(pe.subsystem == 2, f"k715.exe: subsystem {pe.subsystem}, not the Windows GUI (2)")
    debug = [name for name, _, _, _ in pe.sections if name.startswith("/") or ".debug" in name]
    check(not debug, f"k715.exe still has debugging sections: {debug}")

    versions = {}
    infos = pe.resources(RT_VERSION)
    if check(len(infos) == 1, f"k715.exe: {len(infos)} version resources, not one"):
        (key, fixed, children), _ = version_blocks(infos[0])
        check(key == "VS_VERSION_INFO", f"version resource named {key!r}")
        signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
        check(signature == 0xFEEF04BD, "the fixed version information has no signature")

        def dotted(ms, ls):
            return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

        versions["FILEVERSION"] = dotted(file_ms, file_ls)
        versions["PRODUCTVERSION"] = dotted(product_ms, product_ls)
        for child_key, _, tables in children:
            if child_key != "StringFileInfo":
                continue
            for _, _, strings in tables:
                for name, text, _ in strings:
                    if name in ("FileVersion", "ProductVersion"):
                        versions[name] = text
    manifests = pe.resources(RT_MANIFEST)
    if check(len(manifests) == 1, f"k715.exe: {len(manifests)} manifests, not one"):
        root = ElementTree.fromstring(manifests[0])
        identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
        if check(identity is not None, "the manifest has no assemblyIdentity"):
            versions["manifest"] = identity.get("version")
    return versions


# ---- The checks ----


def check_guide(name, text, source, version):
    """A guide as the user opens it: BOM, CR LF only, UTF-8, its source with the version."""
    if not check(text.startswith(BOM), f"{name}: no UTF-8 byte-order mark"):
        return None
    body = text[len(BOM) :]
    check(re.search(rb"(?<!\r)\n", body) is None, f"{name}: a line ends in a bare LF")
    check(re.search(rb"\r(?!\n)", body) is None, f"{name}: a bare CR")
    check(body.endswith(b"\r\n"), f"{name}: the last line has no CR LF")
    try:
        body.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, f"{name}: not UTF-8 ({error})")
    expected = source.replace(b"@PROJECT_VERSION@", version.encode())
    check(text == expected, f"{name}: not its source with only the version filled in")
    first = body.split(b"\r\n", 1)[0].decode("utf-8", "replace")
    match = re.match(r"k715 (\d+\.\d+\.\d+)\b", first)
    check(match is not None, f"{name}: the first line does not name the version: {first!r}")
    return match.group(1) if match else None


def run_example(exe_path, example, runner, work):
    """Runs k715.exe /R1 in a folder of its own, as the host would, and checks its files."""
    folder = os.path.join(work, "host")
    os.makedirs(folder)
    shutil.copy(exe_path, os.path.join(folder, "k715.exe"))
    shutil.copy(example, os.path.join(folder, "JWC_TEMP.TXT"))
    run = run_tool(exe_path, runner, folder, ["/R1"])
    check(run.returncode == 0, f"k715.exe /R1: exit status {run.returncode}: {run.stderr[-500:]!r}")
    answer = open(os.path.join(folder, "JWC_TEMP.TXT"), "rb").read()
    check(answer == EXPECTED_ANSWER, f"k715.exe /R1 wrote {answer!r}, not {EXPECTED_ANSWER!r}")
    settings_path = os.path.join(folder, "k715.dat")
    if check(os.path.isfile(settings_path), "k715.exe /R1 wrote no k715.dat"):
        settings = open(settings_path, "rb").read()
        check(settings == EXPECTED_SETTINGS, f"k715.dat is {settings!r}")
    left = sorted(set(os.listdir(folder)) - {"k715.exe", "JWC_TEMP.TXT", "k715.dat"})
    check(not left, f"k715.exe /R1 left files behind: {left}")


def crlf_file(lines):
    return BOM + b"".join(line.encode() + b"\r\n" for line in lines)


def run_tool(exe_path, runner, folder, params):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run(
        runner + ["./k715.exe"] + params,
        cwd=folder,
        env=env,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        timeout=240,
    )


def run_guide_examples(exe_path, runner, work, guides):
    """Each example of the guides, run as the guides tell it; its lines quoted in both guides.
    The runs go four at a time, which keeps one Wine server busy instead of starting one a run."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = [
            pool.submit(run_guide_example, exe_path, runner, os.path.join(work, f"example{n}"),
                        guides, example)
            for n, example in enumerate(GUIDE_EXAMPLES)
        ]
        for run in runs:
            run.result()  # raises what the run raised


def run_guide_example(exe_path, runner, folder, guides, example):
    name, axis, points, last, chosen, params, drawn = example
    os.makedirs(folder)
    shutil.copy(exe_path, os.path.join(folder, "k715.exe"))
    host = [f"hk {axis}", "lg0 2", "ly2 2", "lc1", "lt1", "lw0"]
    host += [f"hp{k} {x} {y}" for k, (x, y) in sorted(points.items())]
    with open(os.path.join(folder, "JWC_TEMP.TXT"), "wb") as f:
        f.write(crlf_file(host))
    if last is not None:
        col, ltp, wid = chosen or (0, 0, -1)
        settings = ["50", "50", str(last[0]), str(last[1]), str(col), str(ltp), str(wid), "0"]
        with open(os.path.join(folder, "k715.dat"), "wb") as f:
            f.write(crlf_file(settings))
    run = run_tool(exe_path, runner, folder, params)
    check(run.returncode == 0, f"example {name}: exit status {run.returncode}")
    answer = open(os.path.join(folder, "JWC_TEMP.TXT"), "rb").read()
    expected = crlf_file(["lg0", "ly2", *HOST_CODES[chosen], *drawn])
    check(answer == expected, f"example {name}: k715.exe wrote {answer!r}, not {expected!r}")
    for line in drawn:
        for guide, text in guides.items():
            check(line in text, f"example {name}: {line!r} is not in {guide}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--guides", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("runner", nargs="+")
    args = parser.parse_args()

    made = subprocess.run(
        [args.cmake, "--build", args.build, "--target", "package"], capture_output=True, text=True
    )
    if made.returncode != 0:
        print(made.stdout[-3000:], made.stderr[-3000:])
        print("FAIL: the release command failed")
        return 1

    # The zip that CPack reports, by its own name.
    made_zips = re.findall(r"package: (.*\.zip) generated", made.stdout)
    if not check(len(made_zips) == 1, f"the release command made {made_zips}, not one zip"):
        return report()
    zip_path = made_zips[0]
    named = re.fullmatch(r"k715-(\d+\.\d+\.\d+)-win64\.zip", os.path.basename(zip_path))
    if not check(named is not None, f"the zip is named {os.path.basename(zip_path)}"):
        return report()
    name_version = named.group(1)
    stem = os.path.basename(zip_path)[: -len(".zip")]
    check(
        os.path.dirname(os.path.abspath(zip_path)) == os.path.abspath(args.build),
        f"the zip is not in the build folder: {zip_path}",
    )
    sum_path = zip_path + ".sha256"

    digest = hashlib.sha256(open(zip_path, "rb").read()).hexdigest()
    if check(os.path.isfile(sum_path), f"no checksum file {sum_path}"):
        line = open(sum_path, "rb").read()
        wanted = f"{digest}  {stem}.zip\n".encode()  # as sha256sum writes and checks it
        check(line == wanted, f"the checksum file says {line!r}, the zip is {digest}")

    with tempfile.TemporaryDirectory(prefix="k715_release.") as work:
        with zipfile.ZipFile(zip_path) as archive:
            names = sorted(archive.namelist())
            wanted = sorted(f"{stem}/{n}" for n in ("k715.exe",) + GUIDES)
            check(names == wanted, f"the zip holds {names}, not {wanted}")
            check(archive.testzip() is None, "the zip has a damaged member")
            archive.extractall(work)
        folder = os.path.join(work, stem)

        found = {"zip name": name_version, "project": args.version}
        for guide in GUIDES:
            path = os.path.join(folder, guide)
            if check(os.path.isfile(path), f"{guide} is missing"):
                source = open(os.path.join(args.guides, guide + ".in"), "rb").read()
                found[guide] = check_guide(guide, open(path, "rb").read(), source, args.version)
        exe_path = os.path.join(folder, "k715.exe")
        if check(os.path.isfile(exe_path), "k715.exe is missing"):
            for where, text in read_versions(exe_path).items():
                # Windows versions have four parts; ours end in 0.
                if re.fullmatch(r"\d+\.\d+\.\d+\.0", text or ""):
                    text = text[: -len(".0")]
                found[f"k715.exe {where}"] = text
            run_example(exe_path, args.example, args.runner, work)
            texts = {}
            for guide in GUIDES:
                path = os.path.join(folder, guide)
                if os.path.isfile(path):
                    texts[guide] = open(path, "rb").read().decode("utf-8", "replace")
            run_guide_examples(exe_path, args.runner, work, texts)
        for where, version in found.items():
            check(version == args.version, f"version {version!r} in {where}, not {args.version}")
        print("versions: " + ", ".join(f"{w} {v}" for w, v in found.items()))
    return report()


def report():
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("release zip: all checks passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
