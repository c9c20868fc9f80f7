#!/usr/bin/env python3
"""The constants of ExtendedSinCos (common/ExtendedTrig.cpp) and the correctly rounded values of
its tests (tests/unit/ExtendedTrigValues.h), from exact integer arithmetic (Python's integers).

  extended_trig_tables.py tables       the words of 2/pi, pi/2 and 1/k! as long double literals
  extended_trig_tables.py values FILE  reads lines "MANTISSA EXPONENT [# note]" (t = MANTISSA *
                                       2^EXPONENT, MANTISSA a signed hexadecimal integer of 64
                                       bits) and writes t, sin t and cos t in the same form, each
                                       rounded to 64 significant bits, nearest, ties to even
"""
import sys
from fractions import Fraction

PI_BITS = 17400  # covers the long double range (2^16384) with 1000 bits to spare


def atan_inv(n, scale):
    # atan(1/n) * 2^scale, by its series, truncated
    total = 0
    term = (1 << scale) // n
    k = 0
    n2 = n * n
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term //= n2
        k += 1
    return total


_pi = None


def pi_fixed():
    # pi * 2^PI_BITS, within a few units
    global _pi
    if _pi is None:
        g = 64
        s = PI_BITS + g
        _pi = (16 * atan_inv(5, s) - 4 * atan_inv(239, s)) >> g
    return _pi


def round_significand(num, den, bits=64):
    """num/den (Fraction parts, den > 0) rounded to `bits` significant bits: (m, e) with
    value m * 2^e, 2^(bits-1) <= |m| < 2^bits, or (0, 0)."""
    if num == 0:
        return 0, 0
    neg = num < 0
    num = abs(num)
    e = num.bit_length() - den.bit_length() - bits
    while True:
        # q = num / den / 2^e, want 2^(bits-1) <= q < 2^bits
        n, d = (num, den << e) if e >= 0 else (num << -e, den)
        q, r = divmod(n, d)
        if q >= 1 << bits:
            e += 1
            continue
        if q < 1 << (bits - 1):
            e -= 1
            continue
        break
    if 2 * r > d or (2 * r == d and q & 1):
        q += 1
        if q == 1 << bits:
            q >>= 1
            e += 1
    return (-q if neg else q), e


def literal(m, e):
    """m * 2^e as a long double literal 0xH.HHHHHHHHHHHHHHHp+E (the x87 form: 16 hex digits)."""
    if m == 0:
        return "0.0L"
    sign = "-" if m < 0 else ""
    h = "%016X" % abs(m)
    return "%s0x%s.%sp%+dL" % (sign, h[0], h[1:], e + 60)


def dw(fr):
    """A double-word (hi, lo) of the exact fraction fr."""
    hm, he = round_significand(fr.numerator, fr.denominator)
    rest = fr - Fraction(hm) * (Fraction(2) ** he)
    lm, le = round_significand(rest.numerator, rest.denominator)
    return (hm, he), (lm, le)


def tables():
    P = pi_fixed()
    words = 524
    # 2/pi * 2^(32*words) = 2^(32*words+1) / pi
    two_over_pi = (1 << (32 * words + 1 + PI_BITS)) // P
    ws = [(two_over_pi >> (32 * (words - 1 - i))) & 0xFFFFFFFF for i in range(words)]
    assert two_over_pi >> (32 * words) == 0
    print("// %d words of 2/pi" % words)
    for i in range(0, words, 6):
        print("    " + " ".join("0x%08X," % w for w in ws[i:i + 6]))
    pio2 = Fraction(P, 1 << (PI_BITS + 1))
    (hm, he), (lm, le) = dw(pio2)
    print("pi/2 hi", literal(hm, he), "lo", literal(lm, le))
    (hm, he), _ = dw(pio2 / 2)
    print("pi/4", literal(hm, he))
    f = 1
    for n in range(1, 31):
        f *= n
        (hm, he), (lm, le) = dw(Fraction(1, f))
        print("1/%d! {%s, %s}," % (n, literal(hm, he), literal(lm, le)))


def sin_cos(t):
    """sin t and cos t, t an exact Fraction, as Fractions within 2^-300 absolute."""
    P = pi_fixed()
    prec = 400
    halfpi = Fraction(P, 1 << (PI_BITS + 1))
    k = round(t / halfpi)
    # reduction with the PI_BITS-bit pi: error k * 2^-PI_BITS, fine for |k| < 2^16400
    r = t - k * halfpi
    # fixed point at 2^-prec
    if r != 0:
        # relative precision: as many more bits as r has leading zeros
        prec += max(0, r.denominator.bit_length() - abs(r.numerator).bit_length())
    R = (r.numerator << prec) // r.denominator
    one = 1 << prec
    z = R * R >> prec
    # Taylor series
    s = 0
    term = R
    n = 1
    while term:
        s += term
        term = -(term * z >> prec) // ((n + 1) * (n + 2))
        n += 2
    c = 0
    term = one
    n = 0
    while term:
        c += term
        term = -(term * z >> prec) // ((n + 1) * (n + 2))
        n += 2
    s, c = Fraction(s, one), Fraction(c, one)
    q = k % 4
    return [(s, c), (c, -s), (-s, -c), (-c, s)][q]


def values(path):
    for line in open(path):
        if not line.strip() or line.startswith("#"):
            continue
        fields, _, why = line.partition("#")
        m, e = fields.split()
        m = int(m, 16) if not m.startswith("-") else -int(m[1:], 16)
        e = int(e)
        t = Fraction(m) * Fraction(2) ** e
        out = ["%s%016X %d" % ("-" if m < 0 else "", abs(m), e)]
        if t == 0:
            print("%s  0000000000000000 0  8000000000000000 -63" % out[0])
            continue
        for v in sin_cos(t):
            vm, ve = round_significand(v.numerator, v.denominator)
            out.append("%s%016X %d" % ("-" if vm < 0 else "", abs(vm), ve))
            # how far the exact value lies from a half-way point, in units of the last place
            if vm != 0:
                ulp = Fraction(2) ** ve
                frac = abs(v / ulp - vm)
                assert abs(frac - Fraction(1, 2)) > Fraction(1, 2**40), line
        print("  ".join(out) + ("  # " + why.strip() if why.strip() else ""))


if __name__ == "__main__":
    if sys.argv[1] == "tables":
        tables()
    else:
        values(sys.argv[2])
