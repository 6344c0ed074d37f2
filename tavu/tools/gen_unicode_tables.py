#!/usr/bin/env python3
"""Generates tavu/src/tavu/unicodeData.cpp: the packed general categories and simple case
mappings of the characters that the Unicode Character Database assigned up to version 4.0.

The data comes from a newer database (Debian's unicode-data package); DerivedAge.txt says
which code points were assigned by 4.0, and everything assigned later is left out, as are
mappings whose target was assigned later.

    python3 tavu/tools/gen_unicode_tables.py [/usr/share/unicode] > tavu/src/tavu/unicodeData.cpp
"""
import os
import sys

MAX_AGE = (4, 0)
CATEGORY = {
    'Lo': 0x10, 'Lu': 0x11, 'Ll': 0x12, 'Lt': 0x13, 'Lm': 0x14,
    'Mn': 0x21, 'Mc': 0x22, 'Me': 0x23,
    'No': 0x30, 'Nl': 0x30, 'Nd': 0x31,
    'Po': 0x40, 'Pc': 0x41, 'Pd': 0x42, 'Ps': 0x43, 'Pe': 0x44, 'Pi': 0x45, 'Pf': 0x46,
    'So': 0x50, 'Sm': 0x51, 'Sc': 0x52, 'Sk': 0x53,
    'Zs': 0x61, 'Zl': 0x62, 'Zp': 0x63,
    'Cc': 0x71, 'Cf': 0x72, 'Cs': 0x73, 'Co': 0x74,
}
# Code points from here on are answered by fixed ranges, not by the tables.
TABLE_END = 0xE0000


def read_ages(path):
    ages = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            cps, age = [x.strip() for x in line.split(';')]
            major, minor = (int(x) for x in age.split('.')[:2])
            if '..' in cps:
                a, b = (int(x, 16) for x in cps.split('..'))
            else:
                a = b = int(cps, 16)
            for cp in range(a, b + 1):
                ages[cp] = (major, minor)
    return ages


def old_enough(ages, cp):
    return cp in ages and ages[cp] <= MAX_AGE


def read_unicode_data(path, ages):
    category = {}
    lower, upper, title = {}, {}, {}
    range_first = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            cp = int(fields[0], 16)
            name, gc = fields[1], fields[2]
            if name.endswith(', First>'):
                range_first = cp
                continue
            if name.endswith(', Last>'):
                # Ranges name only their ends; the inner code points stay unlisted. The end
                # is the last code point of the range that 4.0 had already assigned.
                first = range_first
                last = max((c for c in range(first, cp + 1) if old_enough(ages, c)), default=None)
                if last is not None and old_enough(ages, first):
                    category[first] = CATEGORY[gc]
                    category[last] = CATEGORY[gc]
                continue
            if not old_enough(ages, cp):
                continue
            category[cp] = CATEGORY[gc]
            for table, field in ((upper, 12), (lower, 13), (title, 14)):
                if fields[field]:
                    target = int(fields[field], 16)
                    if old_enough(ages, target):
                        table[cp] = target - cp
            # A missing title mapping means the upper-case one.
            if not fields[14] and cp in upper:
                title[cp] = upper[cp]
    return category, lower, upper, title


def pack(elements, size):
    """Run-length records: [control] element; elements of size bytes, high byte first."""
    out = bytearray()
    i = 0
    while i < len(elements):
        e = elements[i]
        n = 1
        while i + n < len(elements) and elements[i + n] == e and n < 16448:
            n += 1
        raw = e.to_bytes(size, 'big')
        if n == 1 and not (raw[0] & 0x80):
            out += raw
        elif n <= 64:
            out.append(0xC0 | (n - 1))
            out += raw
        else:
            m = n - 65
            out.append(0x80 | (m >> 8))
            out.append(m & 0xFF)
            out += raw
        i += n
    return bytes(out)


def blocks_of(values, block):
    distinct, index = [], []
    seen = {}
    for start in range(0, len(values), block):
        chunk = tuple(values[start:start + block])
        if chunk not in seen:
            seen[chunk] = len(distinct)
            distinct.append(chunk)
        index.append(seen[chunk])
    return distinct, index


