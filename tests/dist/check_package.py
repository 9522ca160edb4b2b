#!/usr/bin/env python3
"""The release files of a built tree, as tools/make_dist.sh writes them:
the zip and the floppy images hold the three DOS files with the commit's
time; the .deb installs into a scratch root (dpkg -x), both programs run
from there, lintian finds no error and no warning or note that
tests/dist/lintian-tags.txt does not name; a second make_dist of the same
build gives the same bytes; SHA256SUMS matches.

  check_package.py BUILD_DIR SCRATCH_PARENT
"""
import hashlib
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOS_FILES = ["KORVANEK.EXE", "KORVANEK.TXT", "LICENSE.TXT"]
# The standard floppies DOS's FORMAT writes: total sectors, sectors a
# cluster, root entries, media byte, sectors a FAT, sectors a track, sides.
FLOPPIES = {"360k": (720, 2, 112, 0xFD, 2, 9, 2), "1440k": (2880, 1, 224, 0xF0, 9, 18, 2)}

faults = []


def fault(text):
    faults.append(text)
    print("FAIL: " + text)


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def dos_time(epoch):
    t = time.gmtime(epoch)
    return t[:5] + (t[5] - t[5] % 2,)


def check_zip(path, epoch, expected):
    with zipfile.ZipFile(path) as archive:
        names = [entry.filename for entry in archive.infolist()]
        if names != DOS_FILES:
            fault("%s holds %s, not %s" % (path, names, DOS_FILES))
            return
        for entry in archive.infolist():
            if entry.date_time != dos_time(epoch):
                fault("zip entry %s is dated %s, not the commit's time" % (entry.filename, entry.date_time))
            if archive.read(entry) != expected[entry.filename]:
                fault("zip entry %s differs from the file it was made from" % entry.filename)


def check_floppy(path, size, epoch, expected):
    sectors, cluster, root, media, fat, track, sides = FLOPPIES[size]
    with open(path, "rb") as f:
        image = f.read()
    if len(image) != sectors * 512:
        fault("%s is %d bytes, not %d" % (path, len(image), sectors * 512))
        return
    bpb = struct.unpack_from("<HBHBHHBHHH", image, 11)
    bps, spc, reserved, fats, entries, total, media_byte, fat_sectors, spt, heads = bpb
    if (bps, spc, reserved, fats, entries, total, media_byte, fat_sectors, spt, heads) != \
            (512, cluster, 1, 2, root, sectors, media, fat, track, sides):
        fault("%s: boot sector %s is not a standard %s floppy" % (path, bpb, size))
    if image[512] != media or image[512 * (1 + fat)] != media:
        fault("%s: the FATs do not start with the media byte %02X" % (path, media))
    if image[510:512] != b"\x55\xaa":
        fault("%s: no boot sector signature" % path)
    listing = run(["mdir", "-i", path, "-a", "::"], env=dict(os.environ, TZ="UTC"))
    if "Volume in drive : is KORVANEK" not in listing:
        fault("%s: the volume label is not KORVANEK:\n%s" % (path, listing))
    stamp = time.strftime("%Y-%m-%d  %-H:%M", time.gmtime(epoch))
    for name in DOS_FILES:
        base, ext = name.split(".")
        line = [l for l in listing.splitlines() if l.startswith("%-8s %-3s" % (base, ext))]
        if not line or stamp not in re.sub(r" +", "  ", line[0]).replace("   ", "  "):
            fault("%s: %s is missing or not dated %s: %s" % (path, name, stamp, line))
        copied = subprocess.run(["mtype", "-i", path, "::" + name], capture_output=True, check=True).stdout
        if copied != expected[name]:
            fault("%s: %s differs from the file it was made from" % (path, name))


