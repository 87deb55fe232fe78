#!/usr/bin/env python3
# Writes the waveform heights of a few keys, worked out apart from the C++
# code, for the waveform test's golden table. Usage: waveform_golden.py
import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def heights(key, n):
    seed = key.encode("utf-8") or b"vozo"
    x = 2166136261
    for b in seed:
        x = ((x ^ b) * 16777619) & 0xFFFFFFFF

    def xorshift(x):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        return x

    out = []
    for j in range(n):
        x = xorshift(x)
        a = (x % 1000) / 1000
        x = xorshift(x)
        b = (x % 1000) / 1000
        t = j / max(n - 1, 1) * math.pi
        base = 0.14 + (0.65 * a + 0.35 * b) * 0.86
        e1 = 0.38 + 0.62 * math.sin(t)
        e2 = 0.76 + 0.24 * math.sin(5.2 * t + (seed[0] % 7))
        h = f32(f32(f32(base) * f32(e1)) * f32(e2))
        out.append(min(max(h, f32(0.12)), 1.0))
    return out


for key, n in [("", 12), ("t1Song", 12), ("42Déjà vu", 5), ("x", 1)]:
    print(f'{{"{key}", {n}, {{' + ", ".join(f"{h:.9g}f" for h in heights(key, n)) + "}},")