def c_array(name, data):
    lines = ['const std::uint8_t %s[%d] = {' % (name, len(data))]
    for k in range(0, len(data), 16):
        lines.append('    ' + ', '.join('0x%02X' % b for b in data[k:k + 16]) + ',')
    lines.append('};')
    return '\n'.join(lines)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/unicode'
    ages = read_ages(os.path.join(root, 'DerivedAge.txt'))
    category, lower, upper, title = read_unicode_data(os.path.join(root, 'UnicodeData.txt'), ages)

    limit = max(cp for cp in category if cp < TABLE_END) + 1
    cat_len = (limit + 127) // 128 * 128
    cats = [category.get(cp, 0) for cp in range(cat_len)]
    cat_blocks, cat_index = blocks_of(cats, 128)

    case_len = (limit + 511) // 512 * 512
    pools = []
    indexes = []
    seen = {}
    for table in (lower, upper, title):
        deltas = [table.get(cp, 0) for cp in range(case_len)]
        idx = []
        for start in range(0, case_len, 512):
            chunk = tuple(deltas[start:start + 512])
            if chunk not in seen:
                seen[chunk] = len(pools)
                pools.append(chunk)
            idx.append(seen[chunk])
        indexes.append(idx)
    assert len(cat_blocks) < 256 and len(pools) < 256
    for chunk in pools:
        for d in chunk:
            assert -0x4000 <= d < 0x4000, d

    packed_cat_index = pack(cat_index, 1)
    packed_cat_blocks = pack([b for block in cat_blocks for b in block], 1)
    packed_case_index = [pack(idx, 1) for idx in indexes]
    packed_deltas = pack([d & 0x7FFF for chunk in pools for d in chunk], 2)

    print('// Generated by tavu/tools/gen_unicode_tables.py from the Unicode Character Database')
    print('// (characters assigned up to version 4.0). Do not edit; run the script again.')
    print('#include "tavu/UnicodeTables.h"')
    print()
    print('#include <cstdint>')
    print()
    print('namespace tavu {')
    print()
    print('namespace {')
    print()
    print('constexpr std::int32_t codePointLimit = 0x%X;' % limit)
    print('constexpr std::int32_t categoryBlockCount = %d;' % len(cat_blocks))
    print('constexpr std::int32_t deltaBlockCount = %d;' % len(pools))
    print()
    print(c_array('packedCategoryIndex', packed_cat_index))
    print()
    print(c_array('packedCategoryBlocks', packed_cat_blocks))
    print()
    for name, data in zip(('packedLowerIndex', 'packedUpperIndex', 'packedTitleIndex'), packed_case_index):
        print(c_array(name, data))
        print()
    print(c_array('packedCaseDeltas', packed_deltas))
    print()
    print('} // namespace')
    print()
    print('bool unpackUnicodeData(UnicodeTables& tables)')
    print('{')
    print('    return tables.unpack(codePointLimit, packedCategoryIndex, sizeof packedCategoryIndex,')
    print('                         packedCategoryBlocks, sizeof packedCategoryBlocks, categoryBlockCount,')
    print('                         packedLowerIndex, sizeof packedLowerIndex, packedUpperIndex, sizeof packedUpperIndex,')
    print('                         packedTitleIndex, sizeof packedTitleIndex,')
    print('                         packedCaseDeltas, sizeof packedCaseDeltas, deltaBlockCount);')
    print('}')
    print()
    print('const UnicodeTables& unicodeTables()')
    print('{')
    print('    // Unpacked once; released when the library is unloaded.')
    print('    static const UnicodeTables& holder = []() -> const UnicodeTables& {')
    print('        static UnicodeTables tables;')
    print('        unpackUnicodeData(tables);')
    print('        return tables;')
    print('    }();')
    print('    return holder;')
    print('}')
    print()
    print('} // namespace tavu')
    sys.stderr.write('limit 0x%X, %d category blocks, %d delta blocks, %d packed bytes\n' % (
        limit, len(cat_blocks), len(pools),
        len(packed_cat_index) + len(packed_cat_blocks) + sum(map(len, packed_case_index)) + len(packed_deltas)))


if __name__ == '__main__':
    main()
