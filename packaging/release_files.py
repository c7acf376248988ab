#!/usr/bin/env python3
"""Writes the release files of one commit into OUT_DIR, the same bytes on every run:

  release_files.py SOURCE_DIR OUT_DIR --aex TESSELON_AEX --debs DEBS_DIR

- Tesselon-VERSION-windows.zip: Tesselon.aex, README.txt for After Effects users, LICENSE.txt;
- tesselon-page-VERSION.zip: the page in the browser, as the tesselon-web package holds it;
- tesselon-VERSION.tar.gz: the source archive of the commit (git archive);
- the Debian packages of DEBS_DIR (without their debug symbols);
- SHA256SUMS over all of them, as sha256sum -c reads it.

The zips hold their entries sorted, each dated at SOURCE_DATE_EPOCH (default: the commit's
time), with fixed permissions and no extra fields, so that they depend on the files alone.
"""

import argparse
import datetime
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from debian_changelog import project_version  # noqa: E402


def source_date(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    out = subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct", "HEAD"],
                         check=True, capture_output=True, text=True).stdout
    return int(out.strip())


def write_zip(path, entries, epoch):
    """entries: {name in the zip: bytes}, written in sorted order with one fixed date."""
    # A zip's dates are local times with two-second steps from 1980 on; the UTC one is written.
    when = datetime.datetime.fromtimestamp(max(epoch, 315532800), datetime.timezone.utc)
    date_time = (when.year, when.month, when.day, when.hour, when.minute, when.second // 2 * 2)
    with zipfile.ZipFile(path, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, entries[name], compresslevel=9)


def windows_text(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode()


def page_files(debs, version):
    """The page's files, from the tesselon-web package: {path below the page folder: bytes}."""
    deb = debs / ("tesselon-web_%s_all.deb" % version)
    with tempfile.TemporaryDirectory() as unpacked:
        subprocess.run(["dpkg-deb", "-x", str(deb), unpacked], check=True)
        page = pathlib.Path(unpacked) / "usr/share/tesselon/page"
        files = {str(p.relative_to(page)): p.read_bytes() for p in page.rglob("*") if p.is_file()}
    if "index.html" not in files:
        raise SystemExit("%s holds no page" % deb)
    return files


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("--aex", type=pathlib.Path, required=True)
    parser.add_argument("--debs", type=pathlib.Path, required=True)
    args = parser.parse_args(argv)
    source, out = args.source.resolve(), args.out
    version = project_version(source)
    epoch = source_date(source)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    here = pathlib.Path(__file__).resolve().parent

    windows = "Tesselon-%s-windows" % version
    readme = (here / "after-effects-readme.txt").read_text().replace("@VERSION@", version)
    write_zip(out / (windows + ".zip"), {
        windows + "/Tesselon.aex": args.aex.read_bytes(),
        windows + "/README.txt": windows_text(readme),
        windows + "/LICENSE.txt": windows_text((source / "LICENSE").read_text()),
    }, epoch)

    page = "tesselon-page-%s" % version
    write_zip(out / (page + ".zip"),
              {page + "/" + name: data for name, data in page_files(args.debs, version).items()}, epoch)

    archive = out / ("tesselon-%s.tar.gz" % version)
    subprocess.run(["git", "-C", str(source), "archive", "--format=tar.gz", "--prefix=tesselon-%s/" % version,
                    "-o", str(archive.resolve()), "HEAD"], check=True)

    for name in ("tesselon", "frei0r-plugin-tesselon", "tesselon-web"):
        found = sorted(args.debs.glob("%s_%s_*.deb" % (name, version)))
        if len(found) != 1:
            raise SystemExit("%s: %d packages %s of version %s" % (args.debs, len(found), name, version))
        shutil.copyfile(found[0], out / found[0].name)

    sums = []
    for path in sorted(out.iterdir()):
        sums.append("%s  %s\n" % (hashlib.sha256(path.read_bytes()).hexdigest(), path.name))
    (out / "SHA256SUMS").write_text("".join(sums))
    for line in sums:
        print(out / line.split("  ", 1)[1].strip())
    print(out / "SHA256SUMS")


if __name__ == "__main__":
    main(sys.argv[1:])
