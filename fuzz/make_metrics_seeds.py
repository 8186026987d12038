#!/usr/bin/env python3
"""Writes the seed inputs of metrics_fuzzer into fuzz/corpus/metrics/.

The fuzzer reads its input through libFuzzer's FuzzedDataProvider: strings from the front
(a backslash and any other byte end one), integers from the back. This builds inputs in
that layout: a mode byte, a grid of texts, then the metrics file's parameters.
"""
import os
import struct

MAGIC = 0x3BA5E2D0


class Input:
    def __init__(self):
        self.front = b""
        self.back = []  # in the order the fuzzer consumes them, from the end of the data

    def byte(self, value):
        self.back.append(bytes([value]))

    def u32(self, value):
        # An integer of four bytes is read one byte at a time from the end, most significant first.
        self.back.append(bytes([(value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                                value & 0xFF]))

    def string(self, text):
        self.front += text.replace(b"\\", b"\\\\") + b"\\ "

    def data(self, raw=b""):
        return self.front + raw + b"".join(reversed(self.back))


def seed(mode, texts, picks=(), raw=b"", extra=(), cut=0):
    """texts: one list of cells per language; picks: indexes into the texts' code points."""
    languages = len(texts)
    identifiers = len(texts[0])
    data = Input()
    data.byte(mode)
    data.byte(languages - 1)   # 1 + b % 3
    data.byte(identifiers)     # b % 5
    for column in texts:
        for cell in column:
            data.string(cell.encode())
    if mode & 1:
        return data.data(raw)
    if mode & 2:
        data.u32(extra[0])
    if mode & 0xF0 == 0xB0:
        data.byte(extra[0])      # records beyond 0xE000, low byte of a 16-bit range
        data.byte(0)
        data.byte(0)             # step 1 + b % 3
        data.byte(0)             # base 0x20, a 16-bit range
        data.byte(0x20)
        return data.data()
    data.byte(len(picks))
    for pick in picks:
        data.byte(pick)
    if mode & 0x38 == 0x08:
        data.byte(2)
    if mode & 0x40:
        data.byte(cut >> 8)    # the length the file is cut to, a 16-bit range
        data.byte(cut & 0xFF)
    return data.data()


def code_points(texts):
    return [ord(c) for column in texts for cell in column for c in cell]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "metrics")
    os.makedirs(out, exist_ok=True)
    texts = [["Hello, {}!", "Bye\r\n", "Score: {f0>6}"], ["こんにちは、{}さん！", "", "スコア"]]
    cps = code_points(texts)
    # Every character once: indexes of first occurrences, in code point order after the sort.
    first = sorted({c: i for i, c in reversed(list(enumerate(cps)))}.values())[:48]
    seeds = {
        "all_found": seed(0x00, texts, first),
        "some_missing": seed(0x00, texts, first[::2]),
        "unsorted": seed(0x04, texts, first),
        "count_beyond_records": seed(0x08, texts, first),
        "truncated": seed(0x40, texts, first, cut=32 + 44 * 5 + 20),
        "revision_1": seed(0x02, texts, first, extra=(1,)),
        "empty_file": seed(0x01, texts, raw=b""),
        "no_glyphs": seed(0x01, texts, raw=struct.pack("<III", MAGIC, 0, 0)),
        "other_magic": seed(0x01, texts, raw=struct.pack("<III", 0x811C9DC5, 0, 0)),
        "reserved_positions": seed(0xB0, [["\ue030\ue100{}\uffe0\u3042"]], extra=(0x10,)),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
