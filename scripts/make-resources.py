#!/usr/bin/env python3
"""Makes the program's two sound clips and its icon, deterministically, with the standard library.

    python3 scripts/make-resources.py        # from the repository's top folder

writes, and overwrites:
    resources/sounds/FINISH_SOUND.wav      Microsoft ADPCM, mono, 11025 Hz, 4 bit, 256-byte blocks
    resources/sounds/NOT_FINISH_SOUND.wav  PCM, mono, 11025 Hz, 8 bit unsigned
    resources/icons/lorvin.png             64 x 64 RGBA

The same script gives the same bytes on every run; commit what it writes.
"""

import math
import os
import struct
import zlib

RATE = 11025
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------------------------
# Synthesis


def note(freq, start, length, total, amp=1.0, attack=0.012, decay=0.6, glide=0.0,
         harmonics=(1.0, 0.45, 0.22, 0.10, 0.05)):
    """Adds a plucked, bell-like tone into a float buffer of `total` samples.

    Upper partials fade faster than the fundamental, as on a struck string; partials at or
    above 5 kHz are left out so that nothing folds back at this low sample rate.
    """

    def render(buf):
        first = int(start * RATE)
        count = min(int(length * RATE), total - first)
        fade = int(0.03 * RATE)  # ends each note without a click
        for i in range(count):
            t = i / RATE
            env = math.exp(-t / decay)
            if t < attack:
                env *= 0.5 - 0.5 * math.cos(math.pi * t / attack)
            if i >= count - fade:
                env *= (count - i) / fade
            # Phase of a tone whose pitch falls linearly by `glide` (a fraction) over its length.
            f0 = freq
            k = glide * freq / length
            phase = 2 * math.pi * (f0 * t - 0.5 * k * t * t)
            s = 0.0
            for n, a in enumerate(harmonics, start=1):
                if n * freq >= 4000:
                    break
                s += a * math.exp(-t * (n - 1) * 1.5) * math.sin(n * phase)
            buf[first + i] += amp * env * s

    return render


def mix(total, notes, peak):
    buf = [0.0] * total
    for n in notes:
        n(buf)
    top = max(abs(x) for x in buf)
    return [x * peak / top for x in buf]


def finish_jingle():
    """A rising C major arpeggio that rings out on a chord: 2.7 s."""
    total = round(2.7 * RATE)
    c5, e5, g5, c6, e6 = 523.25, 659.26, 783.99, 1046.50, 1318.51
    notes = [
        note(c5, 0.00, 0.60, total, decay=0.35),
        note(e5, 0.15, 0.60, total, decay=0.35),
        note(g5, 0.30, 0.60, total, decay=0.35),
        note(c6, 0.45, 2.25, total, decay=0.70),
        note(g5, 0.45, 2.25, total, amp=0.45, decay=0.80),
        note(e6, 0.47, 2.23, total, amp=0.30, decay=0.55),
    ]
    return mix(total, notes, 0.70)


def abort_tones():
    """Two soft falling tones, the second sagging in pitch: 1.0 s."""
    total = RATE
    notes = [
        note(440.00, 0.00, 0.45, total, attack=0.02, decay=0.30, harmonics=(1.0, 0.30, 0.12)),
        note(329.63, 0.42, 0.58, total, attack=0.02, decay=0.28, glide=0.06,
             harmonics=(1.0, 0.30, 0.12)),
    ]
    return mix(total, notes, 0.60)


# ---------------------------------------------------------------------------------------------
# WAVE files


