#!/usr/bin/env python3
# Writes the expected numbers of stage_math_test.cpp from the formulas
# themselves, apart from the C++: paste its lines into the tables.
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def lr(s):
    v = math.sin(s) * 10000
    f = f32(v - math.floor(v))
    return f if f < 1 else f32(1 - 2 ** -24)


def clamp01(x):
    return max(0.0, min(1.0, x))


def ease(k):
    return 1 - (1 - k) ** 3


def spring(x):
    return 0.0 if x <= 0 else f32(1 - math.exp(-10 * x) * (math.cos(10 * x) + math.sin(10 * x)))


def g(x):
    return '%.6g' % x


print('// springStep')
for x in (0.1, 0.2, math.pi / 10, 0.7):
    print('{%s, %s},' % (g(x), g(spring(x))))


def word(start, end, p, x, y, rot, sc, drift):
    t = (p - start) + 0.08
    e = max(end, start + 0.15)
    dur = max(0.08, e - start)
    u = p - e
    x0, y0, r0 = x + 100 * math.sin(y), y + 50 * math.cos(x), rot + 20
    if t <= 0:
        return (x0, y0, 0.5, r0, 0, 10, 0, 0.5)
    L = spring(t)
    vx, vy, vr = x0 + (x - x0) * L, y0 + (y - y0) * L, r0 + (rot - r0) * L
    vs = 0.5 + (1.4 * sc - 0.5) * L
    op, bl = clamp01(t / 0.1), 10 * (1 - clamp01(t / 0.2))
    gl, al = clamp01(t / max(0.08, 0.3 * dur)), 0.5 + 0.5 * clamp01(t / dur)
    if u > 0:
        e1, e2 = ease(clamp01(u / 0.5)), ease(clamp01(u / 0.8))
        vs = 1.4 * sc + (sc - 1.4 * sc) * e1
        vr = rot + drift * clamp01(u / 5)
        op, gl, al = 1 - 0.18 * e1, 1 - clamp01(u / 0.9), 1 - 0.5 * e2
    return (vx, vy, vs, vr, op, bl, gl, al)


print('// evalStageWord: start, end, position -> x, y, scale, rotate, opacity, blur, glow, alpha')
shape = (5, -3, 2, 1.2, 4)
for (s, e, p) in ((10, 10.6, 9.9), (10, 10.6, 10.0), (10, 10.2, 10.0), (10, 10.2, 10.12), (10, 10.05, 9.96),
                  (10, 10.6, 10.3), (10, 10.6, 11.1), (10, 10.6, 11.5), (10, 10.6, 15.6)):
    v = word(s, e, p, *shape)
    print('{%s, %s, %s, {%s}},' % (g(s * 1000), g(e * 1000), g(p * 1000), ', '.join(g(a) for a in v)))


def flow_shapes(at_ms, texts, size, width):
    out = []
    for i, t in enumerate(texts):
        s = at_ms + i
        out.append([(lr(s + 1) - 0.5) * 36, (lr(s + 2) - 0.5) * 36, (lr(s + 3) - 0.5) * 10,
                    1.1 + 0.2 * lr(s + 4), (lr(s + 5) - 0.5) * 10, 0.0])
    space(out, [width(t, size) for t in texts], 0.08 * size)
    return out


def space(shapes, widths, gap):
    for i in range(len(shapes)):
        own = (1.4 * shapes[i][3] - 1) * widths[i] / 2
        nxt = 0
        if i + 1 < len(shapes):
            nxt = (1.4 * shapes[i + 1][3] - 1) * widths[i + 1] / 2 + (shapes[i][0] - shapes[i + 1][0])
        shapes[i][5] = max(2 * gap, own + nxt + gap)


print('// stageShapes at 10000 ms, size 50, width 0.5 x size per byte: x, y, rotate, scale, drift, margin')
for sh in flow_shapes(10000, ['Hello ', 'bright ', 'world'], 50, lambda t, s: 0.5 * s * len(t)):
    print('{%s},' % ', '.join(g(a) for a in sh))


def units_of(n_words):
    return [(i, i + 1) for i in range(n_words)]


