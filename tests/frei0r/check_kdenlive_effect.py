#!/usr/bin/env python3
"""Kdenlive's description of the filter against the built module it describes.

Without a description Kdenlive still lists a frei0r filter, from MLT's metadata, by its
numbered parameters ("0" to "6") with plain 0 to 1 spinners and no keyframes; the description
gives the parameters their names, ranges and keyframes, and Kdenlive stores values under those
names (a project saved with it loses its values when opened without it). So the names here must
be the module's own. Kdenlive's package ships no schema for the file; this checks it is
well-formed XML in the form of Kdenlive's own descriptions (an effect whose tag is the MLT
service frei0r.<module>, parameters of the types and with only the attributes that Kdenlive
reads), and that every parameter matches what the module reports: the same names in the same
order, bool for bool, a slider for a double, the module's default, a range that holds the
default. The ranges against the filter's parameter table are checked by editor_panels_test.cpp,
and the real Kdenlive reads the file in tests/editors/.

Usage: check_kdenlive_effect.py MODULE.so DESCRIPTION.xml
"""
import ctypes
import os
import sys
import xml.etree.ElementTree as ElementTree

F0R_PARAM_BOOL, F0R_PARAM_DOUBLE = 0, 1
# What Kdenlive 22.12 reads from a parameter element of this kind.
PARAMETER_ATTRIBUTES = {"type", "name", "default", "min", "max", "factor", "decimals", "suffix"}
PARAMETER_CHILDREN = {"name", "comment"}


class PluginInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("author", ctypes.c_char_p), ("plugin_type", ctypes.c_int),
                ("color_model", ctypes.c_int), ("frei0r_version", ctypes.c_int), ("major_version", ctypes.c_int),
                ("minor_version", ctypes.c_int), ("num_params", ctypes.c_int), ("explanation", ctypes.c_char_p)]


class ParamInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("type", ctypes.c_int), ("explanation", ctypes.c_char_p)]


def module_parameters(path):
    module = ctypes.CDLL(path)
    module.f0r_construct.restype = ctypes.c_void_p
    module.f0r_construct.argtypes = [ctypes.c_uint, ctypes.c_uint]
    module.f0r_destruct.argtypes = [ctypes.c_void_p]
    module.f0r_get_param_value.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    module.f0r_init()
    info = PluginInfo()
    module.f0r_get_plugin_info(ctypes.byref(info))
    instance = module.f0r_construct(8, 8)
    parameters = []
    for index in range(info.num_params):
        param = ParamInfo()
        module.f0r_get_param_info(ctypes.byref(param), index)
        value = ctypes.c_double()
        module.f0r_get_param_value(instance, ctypes.byref(value), index)
        parameters.append((param.name.decode(), param.type, value.value))
    module.f0r_destruct(instance)
    return parameters


def check(module_path, description_path):
    problems = []
    effect = ElementTree.parse(description_path).getroot()
    service = "frei0r." + os.path.splitext(os.path.basename(module_path))[0]
    if effect.tag != "effect" or effect.get("tag") != service or effect.get("id") != service:
        problems.append(f"the root must be <effect tag=\"{service}\" id=\"{service}\">")
    for child in ("name", "description", "author"):
        if not (effect.findtext(child) or "").strip():
            problems.append(f"the effect has no {child}")

    described = effect.findall("parameter")
    expected = module_parameters(module_path)
    if [p.get("name") for p in described] != [name for name, _, _ in expected]:
        problems.append(f"parameters {[p.get('name') for p in described]} against the module's "
                        f"{[name for name, _, _ in expected]}")
    for element, (name, kind, default) in zip(described, expected):
        extra = set(element.attrib) - PARAMETER_ATTRIBUTES
        if extra:
            problems.append(f"{name}: attributes Kdenlive does not read: {sorted(extra)}")
        if {child.tag for child in element} - PARAMETER_CHILDREN or not (element.findtext("name") or "").strip():
            problems.append(f"{name}: children must be a <name> and an optional <comment>")
        if float(element.get("default", "nan")) != default:
            problems.append(f"{name}: default {element.get('default')} against the module's {default!r}")
        if kind == F0R_PARAM_BOOL:
            if element.get("type") != "bool":
                problems.append(f"{name}: a bool parameter must be type=\"bool\"")
        elif kind == F0R_PARAM_DOUBLE:
            if element.get("type") != "animated":
                problems.append(f"{name}: a double parameter must be an animated slider")
            low, high, factor = (float(element.get(a, "nan")) for a in ("min", "max", "factor"))
            if not (factor > 0 and low < high and low <= default * factor <= high):
                problems.append(f"{name}: the range {low} to {high} (factor {factor}) must hold the default")
        else:
            problems.append(f"{name}: a parameter type the filter does not have")
    return problems


def main():
    problems = check(sys.argv[1], sys.argv[2])
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
