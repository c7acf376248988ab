#!/usr/bin/env bash
# make release's files: written twice, seconds apart, into folders of different names, they are
# the same bytes; SHA256SUMS checks them all; the zips hold sorted entries with one date (the
# commit's), no extra fields, and what their users need.
# Usage: release_files_test.sh SOURCE_DIR TESSELON_AEX DEBS_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd) aex=$2 debs=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-release-files.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
[ -f "$aex" ] || { echo "no $aex: the Windows build (make test-windows) makes it" >&2; exit 1; }

python3 "$source_dir/packaging/release_files.py" "$source_dir" "$scratch/first" --aex "$aex" --debs "$debs" >/dev/null
sleep 2
python3 "$source_dir/packaging/release_files.py" "$source_dir" "$scratch/second folder" --aex "$aex" --debs "$debs" >/dev/null
diff <(cd "$scratch/first" && ls) <(cd "$scratch/second folder" && ls)
for file in "$scratch/first"/*; do
  cmp "$file" "$scratch/second folder/$(basename "$file")"
done
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS)
[ "$(wc -l <"$scratch/first/SHA256SUMS")" -eq 6 ] || { echo "SHA256SUMS does not list six files:" >&2; cat "$scratch/first/SHA256SUMS" >&2; exit 1; }

epoch=$(git -C "$source_dir" log -1 --format=%ct HEAD)
python3 - "$scratch/first" "$epoch" "$aex" <<'PY'
import datetime, pathlib, sys, zipfile
folder, epoch, aex = pathlib.Path(sys.argv[1]), int(sys.argv[2]), pathlib.Path(sys.argv[3])
when = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
expected_date = (when.year, when.month, when.day, when.hour, when.minute, when.second // 2 * 2)
for path in sorted(folder.glob("*.zip")):
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        names = [i.filename for i in infos]
        assert names == sorted(names), "%s: entries not sorted: %s" % (path.name, names)
        for info in infos:
            assert info.date_time == expected_date, "%s: %s dated %s" % (path.name, info.filename, info.date_time)
            assert info.extra == b"", "%s: %s has extra fields" % (path.name, info.filename)
        assert archive.testzip() is None, path.name
        if path.name.endswith("-windows.zip"):
            short = sorted(n.split("/", 1)[1] for n in names)
            assert short == ["LICENSE.txt", "README.txt", "Tesselon.aex"], short
            top = names[0].split("/", 1)[0]
            assert archive.read(top + "/Tesselon.aex") == aex.read_bytes(), "the zip's Tesselon.aex is not the built one"
            readme = archive.read(top + "/README.txt").decode()
            assert "Plug-ins" in readme and "SHA256SUMS" in readme and "@VERSION@" not in readme, readme
            assert "\r\n" in readme and "\n" not in readme.replace("\r\n", ""), "README.txt has bare line feeds"
        else:
            short = {n.split("/", 1)[1] for n in names}
            assert {"index.html", "tesselon.js", "page.js"} <= short, short
PY
echo "release files: the same bytes twice, checked by SHA256SUMS"
