#!/usr/bin/python3
"""Writes the WebP reader test corpus: NAME.webp plus NAME.ppm (reference pixels) per variant.

Usage: webp_variants.py PHOTO_DIR OUT_DIR

Files are written by cwebp (lossy, lossless, with alpha), img2webp (an animation) and
webpmux (EXIF and colour profile chunks added). The reference of each is dwebp's
decoding; Pillow must agree with it. Files with alpha are referenced composed onto white
((c * a + 255 * (255 - a) + 127) / 255 per channel), the background the tests set. An
animation's reference is its first frame. NAME.exif and NAME.icc hold the metadata a
file carries, for the tests to compare.

Called by scripts/make-test-corpus.sh.
"""
import io
import os
import sys
import tempfile

from PIL import Image, ImageCms, ImageOps

from corpus_common import CorpusError, decode_pil, diff_count, generator_main, run, write_ppm


def dwebp(path, alpha):
    """dwebp's decoding: RGB, or RGBA composed onto white."""
    data = run(["dwebp", path, "-pam" if alpha else "-ppm", "-o", "-"], what=path)
    if not alpha:
        with Image.open(io.BytesIO(data)) as im:
            im.load()
            return im.convert("RGB")
    # Pillow 9.4 reads no PAM files: the header is "P7", then KEY VALUE lines to ENDHDR.
    end = data.index(b"ENDHDR\n") + 7
    fields = dict(line.split(b" ", 1) for line in data[3:end - 7].split(b"\n") if b" " in line)
    size = (int(fields[b"WIDTH"]), int(fields[b"HEIGHT"]))
    return compose_on_white(Image.frombytes("RGBA", size, data[end:]))


def compose_on_white(img):
    out = Image.new("RGB", img.size)
    out.putdata([tuple((c * a + 255 * (255 - a) + 127) // 255 for c in (r, g, b))
                 for r, g, b, a in img.getdata()])
    return out


def with_alpha(img):
    """img with an alpha that varies over the picture, fully clear and fully opaque in parts."""
    rgba = img.convert("RGBA")
    w, h = img.size
    rgba.putalpha(Image.frombytes("L", img.size, bytes(min(255, max(0, (x * 512 // w) - 128)) for y in range(h) for x in range(w))))
    return rgba


def exif_block(orientation):
    ex = Image.Exif()
    ex[274] = orientation
    ex[305] = "Korvala corpus"
    data = ex.tobytes()
    return data[6:] if data.startswith(b"Exif\0\0") else data


def variants(ph):
    """name -> (make(path, tmp), alpha, first_frame_source or None)."""
    v = {}

    def cwebp(img_fn, *args):
        def make(path, tmp):
            src = os.path.join(tmp, "src.png")
            img_fn().save(src)
            run(["cwebp", "-quiet", *args, src, "-o", path], what=path)
        return make

    v["lossy_67x45"] = (cwebp(lambda: ph.fit("chelsea", 67, 45), "-q", "80"), False)
    v["lossy_q30_227x3"] = (cwebp(lambda: ph.strip("coffee", 227, 3), "-q", "30"), False)
    v["lossy_1x1"] = (cwebp(lambda: ph.fit("astronaut", 1, 1)), False)
    v["lossless_67x45"] = (cwebp(lambda: ph.fit("astronaut", 67, 45), "-lossless"), False)
    v["lossless_grey_33x21"] = (cwebp(lambda: ph.fit("camera", 33, 21).convert("L").convert("RGB"), "-lossless"), False)
    v["alpha_lossless_37x23"] = (cwebp(lambda: with_alpha(ph.fit("coffee", 37, 23)), "-lossless", "-exact"), True)
    v["alpha_lossy_67x45"] = (cwebp(lambda: with_alpha(ph.fit("chelsea", 67, 45)), "-q", "90"), True)

    def animation(path, tmp):
        frames = []
        for i, name in enumerate(("astronaut", "coffee", "chelsea")):
            f = os.path.join(tmp, "frame%d.png" % i)
            ph.fit(name, 33, 21).save(f)
            frames.append(f)
        run(["img2webp", "-lossless", "-d", "100", *frames, "-o", path], what=path)
    v["animated_3frames_lossless_33x21"] = (animation, False)

    def with_metadata(orientation, icc):
        def make(path, tmp):
            first = os.path.join(tmp, "plain.webp")
            cwebp(lambda: ph.fit("coffee", 40, 24), "-lossless")(first, tmp)
            exif = os.path.join(tmp, "exif.bin")
            with open(exif, "wb") as f:
                f.write(exif_block(orientation))
            args = ["-set", "exif", exif]
            if icc:
                prof = os.path.join(tmp, "p.icc")
                with open(prof, "wb") as f:
                    f.write(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
                second = os.path.join(tmp, "exif.webp")
                run(["webpmux", "-set", "exif", exif, first, "-o", second], what=path)
                first, args = second, ["-set", "icc", prof]
            run(["webpmux", *args, first, "-o", path], what=path)
        return make
    v["exif_orientation6_icc_40x24"] = (with_metadata(6, True), False)
    v["exif_orientation3_40x24"] = (with_metadata(3, False), False)
    return v


def chunk(data, fourcc):
    """The payload of the first chunk fourcc of a RIFF WebP file, or None."""
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if data[at:at + 4] == fourcc:
            return data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return None


def build_all(ph, out_dir):
    with tempfile.TemporaryDirectory() as tmp:
        for name, (make, alpha) in variants(ph).items():
            path = os.path.join(out_dir, name + ".webp")
            make(path, tmp)
            ref = dwebp(path, alpha) if "animated" not in name else None
            with Image.open(path) as im:
                im.load()
                pil = compose_on_white(im.convert("RGBA")) if alpha or "animated" in name else im.convert("RGB")
            if ref is None:
                ref = pil  # dwebp does not decode animations; Pillow gives the first frame
            elif diff_count(ref, pil):
                raise CorpusError("%s: dwebp and Pillow disagree on %d pixels" % (name, diff_count(ref, pil)))
            write_ppm(ref, os.path.join(out_dir, name + ".ppm"))
            with open(path, "rb") as f:
                data = f.read()
            for fourcc, ext in ((b"EXIF", ".exif"), (b"ICCP", ".icc")):
                payload = chunk(data, fourcc)
                if payload is not None:
                    with open(os.path.join(out_dir, name + ext), "wb") as f:
                        f.write(payload)


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, build_all))
