#!/usr/bin/python3
"""Writes the GIF reader test corpus: NAME.gif plus NAME.ppm (reference pixels) per variant.

Usage: gif_variants.py PHOTO_DIR OUT_DIR

Pillow writes 256-entry colour tables for most images, so the 1- and 4-bit files come
from ImageMagick.

Files are written by Pillow and ImageMagick: 1-, 4- and 8-bit palettes, interlaced
rows, a transparent colour, an animation and a first frame smaller than the screen.
The reference is Pillow's decoding of the first frame, with transparent pixels (and
those around a smaller frame) white, the background the tests set; ImageMagick must
agree with Pillow on files without transparency.

Called by scripts/make-test-corpus.sh.
"""
import os
import sys

from PIL import Image

from corpus_common import IM, CorpusError, decode_im, diff_count, generator_main, run, write_ppm


def reference(path):
    """Pillow's first frame, transparent index white."""
    with Image.open(path) as im:
        im.seek(0)
        im.load()
        trans = im.info.get("transparency")
        p = im.convert("P") if im.mode != "P" else im
        pal = p.getpalette()
        out = Image.new("RGB", p.size)
        out.putdata([(255, 255, 255) if i == trans else tuple(pal[3 * i:3 * i + 3]) for i in p.getdata()])
        return out


def variants(ph):
    v = {}

    def pil(img_fn, **kw):
        """Pillow interlaces unless told not to, and then writes 256-entry colour tables."""
        def make(path):
            img_fn().save(path, **{"interlace": False, **kw})
        return make

    def im(img_fn, *args):
        def make(path):
            src = path + ".src.png"
            img_fn().save(src)
            run([IM, src, *args, path], what=path)
            os.remove(src)
        return make

    v["pal8_interlaced_67x45"] = (pil(lambda: ph.fit("chelsea", 67, 45).quantize(256), interlace=True), True)
    v["pal8_227x3"] = (pil(lambda: ph.strip("coffee", 227, 3).quantize(200)), True)
    v["pal4_interlaced_37x23"] = (im(lambda: ph.fit("astronaut", 37, 23), "-colors", "16", "-interlace", "GIF"), True)
    v["pal4_37x23"] = (im(lambda: ph.fit("coffee", 37, 23), "-colors", "16"), True)
    v["bw_67x45"] = (im(lambda: ph.fit("camera", 67, 45), "-monochrome"), True)
    v["grey_interlaced_33x21"] = (pil(lambda: ph.fit("camera", 33, 21).convert("L"), interlace=True), True)
    v["transparent_pal8_37x23"] = (pil(lambda: ph.fit("coffee", 37, 23).quantize(64), transparency=5), False)

    def animation(path):
        frames = [ph.fit(n, 33, 21).quantize(64) for n in ("astronaut", "chelsea", "coffee")]
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=100, loop=0)
    v["animated_3frames_33x21"] = (animation, False)

    # ImageMagick's -page places a 20x10 frame at 7,5 on a 33x21 screen.
    v["offset_frame_33x21"] = (im(lambda: ph.fit("chelsea", 20, 10), "-colors", "32", "-transparent-color", "white",
                                  "-repage", "33x21+7+5"), False)
    return v


def build_all(ph, out_dir):
    for name, (make, im_agrees) in variants(ph).items():
        path = os.path.join(out_dir, name + ".gif")
        make(path)
        ref = reference(path)
        if im_agrees and diff_count(ref, decode_im(path)):
            raise CorpusError("%s: Pillow and ImageMagick disagree on %d pixels" % (name, diff_count(ref, decode_im(path))))
        write_ppm(ref, os.path.join(out_dir, name + ".ppm"))


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, build_all))