def view_in_pty(program, results_file, cwd):
    """Runs `program results_file` on an 80x25 pseudo-terminal; the bytes it
    sent before a key was pressed, and its exit status."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            import fcntl
            import termios
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            os.execv(program, [program, results_file])
        finally:
            os._exit(127)

    def read_some(wait_seconds):
        ready, _, _ = select.select([fd], [], [], wait_seconds)
        if not ready:
            return b""
        try:
            return os.read(fd, 65536)
        except OSError:  # the program ended and closed the terminal
            return b""

    shown = b""
    deadline = time.monotonic() + 20
    while b"P133 DIST" not in shown and time.monotonic() < deadline:
        shown += read_some(0.5)
    os.write(fd, b"x")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            os.close(fd)
            return shown, os.waitstatus_to_exitcode(status)
        shown += read_some(0.2)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return shown, None


def allowed_lintian_tags():
    """(tag, text its line must hold, why) for each line of lintian-tags.txt."""
    allowed = []
    with open(os.path.join(REPO, "tests", "dist", "lintian-tags.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                match = re.match(r"(\S+) \(([^)]*)\)\s+(\S.*)", line.strip())
                if not match:
                    fault("lintian-tags.txt: not TAG (TEXT) WHY: " + line.strip())
                    continue
                allowed.append(match.groups())
    return allowed


def check_deb(deb, root, version, epoch, scratch, expected):
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"])
    for want in ("Package: korvanek", "Version: " + version, "libc6", "libxlsxwriter"):
        if want not in fields:
            fault("%s: control fields lack %r:\n%s" % (deb, want, fields))
    for line in run(["dpkg-deb", "-c", deb]).splitlines():
        mode, owner, _, day, clock, name = line.split(None, 5)
        if owner != "root/root":
            fault("%s: %s is owned by %s" % (deb, name, owner))
        if "%s %s" % (day, clock) != time.strftime("%Y-%m-%d %H:%M", time.gmtime(epoch)):
            fault("%s: %s is dated %s %s, not the commit's time" % (deb, name, day, clock))
    run(["dpkg-deb", "-x", deb, root])
    share, doc = root + "/usr/share/korvanek", root + "/usr/share/doc/korvanek"
    for path in ["/usr/bin/korvanek", "/usr/bin/korvanek-report", "/usr/share/man/man1/korvanek.1.gz",
                 "/usr/share/man/man1/korvanek-report.1.gz", "/usr/share/doc/korvanek/copyright",
                 "/usr/share/doc/korvanek/changelog.gz", "/usr/share/doc/korvanek/README.md.gz",
                 "/usr/share/doc/korvanek/CHANGELOG.md.gz", "/usr/share/korvanek/korvanek-360k.img",
                 "/usr/share/korvanek/korvanek-1440k.img"] + ["/usr/share/korvanek/" + n for n in DOS_FILES[:2]]:
        if not os.path.isfile(root + path):
            fault("%s: no %s" % (deb, path))
    for name in DOS_FILES[:2]:
        if os.path.isfile(share + "/" + name) and open(share + "/" + name, "rb").read() != expected[name]:
            fault("%s: /usr/share/korvanek/%s is not the release's" % (deb, name))
    with open(os.path.join(REPO, "LICENSE"), "rb") as f, open(doc + "/copyright", "rb") as g:
        if f.read() != g.read():
            fault("%s: copyright is not LICENSE" % deb)
    for program in ("korvanek", "korvanek-report"):
        sections = run(["readelf", "-S", "-W", root + "/usr/bin/" + program])
        if ".symtab" in sections or ".debug_" in sections:
            fault("%s: /usr/bin/%s is not stripped" % (deb, program))
    page = subprocess.run(["zcat", root + "/usr/share/man/man1/korvanek.1.gz"], capture_output=True, text=True).stdout
    if "/usr/share/korvanek/KORVANEK.EXE" not in page or "/usr/local" in page:
        fault("%s: korvanek.1 does not name /usr/share/korvanek/KORVANEK.EXE" % deb)

    # Both programs, run from the scratch root.
    printed = run([root + "/usr/bin/korvanek-report", "--version"]).strip()
    if version not in printed:
        fault("korvanek-report --version printed %r, not version %s" % (printed, version))
    results = os.path.join(scratch, "P133.RES")
    run([sys.executable, os.path.join(REPO, "tools", "make_result_file.py"), results,
         "--description", "P133 DIST"])
    table = run([root + "/usr/bin/korvanek-report", "--format", "csv", results])
    if "P133 DIST" not in table:
        fault("korvanek-report did not read the results file:\n" + table)
    shown, status = view_in_pty(root + "/usr/bin/korvanek", results, scratch)
    if status != 0 or b"P133 DIST" not in shown or b"Vysledky" not in shown:
        fault("korvanek FILE in a terminal: exit status %s, screen %r" % (status, shown[-400:]))


def check_lintian(deb):
    if shutil.which("lintian") is None:
        fault("lintian is missing: tools/install_deps.sh test installs it")
        return
    result = subprocess.run(["lintian", "--display-info", deb], capture_output=True, text=True)
    allowed = allowed_lintian_tags()
    seen = set()
    for line in result.stdout.splitlines():
        match = re.match(r"([EWIPX]): korvanek[^:]*: (\S+)", line)
        if not match:
            continue
        level, tag = match.groups()
        seen.add(tag)
        why = [w for t, text, w in allowed if t == tag and text in line]
        if level == "E":
            fault("lintian error: " + line)
        elif not why:
            fault("lintian: %s (not in tests/dist/lintian-tags.txt)" % line)
        else:
            print("lintian, allowed: %s (%s)" % (line, why[0]))
    if result.returncode not in (0, 1) and not seen:
        fault("lintian failed: " + result.stderr)


def main():
    build, parent = os.path.abspath(sys.argv[1]), sys.argv[2]
    if not os.path.isfile(os.path.join(build, "dos", "KORVANEK.EXE")):
        print("SKIP: %s/dos/KORVANEK.EXE is not built (no Open Watcom)" % build)
        return 77
    version = re.search(r"project\(korvanek VERSION ([0-9.]+)", open(os.path.join(REPO, "CMakeLists.txt")).read()).group(1)
    arch = run(["dpkg", "--print-architecture"]).strip()
    epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
        ["git", "-C", REPO, "log", "-1", "--format=%ct"], capture_output=True, text=True).stdout.strip() or "1798761600"
    env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
    epoch = int(epoch)
    scratch = tempfile.mkdtemp(prefix="package-check.", dir=parent)
    try:
        outs = [os.path.join(scratch, name) for name in ("dist", "again")]
        for out in outs:
            subprocess.run([os.path.join(REPO, "tools", "make_dist.sh"), build, out], check=True, env=env)
        dist = outs[0]
        names = ["korvanek-%s-dos.zip" % version, "korvanek-%s-360k.img" % version,
                 "korvanek-%s-1440k.img" % version, "korvanek_%s_%s.deb" % (version, arch)]
        for name in names + ["SHA256SUMS"]:
            if open(os.path.join(dist, name), "rb").read() != open(os.path.join(outs[1], name), "rb").read():
                fault("%s differs between two make_dist runs of one build" % name)
        sums = {}
        for line in open(os.path.join(dist, "SHA256SUMS")):
            digest, name = line.split()
            sums[name] = digest
        for name in names:
            if sums.get(name) != hashlib.sha256(open(os.path.join(dist, name), "rb").read()).hexdigest():
                fault("SHA256SUMS has no right sum for %s" % name)

        unzipped = {}
        with zipfile.ZipFile(os.path.join(dist, names[0])) as archive:
            for name in archive.namelist():
                unzipped[name] = archive.read(name)
        expected = {"KORVANEK.EXE": open(os.path.join(build, "dos", "KORVANEK.EXE"), "rb").read(),
                    "KORVANEK.TXT": unzipped.get("KORVANEK.TXT", b""),
                    "LICENSE.TXT": open(os.path.join(REPO, "LICENSE"), "rb").read().replace(b"\n", b"\r\n")}
        check_zip(os.path.join(dist, names[0]), epoch, expected)
        check_floppy(os.path.join(dist, names[1]), "360k", epoch, expected)
        check_floppy(os.path.join(dist, names[2]), "1440k", epoch, expected)
        check_deb(os.path.join(dist, names[3]), os.path.join(scratch, "root"), version, epoch, scratch, expected)
        check_lintian(os.path.join(dist, names[3]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if faults:
        print("%d fault(s) in the release files" % len(faults))
        return 1
    print("release files: zip, both floppies and the .deb are as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
