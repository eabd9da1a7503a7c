#!/usr/bin/python3
"""Writes the AVIF and HEIC test corpus: NAME.avif or NAME.heic plus NAME.ppm per variant.

Usage: heif_variants.py PHOTO_DIR OUT_DIR

Files are small crops of the photos written by heif-enc (libheif's encoder front end) and
ImageMagick: colour at odd sizes (partial chroma blocks), grey, a 10-bit HEIC from 16-bit
input, and transparency. The reference of each is heif-convert's decoding, reduced to 8
bits and composed onto black (the background of a new image) by ImageMagick. ImageMagick 6's
own decoding must agree within 16 levels per channel: it turns the coded samples into RGB
with rounding of its own (6 to 15 levels apart here). It
composes transparent files differently altogether (up to 236 levels), so those are not
cross-checked.
source/ holds the lossless crops (P6) for the tests of our writer.

heif-enc 1.15 with libaom aborts on 16-bit input for AVIF, so the deep file is a HEIC.
"""
import io
import os
import sys

from PIL import Image, ImageChops

from corpus_common import IM, CorpusError, generator_main, read_pnm, run, write_ppm


def png_of(img, path, bits16=False):
    if bits16:
        # ImageMagick widens the 8-bit crop to 16 bits, so heif-enc codes 10 bits.
        buf = io.BytesIO()
        img.save(buf, "PPM")
        run([IM, "ppm:-", "-depth", "16", "png:" + path], buf.getvalue(), path)
    else:
        img.save(path, "PNG")


def heif_enc(img, *args, bits16=False):
    def make(path, tmp):
        png_of(img(), tmp, bits16)
        run(["heif-enc", *args, tmp, "-o", path], what=path)
    return make


def imagemagick(img, *args):
    def make(path, tmp):
        png_of(img(), tmp)
        run([IM, tmp, *args, path], what=path)
    return make


def flattened(path):
    """ImageMagick's view of an image file composed onto black, 8 bits, RGB."""
    return read_pnm(run([IM, path, "-background", "black", "-flatten", "-depth", "8", "ppm:-"], what=path), path)


def max_diff(a, b):
    if a.size != b.size:
        return 256
    return max(ImageChops.difference(a, b).getextrema(), key=lambda e: e[1])[1]


def variants(ph):
    colour = lambda name, w, h: lambda: ph.fit(name, w, h)
    grey = lambda w, h: lambda: ph.fit("camera", w, h).convert("L")

    def alpha(w, h):
        def make():
            im = ph.fit("coffee", w, h).convert("RGBA")
            im.putalpha(Image.linear_gradient("L").resize((w, h)))
            return im
        return make

    return [
        ("rgb_67x45.avif", heif_enc(colour("chelsea", 67, 45), "-q", "70")),
        ("rgb_33x21.heic", heif_enc(colour("astronaut", 33, 21), "-q", "70")),
        ("grey_33x21.avif", heif_enc(grey(33, 21), "-q", "80")),
        ("ten_bit_31x17.heic", heif_enc(colour("coffee", 31, 17), "-q", "80", "-b", "10", bits16=True)),
        ("alpha_33x21.avif", heif_enc(alpha(33, 21))),
        ("alpha_hevc_33x21.heic", heif_enc(alpha(33, 21))),
        ("imagemagick_67x45.avif", imagemagick(colour("astronaut", 67, 45), "-quality", "60")),
        ("imagemagick_33x21.heic", imagemagick(colour("chelsea", 33, 21), "-quality", "60")),
    ]


def build_all(ph, out_dir):
    os.makedirs(os.path.join(out_dir, "source"), exist_ok=True)
    tmp = os.path.join(out_dir, "input.png")
    for name, make in variants(ph):
        path = os.path.join(out_dir, name)
        make(path, tmp)
        decoded = os.path.join(out_dir, "decoded.png")
        run(["heif-convert", path, decoded], what=path)
        ref = flattened(decoded)
        if not name.startswith("alpha"):
            n = max_diff(ref, flattened(path))
            if n > 16:
                raise CorpusError("%s: heif-convert and ImageMagick differ by %d" % (name, n))
        write_ppm(ref, os.path.join(out_dir, os.path.splitext(name)[0] + ".ppm"))
        os.remove(decoded)
    os.remove(tmp)
    sources = {"chelsea_67x45": ph.crop("chelsea", 180, 90, 67, 45), "coffee_33x21": ph.crop("coffee", 200, 180, 33, 21)}
    for name, img in sources.items():
        write_ppm(img, os.path.join(out_dir, "source", name + ".ppm"))


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, build_all))