def rows(at_ms, units, h):
    n = max(1, min(len(units), int(0.65 * h / 100)))
    c = at_ms / 1000
    S, rem, nxt, out = 0, len(units), 0, []
    for i in range(n):
        if i < n - 1:
            avg = rem / (n - i)
            v = avg + (lr(c + S + 1) - 0.5) * avg
            take = int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)
            take = max(1, min(take, math.ceil(1.5 * avg)))
            xs, ss = S + 2, S + 3
            S += 3
        else:
            take, xs, ss = rem, S + 1, S + 2
        take = max(1, min(take, rem - (n - i - 1)))
        x = 20 + 80 * lr(c + xs)
        left = i % 2 == 0
        out.append((units[nxt][0], units[nxt + take - 1][1], -x if left else x, 2.5 * (i - (n - 1) / 2),
                    0.8 + 0.9 * lr(c + ss), left))
        nxt += take
        rem -= take
    return out


print('// partitaRows, 12 one-word units at 12345 ms: from, to, x, y, scale, left')
for h in (780, 580, 300):
    print('// height', h)
    for r in rows(12345, units_of(12), h):
        print('{%d, %d, %s, %s, %s, %s},' % (r[0], r[1], g(r[2]), g(r[3]), g(r[4]), 'true' if r[5] else 'false'))


def rowvis(rx, left, first_start, last_start, last_end, p):
    d = (p - first_start) + 0.08
    e = p - max(last_end, last_start + 0.15)
    o = -40 if left else 40
    if d > 0:
        h = spring(d)
        x, sc, op = rx + o * (1 - h), 0.85 + 0.15 * h, clamp01(d / 0.1)
    else:
        x, sc, op = rx + o, 0.85, 0
    guide = ease(clamp01(d / 0.4))
    alpha, glow = (0.22, False) if e > 0 else (1, True) if d > 0 else (0.14, False)
    return (x, sc, op, guide, alpha, glow)


print('// rowVis, row x -50 left, words 20.0-20.4 and 20.4-21.0: position -> x, scale, opacity, guide, alpha')
for p in (19.8, 19.95, 20.1, 20.5, 21.2):
    v = rowvis(-50, True, 20.0, 20.4, 21.0, p)
    print('{%s, {%s}, %s},' % (g(p * 1000), ', '.join(g(a) for a in v[:5]), 'true' if v[5] else 'false'))


def spark(x, y, w, h, el, last, seed):
    p = el / 0.6
    q = 1 - p
    cx, cy = x + w / 2, y + h / 2
    R, n = 0.75 * max(w, h), 9
    if last:
        n, R = 16, R * 1.6
    grow, width, trail, alpha = 1 - q ** 3, 0.8 + 1.6 * q, 0.3 * R * q, 0.9 * q * q
    a, b = 0.35 * w, 0.35 * h
    out = []
    for i in range(n):
        ang = (0.7 * lr(i + seed) + i) * 2 * math.pi / n
        c, s = math.cos(ang), math.sin(ang)
        r0 = abs(c) * a + abs(s) * b
        outer = (0.55 + 0.45 * lr(50 + i + seed)) * R * grow + r0
        inner = max(r0, outer - trail)
        out.append((cx + inner * c, cy + inner * s, cx + outer * c, cy + outer * s))
    return width, alpha, 0.6 * q, out


print('// sparks around (100, 50, 80, 40), seed 12345: elapsed, last -> width, alpha, white, first and last strokes')
for el, last in ((0, False), (0.3, False), (0.3, True)):
    wd, al, wh, st = spark(100, 50, 80, 40, el, last, 12345)
    print('{%s, %s, %d, %s, %s, %s, {%s}, {%s}},' % (g(el), 'true' if last else 'false', len(st), g(wd), g(al), g(wh),
                                                    ', '.join(g(a) for a in st[0]), ', '.join(g(a) for a in st[-1])))

print('// the mended seeds')
print('lineRandom(573204) raw', repr(f32((lambda v: v - math.floor(v))(math.sin(573204) * 10000))))
c = 656084 / 1000
print('tilt at 656084: d seed', g(lr(1 + c)), 'lean tests', [lr(k + 100 + c) < 0.35 for k in range(4)],
      'pick fraction raw', repr(f32((lambda v: v - math.floor(v))(math.sin(200 + c) * 10000))))

print('// tilt lean and tail at a few starts (2 parts): lean of part 0 and part 1')
for ms in (1000, 2000, 3000, 4000, 5000, 7000):
    c = ms / 1000
    cand = [k for k in range(2) if lr(k + 100 + c) < 0.35]
    lean = cand[min(len(cand) - 1, int(len(cand) * lr(200 + c)))] if cand else -1
    print(ms, 'lean part', lean)
