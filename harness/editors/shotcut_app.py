"""A Shotcut that reads the panels of an installed prefix without anything changing in /usr.

Shotcut looks for its panels only in the share folder beside its own program
(PROGRAM/../share/shotcut/qml/filters), which it finds from the program's real path. So a copy
of the program in a folder of its own, with a share/shotcut of links to the system's files and
a filters folder that links every system panel plus those of the prefix, is Shotcut as
installed in that prefix.
"""
import os
import shutil

SYSTEM_SHARE = "/usr/share/shotcut"


def make_shotcut_app(folder, prefix):
    """Returns the program to run."""
    program = os.path.join(folder, "bin", "shotcut")
    os.makedirs(os.path.dirname(program))
    shutil.copy2(shutil.which("shotcut"), program)
    share = os.path.join(folder, "share", "shotcut")
    filters = os.path.join(share, "qml", "filters")
    os.makedirs(filters)
    for name in os.listdir(SYSTEM_SHARE):
        if name != "qml":
            os.symlink(os.path.join(SYSTEM_SHARE, name), os.path.join(share, name))
    for name in os.listdir(os.path.join(SYSTEM_SHARE, "qml")):
        if name != "filters":
            os.symlink(os.path.join(SYSTEM_SHARE, "qml", name), os.path.join(share, "qml", name))
    for source in (os.path.join(SYSTEM_SHARE, "qml", "filters"), os.path.join(prefix, "share", "shotcut", "qml", "filters")):
        for name in os.listdir(source):
            os.symlink(os.path.join(source, name), os.path.join(filters, name))
    return program