def riff(chunks):
    body = b"WAVE"
    for tag, data in chunks:
        body += tag + struct.pack("<I", len(data)) + data
        if len(data) % 2:
            body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pcm_u8_wave(samples):
    data = bytes(max(0, min(255, 128 + round(127 * s))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    return riff([(b"fmt ", fmt), (b"data", data)])


# Microsoft ADPCM, mono. Each block: predictor index, delta, the second and then the first
# sample verbatim, then 4-bit codes, high nibble first.
ADAPT = (230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230)
COEFS = ((256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232))
BLOCK_ALIGN = 256
HEADER = 7
PER_BLOCK = (BLOCK_ALIGN - HEADER) * 2 + 2  # 500


def cdiv(a, b):
    """C's integer division (towards zero), as decoders compute it."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def encode_block(pcm, index, delta):
    """Codes one block with a given predictor and starting delta; returns (codes, error)."""
    c1, c2 = COEFS[index]
    s2, s1 = pcm[0], pcm[1]
    codes = []
    err = 0
    for x in pcm[2:]:
        pred = cdiv(s1 * c1 + s2 * c2, 256)
        n = max(-8, min(7, round((x - pred) / delta)))
        y = max(-32768, min(32767, pred + n * delta))
        code = n & 0xF
        delta = max(16, min(65535, delta * ADAPT[code] // 256))
        codes.append(code)
        err += (x - y) ** 2
        s2, s1 = s1, y
    return codes, err


def adpcm_wave(samples):
    pcm = [max(-32768, min(32767, round(32767 * s))) for s in samples]
    frames = len(pcm)
    blocks = -(-frames // PER_BLOCK)
    pcm += [0] * (blocks * PER_BLOCK - frames)  # the fact chunk tells decoders where to stop
    data = b""
    for b in range(blocks):
        chunk = pcm[b * PER_BLOCK:(b + 1) * PER_BLOCK]
        # Try every predictor with a few starting steps and keep the closest coding.
        best = None
        for index in range(len(COEFS)):
            for delta in (16, 32, 64, 128, 256, 512, 1024):
                codes, err = encode_block(chunk, index, delta)
                if best is None or err < best[0]:
                    best = (err, index, delta, codes)
        _, index, delta, codes = best
        data += struct.pack("<Bhhh", index, delta, chunk[1], chunk[0])
        data += bytes((codes[i] << 4) | codes[i + 1] for i in range(0, len(codes), 2))
    avg_bytes = RATE * BLOCK_ALIGN // PER_BLOCK
    fmt = struct.pack("<HHIIHHHHH", 2, 1, RATE, avg_bytes, BLOCK_ALIGN, 4, 32, PER_BLOCK,
                      len(COEFS))
    fmt += b"".join(struct.pack("<hh", a, b) for a, b in COEFS)
    return riff([(b"fmt ", fmt), (b"fact", struct.pack("<I", frames)), (b"data", data)])


# ---------------------------------------------------------------------------------------------
# Icon: a line of text on a blue tile with a red caret in it, drawn with 4 x 4 supersampling.


def rounded_box(px, py, x0, y0, x1, y1, r):
    """Whether a point lies in a rectangle with rounded corners of radius r."""
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r and x0 <= px <= x1 and y0 <= py <= y1


def icon_png(size=64):
    bars = [(12, 15, 52, 21), (12, 29, 34, 35), (44, 29, 52, 35), (12, 43, 42, 49)]
    caret = [(37.5, 25, 40.5, 39), (34, 23, 44, 25.5), (34, 38.5, 44, 41)]  # an I-beam

    def shade(px, py):
        if not rounded_box(px, py, 2, 2, size - 2, size - 2, 11):
            return None
        if any(x0 <= px <= x1 and y0 <= py <= y1 for x0, y0, x1, y1 in caret):
            return (214, 40, 40)
        if any(rounded_box(px, py, x0, y0, x1, y1, 3) for x0, y0, x1, y1 in bars):
            return (236, 242, 250)
        t = py / size  # top-to-bottom gradient
        return (round(52 - 22 * t), round(104 - 40 * t), round(178 - 50 * t))

    rows = []
    for y in range(size):
        row = bytearray([0])  # filter: none
        for x in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    c = shade(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    if c:
                        hits += 1
                        for k in range(3):
                            acc[k] += c[k]
            if hits:
                row += bytes([round(acc[0] / hits), round(acc[1] / hits),
                              round(acc[2] / hits), round(255 * hits / 16)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{rel}: {len(data)} bytes")


if __name__ == "__main__":
    write("resources/sounds/FINISH_SOUND.wav", adpcm_wave(finish_jingle()))
    write("resources/sounds/NOT_FINISH_SOUND.wav", pcm_u8_wave(abort_tones()))
    write("resources/icons/lorvin.png", icon_png())
