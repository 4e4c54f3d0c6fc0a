#!/usr/bin/env python3
"""Writes the page's bitmap font (font.js) from Terminus's code page 866 PCF files.

    embed_font.py OUTPUT CP866_HEADER FONT...

Each FONT is a PCF file (gzip-compressed or not) whose encoding is the 256 bytes of code page
866, as xfonts-terminus-dos ships them. The glyphs go into OUTPUT as one bit per pixel, a
glyph's rows one after another, each row ceil(width / 8) bytes with the leftmost pixel in the
top bit, all base64; beside them the code point each byte stands for, read from CP866_HEADER
(the program's own table, kCp866Glyph), which is what the page is handed for a cell.

PCF is read here directly, as the X server's documentation of the format describes it, with
Python's standard library alone: no font tool is needed at build time.
"""
import base64
import gzip
import re
import struct
import sys

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100
PCF_BYTE_MASK = 1 << 2  # set: numbers and bitmap bytes most significant first
PCF_BIT_MASK = 1 << 3  # set: the leftmost pixel in a byte's top bit


class Table:
    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from('<i', data, offset)
        self.data = data
        self.at = offset + 4
        self.order = '>' if self.format & PCF_BYTE_MASK else '<'

    def take(self, kind):
        values = struct.unpack_from(self.order + kind, self.data, self.at)
        self.at += struct.calcsize(self.order + kind)
        return values if len(values) > 1 else values[0]


def read_pcf(path):
    with open(path, 'rb') as file:
        data = file.read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    if data[:4] != b'\x01fcp':
        sys.exit(f'{path}: not a PCF font')
    (count,) = struct.unpack_from('<i', data, 4)
    tables = {}
    for i in range(count):
        kind, _, _, offset = struct.unpack_from('<iiii', data, 8 + 16 * i)
        tables[kind] = offset

    accel = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables[PCF_ACCELERATORS]))
    accel.take('8B')
    ascent, descent = accel.take('ii')

    metrics = Table(data, tables[PCF_METRICS])
    glyphs = []
    if metrics.format & PCF_COMPRESSED_METRICS:
        for _ in range(metrics.take('h')):
            glyphs.append(tuple(v - 0x80 for v in metrics.take('5B')))
    else:
        for _ in range(metrics.take('i')):
            glyphs.append(metrics.take('6h')[:5])

    bitmaps = Table(data, tables[PCF_BITMAPS])
    count = bitmaps.take('i')
    offsets = [bitmaps.take('i') for _ in range(count)]
    sizes = bitmaps.take('4i')
    pad = 1 << (bitmaps.format & 3)
    unit = 1 << ((bitmaps.format >> 4) & 3)
    start = bitmaps.at
    del sizes

    encodings = Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = encodings.take('5h')
    if (min1, max1) != (0, 0) or min2 > 0 or max2 < 255:
        sys.exit(f'{path}: not a font of 256 single bytes')
    index_of = [encodings.take('H') for _ in range(max2 - min2 + 1)]

    width = glyphs[0][2]
    height = ascent + descent
    if any(g[2] != width for g in glyphs):
        sys.exit(f'{path}: not a font of one width')
    row_bytes = (width + 7) // 8
    out = bytearray()
    for byte in range(256):
        index = index_of[byte - min2] if byte >= min2 else 0xFFFF
        cell = [[0] * width for _ in range(height)]
        if index != 0xFFFF:
            left, right, _, g_ascent, g_descent = glyphs[index]
            stride = ((right - left + 7) // 8 + pad - 1) // pad * pad
            base = start + offsets[index]
            for row in range(g_ascent + g_descent):
                line = bytearray(data[base + row * stride:base + (row + 1) * stride])
                if not bitmaps.format & PCF_BYTE_MASK and unit > 1:
                    # Least significant byte first within each scan unit: put them in order.
                    for u in range(0, len(line), unit):
                        line[u:u + unit] = line[u:u + unit][::-1]
                for column in range(right - left):
                    bit = line[column // 8]
                    shift = 7 - column % 8 if bitmaps.format & PCF_BIT_MASK else column % 8
                    x, y = left + column, ascent - g_ascent + row
                    if (bit >> shift) & 1 and 0 <= x < width and 0 <= y < height:
                        cell[y][x] = 1
        for line in cell:
            packed = bytearray(row_bytes)
            for x, on in enumerate(line):
                if on:
                    packed[x // 8] |= 0x80 >> (x % 8)
            out += packed
    return {'width': width, 'height': height, 'bits': base64.b64encode(bytes(out)).decode('ascii')}


def cp866_codes(header):
    with open(header, encoding='utf-8') as file:
        text = file.read()
    table = re.search(r'kCp866Glyph = \{(.*?)\};', text, re.S)
    codes = [int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]+)', table.group(1))] if table else []
    if len(codes) != 256:
        sys.exit(f'{header}: no table of 256 glyphs (kCp866Glyph)')
    return codes


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    output, header, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
    sizes = sorted((read_pcf(path) for path in fonts), key=lambda f: (f['height'], f['width']))
    lines = [
        '// Written by web/embed_font.py from Terminus (xfonts-terminus-dos, code page 866),',
        '// Copyright (c) 2010-2014 Dimitar Toshkov Zhekov, under the SIL Open Font License 1.1.',
        'window.PostMachineFont = {',
        '  codes: [' + ', '.join(str(c) for c in cp866_codes(header)) + '],',
        '  sizes: [',
    ]
    for font in sizes:
        lines.append(f"    {{ width: {font['width']}, height: {font['height']}, bits: '{font['bits']}' }},")
    lines += ['  ],', '};', '']
    with open(output, 'w', encoding='utf-8') as file:
        file.write('\n'.join(lines))


if __name__ == '__main__':
    main()
