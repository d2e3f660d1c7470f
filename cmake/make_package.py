#!/usr/bin/env python3
"""Makes the packages from a staged install tree, reproducibly.

  make_package.py deb STAGE OUTPUT CONTROL SOURCE_DIR
  make_package.py zip STAGE OUTPUT FOLDER SOURCE_DIR

The bytes depend only on the staged files' contents and names: every
directory is 0755, every file 0644 and the programs (usr/bin/*, *.exe) 0755
whatever the umask; entries are in sorted order; every time stamp is
SOURCE_DATE_EPOCH (from the environment, else the time of the source
tree's last git commit, else the date of the newest release in
CHANGELOG.md). The .deb's Installed-Size is counted from the file sizes as
dpkg-gencontrol counts it (one KiB block per started KiB of each file, one
per directory), not from the file system's blocks.

CONTROL holds the control fields without Installed-Size; the .deb is built
by dpkg-deb (xz, owned by root)."""
import datetime
import hashlib
import os
import re
import subprocess
import sys
import zipfile


def source_date_epoch(source_dir):
    value = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if value:
        return int(value)
    try:
        out = subprocess.run(["git", "-C", source_dir, "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if out:
            return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        pass
    with open(os.path.join(source_dir, "CHANGELOG.md"), encoding="utf-8") as f:
        match = re.search(r"^## \[[0-9][^]]*\] - ([0-9]{4})-([0-9]{2})-([0-9]{2})", f.read(), re.M)
    if not match:
        sys.exit("make_package: no SOURCE_DATE_EPOCH, no git and no release date in CHANGELOG.md")
    day = datetime.datetime(*map(int, match.groups()), tzinfo=datetime.timezone.utc)
    return int(day.timestamp())


def tree(stage):
    """(relative path, is directory) of everything under STAGE, sorted."""
    entries = []
    for root, dirs, files in os.walk(stage):
        dirs.sort()
        rel = os.path.relpath(root, stage)
        for d in dirs:
            entries.append((os.path.normpath(os.path.join(rel, d)), True))
        for f in files:
            path = os.path.join(root, f)
            if os.path.islink(path) or not os.path.isfile(path):
                sys.exit("make_package: %s is not a regular file" % path)
            entries.append((os.path.normpath(os.path.join(rel, f)), False))
    return sorted(entries)


def is_program(rel):
    return rel.startswith("usr/bin/") or rel.endswith(".exe")


def normalise(stage, entries, epoch):
    for rel, is_dir in entries:
        path = os.path.join(stage, rel)
        os.chmod(path, 0o755 if is_dir or is_program(rel) else 0o644)
    for rel, _ in reversed(entries):
        os.utime(os.path.join(stage, rel), (epoch, epoch))
    os.chmod(stage, 0o755)
    os.utime(stage, (epoch, epoch))


def make_deb(stage, output, control_file, source_dir):
    epoch = source_date_epoch(source_dir)
    debian = os.path.join(stage, "DEBIAN")
    if os.path.exists(debian):
        sys.exit("make_package: %s exists already" % debian)
    entries = tree(stage)
    size = 0
    md5sums = []
    for rel, is_dir in entries:
        if is_dir:
            size += 1
            continue
        path = os.path.join(stage, rel)
        size += (os.path.getsize(path) + 1023) // 1024
        with open(path, "rb") as f:
            md5sums.append("%s  %s\n" % (hashlib.md5(f.read()).hexdigest(), rel))
    with open(control_file, encoding="utf-8") as f:
        control = f.read()
    if "Installed-Size:" in control:
        sys.exit("make_package: %s has an Installed-Size already" % control_file)
    # Installed-Size after Maintainer, where dpkg-gencontrol puts it.
    control = re.sub(r"^(Maintainer: [^\n]*\n)", r"\1Installed-Size: %d\n" % size, control,
                     count=1, flags=re.M)
    os.mkdir(debian)
    with open(os.path.join(debian, "control"), "w", encoding="utf-8") as f:
        f.write(control)
    with open(os.path.join(debian, "md5sums"), "w", encoding="utf-8") as f:
        f.writelines(md5sums)
    normalise(stage, tree(stage), epoch)
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    if os.path.exists(output):
        os.remove(output)
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "-z9", "--build", stage, output],
                   env=env, check=True, stdout=subprocess.DEVNULL)


def make_zip(stage, output, folder, source_dir):
    epoch = source_date_epoch(source_dir)
    # The zip's times are local times without a zone: UTC, so the bytes do
    # not depend on the machine's zone. Zip cannot hold a time before 1980.
    stamp = max(datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc),
                datetime.datetime(1980, 1, 1, tzinfo=datetime.timezone.utc))
    date_time = stamp.timetuple()[:6]
    entries = [(folder, True)] + [(folder + "/" + rel, is_dir) for rel, is_dir in tree(stage)]
    if os.path.exists(output):
        os.remove(output)
    with zipfile.ZipFile(output, "w") as archive:
        for name, is_dir in entries:
            info = zipfile.ZipInfo(name + ("/" if is_dir else ""), date_time=date_time)
            info.create_system = 3  # Unix, so the modes below are read
            if is_dir:
                info.external_attr = (0o040755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            mode = 0o755 if is_program(name) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(stage, name[len(folder) + 1:]), "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


def main():
    kind = sys.argv[1]
    if kind == "deb" and len(sys.argv) == 6:
        make_deb(*sys.argv[2:])
    elif kind == "zip" and len(sys.argv) == 6:
        make_zip(*sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
