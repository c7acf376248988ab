#!/usr/bin/python3
"""Checks a built Tesselon.aex as the host and a user's machine see it.

Usage: check_aex.py TESSELON_AEX EXPECTED_PIPL_BIN

The file must be a 64-bit (PE32+) DLL whose only export is MainEntry, undecorated; it may import
only Windows system DLLs, so that it runs without any MinGW runtime DLL beside it; and its resource
of type "PIPL", id 16000, language 1033 must hold exactly the expected bytes. Prints a short
report and exits with 1 on any failed check, 2 when a file cannot be read.
"""
import fnmatch
import os
import sys

import pefile

EXPECTED_EXPORTS = ["MainEntry"]
PIPL_TYPE = "PIPL"
PIPL_ID = 16000
PIPL_LANGUAGE = 1033  # English (United States)

# DLLs that every 64-bit Windows has, matched without regard to case. MinGW runtime DLLs such as
# libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll are deliberately absent.
SYSTEM_DLLS = [
    "kernel32.dll", "kernelbase.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
    "shell32.dll", "ole32.dll", "oleaut32.dll", "ws2_32.dll", "bcrypt.dll", "msvcrt.dll",
    "ucrtbase.dll", "api-ms-win-crt-*.dll", "api-ms-win-core-*.dll",
]


def is_system_dll(name):
    lowered = name.lower()
    return any(fnmatch.fnmatchcase(lowered, pattern) for pattern in SYSTEM_DLLS)


def check_header(pe, failures):
    machine = pe.FILE_HEADER.Machine
    if machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
        failures.append(f"machine is 0x{machine:04x}, not x86-64 (0x8664)")
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        failures.append("not a PE32+ image")
    if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"]:
        failures.append("not a DLL")


def exported_names(pe):
    directory = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if directory is None:
        return []
    return [symbol.name.decode("ascii", "replace") if symbol.name else f"#{symbol.ordinal}"
            for symbol in directory.symbols]


def check_exports(pe, failures):
    names = exported_names(pe)
    if names != EXPECTED_EXPORTS:
        failures.append(f"exports are {names}, expected exactly {EXPECTED_EXPORTS}")
    return names


def imported_dlls(pe):
    dlls = []
    for attribute in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, attribute, []):
            dlls.append(entry.dll.decode("ascii", "replace"))
    return dlls


def check_imports(pe, failures):
    dlls = imported_dlls(pe)
    foreign = [dll for dll in dlls if not is_system_dll(dll)]
    if foreign:
        failures.append(f"imports DLLs that are not part of Windows: {foreign}")
    return dlls


def find_resources(pe, type_name, resource_id):
    """Returns {language id: bytes} of the named-type resource with the given id."""
    found = {}
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    if root is None:
        return found
    for type_entry in root.entries:
        if type_entry.name is None or str(type_entry.name) != type_name:
            continue
        for id_entry in type_entry.directory.entries:
            if id_entry.name is not None or id_entry.id != resource_id:
                continue
            for language_entry in id_entry.directory.entries:
                data = language_entry.data.struct
                found[language_entry.id] = pe.get_data(data.OffsetToData, data.Size)
    return found


def check_pipl(pe, expected, failures):
    found = find_resources(pe, PIPL_TYPE, PIPL_ID)
    where = f'resource "{PIPL_TYPE}" {PIPL_ID}'
    if PIPL_LANGUAGE not in found:
        failures.append(f"no {where} in language {PIPL_LANGUAGE} (languages found: {sorted(found)})")
        return None
    others = sorted(language for language in found if language != PIPL_LANGUAGE)
    if others:
        failures.append(f"{where} also present in languages {others}")
    actual = found[PIPL_LANGUAGE]
    if actual != expected:
        first = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                     min(len(actual), len(expected)))
        failures.append(f"{where} differs from the expected bytes: {len(actual)} bytes against "
                        f"{len(expected)}, first difference at offset {first}")
    return actual


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    aex_path, pipl_path = argv[1], argv[2]
    try:
        with open(pipl_path, "rb") as file:
            expected = file.read()
        pe = pefile.PE(aex_path, fast_load=False)
    except (OSError, pefile.PEFormatError) as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 2

    failures = []
    check_header(pe, failures)
    exports = check_exports(pe, failures)
    dlls = check_imports(pe, failures)
    pipl = check_pipl(pe, expected, failures)

    print(f"{os.path.basename(aex_path)}: {os.path.getsize(aex_path)} bytes")
    print(f"  exports: {', '.join(exports) or '(none)'}")
    print(f"  imports: {', '.join(dlls) or '(none)'}")
    print(f'  PIPL 16000/1033: {len(pipl)} bytes' if pipl is not None else "  PIPL 16000/1033: missing")
    for failure in failures:
        print(f"FAIL: {failure}")
    print("OK" if not failures else f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
