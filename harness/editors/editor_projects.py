"""Project files of Kdenlive 22.12 and Shotcut 22.12 with one still clip that carries the
filter: a bin, a black background track and one video track for Kdenlive (the structure its
own projects have), one track under a tractor marked as Shotcut's for Shotcut."""
from xml.sax.saxutils import escape, quoteattr

from editor_frames import HEIGHT, WIDTH

FPS = 25


def _profile(size):
    return (f'<profile description="test" width="{size[0]}" height="{size[1]}" progressive="1" '
            f'sample_aspect_num="1" sample_aspect_den="1" display_aspect_num="{size[0]}" '
            f'display_aspect_den="{size[1]}" frame_rate_num="{FPS}" frame_rate_den="1" colorspace="709"/>')


def _properties(properties, indent):
    return "".join(f'{indent}<property name={quoteattr(name)}>{escape(value)}</property>\n'
                   for name, value in properties.items())


def _still(identifier, picture, length, extra):
    return (f' <producer id="{identifier}" in="0" out="{length - 1}">\n'
            + _properties({"length": str(length), "eof": "pause", "resource": picture, "ttl": "1",
                           "aspect_ratio": "1", "mlt_service": "qimage", **extra}, "  ")
            + " </producer>\n")


def kdenlive_project(picture, filter_properties, length=125, size=(WIDTH, HEIGHT)):
    """A .kdenlive document; filter_properties by Kdenlive's names for them (the description's)."""
    out = length - 1
    bin_clip = {"kdenlive:clipname": "", "kdenlive:id": "2", "kdenlive:clip_type": "0"}
    return (f"<?xml version='1.0' encoding='utf-8'?>\n"
            f'<mlt LC_NUMERIC="C" producer="main_bin" version="7.12.0">\n {_profile(size)}\n'
            + _still("producer0", picture, length, bin_clip)
            + ' <playlist id="main_bin">\n'
            + _properties({"kdenlive:docproperties.version": "1.04", "xml_retain": "1"}, "  ")
            + f'  <entry producer="producer0" in="0" out="{out}"/>\n </playlist>\n'
            + f' <producer id="black_track" in="0" out="{out}">\n'
            + _properties({"length": str(length), "eof": "pause", "resource": "black", "aspect_ratio": "1",
                           "mlt_service": "color", "set.test_audio": "0"}, "  ")
            + " </producer>\n"
            + _still("producer1", picture, length, {"kdenlive:id": "2"})
            + ' <playlist id="playlist0">\n'
            + f'  <entry producer="producer1" in="0" out="{out}">\n'
            + _properties({"kdenlive:id": "2"}, "   ")
            + '   <filter id="filter0">\n'
            + _properties({"mlt_service": "frei0r.tesselon", "kdenlive_id": "frei0r.tesselon", **filter_properties},
                          "    ")
            + "   </filter>\n  </entry>\n </playlist>\n"
            + ' <playlist id="playlist1"/>\n'
            + f' <tractor id="tractor0" in="0" out="{out}">\n'
            + '  <track hide="audio" producer="playlist0"/>\n  <track hide="audio" producer="playlist1"/>\n'
            + " </tractor>\n"
            + f' <tractor id="maintractor" global_feed="1" in="0" out="{out}">\n'
            + '  <track producer="black_track"/>\n  <track producer="tractor0"/>\n </tractor>\n</mlt>\n')


def shotcut_project(picture, filter_properties, length=125, size=(WIDTH, HEIGHT)):
    """A Shotcut .mlt project; filter_properties by frei0r's numbers, as Shotcut's panel sets them."""
    out = length - 1
    return ('<?xml version="1.0" standalone="no"?>\n'
            f'<mlt LC_NUMERIC="C" version="7.12.0" title="Tesselon" producer="main_bin">\n {_profile(size)}\n'
            + ' <playlist id="main_bin">\n' + _properties({"xml_retain": "1"}, "  ") + " </playlist>\n"
            + _still("producer0", picture, length, {}).replace(
                " </producer>\n",
                f'  <filter id="filter0" out="{out}">\n'
                + _properties({"mlt_service": "frei0r.tesselon", "shotcut:filter": "tesselon", **filter_properties},
                              "   ")
                + "  </filter>\n </producer>\n")
            + ' <playlist id="playlist0">\n'
            + _properties({"shotcut:video": "1", "shotcut:name": "V1"}, "  ")
            + f'  <entry producer="producer0" in="0" out="{out}"/>\n </playlist>\n'
            + f' <tractor id="tractor0" title="Tesselon" in="0" out="{out}">\n'
            + _properties({"shotcut": "1"}, "  ")
            + '  <track producer="playlist0"/>\n </tractor>\n</mlt>\n')
